/*
 * Turns a received text into the message object that fits its members. The text becomes a JSON
 * value first, then the members present select a reader class. That reader does the checking, so a
 * selected class can still refuse the message by throwing.
 */
#include "library/collaboration_protocol/jsonrpc/parser.h"

#include "library/collaboration_protocol/jsonrpc/batch.h"
#include "library/collaboration_protocol/jsonrpc/exceptions.h"
#include "library/collaboration_protocol/jsonrpc/json_text.h"
#include "library/collaboration_protocol/jsonrpc/notification.h"
#include "library/collaboration_protocol/jsonrpc/request.h"
#include "library/collaboration_protocol/jsonrpc/response.h"

namespace jsonrpcpp {

std::shared_ptr<Entity> Parser::parseMessage(const std::string& text) {
    return parseJson(parseJsonText(text));
}

std::shared_ptr<Entity> Parser::parseJson(const Json& value) {
    try {
        // Only presence counts: a method with an id of null still goes to the Request reader. For
        // an array contains is false, so a batch falls through to the array test.
        if (value.contains("method")) {
            if (value.contains("id")) {
                return std::make_shared<Request>(value);
            }
            return std::make_shared<Notification>(value);
        }
        if (value.contains("result") && value.contains("id")) {
            return std::make_shared<Response>(value);
        }
        if (value.is_array()) {
            return std::make_shared<Batch>(value);
        }
        return nullptr;
    } catch (const RpcException&) {
        throw;
    } catch (const std::exception& e) {
        throw RpcException(e.what());
    }
}

}  // namespace jsonrpcpp
