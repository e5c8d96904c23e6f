#pragma once

#include <atomic>
#include <vector>

#include "library/collaboration_protocol/modules/remote_control_module.h"

namespace wcpsourceprovider {

class WCPSource;

// Answers the engine's remote-control module for one connection (the receiver's input on this
// PC): offers the source the requests of "RemoteControl" and turns each answer and each accepted
// input event into one call of the source's callback; events with values outside their ranges are
// dropped. Made when the receiver accepts the module, deleted when the connection ends. Answers
// and events arrive on the session thread; the source calls the requests under its handler lock.
class WCPRemoteControlHandler
    : public wirelesscollaborationprotocol::RemoteControlModule::RemoteControlModuleCallbackFunctionHandler {
public:
    // Registers itself as the module's handler.
    WCPRemoteControlHandler(WCPSource* source, wirelesscollaborationprotocol::RemoteControlModule* module);
    // Unregisters itself from the module.
    ~WCPRemoteControlHandler() override;

    WCPRemoteControlHandler(const WCPRemoteControlHandler&) = delete;
    WCPRemoteControlHandler& operator=(const WCPRemoteControlHandler&) = delete;

    // "RemoteControl.Open" once per stream: only while no session id is stored. 0.
    int openRemoteControl(int clientId, int sessionId);
    // "RemoteControl.Setup" for the sub-modules (0 mouse, 1 keyboard, 2 touch); -32757 for a
    // negative session id or any other sub-module, and nothing is sent.
    int setupRemoteControl(int clientId, int sessionId, const std::vector<int>& subModules);
    // "RemoteControl.Close" for a session id of 0 or more; the stored id is forgotten. 0.
    int closeRemoteControl(int clientId, int sessionId);

    int storedSessionId() const { return mSessionId; }

    // Server role only: they log.
    void openRequest(wirelesscollaborationprotocol::RemoteControlOpenRequestParm* request) override;
    void closeRequest(wirelesscollaborationprotocol::RemoteControlCloseRequestParm* request) override;
    void setupRequest(wirelesscollaborationprotocol::RemoteControlSetupRequestParm* request) override;

    void openResponse(wirelesscollaborationprotocol::RemoteControlOpenResponseParm* response) override;
    void closeResponse(wirelesscollaborationprotocol::RemoteControlCloseResponseParm* response) override;
    void setupResponse(wirelesscollaborationprotocol::RemoteControlSetupResponseParm* response) override;
    void controlEventFromNotification(wirelesscollaborationprotocol::RemoteControlEvent* event) override;

private:
    WCPSource* const mSource;
    wirelesscollaborationprotocol::RemoteControlModule* const mModule;
    std::atomic<int> mSessionId{-1};
};

}  // namespace wcpsourceprovider
