// The session controller's side of moderation: the reports of the data channel and the
// moderation requests' common checks. The moderation handler of the source is not part of this
// build yet, so moderation never opens and every request ends at its checks.
#include "sender/session/session_controller.h"
#include "sender/session/session_controller_callback.h"
#include "sender/session/session_controller_state.h"
#include "sender/session/session_log.h"
#include "sender/source_provider/status_codes.h"

namespace Sender {

namespace sp = wcpsourceprovider;

namespace {

constexpr int kRoleModerator = 1;
constexpr int kDataChannelOpen = 1;
constexpr int kThumbnailAction = 8;
constexpr int kPositionNone = 5;

}  // namespace

namespace {

// The checks every moderation request makes, in this order: a source, moderation open, and
// where asked the moderator role.
int32_t moderationChecks(bool hasSource, bool moderationOpen, bool moderatorOnly, int32_t role, const char* function) {
    if (!hasSource) {
        sessionLog("SessionController::%s no source", function);
        return sp::kStatusFailure;
    }
    if (!moderationOpen) {
        sessionLog("SessionController::%s Moderation not open", function);
        return sp::kStatusNotInitialised;
    }
    if (moderatorOnly && role != kRoleModerator) {
        sessionLog("SessionController::%s Not moderator", function);
        return sp::kStatusNotModerator;
    }
    sessionLog("SessionController::%s the moderation requests are not available", function);
    return sp::kStatusNotInitialised;
}

}  // namespace

bool SessionController::isModerationOpenMode() const {
    return mState->mModerationOpenSecurity;
}

bool SessionController::isModerationOpen() const {
    return mState->mModerationOpen;
}

int32_t SessionController::requestRole(int role, std::string password) {
    (void)password;
    sessionLog("SessionController::requestRole role = %d", role);
    return moderationChecks(currentSource() != nullptr, mState->mModerationOpen, false, mState->mRole, "requestRole");
}

int32_t SessionController::releaseModerator() {
    return moderationChecks(currentSource() != nullptr, mState->mModerationOpen, true, mState->mRole,
                            "releaseModerator");
}

int32_t SessionController::listSyncModeration() {
    return moderationChecks(currentSource() != nullptr, mState->mModerationOpen, true, mState->mRole,
                            "listSyncModeration");
}

int32_t SessionController::controlModeration(int presenterId, int sessionId, int action, int focus, int position,
                                             int permission) {
    sessionLog("SessionController::controlModeration presenter = %d, session = %d, action = %d, focus = %d, "
               "position = %d, permission = %d",
               presenterId, sessionId, action, focus, position, permission);
    return moderationChecks(currentSource() != nullptr, mState->mModerationOpen, true, mState->mRole,
                            "controlModeration");
}

int32_t SessionController::passwordChangeModeration(int loginType, std::string newPassword) {
    (void)newPassword;
    sessionLog("SessionController::passwordChangeModeration login type = %d", loginType);
    return moderationChecks(currentSource() != nullptr, mState->mModerationOpen, true, mState->mRole,
                            "passwordChangeModeration");
}

int32_t SessionController::setupModeration(int, int type, std::string sdp, std::string ice) {
    (void)sdp;
    (void)ice;
    sessionLog("SessionController::setupModeration type = %d", type);
    return moderationChecks(currentSource() != nullptr, mState->mModerationOpen, true, mState->mRole,
                            "setupModeration");
}

int32_t SessionController::requestThumbnailModeration() {
    controlModeration(0, 0, kThumbnailAction, 0, kPositionNone, 0);
    return sp::kStatusOk;
}

void SessionController::moderationModuleSetupOk() {
    sessionLog("SessionController::moderationModuleSetupOk");
}

void SessionController::moderationOpenSuccess(int clientId) {
    sessionLog("SessionController::moderationOpenSuccess client id = %d", clientId);
}

void SessionController::moderationOpenFailure(int clientId) {
    sessionLog("SessionController::moderationOpenFailure client id = %d", clientId);
    mState->mModerationOpen = false;
}

void SessionController::moderationClosed(int clientId) {
    sessionLog("SessionController::moderationClosed client id = %d", clientId);
    mState->mModerationOpen = false;
}

void SessionController::moderationStartResult(bool openSecurity, int passwordLength) {
    sessionLog("SessionController::moderationStartResult open security = %d, password length = %d",
               openSecurity ? 1 : 0, passwordLength);
}

void SessionController::moderationStopResult(bool ok) {
    sessionLog("SessionController::moderationStopResult result = %d", ok ? 1 : 0);
    mState->mRole = 3;
}

void SessionController::moderationListSyncResult(std::vector<wirelesscollaborationprotocol::ModerationClientInfo> clients) {
    sessionLog("SessionController::moderationListSyncResult clients = %zu", clients.size());
}

void SessionController::moderationRoleChangeResult(int role, int status) {
    sessionLog("SessionController::moderationRoleChangeResult role = %d, status = %d", role, status);
}

void SessionController::moderationControlResult(int status) {
    sessionLog("SessionController::moderationControlResult status = %d", status);
}

void SessionController::moderationPasswordChangeResult(int status) {
    sessionLog("SessionController::moderationPasswordChangeResult status = %d", status);
}

void SessionController::moderationSetupNotification(int clientId, int sessionId, int type, std::string, std::string) {
    sessionLog("SessionController::moderationSetupNotification client id = %d, session id = %d, type = %d", clientId,
               sessionId, type);
}

void SessionController::moderationListNotifyNotification(
    std::vector<wirelesscollaborationprotocol::ModerationClientInfo> clients) {
    sessionLog("SessionController::moderationListNotifyNotification clients = %zu", clients.size());
}

void SessionController::moderationRoleNotifyNotification(int role, std::string) {
    sessionLog("SessionController::moderationRoleNotifyNotification role = %d", role);
}

void SessionController::moderationRequestControlNotification(int action, int permission) {
    sessionLog("SessionController::moderationRequestControlNotification action = %d, permission = %d", action,
               permission);
}

void SessionController::moderationPasswordChangeNotification(int passwordLength) {
    sessionLog("SessionController::moderationPasswordChangeNotification password length = %d", passwordLength);
}

void SessionController::onDataPlaneDataChannelStateChange(int state) {
    sessionLog("SessionController::onDataPlaneDataChannelStateChange state = %d", state);
    mState->mDataChannelState = state == kDataChannelOpen;
}

void SessionController::onDataPlaneModerationThumbnail(std::vector<ThumbnailBuffer> thumbnails) {
    sessionLog("SessionController::onDataPlaneModerationThumbnail thumbnail size = %zu", thumbnails.size());
    if (SessionControllerCallbackFunctionHandler* handler = upward()) {
        handler->moderationThumbnail(std::move(thumbnails));
    }
}

}  // namespace Sender
