/*
 * Stands between the sender's moderation calls and the protocol's moderation module on one
 * connection. Outgoing calls check selected arguments, refuse bad ones with kStatusInvalidArgument
 * and pass the rest to the module; their results come later through the response overrides. Those
 * overrides and the notifications bring several received values into known ranges before handing
 * them to the source's callback. Some state lives between calls: the role last asked for, which
 * the role change response turns into the role held, and the password state, renewed by the start
 * response and the password change notification.
 */
#include "sender/source_provider/wcp_moderation_handler.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "sender/source_provider/decimal_id.h"
#include "sender/source_provider/provider_log.h"
#include "sender/source_provider/status_codes.h"
#include "sender/source_provider/wcp_source.h"
#include "sender/source_provider/wcp_source_callback.h"

namespace wcpsourceprovider {

namespace wcp = wirelesscollaborationprotocol;

namespace {

// The setup types of "Moderation.Setup" that the sender sends: screen to any2any.
constexpr int kFirstSetupType = wcp::ModerationSessionTypeScreen;
// Both ends are included. Outgoing setups and received session types are tested against the same
// pair, so moving an end changes both directions.
constexpr int kLastSetupType = wcp::ModerationSessionTypeAny2Any;

// Used for outgoing control requests: positions 0 to 3 as a range, plus none as a single extra
// value. normaliseEntryPosition, for what the receiver lists, reaches up to Auto instead.
bool knownPosition(int position) {
    return (position >= wcp::ModerationPosition0 && position <= wcp::ModerationPosition3) ||
           position == wcp::ModerationPositionNone;
}

// An unknown type becomes none and is not an error, so one odd session does not cost the callback
// the rest of a list.
int normaliseSessionType(int type) {
    return type >= kFirstSetupType && type <= kLastSetupType ? type : wcp::ModerationSessionTypeNone;
}

// Only playing and paused pass through; any other value is read as online.
int normaliseState(int state) {
    return state == wcp::ModerationSessionStatePlaying || state == wcp::ModerationSessionStatePaused
               ? state
               : wcp::ModerationSessionStateOnline;
}

// A value other than the two mute states becomes "not given", so the callback is not told of a
// mute state that the receiver did not send.
int normaliseAudio(int audio) {
    return audio == wcp::ModerationAudioNotMuted || audio == wcp::ModerationAudioMuted ? audio
                                                                                       : wcp::ModerationAudioNotGiven;
}

// The range test relies on the position values from 0 up to Auto following one another without
// foreign values in between; anything outside becomes none.
int normaliseEntryPosition(int position) {
    return position >= wcp::ModerationPosition0 && position <= wcp::ModerationPositionAuto
               ? position
               : wcp::ModerationPositionNone;
}

// Lists the actions that the receiver may ask of the sender. Others are turned into none, even
// ones that controlModeration accepts for sending, such as pause.
int normaliseRequestedAction(int action) {
    switch (action) {
    case wcp::ModerationActionStop:
    case wcp::ModerationActionDisconnect:
    case wcp::ModerationActionLock:
    case wcp::ModerationActionUnlock: return action;
    default: return wcp::ModerationActionNone;
    }
}

// An unrecognised role falls back to attendee, so an unknown value is not announced as a moderator
// or a presenter.
int normaliseAnnouncedRole(int role) {
    return role == wcp::ModerationRoleModerator || role == wcp::ModerationRolePresenter ? role
                                                                                        : wcp::ModerationRoleAttendee;
}

// Folds two cases into one null result, no source and no callback, so the handlers need a single
// test. The callback is looked up for each message and not stored here.
WCPSource::WCPSourceCallbackFunctionHandler* callbackOf(WCPSource* source) {
    return source != nullptr ? source->sourceCallback() : nullptr;
}

}  // namespace

WCPModerationHandler::WCPModerationHandler(WCPSource* source, wcp::ModerationModule* module)
    : mSource(source), mModule(module) {
    const ProviderScopeTrace scope("WCPModerationHandler", "WCPModerationHandler");
    if (mModule != nullptr) {
        mModule->setModuleFunctionHandler(this);
    }
}

WCPModerationHandler::~WCPModerationHandler() {
    const ProviderScopeTrace scope("WCPModerationHandler", "~WCPModerationHandler");
    // The registration is cleared without a check of whose it is, unlike in WCPBasicHandler. A new
    // handler for the same module must therefore be registered only after this one is gone.
    if (mModule != nullptr) {
        mModule->setModuleFunctionHandler(nullptr);
    }
}

// Builds a new list with the same clients and sessions in the same order: nothing is dropped, and
// unknown values are replaced by their fallbacks. Names and ids are copied as they came. A session
// with an unknown type, an unknown state and muted audio, for example, comes out as none, online
// and muted.
std::vector<wcp::ModerationClientInfo> WCPModerationHandler::normaliseClients(
    const std::vector<wcp::ModerationClientInfo>& clients) {
    std::vector<wcp::ModerationClientInfo> normalised;
    normalised.reserve(clients.size());
    for (const wcp::ModerationClientInfo& client : clients) {
        wcp::ModerationClientInfo copy;
        copy.clientName = client.clientName;
        copy.clientID = client.clientID;
        copy.sessions.reserve(client.sessions.size());
        for (const wcp::ModerationSessionInfo& session : client.sessions) {
            // The entry is filled field by field, so a field added to the session structure
            // reaches the callback only if it is also copied here.
            wcp::ModerationSessionInfo entry;
            entry.sessionID = session.sessionID;
            entry.sessionType = normaliseSessionType(session.sessionType);
            entry.state = normaliseState(session.state);
            entry.audio = normaliseAudio(session.audio);
            // The module reads an absent or unknown "Focus" as none (2): only "true" is focus.
            entry.focus =
                session.focus == wcp::ModerationFocusTrue ? wcp::ModerationFocusTrue : wcp::ModerationFocusFalse;
            entry.position = normaliseEntryPosition(session.position);
            copy.sessions.push_back(std::move(entry));
        }
        normalised.push_back(std::move(copy));
    }
    return normalised;
}

// The return value does not tell whether the receiver agreed: it is kStatusOk even without a
// module. The outcome arrives in openResponse and goes on as a success or a failure.
int WCPModerationHandler::openModeration(int clientId) {
    const ProviderScopeTrace scope("WCPModerationHandler", "openModeration");
    if (mModule != nullptr) {
        mModule->open(clientId);
    }
    return kStatusOk;
}

// As with openModeration, kStatusOk is no confirmation. The answer comes in startResponse, which
// also brings the receiver's password state.
int WCPModerationHandler::startModeration(int clientId) {
    const ProviderScopeTrace scope("WCPModerationHandler", "startModeration");
    if (mModule != nullptr) {
        mModule->start(clientId);
    }
    return kStatusOk;
}

// The list does not come back from this call: listSyncResponse delivers it to the callback in
// normalised form.
int WCPModerationHandler::listSyncModeration(int clientId) {
    const ProviderScopeTrace scope("WCPModerationHandler", "listSyncModeration");
    if (mModule != nullptr) {
        mModule->listSync(clientId);
    }
    return kStatusOk;
}

int WCPModerationHandler::controlModeration(int clientId, int presenterId, int sessionId, int action, int focus,
                                            int position, int permission) {
    const char* const function = "controlModeration";
    const ProviderScopeTrace scope("WCPModerationHandler", function);
    // None is the upper end of the range and is accepted, so a request may carry a focus or a
    // position without an action.
    if (action < wcp::ModerationActionPause || action > wcp::ModerationActionNone) {
        providerLog(ProviderLogLevel::Error, "WCPModerationHandler::%s not handle this action %d\n", function, action);
        return kStatusInvalidArgument;
    }
    // An unknown focus is corrected where an unknown position is refused: focus 7 goes out as none
    // (2), and the call still succeeds.
    if (focus != wcp::ModerationFocusFalse && focus != wcp::ModerationFocusTrue) {
        focus = wcp::ModerationFocusNone;
    }
    // Checked before the module is called, so a refused request sends nothing. The ids and the
    // permission are passed on as given.
    if (!knownPosition(position)) {
        providerLog(ProviderLogLevel::Error, "WCPModerationHandler::%s not handle this position %d\n", function,
                    position);
        return kStatusInvalidArgument;
    }
    if (mModule != nullptr) {
        mModule->control(clientId, presenterId, sessionId, action, focus, position, permission);
    }
    return kStatusOk;
}

int WCPModerationHandler::roleChangeModeration(int clientId, int loginType, std::string password,
                                               std::string verification, int role) {
    const char* const function = "roleChangeModeration";
    const ProviderScopeTrace scope("WCPModerationHandler", function);
    // Both checks come before mRequestedRole is written, so a refused call leaves the role of an
    // earlier request in place.
    if (loginType != wcp::ModerationLoginTypeNone && loginType != wcp::ModerationLoginTypePassword) {
        providerLog(ProviderLogLevel::Error, "WCPModerationHandler::%s not handle this type %d\n", function, loginType);
        return kStatusInvalidArgument;
    }
    // The test takes attendee and presenter as the two ends of the range of roles.
    if (role < wcp::ModerationRoleAttendee || role > wcp::ModerationRolePresenter) {
        providerLog(ProviderLogLevel::Error, "WCPModerationHandler::%s not handle this role %d\n", function, role);
        return kStatusInvalidArgument;
    }
    // Stored before the module is called, because roleChangeResponse takes the role from here and
    // not from the answer. There is room for one request: a second one made before the first is
    // answered replaces it.
    mRequestedRole = role;
    if (mModule != nullptr) {
        mModule->roleChange(clientId, loginType, std::move(password), std::move(verification), role);
    }
    return kStatusOk;
}

int WCPModerationHandler::passwordChange(int clientId, int loginType, std::string password, std::string newPassword) {
    const char* const function = "passwordChange";
    const ProviderScopeTrace scope("WCPModerationHandler", function);
    // Only the login type is checked; both passwords go to the module as given. The stored
    // password length does not change here or in passwordChangeResponse, but when
    // passwordChangeNotification arrives.
    if (loginType != wcp::ModerationLoginTypeNone && loginType != wcp::ModerationLoginTypePassword) {
        providerLog(ProviderLogLevel::Error, "WCPModerationHandler::%s not handle this login type %d\n", function,
                    loginType);
        return kStatusInvalidArgument;
    }
    if (mModule != nullptr) {
        mModule->passwordChange(clientId, loginType, std::move(password), std::move(newPassword));
    }
    return kStatusOk;
}

int WCPModerationHandler::setupModeration(int sessionId, int type, std::string sdp, std::string ice) {
    const char* const function = "setupModeration";
    const ProviderScopeTrace scope("WCPModerationHandler", function);
    // The sender may announce only the types that normaliseSessionType also recognises. Here an
    // unknown one is refused, not replaced by none.
    if (type < kFirstSetupType || type > kLastSetupType) {
        providerLog(ProviderLogLevel::Error, "WCPModerationHandler::%s not handle this type %d\n", function, type);
        return kStatusInvalidArgument;
    }
    // Session 0 is accepted; only negative ids such as -1 are refused.
    if (sessionId < 0) {
        providerLog(ProviderLogLevel::Error, "WCPModerationHandler::%s Invalid session ID = %d\n", function, sessionId);
        return kStatusInvalidArgument;
    }
    if (mModule != nullptr) {
        // The client id comes from the source and not from the caller, with -1 in its place when
        // there is no source. No response override belongs to this call; setups sent by the
        // receiver arrive through setupNotification.
        mModule->setupNotify(mSource != nullptr ? mSource->clientId() : -1, sessionId, type, std::move(sdp),
                             std::move(ice));
    }
    return kStatusOk;
}

// The request overrides from here to passwordChangeRequest only trace: the sender sets this module
// up in the client role, so it makes these requests and does not answer them.
void WCPModerationHandler::openRequest(wcp::ModerationOpenRequestParm*) {
    const ProviderScopeTrace scope("WCPModerationHandler", "openRequest");
}

void WCPModerationHandler::closeRequest(wcp::ModerationCloseRequestParm*) {
    const ProviderScopeTrace scope("WCPModerationHandler", "closeRequest");
}

void WCPModerationHandler::startRequest(wcp::ModerationStartRequestParm*) {
    const ProviderScopeTrace scope("WCPModerationHandler", "startRequest");
}

void WCPModerationHandler::stopRequest(wcp::ModerationStopRequestParm*) {
    const ProviderScopeTrace scope("WCPModerationHandler", "stopRequest");
}

void WCPModerationHandler::roleChangeRequest(wcp::ModerationRoleChangeRequestParm*) {
    const ProviderScopeTrace scope("WCPModerationHandler", "roleChangeRequest");
}

void WCPModerationHandler::listSyncRequest(wcp::ModerationListSyncRequestParm*) {
    const ProviderScopeTrace scope("WCPModerationHandler", "listSyncRequest");
}

void WCPModerationHandler::controlRequest(wcp::ModerationControlRequestParm*) {
    const ProviderScopeTrace scope("WCPModerationHandler", "controlRequest");
}

void WCPModerationHandler::passwordChangeRequest(wcp::ModerationPasswordChangeRequestParm*) {
    const ProviderScopeTrace scope("WCPModerationHandler", "passwordChangeRequest");
}

void WCPModerationHandler::openResponse(wcp::ModerationOpenResponseParm* response) {
    const ProviderScopeTrace scope("WCPModerationHandler", "openResponse");
    WCPSource::WCPSourceCallbackFunctionHandler* callback = callbackOf(mSource);
    if (response == nullptr || callback == nullptr) {
        return;
    }
    // The ClientID only names this sender again; a text that is no number is reported as -1.
    const int clientId = parseDecimalId(response->clientID).value_or(-1);
    // Every status other than success is reported as a failure, and the status itself is not
    // passed on.
    if (response->status == wcp::ModerationStatusSuccess) {
        callback->moderationOpenSuccess(clientId);
    } else {
        callback->moderationOpenFailure(clientId);
    }
}

void WCPModerationHandler::closeResponse(wcp::ModerationCloseResponseParm* response) {
    const ProviderScopeTrace scope("WCPModerationHandler", "closeResponse");
    WCPSource::WCPSourceCallbackFunctionHandler* callback = callbackOf(mSource);
    if (response != nullptr && callback != nullptr) {
        // An id that cannot be read does not hold back the news that moderation was closed: "12"
        // is reported as 12, and "abc" as -1.
        callback->moderationClosed(parseDecimalId(response->clientID).value_or(-1));
    }
}

// Only updates the two fields; the callers tell the callback afterwards, each through its own
// method.
void WCPModerationHandler::announcePasswordLength(bool withPassword, std::uint64_t length) {
    const std::uint64_t largest = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    mOpenSecurity = !withPassword;
    // The length is limited before the conversion, not after it. With a 32-bit int, 4294967296
    // converted directly would become 0 and look like no password, whereas the limit gives
    // 2147483647. Without a password the length is 0 whatever was received.
    mPasswordLength = withPassword ? static_cast<int>(std::min(length, largest)) : 0;
}

void WCPModerationHandler::startResponse(wcp::ModerationStartResponseParm* response) {
    const ProviderScopeTrace scope("WCPModerationHandler", "startResponse");
    if (response == nullptr) {
        return;
    }
    // The login type decides here whether there is a password, not the length: a password login
    // with length 0 is still not open security. The fields are set before the callback is looked
    // up, so they are up to date even when there is none.
    announcePasswordLength(response->loginType != wcp::ModerationLoginTypeNone, response->passwordLength);
    if (WCPSource::WCPSourceCallbackFunctionHandler* callback = callbackOf(mSource)) {
        callback->moderationStartResult(mOpenSecurity, mPasswordLength);
    }
}

void WCPModerationHandler::stopResponse(wcp::ModerationStopResponseParm* response) {
    const ProviderScopeTrace scope("WCPModerationHandler", "stopResponse");
    WCPSource::WCPSourceCallbackFunctionHandler* callback = callbackOf(mSource);
    if (response != nullptr && callback != nullptr) {
        callback->moderationStopResult(response->ok);
    }
}

void WCPModerationHandler::roleChangeResponse(wcp::ModerationStatusResponseParm* response) {
    const ProviderScopeTrace scope("WCPModerationHandler", "roleChangeResponse");
    if (response == nullptr) {
        return;
    }
    // Read once, so mRole and the callback get the same role even if another request changes the
    // field in the meantime.
    const int requested = mRequestedRole;
    if (response->status == wcp::ModerationStatusSuccess) {
        // The role held changes only on success. If an attendee asks to be moderator and is turned
        // down, mRole stays attendee, while the callback hears moderator together with the failed
        // status.
        mRole = requested;
    }
    if (WCPSource::WCPSourceCallbackFunctionHandler* callback = callbackOf(mSource)) {
        callback->moderationRoleChangeResult(requested, response->status);
    }
}

void WCPModerationHandler::listSyncResponse(wcp::ModerationListSyncResponseParm* response) {
    const ProviderScopeTrace scope("WCPModerationHandler", "listSyncResponse");
    WCPSource::WCPSourceCallbackFunctionHandler* callback = callbackOf(mSource);
    if (response != nullptr && callback != nullptr) {
        // Normalised in the same way as in listNotifyNotification, so the callback sees one form
        // of list whether it was asked for or announced.
        callback->moderationListSyncResult(normaliseClients(response->clients));
    }
}

void WCPModerationHandler::controlResponse(wcp::ModerationControlResponseParm* response) {
    const ProviderScopeTrace scope("WCPModerationHandler", "controlResponse");
    WCPSource::WCPSourceCallbackFunctionHandler* callback = callbackOf(mSource);
    if (response != nullptr && callback != nullptr) {
        // The status goes on as received; it is not reduced to success or failure as in
        // openResponse.
        callback->moderationControlResult(response->status);
    }
}

void WCPModerationHandler::passwordChangeResponse(wcp::ModerationStatusResponseParm* response) {
    const ProviderScopeTrace scope("WCPModerationHandler", "passwordChangeResponse");
    WCPSource::WCPSourceCallbackFunctionHandler* callback = callbackOf(mSource);
    if (response != nullptr && callback != nullptr) {
        callback->moderationPasswordChangeResult(response->status);
    }
}

void WCPModerationHandler::setupNotification(wcp::ModerationSetupNotificationParm* notification) {
    const char* const function = "setupNotification";
    const ProviderScopeTrace scope("WCPModerationHandler", function);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = callbackOf(mSource);
    if (notification == nullptr || callback == nullptr) {
        return;
    }
    const std::optional<int> clientId = parseDecimalId(notification->clientID);
    const std::optional<int> sessionId = parseDecimalId(notification->sessionID);
    // Both ids must be numbers, or the notification is dropped; there is no fallback to -1 as in
    // openResponse. With ClientID "5" and SessionID "x" both texts are logged and the callback is
    // not called.
    if (!clientId || !sessionId) {
        providerLog(ProviderLogLevel::Error,
                    "WCPModerationHandler::%s an id is not a number: ClientID %s, SessionID %s\n", function,
                    notification->clientID.c_str(), notification->sessionID.c_str());
        return;
    }
    // A type outside the sender's own is passed as none; the controller does not read it.
    callback->moderationSetupNotification(*clientId, *sessionId, normaliseSessionType(notification->type),
                                          notification->sdp, notification->ice);
}

void WCPModerationHandler::listNotifyNotification(wcp::ModerationListNotifyNotificationParm* notification) {
    const ProviderScopeTrace scope("WCPModerationHandler", "listNotifyNotification");
    WCPSource::WCPSourceCallbackFunctionHandler* callback = callbackOf(mSource);
    if (notification != nullptr && callback != nullptr) {
        callback->moderationListNotifyNotification(normaliseClients(notification->clients));
    }
}

void WCPModerationHandler::roleNotifyNotification(wcp::ModerationRoleNotifyNotificationParm* notification) {
    const ProviderScopeTrace scope("WCPModerationHandler", "roleNotifyNotification");
    WCPSource::WCPSourceCallbackFunctionHandler* callback = callbackOf(mSource);
    if (notification != nullptr && callback != nullptr) {
        // An announcement does not touch mRole: in this class's code only a successful
        // roleChangeResponse sets it.
        callback->moderationRoleNotifyNotification(normaliseAnnouncedRole(notification->role),
                                                   notification->moderatorName);
    }
}

void WCPModerationHandler::requestControlNotification(wcp::ModerationRequestControlNotificationParm* notification) {
    const ProviderScopeTrace scope("WCPModerationHandler", "requestControlNotification");
    WCPSource::WCPSourceCallbackFunctionHandler* callback = callbackOf(mSource);
    if (notification != nullptr && callback != nullptr) {
        // A request with an unknown action still reaches the callback, as none, together with the
        // permission as received. The callback therefore has to be ready for none.
        callback->moderationRequestControlNotification(normaliseRequestedAction(notification->action),
                                                       notification->permission);
    }
}

void WCPModerationHandler::passwordChangeNotification(wcp::ModerationPasswordChangeNotificationParm* notification) {
    const ProviderScopeTrace scope("WCPModerationHandler", "passwordChangeNotification");
    if (notification == nullptr) {
        return;
    }
    // No login type is used here, so the length itself tells whether there is a password: 0 means
    // open security, while 6 means a password of length 6.
    announcePasswordLength(notification->passwordLength != 0, notification->passwordLength);
    if (WCPSource::WCPSourceCallbackFunctionHandler* callback = callbackOf(mSource)) {
        // The callback gets the limited length from the field, not the received one. A value of 0
        // is its sign that the password is gone, as open security is not passed separately.
        callback->moderationPasswordChangeNotification(mPasswordLength);
    }
}

}  // namespace wcpsourceprovider
