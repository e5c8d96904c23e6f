#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "library/collaboration_protocol/modules/moderation_records.h"
#include "library/data_plane/data_plane.h"
#include "sender/platform/input_controller_factory.h"
#include "sender/session/condition.h"
#include "sender/source_provider/wcp_source_callback.h"
#include "sender/source_provider/wcp_source_provider.h"

namespace Sender {

// The one object between the user interface bridge and everything that talks to a receiver: the
// source provider and the source of the current connection, the media data plane and the input
// controllers through which the receiver operates this PC. It reports upwards through
// SessionControllerCallbackFunctionHandler (session_controller_callback.h).
//
// Operations return the status codes of sender/source_provider/status_codes.h.
//
// Threads:
// - GUI thread: open, close, setCallbackFunctionHandler, setUsername and the user's requests
//   (login code, stream, remote view and moderation operations, the getters).
// - Session thread (the object's own): connect, and every callback of the source that a received
//   message or a socket signal causes.
// - Any short-lived thread: disconnect (also the session thread, from a stop result).
// - WebRTC's signaling thread: the data plane's callbacks and startSession; the capturer's thread:
//   onDataPlaneWindowsClosed.
// - The protocol's timer thread: the source's end-of-link report.
// The current source is guarded by the source mutex: it is published, taken away and used from
// other threads only under it. Callbacks of a source never take that mutex, and a source is
// stopped and deleted outside it, so the mutex is never held while the source's channel holds
// its delivery mutex. The flags and ids that several threads touch are atomic. The data plane is
// safe from every thread on its own and is never called under the source mutex.
class SessionController : public QObject,
                          public wcpsourceprovider::WCPSource::WCPSourceCallbackFunctionHandler,
                          public wcpsourceprovider::WCPSourceProvider::WCPSourceProviderCallbackFunction,
                          public CommonDataPlane::DataPlane::DataPlaneCallback {
    Q_OBJECT

public:
    class SessionControllerCallbackFunctionHandler;

    explicit SessionController(QObject* parent = nullptr);
    ~SessionController() override;

    SessionController(const SessionController&) = delete;
    SessionController& operator=(const SessionController&) = delete;

    // Makes the source provider and the data plane: 0; -32766 when one could not be made, or the
    // provider's own code.
    int32_t open();
    // Ends a connect loop and every removal in progress, stops and releases the data plane and the
    // provider. 0.
    int32_t close();
    // The upward interface; null stops every upward call.
    void setCallbackFunctionHandler(SessionControllerCallbackFunctionHandler* handler);
    // The user name sent as the device name, and to the receiver of the current connection. 0.
    int32_t setUsername(std::string name);

    // Runs on the session thread: up to four attempts to start a source for the address, each
    // failed one followed by a wait of up to 3000 ms. 0 once a source started or when disconnect
    // ended the loop; -32765 before open; -32768 when no source could be made or every attempt
    // failed.
    Q_INVOKABLE int32_t connect(std::string address, int32_t port);
    // Ends a connect loop; ends the current connection in order (remote view, stream, then
    // "Basic.Disconnect"). 0; -32753 without a source; -32768 when a request could not be sent.
    Q_INVOKABLE int32_t disconnect();

    // Login and stream.
    int32_t setPassword(std::string code);
    // Capture type 0 none, 1 whole screen, 2 one window (windowId); other types count as 1.
    int32_t openSession(int type, int windowId);
    int32_t startSession();
    int32_t stopSession();
    int32_t closeSession();
    int32_t pauseSession();
    int32_t resumeSession();
    int32_t muteAudio();
    int32_t unmuteAudio();
    int32_t setScreenFull();
    int32_t setScreenSplit();
    bool getSessionState() const;
    bool getAudioState() const;
    bool isAudioControlEnabled() const;
    bool isFullScreen() const;
    // A new process-wide stream session id: 1, 2, ...
    static int32_t sessionIdGenerator();

    // Remote view of the receiver's picture.
    int32_t openRemoteView();
    int32_t startRemoteView();
    int32_t stopRemoteView();
    int32_t closeRemoteView();

    // Moderation.
    int32_t requestRole(int role, std::string password);
    int32_t releaseModerator();
    int32_t listSyncModeration();
    int32_t controlModeration(int presenterId, int sessionId, int action, int focus, int position, int permission);
    // loginType 1 for a non-empty new password, 0 for none.
    int32_t passwordChangeModeration(int loginType, std::string newPassword);
    // Called on WebRTC's signaling thread; the first argument is not used.
    int32_t setupModeration(int unused, int type, std::string sdp, std::string ice);
    int32_t requestThumbnailModeration();
    // The moderated session needs no moderator password.
    bool isModerationOpenMode() const;
    // Moderation was started at the receiver and not closed since.
    bool isModerationOpen() const;

    // WCPSourceProvider::WCPSourceProviderCallbackFunction
    void providerAddSource() override;
    void providerRemoveSource() override;

    // WCPSource::WCPSourceCallbackFunctionHandler
    void channelEstablished() override;
    void channelDisestablished() override;
    void connectResult(bool accepted, int clientId, std::string receiverName) override;
    void disconnectResult(bool orderly) override;
    void configSyncResult(std::map<std::string, std::string> features) override;
    void requestModuleAction(int clientId, std::string moduleName, int action) override;
    void passwordRequire(int passwordLength) override;
    void authResult(int result) override;
    void streamingModuleSetupOk() override;
    void streamingOpenSuccess(int clientId, bool supportFileSharing, std::vector<std::string> fileTypes) override;
    void streamingOpenFailure(int clientId) override;
    void streamingClosed(int clientId) override;
    void streamingStartResult(int sessionId, bool ok) override;
    void streamingStopResult(int sessionId, bool ok) override;
    void streamingControlResult(int sessionId, bool ok) override;
    void streamingSetupNotification(int clientId, int sessionId, int type, std::string sdp, std::string ice) override;
    void streamingRequestControlNotification(int clientId, int sessionId, int action) override;
    void streamingStateNotifyNotification(int clientId, int sessionId, int state, int focus, int position,
                                          int reason) override;
    void remoteStreamingModuleSetupOk() override;
    void remoteStreamingOpenSuccess(int remoteId) override;
    void remoteStreamingClosed(int clientId, int remoteId) override;
    void remoteStreamingStartResult(int clientId, int remoteId, std::string url, bool ok) override;
    void remoteStreamingStopResult(int clientId, int remoteId, bool ok) override;
    void remoteStreamingControlResult(int clientId, int remoteId, bool ok) override;
    void remoteStreamingRequestControlNotification(int clientId, int remoteId, int action) override;
    void remoteStreamingStateNotifyNotification(int clientId, int remoteId, int state) override;
    void remoteControlOpenResult(int clientId, int sessionId, bool ok) override;
    void remoteControlClosed(int clientId, int sessionId) override;
    void remoteControlSetupResult(int clientId, int sessionId, bool mouse, bool keyboard, bool touch, int sourceHeight,
                                  int sourceWidth) override;
    void remoteControlMouseEventNotification(int clientId, int sessionId, int action, int button, int x,
                                             int y) override;
    void remoteControlKeyboardEventNotification(int clientId, int sessionId, int action, int keyCode) override;
    void remoteControlTouchEventNotification(int clientId, int sessionId, int action, int pointId, int x,
                                             int y) override;
    void moderationModuleSetupOk() override;
    void moderationOpenSuccess(int clientId) override;
    void moderationOpenFailure(int clientId) override;
    void moderationClosed(int clientId) override;
    void moderationStartResult(bool openSecurity, int passwordLength) override;
    void moderationStopResult(bool ok) override;
    void moderationListSyncResult(std::vector<wirelesscollaborationprotocol::ModerationClientInfo> clients) override;
    void moderationRoleChangeResult(int role, int status) override;
    void moderationControlResult(int status) override;
    void moderationPasswordChangeResult(int status) override;
    void moderationSetupNotification(int clientId, int sessionId, int type, std::string sdp, std::string ice) override;
    void moderationListNotifyNotification(
        std::vector<wirelesscollaborationprotocol::ModerationClientInfo> clients) override;
    void moderationRoleNotifyNotification(int role, std::string moderatorName) override;
    void moderationRequestControlNotification(int action, int permission) override;
    void moderationPasswordChangeNotification(int passwordLength) override;

    // CommonDataPlane::DataPlane::DataPlaneCallback
    void onDataPlaneIceCandidateUpdate(std::string json) override;
    void onDataPlaneSdpOfferReady(std::string sdp) override;
    void onDataPlaneConnectionStateChange(int state) override;
    void onDataPlaneDataChannelStateChange(int state) override;
    void onDataPlaneModerationThumbnail(std::vector<ThumbnailBuffer> thumbnails) override;
    void onDataPlaneWindowsClosed() override;

private:
    struct State;

    SessionControllerCallbackFunctionHandler* upward() const;
    // The current source, read without the source mutex: for the session thread's callbacks.
    wcpsourceprovider::WCPSource* currentSource() const;
    // Calls the current source under the source mutex; -32753 without one.
    int32_t withSource(const std::function<int(wcpsourceprovider::WCPSource&)>& call);
    // Takes the source away if it is still the current one; the caller then owns it.
    bool takeSource(wcpsourceprovider::WCPSource* source);
    // Stops and deletes a source that the caller took away, outside the source mutex.
    void deleteSource(wcpsourceprovider::WCPSource* source);
    // Stops and closes the data plane of a stream or of moderation, if one was started.
    void endDataPlanes();
    // A new thread that close joins.
    void startWorker(std::function<void()> work);
    void removeSourceWhenClosed(wcpsourceprovider::WCPSource* source);
    void awaitDisconnectAnswer(wcpsourceprovider::WCPSource* source);
    // What one connection leaves behind, cleared for the next.
    void resetConnectionState();
    // The stream-state reset; remote control's flag too when asked.
    void resetStreamState(bool remoteControlToo);
    // "Streaming.Control" for the stream; -32767 without a session id.
    int32_t controlSession(int action, int focus, const char* failure);
    // The stream end after a close answer or a stop result.
    void endStream();
    int32_t openRemoteViewOn(wcpsourceprovider::WCPSource& source);
    // Remote-control input counts only for this connection's started whole-screen stream with
    // remote control open; anything else is dropped with one log line.
    bool acceptsRemoteControl(const char* function, int sessionId);
    void injectMouse(int action, int button, int x, int y);
    // Moderation. The checks every moderation request makes (a source, moderation open, the
    // moderator role where asked), then the request on the current source: under the source mutex
    // from the GUI and signaling threads, without it from the session thread's callbacks.
    int32_t moderationRequest(const char* function, bool moderatorOnly, bool fromCallback,
                              const std::function<int32_t(wcpsourceprovider::WCPSource&)>& send);
    int32_t requestRoleFrom(bool fromCallback, int role, std::string password);
    void startModeratorDataPlane();
    // Stops the moderator's data-channel-only peer connection if it runs.
    void endModeratorDataPlane();
    void reportModerationList(const char* function,
                              const std::vector<wirelesscollaborationprotocol::ModerationClientInfo>& clients);
    // The moderation state of a connection, cleared when the connection ends.
    void resetModerationState();
    // The data plane's offer, candidates and ICE states belong to the moderator's peer connection
    // while it runs, and while this sender is moderator.
    bool isModeratorPeerConnection() const;

    std::unique_ptr<State> mState;
};

}  // namespace Sender
