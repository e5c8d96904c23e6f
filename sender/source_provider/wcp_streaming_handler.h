#pragma once

#include <atomic>
#include <string>

#include "library/collaboration_protocol/modules/streaming_module.h"

namespace wcpsourceprovider {

class WCPSource;

// Answers the engine's streaming module for one connection: offers the source the requests of
// "Streaming" with their values normalised, and turns each answer and notification into one call
// of the source's callback. Made when the receiver accepts the module in "Basic.ModuleSetup",
// deleted when the connection ends.
//
// Threads: answers and notifications arrive on the session thread; setupStreaming comes on
// WebRTC's signaling thread and the other requests on the session or GUI thread. The source calls
// the requests under its handler lock, one at a time, so the stored session id needs none of its
// own beyond being atomic.
class WCPStreamingHandler
    : public wirelesscollaborationprotocol::StreamingModule::StreamingModuleCallbackFunctionHandler {
public:
    // Registers itself as the module's handler.
    WCPStreamingHandler(WCPSource* source, wirelesscollaborationprotocol::StreamingModule* module);
    // Unregisters itself from the module.
    ~WCPStreamingHandler() override;

    WCPStreamingHandler(const WCPStreamingHandler&) = delete;
    WCPStreamingHandler& operator=(const WCPStreamingHandler&) = delete;

    // "Streaming.Open" for the stored session id, stored from the first open until a close answer.
    int openStreaming(int sessionId);
    // "Streaming.Start" with Focus false; -32757 for a negative session id.
    int startStreaming(int sessionId, bool focus, int position, int type);
    int stopStreaming(int sessionId);
    // "Streaming.Close" for a session id of 0 or more; always 0.
    int closeStreaming(int sessionId);
    int controlStreaming(int sessionId, int action, int focus, int position, int fileIndex);
    // "Streaming.Setup" with the local offer or one local candidate; -32757 for a type outside 1
    // to 5 or a negative session id.
    int setupStreaming(int sessionId, int type, std::string sdp, std::string ice);

    int storedSessionId() const { return mSessionId; }

    // Value normalisation of the requests and notifications.
    static int normaliseRequestAction(int action);
    static int normaliseFocus(int focus);
    static int normalisePosition(int position);
    static int normaliseType(int type);
    static int normaliseState(int state);
    static int normaliseReason(int reason);
    static int normaliseRequestedControl(int action);

    // Server role only: they log.
    void openRequest(wirelesscollaborationprotocol::StreamingOpenRequestParm* request) override;
    void closeRequest(wirelesscollaborationprotocol::StreamingCloseRequestParm* request) override;
    void startRequest(wirelesscollaborationprotocol::StreamingStartRequestParm* request) override;
    void stopRequest(wirelesscollaborationprotocol::StreamingStopRequestParm* request) override;
    void controlRequest(wirelesscollaborationprotocol::StreamingControlRequestParm* request) override;
    void requestSetupNotification() override;

    void openResponse(wirelesscollaborationprotocol::StreamingOpenResponseParm* response) override;
    void closeResponse(wirelesscollaborationprotocol::StreamingCloseResponseParm* response) override;
    void startResponse(wirelesscollaborationprotocol::StreamingResultResponseParm* response) override;
    void stopResponse(wirelesscollaborationprotocol::StreamingResultResponseParm* response) override;
    void controlResponse(wirelesscollaborationprotocol::StreamingResultResponseParm* response) override;
    void setupNotification(wirelesscollaborationprotocol::StreamingSetupNotificationParm* notification) override;
    void requestControlNotification(
        wirelesscollaborationprotocol::StreamingRequestControlNotificationParm* notification) override;
    void stateNotifyNotification(
        wirelesscollaborationprotocol::StreamingStateNotifyNotificationParm* notification) override;

private:
    WCPSource* const mSource;
    wirelesscollaborationprotocol::StreamingModule* const mModule;
    std::atomic<int> mSessionId{-1};
};

}  // namespace wcpsourceprovider
