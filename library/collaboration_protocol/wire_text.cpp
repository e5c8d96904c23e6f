/*
 * Serialises JSON through the library's dump, whose default handler throws type_error on invalid
 * UTF-8: the wire path reports that as false, the log path picks the replacing handler.
 */
#include "library/collaboration_protocol/wire_text.h"

#include "library/collaboration_protocol/message_log_mask.h"

namespace wirelesscollaborationprotocol {

bool writeCompact(const jsonrpcpp::Json& value, std::string& text) {
    try {
        text = value.dump();
        return true;
    } catch (const jsonrpcpp::Json::type_error&) {
        return false;
    }
}

std::string writeForLog(const jsonrpcpp::Json& value) {
    // An indent of -1 keeps the text on one line.
    return maskMessageText(value.dump(-1, ' ', false, jsonrpcpp::Json::error_handler_t::replace));
}

}  // namespace wirelesscollaborationprotocol
