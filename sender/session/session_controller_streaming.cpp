// The session controller's login, configuration sync and stream, with the data plane's reports.
#include <QDebug>

#include <atomic>

#include "library/data_plane/webrtc/sdp_masking.h"
#include "sender/session/session_controller.h"
#include "sender/session/session_controller_callback.h"
#include "sender/session/session_controller_state.h"
#include "sender/session/session_log.h"
#include "sender/source_provider/status_codes.h"

namespace Sender {

namespace sp = wcpsourceprovider;

namespace {

// Action, focus, position and file index of the stream controls (the streaming handler's values).
constexpr int kActionPause = 0;
constexpr int kActionResume = 1;
constexpr int kActionMute = 2;
constexpr int kActionUnmute = 3;
// Sent when a control changes only the focus, as setScreenFull and setScreenSplit do.
// streamingRequestControlNotification ignores it when it arrives as an action.
constexpr int kActionNone = 4;
// The focus values serve both directions: controlSession sends them, and
// streamingStateNotifyNotification compares the focus it receives with the same numbers.
constexpr int kFocusFalse = 0;
constexpr int kFocusTrue = 1;
// Sent when a control changes only playback or audio, so that pause, resume, mute and unmute carry
// no focus change.
constexpr int kFocusNone = 2;
constexpr int kPositionAuto = 4;
constexpr int kPositionNone = 5;
constexpr int kNoFileIndex = -1;
// "Streaming.Setup" carries the sender's offer and candidates with type 1.
constexpr int kSetupTypeScreen = 1;
// The moderator's "Moderation.Setup" type.
constexpr int kModerationSetupType = 4;
// The only data plane connection state that counts as connected in
// onDataPlaneConnectionStateChange.
constexpr int kIceCompleted = 3;

// One counter for the whole process, so controllers that exist side by side draw different ids. It
// starts at 0 and is incremented before use, so the first id is 1 and -1 stays free to mean that
// no session id is held.
std::atomic<int32_t> gSessionIds{0};

}  // namespace

// The atomic increment gives two threads that call at once two different ids.
int32_t SessionController::sessionIdGenerator() {
    return ++gSessionIds;
}

// Turns true when the data plane reports completed ICE for the stream, not when openSession
// succeeds.
bool SessionController::getSessionState() const {
    return mState->mSessionState;
}

bool SessionController::getAudioState() const {
    return mState->mStreamingAudioState;
}

// Turns false when a mute or unmute notification arrives with reason 1, and true again with the
// next one that has another reason.
bool SessionController::isAudioControlEnabled() const {
    return mState->mStreamingAudioControlEnabled;
}

bool SessionController::isFullScreen() const {
    return mState->mFullScreen;
}

// The lambda reports kStatusOk once the code is handed over, so the return value tells whether
// withSource could run it, not whether the code was right; that answer comes later through
// authResult. The code is moved into the source, so the lambda must not run twice.
int32_t SessionController::setPassword(std::string code) {
    sessionLog("SessionController::setPassword");
    return withSource([&](sp::WCPSource& source) {
        source.setPassword(std::move(code));
        return sp::kStatusOk;
    });
}

// Asks the receiver to open a stream. The data plane is not touched here: type and window id are
// only stored, and streamingOpenSuccess reads them when the receiver agrees. They must therefore
// be stored before the request goes out.
int32_t SessionController::openSession(int type, int windowId) {
    sessionLog("SessionController::openSession type = %d, windowId = %d", type, windowId);
    State& s = *mState;
    if (s.mDataSourceProvider != nullptr) {
        // Types 0 and 2 are kept and any other value becomes 1, so 5 is stored as 1. Without a
        // data plane the stored type stays as it was.
        s.mStreamingType = type == 0 || type == 2 ? type : 1;
    }
    s.mStreamingWindowId = windowId;
    int32_t expected = -1;
    // Takes a new id only if none is held, so an id set by streamingModuleSetupOk survives. The
    // generator runs either way, which leaves gaps: with id 7 held and the counter at 7, the
    // counter moves to 8 and the session keeps 7.
    s.mSessionId.compare_exchange_strong(expected, sessionIdGenerator());
    // Read back instead of using the generated number, because the exchange may have kept an older
    // id.
    const int32_t sessionId = s.mSessionId;
    const int32_t result = withSource([&](sp::WCPSource& source) { return source.openStreaming(sessionId); });
    if (result != sp::kStatusOk) {
        sessionLog("SessionController::openSession Error! open streaming fail!");
    }
    return result;
}

// The outcome of startStreaming is kept apart in sent and only logged. The caller gets what
// withSource returns for a lambda that reports kStatusOk, so a failed send does not show in the
// return value. The receiver's own answer arrives in streamingStartResult.
int32_t SessionController::startSession() {
    const int32_t sessionId = mState->mSessionId;
    const int32_t type = mState->mStreamingType;
    sessionLog("SessionController::startSession session id = %d", static_cast<int>(sessionId));
    int32_t sent = sp::kStatusOk;
    const int32_t result = withSource([&](sp::WCPSource& source) {
        sent = source.startStreaming(sessionId, false, kPositionAuto, type);
        return sp::kStatusOk;
    });
    if (result == sp::kStatusOk && sent != sp::kStatusOk) {
        sessionLog("SessionController::startSession Error! start source fail, session id = %d",
                   static_cast<int>(sessionId));
    }
    return result;
}

// Same split as startSession: a failed send is logged but not returned. The data plane keeps
// running until streamingStopResult or streamingClosed calls endStream.
int32_t SessionController::stopSession() {
    const int32_t sessionId = mState->mSessionId;
    sessionLog("SessionController::stopSession session id = %d", static_cast<int>(sessionId));
    int32_t sent = sp::kStatusOk;
    const int32_t result = withSource([&](sp::WCPSource& source) {
        sent = source.stopStreaming(sessionId);
        return sp::kStatusOk;
    });
    if (result == sp::kStatusOk && sent != sp::kStatusOk) {
        sessionLog("SessionController::stopSession Error! stop source fail, session id = %d",
                   static_cast<int>(sessionId));
    }
    return result;
}

int32_t SessionController::closeSession() {
    State& s = *mState;
    // The id is given up before the close goes out, so that a stream opened as soon as the receiver
    // sees the close draws a fresh id instead of reusing this one and then losing it here.
    const int32_t sessionId = s.mSessionId.exchange(-1);
    sessionLog("SessionController::closeSession session id = %d", static_cast<int>(sessionId));
    const int32_t result = withSource([&](sp::WCPSource& source) {
        // Remote control is closed first, while the stream it belongs to is still open. A failure
        // there is only logged and does not keep the stream from being closed; the method returns
        // the result of closeStreaming alone.
        if (s.mRemoteControlOpened && source.closeRemoteControl(sessionId) != sp::kStatusOk) {
            sessionLog("SessionController::closeSession closeRemoteControl fail");
        }
        const int closed = source.closeStreaming(sessionId);
        if (closed != sp::kStatusOk) {
            sessionLog("SessionController::closeSession Error! close streaming fail!");
        }
        return closed;
    });
    return result;
}

// Common path of the pause, resume, mute, unmute and screen controls. Callers fill the half they
// don't change with kActionNone or kFocusNone. A null failure text means that a failed send is not
// logged; the status is returned in either case.
int32_t SessionController::controlSession(int action, int focus, const char* failure) {
    const int32_t sessionId = mState->mSessionId;
    // No id is held before a stream is set up or after closeSession has put back -1, so nothing is
    // sent then and the caller gets kStatusNotModerator.
    if (sessionId < 0) {
        return sp::kStatusNotModerator;
    }
    const int32_t result = withSource([&](sp::WCPSource& source) {
        return source.controlStreaming(sessionId, action, focus, kPositionNone, kNoFileIndex);
    });
    if (result != sp::kStatusOk && failure != nullptr) {
        sessionLog("SessionController::%s", failure);
    }
    return result;
}

// Only sends the request. The local data plane is paused when the receiver's state notification
// with state 1 comes in.
int32_t SessionController::pauseSession() {
    return controlSession(kActionPause, kFocusNone, "pauseSession Error! streaming pause fail!");
}

int32_t SessionController::resumeSession() {
    const int32_t result = controlSession(kActionResume, kFocusNone, "resumeSession Error! streaming resume fail!");
    // The local data plane resumes as soon as the request is sent, without waiting for the
    // receiver. The notification with state 0 calls resume again, so the data plane has to accept
    // a second resume.
    if (result == sp::kStatusOk) {
        if (CommonDataPlane::DataPlane* dataPlane = mState->mDataSourceProvider.get()) {
            dataPlane->resume();
        }
    }
    return result;
}

// Does not change what getAudioState returns; that follows the receiver's notification with state
// 3 or 4. The same holds for unmuteAudio.
int32_t SessionController::muteAudio() {
    return controlSession(kActionMute, kFocusNone, nullptr);
}

int32_t SessionController::unmuteAudio() {
    return controlSession(kActionUnmute, kFocusNone, "unmuteAudio Error! streaming unmute audio fail!");
}

// The value behind isFullScreen changes only when the receiver reports the new focus, not when
// this request succeeds.
int32_t SessionController::setScreenFull() {
    return controlSession(kActionNone, kFocusTrue, "setScreenFull Error! streaming full screen fail!");
}

int32_t SessionController::setScreenSplit() {
    return controlSession(kActionNone, kFocusFalse, "setScreenSplit Error! streaming split screen fail!");
}

// A refusal is reported upward at once. An acceptance is not: the name is kept, configuration sync
// is started, and configSyncResult reports the acceptance when the features are there.
void SessionController::connectResult(bool accepted, int clientId, std::string receiverName) {
    sessionLog("SessionController::connectResult accepted = %d, client id = %d", accepted ? 1 : 0, clientId);
    State& s = *mState;
    s.mClientId = accepted ? clientId : -1;
    if (accepted) {
        s.mReceiverName = receiverName;
        if (sp::WCPSource* source = currentSource()) {
            source->configSync(0);
        }
    } else if (SessionControllerCallbackFunctionHandler* handler = upward()) {
        handler->sessionConnectionAcceptResult(false, receiverName);
    }
}

// Second half of an accepted connect. The features go up before the acceptance, so the handler
// already knows them when it learns that the connection stands. The receiver name is the one
// connectResult stored.
void SessionController::configSyncResult(std::map<std::string, std::string> features) {
    for (const auto& [name, value] : features) {
        sessionLog("SessionController::configSyncResult config name = %s, value = %s", name.c_str(), value.c_str());
    }
    if (SessionControllerCallbackFunctionHandler* handler = upward()) {
        handler->sessionConfigSyncResult(features);
        handler->sessionConnectionAcceptResult(true, mState->mReceiverName);
    }
}

void SessionController::requestModuleAction(int clientId, std::string moduleName, int action) {
    sessionLog("SessionController::requestModuleAction client id = %d, module = %s, action = %d", clientId,
               moduleName.c_str(), action);
    // Requests for other modules end here. For this one only action 0, open, reaches the handler;
    // actions 1 to 3 are just logged.
    if (moduleName != "Streaming") {
        return;
    }
    switch (action) {
    case 0:
        if (SessionControllerCallbackFunctionHandler* handler = upward()) {
            handler->sessionOpenActionRequest();
        }
        break;
    case 1: sessionLog("SessionController::requestModuleAction streamingCloseAction"); break;
    case 2: sessionLog("SessionController::requestModuleAction streamingStartAction"); break;
    case 3: sessionLog("SessionController::requestModuleAction streamingStopAction"); break;
    default: break;
    }
}

void SessionController::passwordRequire(int passwordLength) {
    sessionLog("SessionController::passwordRequire length = %d", passwordLength);
    // Remembered so that authResult can tell whether the handler has already had its
    // sessionConnectResult, which is sent just below with the password length.
    mState->mPasswordRequired = true;
    if (SessionControllerCallbackFunctionHandler* handler = upward()) {
        handler->sessionConnectResult(true, true, passwordLength);
    }
}

// Result 0 lets the connect go on, 1 and 2 are passed to the handler unchanged, and any other
// value is only logged.
void SessionController::authResult(int result) {
    sessionLog("SessionController::authResult result = %d", result);
    SessionControllerCallbackFunctionHandler* handler = upward();
    switch (result) {
    case 0:
        if (handler != nullptr) {
            // With a password, passwordRequire has already sent sessionConnectResult, so now only
            // the outcome of the check is due. Without one, this is the handler's first news of
            // the connection, and it gets sessionConnectResult with no password and length 0.
            if (mState->mPasswordRequired) {
                handler->sessionAuthReslt(0);
            } else {
                handler->sessionConnectResult(true, false, 0);
            }
        }
        // Runs even when no handler is set. The null test comes first so that connectToSink is
        // never called without a source; either failure is only logged.
        if (sp::WCPSource* source = currentSource(); source == nullptr || source->connectToSink() != sp::kStatusOk) {
            sessionLog("SessionController::authResult connect to server fail");
        }
        break;
    case 1:
    case 2:
        if (handler != nullptr) {
            handler->sessionAuthReslt(result);
        }
        break;
    default: break;
    }
}

void SessionController::streamingModuleSetupOk() {
    // Replaces whatever id was held. A following openSession finds an id other than -1 and sends
    // this one: if 4 is drawn here, openSession uses 4 even though it draws 5 on the way.
    mState->mSessionId = sessionIdGenerator();
    sessionLog("SessionController::streamingModuleSetupOk session id = %d", static_cast<int>(mState->mSessionId));
}

// The receiver has agreed to the stream, so the data plane is brought up with the type and window
// that openSession stored. Its offer and candidates then come back through
// onDataPlaneSdpOfferReady and onDataPlaneIceCandidateUpdate.
void SessionController::streamingOpenSuccess(int clientId, bool, std::vector<std::string>) {
    sessionLog("SessionController::streamingOpenSuccess client id = %d", clientId);
    State& s = *mState;
    CommonDataPlane::DataPlane* dataPlane = s.mDataSourceProvider.get();
    if (dataPlane == nullptr) {
        return;
    }
    std::string target;
    {
        // The address is copied under the mutex that guards it, and the lock ends with this block,
        // so the data plane calls below run without holding it.
        std::lock_guard<std::mutex> lock(s.mWcpSourceMutex);
        target = s.mTargetIp;
    }
    dataPlane->setupTargetIp(target);
    dataPlane->open();
    dataPlane->setupStreaming(s.mStreamingType, s.mStreamingWindowId);
    dataPlane->start();
    // Marks that there is something for endStream to stop and close.
    s.mStreamingDataPlaneStarted = true;
}

void SessionController::streamingOpenFailure(int clientId) {
    sessionLog("SessionController::streamingOpenFailure client id = %d", clientId);
    if (SessionControllerCallbackFunctionHandler* handler = upward()) {
        // A failed open reaches the handler as a failed start, not through sessionOpenReslt.
        handler->sessionStartReslt(false);
    }
}

// Shared by streamingClosed and streamingStopResult, which may both arrive for one stream.
void SessionController::endStream() {
    State& s = *mState;
    // The exchange lets only the first caller stop and close the data plane. If a stop result is
    // followed by a close, the second call finds false and skips this part.
    if (s.mStreamingDataPlaneStarted.exchange(false)) {
        if (CommonDataPlane::DataPlane* dataPlane = s.mDataSourceProvider.get()) {
            dataPlane->stop();
            dataPlane->close();
        }
    }
    // mSessionState is true only after ICE completed, so a stream that ends before it was
    // connected skips the reset.
    if (s.mSessionState) {
        resetStreamState(false);
    }
}

void SessionController::streamingClosed(int clientId) {
    sessionLog("SessionController::streamingClosed client id = %d", clientId);
    endStream();
}

void SessionController::streamingStartResult(int sessionId, bool ok) {
    sessionLog("SessionController::streamingStartResult session id = %d, result = %d", sessionId, ok ? 1 : 0);
    if (SessionControllerCallbackFunctionHandler* handler = upward()) {
        handler->sessionStartReslt(ok);
    }
    // Remote control is opened only on a stream that started. If opening it fails, that is just
    // logged, and the start already reported to the handler stands.
    if (!ok) {
        return;
    }
    sp::WCPSource* source = currentSource();
    if (source == nullptr || source->openRemoteControl(sessionId) != sp::kStatusOk) {
        sessionLog("SessionController::streamingStartResult openRemoteControl fail");
    }
}

void SessionController::streamingStopResult(int sessionId, bool ok) {
    sessionLog("SessionController::streamingStopResult session id = %d, result = %d", sessionId, ok ? 1 : 0);
    // The stream is ended before the handler is told, and also when ok is false, so the data plane
    // is already stopped when sessionStopReslt runs.
    endStream();
    if (SessionControllerCallbackFunctionHandler* handler = upward()) {
        handler->sessionStopReslt(ok);
    }
}

// Only logged. Playback, audio and full-screen state are taken from
// streamingStateNotifyNotification, not from this answer.
void SessionController::streamingControlResult(int sessionId, bool ok) {
    sessionLog("SessionController::streamingControlResult session id = %d, result = %d", sessionId, ok ? 1 : 0);
}

void SessionController::streamingSetupNotification(int clientId, int sessionId, int type, std::string sdp,
                                                   std::string ice) {
    sessionLog("SessionController::streamingSetupNotification client id = %d, session id = %d, type = %d", clientId,
               sessionId, type);
    CommonDataPlane::DataPlane* dataPlane = mState->mDataSourceProvider.get();
    if (dataPlane == nullptr) {
        return;
    }
    // The description and the candidates are independent and either may be empty. When both come
    // in one message the description is applied first, and a failure there does not keep the
    // candidates from being tried.
    if (!sdp.empty() && !dataPlane->setup(CommonDataPlane::DataPlane::kSetupSdp, &sdp)) {
        // The description contains ICE passwords, so it goes through maskIcePasswords before it is
        // logged.
        sessionLog("SessionController::streamingSetupNotification Error! data plane setup fail, type = %d,sdp = %s",
                   type, DataPlaneWebrtc::maskIcePasswords(sdp).c_str());
    }
    if (!ice.empty() && !dataPlane->setup(CommonDataPlane::DataPlane::kSetupIce, &ice)) {
        sessionLog("SessionController::streamingSetupNotification Error! data plane setup fail, type = %d,ice = %s",
                   type, ice.c_str());
    }
}

void SessionController::streamingRequestControlNotification(int clientId, int sessionId, int action) {
    sessionLog("SessionController::streamingRequestControlNotification client id = %d, session id = %d, action = %d",
               clientId, sessionId, action);
    SessionControllerCallbackFunctionHandler* handler = upward();
    if (handler == nullptr) {
        return;
    }
    // Pause and resume go up as moderation notices with 0 and 1, mute and unmute as requests.
    // Nothing is changed here; the handler decides what to do.
    switch (action) {
    case kActionPause: handler->moderationControlStreamingNotify(0); break;
    case kActionResume: handler->moderationControlStreamingNotify(1); break;
    case kActionMute: handler->sessionRequestMute(); break;
    case kActionUnmute: handler->sessionRequestUnmute(); break;
    default: break;
    }
}

// The receiver's word on the stream, and the place where the audio and focus state is updated.
// State and focus are handled one after the other, so one message can change both: state 3, focus
// 1 and reason 1 turns audio off, disables audio control and then sets full screen.
void SessionController::streamingStateNotifyNotification(int clientId, int sessionId, int state, int focus,
                                                         int position, int reason) {
    sessionLog(
        "SessionController::streamingStateNotifyNotification client id = %d, session id = %d, state = %d, "
        "focus = %d, position = %d, reason = %d",
        clientId, sessionId, state, focus, position, reason);
    State& s = *mState;
    SessionControllerCallbackFunctionHandler* handler = upward();
    CommonDataPlane::DataPlane* dataPlane = s.mDataSourceProvider.get();
    constexpr int kReasonMuteIsOn = 1;
    switch (state) {
    case 0:
        if (dataPlane != nullptr) {
            dataPlane->resume();
        }
        if (handler != nullptr) {
            handler->sessionPlayingStateNotify();
        }
        break;
    case 1:
        if (handler != nullptr) {
            handler->sessionPausedStateNotify();
        }
        if (dataPlane != nullptr) {
            dataPlane->pause();
        }
        break;
    case 2:
        if (handler != nullptr) {
            handler->sessionStopedStateNotify();
        }
        break;
    case 3:
        // Set before the handler is called, so isAudioControlEnabled already gives the new value
        // inside the callback. mStreamingAudioState is set after it, so the callback should use
        // its argument rather than getAudioState. The unmute case below keeps the same order.
        s.mStreamingAudioControlEnabled = reason != kReasonMuteIsOn;
        if (handler != nullptr) {
            handler->sessionAudioStateNotify(false);
        }
        s.mStreamingAudioState = false;
        break;
    case 4:
        s.mStreamingAudioControlEnabled = reason != kReasonMuteIsOn;
        if (handler != nullptr) {
            handler->sessionAudioStateNotify(true);
        }
        s.mStreamingAudioState = true;
        break;
    default: break;
    }
    // Any focus other than 0 or 1, such as kFocusNone, leaves mFullScreen as it is.
    if (focus == kFocusTrue) {
        if (handler != nullptr) {
            handler->sessionFullScreenStateNotify();
        }
        s.mFullScreen = true;
    } else if (focus == kFocusFalse) {
        if (handler != nullptr) {
            handler->sessionSplitScreenStateNotify();
        }
        s.mFullScreen = false;
    }
}

void SessionController::onDataPlaneSdpOfferReady(std::string sdp) {
    sessionLog("SessionController::onDataPlaneSdpOfferReady");
    State& s = *mState;
    // The same data plane callbacks serve the moderator's connection and the normal stream; this
    // test chooses which setup message carries the offer. Candidates are left empty here because
    // they follow through onDataPlaneIceCandidateUpdate.
    if (isModeratorPeerConnection()) {
        if (setupModeration(0, kModerationSetupType, sdp, std::string()) != sp::kStatusOk) {
            sessionLog("SessionController::onDataPlaneSdpOfferReady Error! moderation setup source fail!");
        }
        return;
    }
    const int32_t sessionId = s.mSessionId;
    if (withSource([&](sp::WCPSource& source) {
            return source.setupStreaming(sessionId, kSetupTypeScreen, sdp, std::string());
        }) != sp::kStatusOk) {
        sessionLog("SessionController::onDataPlaneSdpOfferReady Error! setup source fail!");
    }
}

void SessionController::onDataPlaneIceCandidateUpdate(std::string json) {
    State& s = *mState;
    if (isModeratorPeerConnection()) {
        if (setupModeration(0, kModerationSetupType, std::string(), json) != sp::kStatusOk) {
            sessionLog("SessionController::onDataPlaneIceCandidateUpdate Error! moderation setup source fail!");
        }
        return;
    }
    // The id is read at each callback rather than remembered, so candidates go out under the id
    // held at that moment.
    const int32_t sessionId = s.mSessionId;
    if (withSource([&](sp::WCPSource& source) {
            return source.setupStreaming(sessionId, kSetupTypeScreen, std::string(), json);
        }) != sp::kStatusOk) {
        sessionLog("SessionController::onDataPlaneIceCandidateUpdate Error! setup source fail!");
    }
}

void SessionController::onDataPlaneConnectionStateChange(int state) {
    sessionLog("SessionController::onDataPlaneConnectionStateChange state = %d", state);
    State& s = *mState;
    // Any state but completed withdraws the moderator connection's readiness. mSessionState is
    // left alone, so a change of state here does not by itself end the stream.
    if (state != kIceCompleted) {
        s.mModeratorPeerConnectionReady = false;
        return;
    }
    if (isModeratorPeerConnection()) {
        s.mModeratorPeerConnectionReady = true;
        sessionLog("SessionController::onDataPlaneConnectionStateChange moderator peerconnection ready");
        return;
    }
    // The exchange reports the opening once. If the states 3, 2, 3 arrive with no reset between
    // them, sessionOpenReslt(true) is sent only for the first 3.
    if (!s.mSessionState.exchange(true)) {
        if (SessionControllerCallbackFunctionHandler* handler = upward()) {
            handler->sessionOpenReslt(true);
        }
    }
}

// Passes the end of the capture upward and leaves the stream running; closing it is up to whoever
// receives the notice.
void SessionController::onDataPlaneWindowsClosed() {
    if (SessionControllerCallbackFunctionHandler* handler = upward()) {
        handler->streamingCaptureStopNotify();
    } else {
        sessionLog("SessionController::onDataPlaneWindowsClosed mCallBackFunctionHandler null");
    }
}

}  // namespace Sender
