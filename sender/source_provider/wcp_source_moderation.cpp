// The source's moderation operations: each reaches the receiver through the moderation handler
// that the receiver's module setup made, with the source's client id.

#include <utility>

#include "sender/source_provider/provider_log.h"
#include "sender/source_provider/status_codes.h"
#include "sender/source_provider/wcp_moderation_handler.h"
#include "sender/source_provider/wcp_source.h"

namespace wcpsourceprovider {

namespace {

constexpr const char* kModerationNotInit = "WCPSource::%s moderation module not init\n";
constexpr const char* kModerationNotSetup = "WCPSource::%s moderation module not setup\n";
constexpr const char* kModerationNotStarted = "WCPSource::%s moderation module start\n";
constexpr const char* kModerationSetupMissing = "WCPSource::%s Moderation module not setup\n";

}  // namespace

// The pattern of every moderation operation: under the handler lock, the missing-handler check
// and the handler's call, so that the end of the connection cannot delete the handler meanwhile.
#define WCP_SOURCE_MODERATION_CALL(function, missing, call)     \
    do {                                                        \
        std::lock_guard<std::mutex> lock(mHandlerMutex);        \
        if (mModerationHandler == nullptr) {                    \
            providerLog(2, (missing), (function));              \
            return kStatusNotInitialised;                       \
        }                                                       \
        call;                                                   \
    } while (false)

int WCPSource::openModeration() {
    trace("openModeration", true);
    int result = kStatusOk;
    WCP_SOURCE_MODERATION_CALL("openModeration", kModerationNotInit,
                               result = mModerationHandler->openModeration(mClientId));
    trace("openModeration", false);
    return result;
}

int WCPSource::startModeration() {
    trace("startModeration", true);
    int result = kStatusOk;
    WCP_SOURCE_MODERATION_CALL("startModeration", kModerationNotSetup,
                               result = mModerationHandler->startModeration(mClientId));
    trace("startModeration", false);
    return result;
}

int WCPSource::listSyncModeration() {
    trace("listSyncModeration", true);
    int result = kStatusOk;
    WCP_SOURCE_MODERATION_CALL("listSyncModeration", kModerationNotStarted,
                               result = mModerationHandler->listSyncModeration(mClientId));
    trace("listSyncModeration", false);
    return result;
}

int WCPSource::controlModeration(int presenterId, int sessionId, int action, int focus, int position,
                                 int permission) {
    trace("controlModeration", true);
    WCP_SOURCE_MODERATION_CALL("controlModeration", kModerationNotStarted,
                               mModerationHandler->controlModeration(mClientId, presenterId, sessionId, action, focus,
                                                                     position, permission));
    trace("controlModeration", false);
    return kStatusOk;
}

int WCPSource::roleChangeModeration(int loginType, std::string password, std::string verification, int role) {
    trace("roleChangeModeration", true);
    WCP_SOURCE_MODERATION_CALL("roleChangeModeration", kModerationNotStarted,
                               mModerationHandler->roleChangeModeration(mClientId, loginType, std::move(password),
                                                                        std::move(verification), role));
    trace("roleChangeModeration", false);
    return kStatusOk;
}

int WCPSource::passwordChangeModeration(int loginType, std::string password, std::string newPassword) {
    trace("passwordChangeModeration", true);
    WCP_SOURCE_MODERATION_CALL("passwordChangeModeration", kModerationNotStarted,
                               mModerationHandler->passwordChange(mClientId, loginType, std::move(password),
                                                                  std::move(newPassword)));
    trace("passwordChangeModeration", false);
    return kStatusOk;
}

int WCPSource::setupModeration(int sessionId, int type, std::string sdp, std::string ice) {
    trace("setupModeration", true);
    WCP_SOURCE_MODERATION_CALL("setupModeration", kModerationSetupMissing,
                               mModerationHandler->setupModeration(sessionId, type, std::move(sdp), std::move(ice)));
    trace("setupModeration", false);
    return kStatusOk;
}

#undef WCP_SOURCE_MODERATION_CALL

}  // namespace wcpsourceprovider
