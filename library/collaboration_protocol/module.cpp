/*
 * Gives protocol modules one common way to send messages. The three send methods build or take an
 * entity and pass it with its message type to sendEntity. There it is written as compact JSON and
 * handed to the engine, whose result goes back to the caller. Platform and engine are raw pointers
 * used without a null test, so both must be valid whenever a module sends or logs.
 */
#include "library/collaboration_protocol/module.h"

#include <utility>

#include "library/collaboration_protocol/channel_message.h"
#include "library/collaboration_protocol/platform.h"
#include "library/collaboration_protocol/protocol.h"
#include "library/collaboration_protocol/wire_text.h"

namespace wirelesscollaborationprotocol {

Module::Module(std::string name, Platform* platform, Protocol* protocol)
    : name(std::move(name)), platform(platform), protocol(protocol) {}

bool Module::sendRequest(std::int32_t id, const std::string& method, const jsonrpcpp::Parameter& params) {
    return sendEntity(ChannelMessage::TypeRequest, jsonrpcpp::Request(jsonrpcpp::Id(id), method, params));
}

bool Module::sendNotification(const std::string& method, const jsonrpcpp::Parameter& params) {
    return sendEntity(ChannelMessage::TypeNotification, jsonrpcpp::Notification(method, params));
}

bool Module::sendAnswer(const jsonrpcpp::Entity& answer) {
    return sendEntity(ChannelMessage::TypeAnswer, answer);
}

bool Module::sendEntity(std::int32_t type, const jsonrpcpp::Entity& entity) {
    std::string text;
    // The text is written before the engine is called, so a message that cannot be written never
    // reaches onMessageSend.
    if (!writeCompact(entity.toJson(), text)) {
        platform->log(LogLevel::Error, "%s: a message of this module holds a text that is not valid UTF-8; not sent\n",
                      name.c_str());
        return false;
    }
    // Both the message and its text are locals, so the pointer passed to the engine is valid only
    // during this call.
    ChannelMessage message(type, text);
    return protocol->onMessageSend(&message);
}

void Module::logDroppedMessage(const char* className, const char* function, const std::exception& error) const {
    platform->log(LogLevel::Error, "%s::%s dropped a malformed message: %s\n", className, function, error.what());
}

}  // namespace wirelesscollaborationprotocol
