// The session controller's moderation: opening and starting the receiver's moderation, the role,
// the moderator's data-channel-only peer connection that brings the presenters' thumbnails, the
// presenter list, the moderator's control requests and those of a moderator elsewhere.
//
// The moderator password and a new password are never logged: no log line here carries them.
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "library/data_plane/webrtc/sdp_masking.h"
#include "sender/session/moderation_list.h"
#include "sender/session/session_controller.h"
#include "sender/session/session_controller_callback.h"
#include "sender/session/session_controller_state.h"
#include "sender/session/session_log.h"
#include "sender/source_provider/status_codes.h"

namespace Sender {

namespace sp = wcpsourceprovider;
namespace wcp = wirelesscollaborationprotocol;

namespace {

// The role in mRole moves with the receiver's answers, not with the requests.
// moderationOpenSuccess sets attendee, a successful moderationRoleChangeResult sets whatever role
// was granted, moderationRoleNotifyNotification can set moderator, and moderationStopResult sets
// none. requestRoleFrom only sends, so between request and answer the old role still decides what
// moderationRequest lets through.
constexpr int kRoleAttendee = 0;
constexpr int kRoleModerator = 1;
constexpr int kRolePresenter = 2;
constexpr int kRoleNone = 3;

// The login type follows mModerationOpenSecurity: when that flag is true the receiver takes role
// requests without a password and none is sent as the type, otherwise password.
constexpr int kLoginTypeNone = 0;
constexpr int kLoginTypePassword = 1;

// Answers to a role request. Any other status is logged and reaches no handler.
constexpr int kStatusSuccess = 0;
constexpr int kStatusInvalidPassword = 2;
constexpr int kStatusSessionStarted = 3;

// Actions travel both ways: thumbnail is sent by requestThumbnailModeration, while stop,
// disconnect, lock and unlock are what moderationRequestControlNotification forwards from a
// moderator elsewhere.
constexpr int kActionStop = 5;
constexpr int kActionDisconnect = 6;
constexpr int kActionThumbnail = 8;
constexpr int kActionLock = 9;
constexpr int kActionUnlock = 10;
constexpr int kFocusFalse = 0;
constexpr int kPositionNone = 5;

// The moderator's data plane carries only the data channel.
constexpr int kCaptureDataChannelOnly = 6;
// Any other channel state counts as not open.
constexpr int kDataChannelOpen = 1;

// The result of a request that a source was asked to send.
int32_t sentOrFailed(const char* function, int result) {
    // Every error of the source is folded into kStatusFailure, so callers can tell only sent from
    // not sent. Success means no more than that: the receiver's decision arrives later in the
    // matching result callback.
    if (result != sp::kStatusOk) {
        sessionLog("SessionController::%s connect to server fail", function);
        return sp::kStatusFailure;
    }
    return sp::kStatusOk;
}

}  // namespace

// True means a role can be requested without a password; it does not say that moderation is open,
// which is isModerationOpen.
bool SessionController::isModerationOpenMode() const {
    return mState->mModerationOpenSecurity;
}

// Set by moderationStartResult and cleared by moderationOpenFailure and moderationClosed. While it
// is false, moderationRequest answers kStatusNotInitialised.
bool SessionController::isModerationOpen() const {
    return mState->mModerationOpen;
}

// Either condition is enough because the two change at different moments. On the way in, the role
// is set before the data plane starts, so events during the start already count as the
// moderator's. On the way out, releaseModerator ends the data plane while the role stays moderator
// until the receiver answers.
bool SessionController::isModeratorPeerConnection() const {
    return mState->mModerationDataPlaneStarted || mState->mRole == kRoleModerator;
}

// The common gate of the role, list, control, password and setup requests. It checks in a fixed
// order (source, moderation open, role) and gives each refusal its own status, then runs send at
// most once. A call made from a source callback must pass fromCallback as true, since those
// callbacks never take the source mutex; other threads pass false and go through withSource.
int32_t SessionController::moderationRequest(const char* function, bool moderatorOnly, bool fromCallback,
                                             const std::function<int32_t(sp::WCPSource&)>& send) {
    State& s = *mState;
    // An early look, so that a lost source is reported before a closed moderation. It is no
    // guarantee for later: the source is looked up again right before sending.
    if (currentSource() == nullptr) {
        sessionLog("SessionController::%s no source", function);
        return sp::kStatusFailure;
    }
    if (!s.mModerationOpen) {
        sessionLog("SessionController::%s Moderation not open", function);
        return sp::kStatusNotInitialised;
    }
    if (moderatorOnly && s.mRole != kRoleModerator) {
        sessionLog("SessionController::%s Not moderator", function);
        return sp::kStatusNotModerator;
    }
    if (fromCallback) {
        sp::WCPSource* source = currentSource();
        if (source == nullptr) {
            sessionLog("SessionController::%s no source", function);
            return sp::kStatusFailure;
        }
        return send(*source);
    }
    // The result of send is kept apart from that of withSource. The lambda tells withSource
    // kStatusOk whatever send returned, so an error from withSource can be read as "no source".
    // Example: send returns kStatusAlreadySet, withSource returns kStatusOk, and the caller gets
    // kStatusAlreadySet.
    int32_t result = sp::kStatusFailure;
    if (withSource([&](sp::WCPSource& source) {
            result = send(source);
            return sp::kStatusOk;
        }) != sp::kStatusOk) {
        sessionLog("SessionController::%s no source", function);
        return sp::kStatusFailure;
    }
    return result;
}

// Goes through withSource, so it is for callers outside the source's callbacks;
// moderationRoleNotifyNotification uses requestRoleFrom with true instead.
int32_t SessionController::requestRole(int role, std::string password) {
    return requestRoleFrom(false, role, std::move(password));
}

// Any role may ask, hence moderatorOnly is false. The return value tells whether the request was
// sent; a granted role shows up in moderationRoleChangeResult.
int32_t SessionController::requestRoleFrom(bool fromCallback, int role, std::string password) {
    sessionLog("SessionController::requestRole role = %d", role);
    State& s = *mState;
    return moderationRequest("requestRole", false, fromCallback, [&](sp::WCPSource& source) -> int32_t {
        if (role == kRoleModerator) {
            // A presenter has to leave that role first. This check stands before the flag below,
            // so a refused presenter does not leave a moderator request pending.
            if (s.mRole == kRolePresenter) {
                sessionLog("SessionController::requestRole Moderation started, cannot request to be Moderator");
                return sp::kStatusAlreadySet;
            }
            // Remembers that this side asked. moderationRoleNotifyNotification ignores a moderator
            // notice without it, and moderationRoleChangeResult reports a refusal only while it is
            // set. It is raised before sending so that a quick answer finds it.
            s.mRequestModerator = true;
        }
        int loginType = kLoginTypeNone;
        if (!s.mModerationOpenSecurity) {
            // Only a new moderator needs a password typed in. With an empty password, an attendee
            // asking for role 1 gets kStatusFailure and nothing is sent, while the same attendee
            // asking for role 2 is sent on with login type 1 and the empty password.
            if (password.empty() && role == kRoleModerator && s.mRole != kRoleModerator) {
                sessionLog("SessionController::requestRole wrong password length");
                return sp::kStatusFailure;
            }
            loginType = kLoginTypePassword;
        }
        {
            // Kept for later requests that have no password of their own: releaseModerator, the
            // answers to role notices, and the old password of a password change. It is stored
            // before the receiver has judged it. The lock ends before the send.
            std::lock_guard<std::mutex> lock(s.mModerationTextMutex);
            s.mModerationPassword = password;
        }
        return sentOrFailed("requestRole", source.roleChangeModeration(loginType, password, password, role));
    });
}

// Runs in three steps: check that this sender may release, end the thumbnails' peer connection,
// then ask for the attendee role. mRole changes only when the answer reaches
// moderationRoleChangeResult, which is why the second request still passes the moderator check.
int32_t SessionController::releaseModerator() {
    sessionLog("SessionController::releaseModerator");
    State& s = *mState;
    // The checks come before the data plane is touched; the request repeats them.
    const int32_t allowed =
        moderationRequest("releaseModerator", true, false, [](sp::WCPSource&) -> int32_t { return sp::kStatusOk; });
    // A refusal here leaves the data plane running, as a sender that is not moderator has nothing
    // to release.
    if (allowed != sp::kStatusOk) {
        return allowed;
    }
    // Outside the source mutex, as every use of the data plane.
    endModeratorDataPlane();
    const int loginType = s.mModerationOpenSecurity ? kLoginTypeNone : kLoginTypePassword;
    std::string password;
    {
        // Copied under the lock, so that the mutex is not held while the request is sent.
        std::lock_guard<std::mutex> lock(s.mModerationTextMutex);
        password = s.mModerationPassword;
    }
    return moderationRequest("releaseModerator", true, false, [&](sp::WCPSource& source) -> int32_t {
        return sentOrFailed("releaseModerator",
                            source.roleChangeModeration(loginType, password, password, kRoleAttendee));
    });
}

// The answer comes back through moderationListSyncResult, which passes the list to the user
// interface.
int32_t SessionController::listSyncModeration() {
    sessionLog("SessionController::listSyncModeration");
    return moderationRequest("listSyncModeration", true, false, [](sp::WCPSource& source) -> int32_t {
        return sentOrFailed("listSyncModeration", source.listSyncModeration());
    });
}

// The values go to the source unchecked; only the source, the open state and the moderator role
// are tested. The receiver's answer, moderationControlResult, is logged and changes nothing.
int32_t SessionController::controlModeration(int presenterId, int sessionId, int action, int focus, int position,
                                             int permission) {
    sessionLog(
        "SessionController::controlModeration presenter = %d, session = %d, action = %d, focus = %d, "
        "position = %d, permission = %d",
        presenterId, sessionId, action, focus, position, permission);
    return moderationRequest("controlModeration", true, false, [&](sp::WCPSource& source) -> int32_t {
        return sentOrFailed("controlModeration",
                            source.controlModeration(presenterId, sessionId, action, focus, position, permission));
    });
}

// Sends the current password together with the new one. The answer carries only a status, so the
// new login type and password are parked in the state first and moderationPasswordChangeResult
// adopts them from there on success. Until then the old password stays in force for other
// requests.
int32_t SessionController::passwordChangeModeration(int loginType, std::string newPassword) {
    sessionLog("SessionController::passwordChangeModeration login type = %d", loginType);
    State& s = *mState;
    return moderationRequest("passwordChangeModeration", true, false, [&](sp::WCPSource& source) -> int32_t {
        std::string password;
        {
            std::lock_guard<std::mutex> lock(s.mModerationTextMutex);
            s.mModerationNewLoginType = loginType;
            s.mModerationNewPassword = newPassword;
            password = s.mModerationPassword;
        }
        return sentOrFailed("passwordChangeModeration",
                            source.passwordChangeModeration(loginType, password, newPassword));
    });
}

// The first parameter is ignored and the source is given 0 in its place. Moving the two texts
// inside the lambda relies on moderationRequest running send no more than once.
int32_t SessionController::setupModeration(int, int type, std::string sdp, std::string ice) {
    sessionLog("SessionController::setupModeration type = %d", type);
    return moderationRequest("setupModeration", true, false, [&](sp::WCPSource& source) -> int32_t {
        return sentOrFailed("setupModeration", source.setupModeration(0, type, std::move(sdp), std::move(ice)));
    });
}

// Sent as a control request with action 8 and neutral values for the rest: presenter 0, session 0,
// focus 0, position 5, permission 0. The return value is kStatusOk in every case; a refusal by
// controlModeration shows only in the log.
int32_t SessionController::requestThumbnailModeration() {
    controlModeration(0, 0, kActionThumbnail, kFocusFalse, kPositionNone, 0);
    return sp::kStatusOk;
}

// Runs from moderationRoleChangeResult once the role is granted. Without a data plane it returns
// with the started flag still false, so setup notifications are dropped and endModeratorDataPlane
// has nothing to do.
void SessionController::startModeratorDataPlane() {
    State& s = *mState;
    CommonDataPlane::DataPlane* dataPlane = s.mDataSourceProvider.get();
    if (dataPlane == nullptr) {
        sessionLog("SessionController::moderationRoleChangeResult no data plane for the moderator");
        return;
    }
    // The connection's target is the address of its source, read without the source mutex, which
    // the session thread's callbacks never take.
    const sp::WCPSource* source = currentSource();
    // The target has to be known before the data plane is opened and started.
    dataPlane->setupTargetIp(source != nullptr ? source->address() : std::string());
    dataPlane->open();
    dataPlane->setupStreaming(kCaptureDataChannelOnly, 0);
    dataPlane->start();
    // From here on moderationSetupNotification accepts the receiver's SDP and ICE, and
    // endModeratorDataPlane has something to end.
    s.mModerationDataPlaneStarted = true;
}

void SessionController::endModeratorDataPlane() {
    State& s = *mState;
    // The exchange lets exactly one caller do the work. After releaseModerator the first call
    // reads true and stops the data plane; when the attendee role is then confirmed,
    // moderationRoleChangeResult calls again, reads false and returns. Without it the second call
    // would stop and close the data plane again.
    if (!s.mModerationDataPlaneStarted.exchange(false)) {
        return;
    }
    if (CommonDataPlane::DataPlane* dataPlane = s.mDataSourceProvider.get()) {
        dataPlane->stop();
        dataPlane->close();
    }
    // Both flags describe the connection just ended and must not carry over to the next one.
    s.mModeratorPeerConnectionReady = false;
    s.mDataChannelState = false;
}

// Forgets what belonged to one connection. The stored passwords are cleared so that a later role
// notice cannot send an old password to another receiver. With mModerationOpenSecurity false a
// password counts as required until moderationStartResult says otherwise.
void SessionController::resetModerationState() {
    State& s = *mState;
    s.mModerationOpenSecurity = false;
    s.mDataChannelState = false;
    std::lock_guard<std::mutex> lock(s.mModerationTextMutex);
    s.mModerationPassword.clear();
    s.mModerationNewPassword.clear();
    s.mModerationNewLoginType = kLoginTypeNone;
}

// First link of a chain: openModeration here, startModeration in moderationOpenSuccess, and
// moderation open in moderationStartResult. The source is used directly because moderationRequest
// would refuse with kStatusNotInitialised until that chain is complete. A failed send is only
// logged.
void SessionController::moderationModuleSetupOk() {
    sessionLog("SessionController::moderationModuleSetupOk");
    sp::WCPSource* source = currentSource();
    sentOrFailed("moderationModuleSetupOk", source != nullptr ? source->openModeration() : sp::kStatusNoSource);
}

// Everyone starts as attendee; the role is in place before the start request goes out.
void SessionController::moderationOpenSuccess(int clientId) {
    sessionLog("SessionController::moderationOpenSuccess client id = %d", clientId);
    mState->mRole = kRoleAttendee;
    sp::WCPSource* source = currentSource();
    sentOrFailed("moderationOpenSuccess", source != nullptr ? source->startModeration() : sp::kStatusNoSource);
}

void SessionController::moderationOpenFailure(int clientId) {
    sessionLog("SessionController::moderationOpenFailure client id = %d", clientId);
    mState->mModerationOpen = false;
}

// Closes the gate of moderationRequest. The role is left alone here; moderationStopResult is what
// sets it to none.
void SessionController::moderationClosed(int clientId) {
    sessionLog("SessionController::moderationClosed client id = %d", clientId);
    mState->mModerationOpen = false;
}

// Last link of the opening chain. With (false, 6) role requests go out with login type 1 and a new
// moderator must give a password; with (true, 0) they go out with login type 0.
void SessionController::moderationStartResult(bool openSecurity, int passwordLength) {
    sessionLog("SessionController::moderationStartResult open security = %d, password length = %d",
               openSecurity ? 1 : 0, passwordLength);
    State& s = *mState;
    // Stored before the report: a user interface that asks for a role as soon as it hears of
    // the settings finds moderation open.
    s.mModerationOpenSecurity = openSecurity;
    s.mModerationPasswordLength = passwordLength;
    s.mModerationOpen = true;
    if (SessionControllerCallbackFunctionHandler* handler = upward()) {
        handler->moderationSettingsNotify(openSecurity, passwordLength);
    }
}

// The role becomes none whatever the result says; ok is only logged.
void SessionController::moderationStopResult(bool ok) {
    sessionLog("SessionController::moderationStopResult result = %d", ok ? 1 : 0);
    mState->mRole = kRoleNone;
}

// Shared by the answer to a list request and the receiver's own list notices, so both reach the
// user interface in the same form. moderationListForUi prepares the list using this sender's
// client id; the full-screen client is worked out for the log only.
void SessionController::reportModerationList(const char* function,
                                             const std::vector<wcp::ModerationClientInfo>& clients) {
    const std::vector<wcp::ModerationClientInfo> shown = moderationListForUi(clients, mState->mClientId);
    const std::optional<std::string> fullScreen = fullScreenClientId(shown);
    sessionLog("SessionController::%s fullSreenClientId  = %s", function, fullScreen ? fullScreen->c_str() : "");
    for (const wcp::ModerationClientInfo& client : shown) {
        sessionLog("SessionController::%s client id  = %s", function, client.clientID.c_str());
        sessionLog("SessionController::%s client name  = %s", function, client.clientName.c_str());
        for (const wcp::ModerationSessionInfo& session : client.sessions) {
            sessionLog(
                "SessionController::%s session id  = %s, state  = %d, type  = %d, audio  = %d, focus  = %d, "
                "position  = %d",
                function, session.sessionID.c_str(), session.state, session.sessionType, session.audio, session.focus,
                session.position);
        }
    }
    if (SessionControllerCallbackFunctionHandler* handler = upward()) {
        // The list is a local, so the reference ends with this call and a handler that needs it
        // longer must copy it.
        handler->moderationListNotify(shown);
    }
}

void SessionController::moderationListSyncResult(std::vector<wcp::ModerationClientInfo> clients) {
    sessionLog("SessionController::moderationListSyncResult clients = %zu", clients.size());
    reportModerationList("moderationListSyncResult", clients);
}

void SessionController::moderationListNotifyNotification(std::vector<wcp::ModerationClientInfo> clients) {
    sessionLog("SessionController::moderationListNotifyNotification clients = %zu", clients.size());
    reportModerationList("moderationListNotifyNotification", clients);
}

// Success changes the role and, with it, the thumbnails' peer connection. A failure leaves both
// alone and is reported only if this side had asked to be moderator.
void SessionController::moderationRoleChangeResult(int role, int status) {
    sessionLog("SessionController::moderationRoleChangeResult role = %d, status = %d", role, status);
    State& s = *mState;
    if (status == kStatusSuccess) {
        // Must come before the list request below, which moderationRequest refuses to anyone whose
        // role is not moderator.
        s.mRole = role;
        if (role == kRoleModerator) {
            startModeratorDataPlane();
            // Not a call of the public listSyncModeration, because that one goes through
            // withSource and this is a callback of the source.
            moderationRequest("listSyncModeration", true, true, [](sp::WCPSource& source) -> int32_t {
                return sentOrFailed("listSyncModeration", source.listSyncModeration());
            });
        } else {
            // No longer moderator (also when the receiver took the role away): the thumbnails'
            // peer connection goes with the role.
            endModeratorDataPlane();
        }
        // mRequestModerator stays set on success: moderationRoleNotifyNotification needs it to
        // report the new moderator and clears it then.
        return;
    }
    // Reading and clearing in one step gives one report per request. With the flag set, status 2
    // reports a wrong password; a second failure finds the flag false and ends here, as does a
    // failed attendee or presenter request.
    if (!s.mRequestModerator.exchange(false)) {
        return;
    }
    SessionControllerCallbackFunctionHandler* handler = upward();
    if (handler == nullptr) {
        return;
    }
    if (status == kStatusInvalidPassword) {
        handler->moderationRequestModeratorResult(false);
    } else if (status == kStatusSessionStarted) {
        handler->moderationRequestModeratorOccupied();
    }
}

void SessionController::moderationControlResult(int status) {
    sessionLog("SessionController::moderationControlResult status = %d", status);
}

// Adopts the values parked by passwordChangeModeration. A failure keeps the old password and
// settings. With login type 1 and a new password of six bytes the length becomes 6 and a password
// is required; with login type 0 the receiver becomes open.
void SessionController::moderationPasswordChangeResult(int status) {
    sessionLog("SessionController::moderationPasswordChangeResult status = %d", status);
    if (status != kStatusSuccess) {
        return;
    }
    State& s = *mState;
    std::lock_guard<std::mutex> lock(s.mModerationTextMutex);
    s.mModerationPassword = s.mModerationNewPassword;
    if (s.mModerationNewLoginType != kLoginTypeNone) {
        s.mModerationPasswordLength = static_cast<int32_t>(s.mModerationNewPassword.size());
        s.mModerationOpenSecurity = false;
    } else {
        s.mModerationOpenSecurity = true;
    }
    s.mModerationNewPassword.clear();
}

// Feeds the receiver's answer into the moderator's peer connection. Either text may be empty and
// is then skipped. SDP goes first because WebRTC accepts ICE candidates only once a remote
// description is set; a failed SDP is logged and the ICE is still tried.
void SessionController::moderationSetupNotification(int clientId, int sessionId, int type, std::string sdp,
                                                    std::string ice) {
    sessionLog("SessionController::moderationSetupNotification client id = %d, session id = %d, type = %d", clientId,
               sessionId, type);
    State& s = *mState;
    CommonDataPlane::DataPlane* dataPlane = s.mDataSourceProvider.get();
    // The data plane object can exist without a moderator's connection running on it, so the
    // pointer alone is not enough.
    if (!s.mModerationDataPlaneStarted || dataPlane == nullptr) {
        sessionLog("SessionController::moderationSetupNotification no moderator data plane runs");
        return;
    }
    if (!sdp.empty() && !dataPlane->setup(CommonDataPlane::DataPlane::kSetupSdp, &sdp)) {
        // An SDP contains ICE passwords, so it is masked before it reaches the log.
        sessionLog("SessionController::moderationSetupNotification Error! data plane setup fail, type = %d, sdp = %s",
                   type, DataPlaneWebrtc::maskIcePasswords(sdp).c_str());
    }
    if (!ice.empty() && !dataPlane->setup(CommonDataPlane::DataPlane::kSetupIce, &ice)) {
        sessionLog("SessionController::moderationSetupNotification Error! data plane setup fail, type = %d, ice = %s",
                   type, ice.c_str());
    }
}

// The receiver assigns a role. For attendee and presenter this sender answers by requesting that
// role, and mRole follows when the result arrives. For moderator it is the confirmation of this
// sender's own request.
void SessionController::moderationRoleNotifyNotification(int role, std::string) {
    sessionLog("SessionController::moderationRoleNotifyNotification role = %d", role);
    State& s = *mState;
    SessionControllerCallbackFunctionHandler* handler = upward();
    std::string password;
    {
        // The copy is needed because requestRoleFrom locks the same mutex: calling it with the
        // lock held would block the thread on itself.
        std::lock_guard<std::mutex> lock(s.mModerationTextMutex);
        password = s.mModerationPassword;
    }
    switch (role) {
    case kRoleAttendee:
        // A repeated notice must not send a second request or report to the user interface again.
        // A moderator who is sent back passes this check, and the granted attendee role then ends
        // the thumbnails' connection.
        if (s.mRole == kRoleAttendee) {
            sessionLog("SessionController::moderationRoleNotifyNotification already attendee");
            return;
        }
        requestRoleFrom(true, kRoleAttendee, password);
        if (handler != nullptr) {
            handler->moderationEnableNotify(false);
        }
        break;
    case kRoleModerator:
        // Without a pending request the notice is ignored. The flag is cleared below, so a
        // duplicate notice also ends here and success is reported once.
        if (!s.mRequestModerator) {
            return;
        }
        if (handler != nullptr) {
            handler->moderationRequestModeratorResult(true);
        }
        s.mRole = kRoleModerator;
        s.mRequestModerator = false;
        break;
    case kRolePresenter:
        if (s.mRole == kRolePresenter) {
            sessionLog("SessionController::moderationRoleNotifyNotification already presenter");
            return;
        }
        requestRoleFrom(true, kRolePresenter, password);
        if (handler != nullptr) {
            handler->moderationEnableNotify(true);
        }
        break;
    default: break;
    }
}

// Requests made by a moderator elsewhere. Nothing is changed here; the handler has to act on them.
// Lock and unlock share one callback with true and false, permission is only logged, and other
// actions are dropped.
void SessionController::moderationRequestControlNotification(int action, int permission) {
    sessionLog("SessionController::moderationRequestControlNotification action = %d, permission = %d", action,
               permission);
    SessionControllerCallbackFunctionHandler* handler = upward();
    if (handler == nullptr) {
        return;
    }
    switch (action) {
    case kActionStop: handler->moderationControlStreamingNotify(kActionStop); break;
    case kActionDisconnect: handler->moderationDisconnectNotify(); break;
    case kActionLock: handler->moderationLockNotify(true); break;
    case kActionUnlock: handler->moderationLockNotify(false); break;
    default: break;
    }
}

void SessionController::moderationPasswordChangeNotification(int passwordLength) {
    sessionLog("SessionController::moderationPasswordChangeNotification password length = %d", passwordLength);
    State& s = *mState;
    // Length 0 stands for no password: 0 makes moderation open, 6 makes a password required. Both
    // values are stored before the report, so a role request made from the handler uses the new
    // setting.
    s.mModerationOpenSecurity = passwordLength == 0;
    s.mModerationPasswordLength = passwordLength;
    if (SessionControllerCallbackFunctionHandler* handler = upward()) {
        handler->moderationPasswordChangeNotify(passwordLength);
    }
}

// Records only open or not; endModeratorDataPlane and resetModerationState set it back to false.
void SessionController::onDataPlaneDataChannelStateChange(int state) {
    sessionLog("SessionController::onDataPlaneDataChannelStateChange state = %d", state);
    mState->mDataChannelState = state == kDataChannelOpen;
}

void SessionController::onDataPlaneModerationThumbnail(std::vector<ThumbnailBuffer> thumbnails) {
    sessionLog("SessionController::onDataPlaneModerationThumbnail thumbnail size = %zu", thumbnails.size());
    // The records point into the data plane's pool: handed on during this report, never kept.
    if (SessionControllerCallbackFunctionHandler* handler = upward()) {
        handler->moderationThumbnail(std::move(thumbnails));
    }
}

}  // namespace Sender
