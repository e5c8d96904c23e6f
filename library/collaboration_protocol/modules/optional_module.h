#pragma once

#include <string>

#include "library/collaboration_protocol/module.h"

namespace wirelesscollaborationprotocol {

// What the four optional modules share: their trace lines ("<class>::<operation>++" on entry
// and "--" on exit, verbose), sending a request with the engine's next id, and
// the guard around the reading of a received message.
class OptionalModule : public Module {
protected:
    // className names the class in every line the module logs.
    OptionalModule(const std::string& name, const char* className, Platform* platform, Protocol* protocol);

    // The entry line now, the exit line when the result goes out of scope.
    ScopeTrace trace(const char* function) const;

    // Whether the engine runs in the client role (the requesting side).
    bool engineIsClient() const;

    // Sends the request with the engine's next id; false when it cannot be written.
    bool sendClientRequest(const std::string& method, const jsonrpcpp::Json& params);

    // The method and key names of a set-up notification, from the module's own table of texts.
    struct SetupTexts {
        const std::string& method;
        const std::string& clientId;
        const std::string& sessionId;
        const std::string& sdp;
        const std::string& ice;
        const std::string& type;
    };

    // Sends a set-up notification (an SDP or an ICE candidate) of the type named by typeText; a
    // type the module does not name (null) is refused with one error line "<unknownType>, type = N".
    bool sendSetupNotification(const SetupTexts& texts, const std::string* typeText, const char* unknownType, int type,
                               int clientId, int sessionId, std::string sdp, std::string ice);

    // Traces the operation and runs handle, which reads a received message and reports it. A
    // member of the wrong type or range (ReadError) logs one line and refuses the message; handle
    // refuses it by returning false, after logging why.
    template <typename Handle>
    bool receive(const char* function, Handle&& handle) {
        const ScopeTrace scope = trace(function);
        bool accepted = false;
        try {
            accepted = handle();
        } catch (const ReadError& e) {
            logDroppedMessage(mClassName, function, e);
            return false;
        }
        return accepted;
    }

private:
    const char* mClassName;
};

}  // namespace wirelesscollaborationprotocol
