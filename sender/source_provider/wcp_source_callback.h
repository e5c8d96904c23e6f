#pragma once

#include <map>
#include <string>
#include <vector>

#include "library/collaboration_protocol/modules/moderation_records.h"
#include "sender/source_provider/wcp_source.h"

namespace wcpsourceprovider {

// Everything a source and its module handlers learn from the receiver, reported to the session
// controller, which implements this interface. Calls come on the session thread (received
// messages and socket signals). Strings and vectors are the implementer's to keep.
class WCPSource::WCPSourceCallbackFunctionHandler {
public:
    virtual ~WCPSourceCallbackFunctionHandler() = default;

    // The receiver's first keep-alive arrived: the login can begin.
    virtual void channelEstablished() = 0;
    // The channel closed; the source's handlers are gone.
    virtual void channelDisestablished() = 0;
    // The answer to "Basic.Connect": the client id and the receiver's name when accepted,
    // -1 when refused.
    virtual void connectResult(bool accepted, int clientId, std::string receiverName) = 0;
    // The connection ended: true for an orderly end (answered disconnect, closed socket), false
    // for a failure (link lost, refused or failed to open).
    virtual void disconnectResult(bool orderly) = 0;
    // The receiver's configuration: feature name to value.
    virtual void configSyncResult(std::map<std::string, std::string> features) = 0;
    // "Basic.RequestModule": action 0 open, 1 close, 2 start, 3 stop.
    virtual void requestModuleAction(int clientId, std::string moduleName, int action) = 0;
    // The receiver wants a login code of that length.
    virtual void passwordRequire(int passwordLength) = 0;
    // The login: 0 accepted, 1 wrong login code, 2 refused.
    virtual void authResult(int result) = 0;

    virtual void streamingModuleSetupOk() = 0;
    virtual void streamingOpenSuccess(int clientId, bool supportFileSharing, std::vector<std::string> fileTypes) = 0;
    virtual void streamingOpenFailure(int clientId) = 0;
    virtual void streamingClosed(int clientId) = 0;
    virtual void streamingStartResult(int sessionId, bool ok) = 0;
    virtual void streamingStopResult(int sessionId, bool ok) = 0;
    virtual void streamingControlResult(int sessionId, bool ok) = 0;
    virtual void streamingSetupNotification(int clientId, int sessionId, int type, std::string sdp,
                                            std::string ice) = 0;
    virtual void streamingRequestControlNotification(int clientId, int sessionId, int action) = 0;
    virtual void streamingStateNotifyNotification(int clientId, int sessionId, int state, int focus, int position,
                                                  int reason) = 0;

    virtual void remoteStreamingModuleSetupOk() = 0;
    virtual void remoteStreamingOpenSuccess(int remoteId) = 0;
    virtual void remoteStreamingClosed(int clientId, int remoteId) = 0;
    virtual void remoteStreamingStartResult(int clientId, int remoteId, std::string url, bool ok) = 0;
    virtual void remoteStreamingStopResult(int clientId, int remoteId, bool ok) = 0;
    virtual void remoteStreamingControlResult(int clientId, int remoteId, bool ok) = 0;
    virtual void remoteStreamingRequestControlNotification(int clientId, int remoteId, int action) = 0;
    virtual void remoteStreamingStateNotifyNotification(int clientId, int remoteId, int state) = 0;

    virtual void remoteControlOpenResult(int clientId, int sessionId, bool ok) = 0;
    virtual void remoteControlClosed(int clientId, int sessionId) = 0;
    virtual void remoteControlSetupResult(int clientId, int sessionId, bool mouse, bool keyboard, bool touch,
                                          int sourceHeight, int sourceWidth) = 0;
    virtual void remoteControlMouseEventNotification(int clientId, int sessionId, int action, int button, int x,
                                                     int y) = 0;
    virtual void remoteControlKeyboardEventNotification(int clientId, int sessionId, int action, int keyCode) = 0;
    virtual void remoteControlTouchEventNotification(int clientId, int sessionId, int action, int pointId, int x,
                                                     int y) = 0;

    virtual void moderationModuleSetupOk() = 0;
    virtual void moderationOpenSuccess(int clientId) = 0;
    virtual void moderationOpenFailure(int clientId) = 0;
    virtual void moderationClosed(int clientId) = 0;
    virtual void moderationStartResult(bool openSecurity, int passwordLength) = 0;
    virtual void moderationStopResult(bool ok) = 0;
    virtual void moderationListSyncResult(std::vector<wirelesscollaborationprotocol::ModerationClientInfo> clients) = 0;
    virtual void moderationRoleChangeResult(int role, int status) = 0;
    virtual void moderationControlResult(int status) = 0;
    virtual void moderationPasswordChangeResult(int status) = 0;
    virtual void moderationSetupNotification(int clientId, int sessionId, int type, std::string sdp,
                                             std::string ice) = 0;
    virtual void moderationListNotifyNotification(
        std::vector<wirelesscollaborationprotocol::ModerationClientInfo> clients) = 0;
    virtual void moderationRoleNotifyNotification(int role, std::string moderatorName) = 0;
    virtual void moderationRequestControlNotification(int action, int permission) = 0;
    virtual void moderationPasswordChangeNotification(int passwordLength) = 0;
};

}  // namespace wcpsourceprovider
