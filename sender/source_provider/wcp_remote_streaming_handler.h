#pragma once

#include "library/collaboration_protocol/modules/remote_streaming_module.h"

namespace wcpsourceprovider {

class WCPSource;

// Answers the engine's remote-streaming module for one connection (the receiver's picture for
// the remote view): offers the source the requests of "RemoteStreaming" and turns each answer and
// notification into one call of the source's callback. Made when the receiver accepts the module,
// deleted when the connection ends. Answers arrive on the session thread; the source calls the
// requests under its handler lock.
class WCPRemoteStreamingHandler
    : public wirelesscollaborationprotocol::RemoteStreamingModule::RemoteStreamingModuleCallbackFunctionHandler {
public:
    // Registers itself as the module's handler.
    WCPRemoteStreamingHandler(WCPSource* source, wirelesscollaborationprotocol::RemoteStreamingModule* module);
    // Unregisters itself from the module.
    ~WCPRemoteStreamingHandler() override;

    WCPRemoteStreamingHandler(const WCPRemoteStreamingHandler&) = delete;
    WCPRemoteStreamingHandler& operator=(const WCPRemoteStreamingHandler&) = delete;

    // "RemoteStreaming.Open"; -32765 while the source has no client id.
    int openStreaming(int clientId);
    // -32757 for a negative id.
    int startStreaming(int clientId, int remoteId);
    int stopStreaming(int clientId, int remoteId);
    int closeStreaming(int clientId, int remoteId);

    static int normaliseRequestedControl(int action);
    static int normaliseState(int state);

    // Server role only: they log.
    void openRequest(wirelesscollaborationprotocol::RemoteStreamingOpenRequestParm* request) override;
    void closeRequest(wirelesscollaborationprotocol::RemoteStreamingCloseRequestParm* request) override;
    void startRequest(wirelesscollaborationprotocol::RemoteStreamingStartRequestParm* request) override;
    void stopRequest(wirelesscollaborationprotocol::RemoteStreamingStopRequestParm* request) override;
    void controlRequest(wirelesscollaborationprotocol::RemoteStreamingControlRequestParm* request) override;

    void openResponse(wirelesscollaborationprotocol::RemoteStreamingOpenResponseParm* response) override;
    void closeResponse(wirelesscollaborationprotocol::RemoteStreamingCloseResponseParm* response) override;
    void startResponse(wirelesscollaborationprotocol::RemoteStreamingStartResponseParm* response) override;
    void stopResponse(wirelesscollaborationprotocol::RemoteStreamingResultResponseParm* response) override;
    void controlResponse(wirelesscollaborationprotocol::RemoteStreamingResultResponseParm* response) override;
    void requestControlNotification(
        wirelesscollaborationprotocol::RemoteStreamingNotificationParm* notification) override;
    void stateNotifyNotification(wirelesscollaborationprotocol::RemoteStreamingNotificationParm* notification) override;

private:
    int refuseNegativeIds(const char* function, int clientId, int remoteId) const;

    WCPSource* const mSource;
    wirelesscollaborationprotocol::RemoteStreamingModule* const mModule;
};

}  // namespace wcpsourceprovider
