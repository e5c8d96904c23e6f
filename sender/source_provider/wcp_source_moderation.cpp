// The source's moderation operations: each reaches the receiver through the moderation handler
// that the receiver's module setup made, with the source's client id.

#include <utility>

#include "sender/source_provider/provider_log.h"
#include "sender/source_provider/status_codes.h"
#include "sender/source_provider/wcp_moderation_handler.h"
#include "sender/source_provider/wcp_source.h"

namespace wcpsourceprovider {

namespace {

// Sends each moderation request in three steps: the operation opens a trace scope,
// callModerationHandler takes the handler lock and tests for a handler, and a lambda makes the one
// handler call. The operations share mModerationHandler and mClientId and record nothing
// themselves, so no order between open, start and the later requests is enforced here. Argument
// values are passed on unchecked.
constexpr const char* kModerationNotInit = "WCPSource::%s moderation module not init\n";
constexpr const char* kModerationNotSetup = "WCPSource::%s moderation module not setup\n";
constexpr const char* kModerationNotStarted = "WCPSource::%s moderation module start\n";
constexpr const char* kModerationSetupMissing = "WCPSource::%s Moderation module not setup\n";

}  // namespace

// Takes a std::function where callHandler is a template: the body of callHandler stands in the
// modules source file, so this file could not instantiate it. call runs at most once and before
// the return, which is what lets the lambdas capture their arguments by reference.
int WCPSource::callModerationHandler(const char* function, const char* missing,
                                     const std::function<int(WCPModerationHandler&)>& call) {
    // Under the handler lock, so that the end of the connection cannot delete the handler meanwhile.
    std::lock_guard<std::mutex> lock(mHandlerMutex);
    // The test has to follow the lock; done earlier, the handler could be deleted between test and
    // use.
    if (mModerationHandler == nullptr) {
        // missing is itself the format string, so each text passed in must keep exactly one %s,
        // for the operation's name.
        providerLog(ProviderLogLevel::Error, missing, function);
        return kStatusNotInitialised;
    }
    // The mutex is still held here and std::mutex is not recursive, so nothing that call runs on
    // this thread may enter another module operation or replaceHandler.
    return call(*mModerationHandler);
}

int WCPSource::openModeration() {
    const ProviderScopeTrace scope("WCPSource", "openModeration");
    const int result = callModerationHandler("openModeration", kModerationNotInit, [&](WCPModerationHandler& handler) {
        // mClientId is read when the lambda runs and is not tested: until the receiver has
        // accepted the connection its value is -1.
        return handler.openModeration(mClientId);
    });
    return result;
}

int WCPSource::startModeration() {
    const ProviderScopeTrace scope("WCPSource", "startModeration");
    const int result =
        callModerationHandler("startModeration", kModerationNotSetup,
                              [&](WCPModerationHandler& handler) { return handler.startModeration(mClientId); });
    return result;
}

int WCPSource::listSyncModeration() {
    const ProviderScopeTrace scope("WCPSource", "listSyncModeration");
    const int result =
        callModerationHandler("listSyncModeration", kModerationNotStarted,
                              [&](WCPModerationHandler& handler) { return handler.listSyncModeration(mClientId); });
    return result;
}

// The handler's refusal of a value is logged there; the operations below report only a missing
// handler.
int WCPSource::controlModeration(int presenterId, int sessionId, int action, int focus, int position, int permission) {
    const ProviderScopeTrace scope("WCPSource", "controlModeration");
    const int result =
        callModerationHandler("controlModeration", kModerationNotStarted, [&](WCPModerationHandler& handler) {
            // A 0 from this operation means only that a handler was there to take the request.
            handler.controlModeration(mClientId, presenterId, sessionId, action, focus, position, permission);
            return kStatusOk;
        });
    return result;
}

int WCPSource::roleChangeModeration(int loginType, std::string password, std::string verification, int role) {
    const ProviderScopeTrace scope("WCPSource", "roleChangeModeration");
    const int result =
        callModerationHandler("roleChangeModeration", kModerationNotStarted, [&](WCPModerationHandler& handler) {
            // The strings are this method's own by-value parameters and the lambda runs at most
            // once, so they can be moved out. Without a handler it does not run and they are
            // destroyed on return.
            handler.roleChangeModeration(mClientId, loginType, std::move(password), std::move(verification), role);
            return kStatusOk;
        });
    return result;
}

int WCPSource::passwordChangeModeration(int loginType, std::string password, std::string newPassword) {
    const ProviderScopeTrace scope("WCPSource", "passwordChangeModeration");
    const int result =
        callModerationHandler("passwordChangeModeration", kModerationNotStarted, [&](WCPModerationHandler& handler) {
            handler.passwordChange(mClientId, loginType, std::move(password), std::move(newPassword));
            return kStatusOk;
        });
    return result;
}

int WCPSource::setupModeration(int sessionId, int type, std::string sdp, std::string ice) {
    const ProviderScopeTrace scope("WCPSource", "setupModeration");
    const int result =
        callModerationHandler("setupModeration", kModerationSetupMissing, [&](WCPModerationHandler& handler) {
            // mClientId is not among the arguments here, unlike in the other handler calls of this
            // file.
            handler.setupModeration(sessionId, type, std::move(sdp), std::move(ice));
            return kStatusOk;
        });
    return result;
}

}  // namespace wcpsourceprovider
