#pragma once

#include <map>
#include <string>
#include <vector>

#include <QString>

#include "library/collaboration_protocol/modules/moderation_records.h"
#include "library/data_plane/thumbnail_buffer.h"
#include "sender/session/session_controller.h"

namespace Sender {

// Everything the session controller reports to the user interface bridge, which implements it.
// Calls come on any thread: most on the session thread; those the data plane causes on WebRTC's
// threads (the ICE state, thumbnails, a lost capture source); sessionDisconnectResult also on the
// protocol's timer thread or on the thread that called disconnect. Arguments passed by value are
// the implementer's to keep; the client list of moderationListNotify is valid during the call.
// The controller never deletes the implementer through this interface.
class SessionController::SessionControllerCallbackFunctionHandler {
public:
    // (true, true, length): the receiver wants a login code of that length; (true, false, 0):
    // connected without one.
    virtual void sessionConnectResult(bool result, bool need_auth, int password_length) = 0;
    // The connection ended, true for an orderly end, false for a failure. Once per connection.
    virtual void sessionDisconnectResult(bool result) = 0;
    // The login code: 0 accepted, 1 wrong, 2 refused.
    virtual void sessionAuthReslt(int result) = 0;
    // (false, refusal text) when "Basic.Connect" was refused; (true, receiver name) after the
    // configuration sync.
    virtual void sessionConnectionAcceptResult(bool result, std::string receiverName) = 0;
    // The receiver's feature switches, feature id to value as decimal texts.
    virtual void sessionConfigSyncResult(std::map<std::string, std::string> config) = 0;
    // Once per stream, when its peer connection first completes ICE.
    virtual void sessionOpenReslt(bool result) = 0;
    // Never called.
    virtual void sessionCloseReslt(bool result) = 0;
    // The answer of "Streaming.Start"; false also when "Streaming.Open" was refused.
    virtual void sessionStartReslt(bool result) = 0;
    // The answer of "Streaming.Stop".
    virtual void sessionStopReslt(bool result) = 0;
    virtual void sessionPausedStateNotify() = 0;
    virtual void sessionPlayingStateNotify() = 0;
    virtual void sessionStopedStateNotify() = 0;
    virtual void sessionAudioStateNotify(bool unmuted) = 0;
    virtual void sessionRequestMute() = 0;
    virtual void sessionRequestUnmute() = 0;
    virtual void sessionFullScreenStateNotify() = 0;
    virtual void sessionSplitScreenStateNotify() = 0;
    // The chosen window or screen can no longer be captured; may repeat once per frame.
    virtual void streamingCaptureStopNotify() = 0;
    // The answer of "RemoteStreaming.Start" with the remote id and the stream's URL.
    virtual void remoteSessionStartReslt(int id, QString url, bool result) = 0;
    virtual void remoteSessionStopReslt(bool result) = 0;
    virtual void remoteSessionPlayingStateNotify() = 0;
    virtual void remoteSessionStopStateNotify() = 0;
    // The answer of "Moderation.Start".
    virtual void moderationSettingsNotify(bool openSecurity, int passwordLength) = 0;
    // True when the receiver confirms this sender as moderator; false for a wrong password.
    virtual void moderationRequestModeratorResult(bool result) = 0;
    virtual void moderationRequestModeratorOccupied() = 0;
    // One set of presenter thumbnails, on WebRTC's signaling thread. The records point into the
    // thumbnail pool of the data plane's peer connection, which alone frees the bytes (when the
    // next set begins or the moderator's peer connection ends, and that end waits for this call to
    // return): the implementer reads or copies them during the call, never keeps or queues the
    // pointers, and never frees them. A slow implementer only holds back the thumbnails behind it;
    // it must not end the moderator's peer connection from inside the call (releaseModerator,
    // close), which would wait for the call itself.
    virtual void moderationThumbnail(std::vector<ThumbnailBuffer> thumbnails) = 0;
    // The receiver asks this sender to open a stream.
    virtual void sessionOpenActionRequest() = 0;
    // Pause (0), resume (1) or, from a moderator, stop (5) the stream.
    virtual void moderationControlStreamingNotify(int action) = 0;
    virtual void moderationLockNotify(bool locked) = 0;
    virtual void moderationListNotify(
        const std::vector<wirelesscollaborationprotocol::ModerationClientInfo>& clients) = 0;
    virtual void moderationDisconnectNotify() = 0;
    // Presenter (true) or attendee (false).
    virtual void moderationEnableNotify(bool enable) = 0;
    // 0: no moderator password any more.
    virtual void moderationPasswordChangeNotify(int passwordLength) = 0;

protected:
    ~SessionControllerCallbackFunctionHandler() = default;
};

}  // namespace Sender
