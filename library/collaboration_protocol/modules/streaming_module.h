#pragma once

#include <memory>
#include <string>

#include "library/collaboration_protocol/modules/optional_module.h"
#include "library/collaboration_protocol/modules/streaming_records.h"

namespace wirelesscollaborationprotocol {

// The module "Streaming": the sender opens, starts, controls, stops and closes a media session
// with the receiver, and both sides exchange the peer connection's SDP and ICE texts in
// "Streaming.Setup". The client role (the sender's) reports every answer and notification to its
// handler; the server role (the receiver's) accepts each of the five requests once and hands it
// to its handler. Received answers and notifications count only in the session state Work.
//
// Threads: the client operations change nothing in the module and may be called from any
// thread (setupNotify runs on the peer connection's signaling thread); the message handlers run
// on the thread that delivers received messages. Set the handler before streaming begins.
class StreamingModule : public OptionalModule {
public:
    class StreamingModuleCallbackFunctionHandler {
    public:
        virtual ~StreamingModuleCallbackFunctionHandler() = default;
        // Server role: accepted requests.
        virtual void openRequest(StreamingOpenRequestParm* request) = 0;
        virtual void closeRequest(StreamingCloseRequestParm* request) = 0;
        virtual void startRequest(StreamingStartRequestParm* request) = 0;
        virtual void stopRequest(StreamingStopRequestParm* request) = 0;
        virtual void controlRequest(StreamingControlRequestParm* request) = 0;
        // Client role: answers.
        virtual void openResponse(StreamingOpenResponseParm* response) = 0;
        virtual void closeResponse(StreamingCloseResponseParm* response) = 0;
        virtual void startResponse(StreamingResultResponseParm* response) = 0;
        virtual void stopResponse(StreamingResultResponseParm* response) = 0;
        virtual void controlResponse(StreamingResultResponseParm* response) = 0;
        // Notifications.
        virtual void setupNotification(StreamingSetupNotificationParm* notification) = 0;
        // Not called: "Streaming.RequestSetup" is recognised and carries nothing to report.
        virtual void requestSetupNotification() = 0;
        virtual void requestControlNotification(StreamingRequestControlNotificationParm* notification) = 0;
        virtual void stateNotifyNotification(StreamingStateNotifyNotificationParm* notification) = 0;
    };

    // role: 1 client, 0 server.
    StreamingModule(Platform* platform, Protocol* protocol, int role);
    ~StreamingModule() override;

    // Replaces the handler (null too); the module never deletes it.
    void setModuleFunctionHandler(StreamingModuleCallbackFunctionHandler* handler);

    // Client role. Each returns true once the request is handed to the engine; false, sending
    // nothing, in the server role or for a value that cannot be written.
    bool open(int sessionId);
    bool close(int sessionId);
    // type: a StreamingType, 1 to 9, else refused; position: a StreamingPosition, "Position" is
    // left out for any value but 0 to 4.
    bool start(int sessionId, bool focus, int position, int type);
    bool stop(int sessionId);
    // action 5 (none), focus other than 0 and 1, and position 5 leave their keys out; a file
    // index of -1 means none. 1 when sent, 0 when refused.
    int control(int sessionId, int action, int focus, int position, int fileIndex, std::string fileMatrix);
    // Both roles: "Streaming.Setup" with one SDP or one ICE candidate text (the other empty).
    bool setupNotify(int clientId, int sessionId, int type, std::string sdp, std::string ice);

    bool jsonRequestMessageHandler(std::shared_ptr<jsonrpcpp::Request> request) override;
    bool jsonResponseMessageHandler(std::shared_ptr<jsonrpcpp::Response> response,
                                    std::shared_ptr<jsonrpcpp::Request> request) override;
    bool jsonNotificationMessageHandler(std::shared_ptr<jsonrpcpp::Notification> notification) override;

private:
    using Handler = StreamingModuleCallbackFunctionHandler;

    // Each returns false when it refused the message (having logged why).
    bool handleNotification(const jsonrpcpp::Notification& notification);
    bool handleSetup(const jsonrpcpp::Notification& notification);
    bool handleRequestControl(const jsonrpcpp::Notification& notification);
    bool handleStateNotify(const jsonrpcpp::Notification& notification);
    bool hasClientAndSession(const jsonrpcpp::Notification& notification) const;
    bool handleResponse(const jsonrpcpp::Response& response, const jsonrpcpp::Request& request);
    bool handleOpenResponse(const jsonrpcpp::Response& response);
    bool handleCloseResponse(const jsonrpcpp::Response& response);
    void handleResultResponse(const jsonrpcpp::Response& response, const jsonrpcpp::Request& request);
    bool handleRequest(const jsonrpcpp::Request& request);
    // Reads the request into its record, fills its slot and reports it.
    bool acceptRequest(const jsonrpcpp::Request& request);
    bool isWorking(const char* function) const;
    bool refuseInServerRole(const char* function) const;

    int mRole;
    std::shared_ptr<StreamingOpenRequestParm> mOpenRequest;
    std::shared_ptr<StreamingCloseRequestParm> mCloseRequest;
    std::shared_ptr<StreamingStartRequestParm> mStartRequest;
    std::shared_ptr<StreamingStopRequestParm> mStopRequest;
    std::shared_ptr<StreamingControlRequestParm> mControlRequest;
    StreamingModuleCallbackFunctionHandler* mModuleFunctionHandler;
};

}  // namespace wirelesscollaborationprotocol
