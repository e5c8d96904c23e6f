#pragma once

#include <memory>
#include <string>

#include "library/collaboration_protocol/modules/optional_module.h"
#include "library/collaboration_protocol/modules/remote_streaming_records.h"

namespace wirelesscollaborationprotocol {

// The module "RemoteStreaming": the remote view, in which the sender shows the receiver's own
// picture. The sender asks the receiver to open a remote stream (learning its remote id), to
// start it (learning its URL), to stop and to close it; the receiver may ask the sender to pause
// or resume and tells it the stream's state. Its client operations follow the engine's role, and
// its handlers serve both roles without looking at the session state (the engine delivers
// answers and requests to optional modules only in Work).
class RemoteStreamingModule : public OptionalModule {
public:
    class RemoteStreamingModuleCallbackFunctionHandler {
    public:
        virtual ~RemoteStreamingModuleCallbackFunctionHandler() = default;
        // Server role: received requests.
        virtual void openRequest(RemoteStreamingOpenRequestParm* request) = 0;
        virtual void closeRequest(RemoteStreamingCloseRequestParm* request) = 0;
        virtual void startRequest(RemoteStreamingStartRequestParm* request) = 0;
        virtual void stopRequest(RemoteStreamingStopRequestParm* request) = 0;
        virtual void controlRequest(RemoteStreamingControlRequestParm* request) = 0;
        // Client role: answers.
        virtual void openResponse(RemoteStreamingOpenResponseParm* response) = 0;
        virtual void closeResponse(RemoteStreamingCloseResponseParm* response) = 0;
        virtual void startResponse(RemoteStreamingStartResponseParm* response) = 0;
        virtual void stopResponse(RemoteStreamingResultResponseParm* response) = 0;
        virtual void controlResponse(RemoteStreamingResultResponseParm* response) = 0;
        // Notifications.
        virtual void requestControlNotification(RemoteStreamingNotificationParm* notification) = 0;
        virtual void stateNotifyNotification(RemoteStreamingNotificationParm* notification) = 0;
    };

    // Takes the role like every optional module; nothing here depends on it.
    RemoteStreamingModule(Platform* platform, Protocol* protocol, int role);
    ~RemoteStreamingModule() override;

    // Replaces the handler (null too); the module never deletes it.
    void setModuleFunctionHandler(RemoteStreamingModuleCallbackFunctionHandler* handler);

    // Client-role engine only; each returns true once the request is handed to the engine.
    bool open(int clientId);
    bool close(int clientId, int remoteId);
    bool start(int clientId, int remoteId);
    bool stop(int clientId, int remoteId);

    bool jsonRequestMessageHandler(std::shared_ptr<jsonrpcpp::Request> request) override;
    bool jsonResponseMessageHandler(std::shared_ptr<jsonrpcpp::Response> response,
                                    std::shared_ptr<jsonrpcpp::Request> request) override;
    bool jsonNotificationMessageHandler(std::shared_ptr<jsonrpcpp::Notification> notification) override;

private:
    using Handler = RemoteStreamingModuleCallbackFunctionHandler;

    // A request with "ClientID" and, unless null, "RemoteID".
    bool sendIdsRequest(const char* function, const std::string& method, int clientId, const int* remoteId);
    void handleResponse(const jsonrpcpp::Response& response, const jsonrpcpp::Request& request);
    void handleNotification(const jsonrpcpp::Notification& notification);
    void handleRequest(const jsonrpcpp::Request& request);

    std::shared_ptr<RemoteStreamingOpenRequestParm> mOpenRequest;
    std::shared_ptr<RemoteStreamingCloseRequestParm> mCloseRequest;
    std::shared_ptr<RemoteStreamingStartRequestParm> mStartRequest;
    std::shared_ptr<RemoteStreamingStopRequestParm> mStopRequest;
    std::shared_ptr<RemoteStreamingControlRequestParm> mControlRequest;
    RemoteStreamingModuleCallbackFunctionHandler* mModuleFunctionHandler;
};

}  // namespace wirelesscollaborationprotocol
