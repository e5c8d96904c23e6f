#pragma once

#include <memory>
#include <string>
#include <vector>

#include "library/collaboration_protocol/modules/optional_module.h"
#include "library/collaboration_protocol/modules/remote_control_records.h"

namespace wirelesscollaborationprotocol {

// The module "RemoteControl": the receiver operates the sender's computer. The sender opens a
// remote-control channel for a streaming session, tells the receiver which kinds of input it
// accepts, and then receives the receiver's mouse, keyboard, touch, remote-text and command
// events, one record each. The server role (the receiver's) parses the three requests. Client
// operations follow the engine's role; the module has no state of its own.
class RemoteControlModule : public OptionalModule {
public:
    class RemoteControlModuleCallbackFunctionHandler {
    public:
        virtual ~RemoteControlModuleCallbackFunctionHandler() = default;
        // Server role: received requests.
        virtual void openRequest(RemoteControlOpenRequestParm* request) = 0;
        virtual void closeRequest(RemoteControlCloseRequestParm* request) = 0;
        virtual void setupRequest(RemoteControlSetupRequestParm* request) = 0;
        // Client role: answers.
        virtual void openResponse(RemoteControlOpenResponseParm* response) = 0;
        virtual void closeResponse(RemoteControlCloseResponseParm* response) = 0;
        virtual void setupResponse(RemoteControlSetupResponseParm* response) = 0;
        // Each accepted "RemoteControl.Event".
        virtual void controlEventFromNotification(RemoteControlEvent* event) = 0;
    };

    // Takes the role like every optional module; the client operations test the engine's role.
    RemoteControlModule(Platform* platform, Protocol* protocol, int role);
    ~RemoteControlModule() override;

    // Replaces the handler (null too); without one, answers and events are read and dropped.
    void setModuleFunctionHandler(RemoteControlModuleCallbackFunctionHandler* handler);

    // Client-role engine only; each returns true once the request is handed to the engine.
    bool open(int clientId, int sessionId);
    bool close(int clientId, int sessionId);
    // The sub-modules (RemoteControlSubModule) in the order given; numbers outside 0 to 8 are
    // skipped. An empty list is refused.
    bool setup(int clientId, int sessionId, std::vector<int> subModules);

    bool jsonRequestMessageHandler(std::shared_ptr<jsonrpcpp::Request> request) override;
    bool jsonResponseMessageHandler(std::shared_ptr<jsonrpcpp::Response> response,
                                    std::shared_ptr<jsonrpcpp::Request> request) override;
    bool jsonNotificationMessageHandler(std::shared_ptr<jsonrpcpp::Notification> notification) override;

private:
    using Handler = RemoteControlModuleCallbackFunctionHandler;

    // Refuses (logged) in an engine of the server role.
    bool refuseInServerEngine(const char* function) const;
    void handleResponse(const jsonrpcpp::Response& response, const jsonrpcpp::Request& request);
    void handleRequest(const jsonrpcpp::Request& request);
    // False when the event was refused; anything but an event is ignored.
    bool handleEvent(const jsonrpcpp::Notification& notification);
    // Reads the event object of the notification's params into the event; false, logged, when
    // the event is refused. Members of the wrong JSON type throw.
    bool readEvent(const jsonrpcpp::Parameter& params, RemoteControlEvent& event) const;
    bool readMouseEvent(const jsonrpcpp::Json& object, RemoteControlEvent& event) const;
    bool readKeyboardEvent(const jsonrpcpp::Json& object, RemoteControlEvent& event) const;
    bool readTouchEvent(const jsonrpcpp::Json& object, RemoteControlEvent& event) const;
    bool readRemoteTextEvent(const jsonrpcpp::Json& object, RemoteControlEvent& event) const;
    bool readCommandEvent(const jsonrpcpp::Json& object, RemoteControlEvent& event) const;
    // Logs the refusal of an unknown value text; always false.
    bool refuseValue(const char* what, const std::string& text) const;
    std::vector<std::int32_t> readSubModules(const jsonrpcpp::Json& modules) const;

    std::shared_ptr<RemoteControlOpenRequestParm> mOpenRequest;
    std::shared_ptr<RemoteControlCloseRequestParm> mCloseRequest;
    std::shared_ptr<RemoteControlSetupRequestParm> mSetupRequest;
    RemoteControlModuleCallbackFunctionHandler* mModuleFunctionHandler;
};

}  // namespace wirelesscollaborationprotocol
