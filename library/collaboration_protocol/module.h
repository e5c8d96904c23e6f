#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "library/collaboration_protocol/jsonrpc/entity.h"
#include "library/collaboration_protocol/jsonrpc/notification.h"
#include "library/collaboration_protocol/jsonrpc/parameter.h"
#include "library/collaboration_protocol/jsonrpc/request.h"
#include "library/collaboration_protocol/jsonrpc/response.h"
#include "library/collaboration_protocol/scope_trace.h"

namespace wirelesscollaborationprotocol {

// A received message could not be read: a member had the wrong JSON type or was missing.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs the reads of a received message; any failure of the JSON library (or of a parameter
// lookup) becomes ReadError, so that the handler can tell it from a failure of its own callers.
template <typename Read>
auto readMembers(Read&& read) -> decltype(read()) {
    try {
        return read();
    } catch (const std::exception& e) {
        throw ReadError(e.what());
    }
}

class Platform;
class Protocol;

// Base of every protocol module. The engine routes to a module every message whose method
// begins with the module's name and a ".".
class Module {
public:
    Module(std::string name, Platform* platform, Protocol* protocol);
    virtual ~Module() = default;

    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // A request addressed to this module (the answering side).
    virtual bool jsonRequestMessageHandler(std::shared_ptr<jsonrpcpp::Request> request) = 0;
    // The peer's answer together with the request of the same id that this side sent.
    virtual bool jsonResponseMessageHandler(std::shared_ptr<jsonrpcpp::Response> response,
                                            std::shared_ptr<jsonrpcpp::Request> request) = 0;
    virtual bool jsonNotificationMessageHandler(std::shared_ptr<jsonrpcpp::Notification> notification) = 0;

    std::string name;    // "Basic", "Authentication", "Streaming", ...
    Platform* platform;  // not owned
    Protocol* protocol;  // the engine that owns the module; not owned

protected:
    // Each sends through the engine's onMessageSend and returns false, sending nothing, when the
    // message cannot be written (a text that is not valid UTF-8).
    // A request with an id taken from Protocol::nextRequestId; the engine keeps it pending.
    bool sendRequest(std::int32_t id, const std::string& method, const jsonrpcpp::Parameter& params);
    bool sendNotification(const std::string& method, const jsonrpcpp::Parameter& params);
    // The answer to a received request, usually an error reply (a RequestException).
    bool sendAnswer(const jsonrpcpp::Entity& answer);
    // Logs as an error that a received message was dropped because a member had the wrong JSON
    // type or was missing; className and function name the place that read it.
    void logDroppedMessage(const char* className, const char* function, const std::exception& error) const;

private:
    bool sendEntity(std::int32_t type, const jsonrpcpp::Entity& entity);
};

}  // namespace wirelesscollaborationprotocol
