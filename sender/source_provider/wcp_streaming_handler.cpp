/*
 * Carries streaming requests from the source to the protocol module, and the module's answers and
 * notifications back to the source's callback. Outgoing values outside their known range are
 * replaced by a neutral one, except in setupStreaming, which refuses an unknown type. Incoming ids
 * are decimal text: an answer with an unreadable id still reaches the callback, with -1 in its
 * place, while a notification with one is dropped. The stored session id is changed only by
 * openStreaming and closeResponse; the other requests use the id they are given. Without a module,
 * a request with valid arguments sends nothing and still reports success.
 */
#include "sender/source_provider/wcp_streaming_handler.h"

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

// Both ids of an answer or a notification, or none when one of them is not a decimal id; the
// message is then dropped with one log line.
bool readIds(const char* function, const std::string& clientText, const std::string& sessionText, int& clientId,
             int& sessionId) {
    // Both texts are parsed before either output is written, so a failed call leaves the caller's
    // variables as they were: "12" with "x" returns false and does not store the 12.
    const std::optional<int> client = parseDecimalId(clientText);
    const std::optional<int> session = parseDecimalId(sessionText);
    if (!client || !session) {
        providerLog(ProviderLogLevel::Error,
                    "WCPStreamingHandler::%s an id is not a number: ClientID %s, SessionID %s\n", function,
                    clientText.c_str(), sessionText.c_str());
        return false;
    }
    clientId = *client;
    sessionId = *session;
    return true;
}

}  // namespace

// The module has to outlive this handler, since the destructor calls it once more to take the
// registration back. A null module is accepted and turns the requests into no-ops.
WCPStreamingHandler::WCPStreamingHandler(WCPSource* source, wcp::StreamingModule* module)
    : mSource(source), mModule(module) {
    const ProviderScopeTrace scope("WCPStreamingHandler", "WCPStreamingHandler");
    if (mModule != nullptr) {
        mModule->setModuleFunctionHandler(this);
    }
}

WCPStreamingHandler::~WCPStreamingHandler() {
    const ProviderScopeTrace scope("WCPStreamingHandler", "~WCPStreamingHandler");
    if (mModule != nullptr) {
        mModule->setModuleFunctionHandler(nullptr);
    }
}

// Treats each value from pause to unmute as known, so a newly added action passes only if its
// number lies inside that span. Anything else is sent as none instead of being refused.
int WCPStreamingHandler::normaliseRequestAction(int action) {
    return action >= wcp::StreamingActionPause && action <= wcp::StreamingActionUnmute ? action
                                                                                       : wcp::StreamingActionNone;
}

// Focus has three states here: false, true and none. A value other than the first two counts as
// not given, and not as false.
int WCPStreamingHandler::normaliseFocus(int focus) {
    return focus == wcp::StreamingFocusFalse || focus == wcp::StreamingFocusTrue ? focus : wcp::StreamingFocusNone;
}

// The automatic position is the upper end of the accepted range, so it passes unchanged like the
// numbered ones.
int WCPStreamingHandler::normalisePosition(int position) {
    return position >= wcp::StreamingPosition0 && position <= wcp::StreamingPositionAuto ? position
                                                                                         : wcp::StreamingPositionNone;
}

int WCPStreamingHandler::normaliseType(int type) {
    return type >= wcp::StreamingTypeScreen && type <= wcp::StreamingTypeText ? type : wcp::StreamingTypeNone;
}

int WCPStreamingHandler::normaliseState(int state) {
    return state >= wcp::StreamingStatePlaying && state <= wcp::StreamingStateUnmute ? state : wcp::StreamingStateNone;
}

// Compares with the two known reasons one by one, not as a range, so a number lying between them
// would become none as well.
int WCPStreamingHandler::normaliseReason(int reason) {
    return reason == wcp::StreamingReasonRequestFail || reason == wcp::StreamingReasonMuteIsOn
               ? reason
               : wcp::StreamingReasonNone;
}

// Accepts the same range as normaliseRequestAction but falls back to stop all instead of none: a
// control from the receiver that is not recognised reaches the callback as a request to stop
// everything.
int WCPStreamingHandler::normaliseRequestedControl(int action) {
    return action >= wcp::StreamingActionPause && action <= wcp::StreamingActionUnmute ? action
                                                                                       : wcp::StreamingActionStopAll;
}

int WCPStreamingHandler::openStreaming(int sessionId) {
    const ProviderScopeTrace scope("WCPStreamingHandler", "openStreaming");
    int expected = -1;
    // Stores the id only while none is stored, and the module is then given the stored id, not the
    // argument. After openStreaming(5), a call with 7 finds 5 instead of -1, leaves it and opens 5
    // again. Only after closeResponse has put -1 back would 7 be taken. A negative id is not
    // refused here, unlike in startStreaming.
    mSessionId.compare_exchange_strong(expected, sessionId);
    if (mModule != nullptr) {
        mModule->open(mSessionId);
    }
    return kStatusOk;
}

// The focus argument is left unnamed because it is not used: the module is given false whatever
// the caller passes. Position and type are normalised and so cannot make the call fail; only a
// negative session id does.
int WCPStreamingHandler::startStreaming(int sessionId, bool, int position, int type) {
    const ProviderScopeTrace scope("WCPStreamingHandler", "startStreaming");
    position = normalisePosition(position);
    type = normaliseType(type);
    if (sessionId < 0) {
        providerLog(ProviderLogLevel::Error, "WCPStreamingHandler::%s Invalid session ID = %d\n", "startStreaming",
                    sessionId);
        return kStatusInvalidArgument;
    }
    if (mModule != nullptr) {
        mModule->start(sessionId, false, position, type);
    }
    return kStatusOk;
}

int WCPStreamingHandler::stopStreaming(int sessionId) {
    const ProviderScopeTrace scope("WCPStreamingHandler", "stopStreaming");
    if (sessionId < 0) {
        providerLog(ProviderLogLevel::Error, "WCPStreamingHandler::%s Invalid session ID = %d\n", "stopStreaming",
                    sessionId);
        return kStatusInvalidArgument;
    }
    if (mModule != nullptr) {
        mModule->stop(sessionId);
    }
    return kStatusOk;
}

int WCPStreamingHandler::closeStreaming(int sessionId) {
    const ProviderScopeTrace scope("WCPStreamingHandler", "closeStreaming");
    // A negative id means there is no session to close, which counts as success, unlike in
    // stopStreaming. The stored id stays as it is until the receiver's answer arrives in
    // closeResponse, so an openStreaming before that answer still uses the old id.
    if (sessionId >= 0 && mModule != nullptr) {
        mModule->close(sessionId);
    }
    return kStatusOk;
}

int WCPStreamingHandler::controlStreaming(int sessionId, int action, int focus, int position, int fileIndex) {
    const ProviderScopeTrace scope("WCPStreamingHandler", "controlStreaming");
    // Unknown values become none before the request goes out, so a caller's bad action or position
    // does not produce an error. The file index is passed on unchecked.
    action = normaliseRequestAction(action);
    focus = normaliseFocus(focus);
    position = normalisePosition(position);
    if (sessionId < 0) {
        providerLog(ProviderLogLevel::Error, "WCPStreamingHandler::%s Invalid session ID = %d\n", "controlStreaming",
                    sessionId);
        return kStatusInvalidArgument;
    }
    if (mModule != nullptr) {
        mModule->control(sessionId, action, focus, position, fileIndex, std::string());
    }
    return kStatusOk;
}

int WCPStreamingHandler::setupStreaming(int sessionId, int type, std::string sdp, std::string ice) {
    const ProviderScopeTrace scope("WCPStreamingHandler", "setupStreaming");
    // Refused and not normalised as in startStreaming: the description or candidate belongs to one
    // stream type, so it is not sent under type none.
    if (type < wcp::StreamingTypeScreen || type > wcp::StreamingTypeText) {
        providerLog(ProviderLogLevel::Error, "WCPStreamingHandler::%s not handle this type %d\n", "setupStreaming",
                    type);
        return kStatusInvalidArgument;
    }
    if (sessionId < 0) {
        providerLog(ProviderLogLevel::Error, "WCPStreamingHandler::%s Invalid session ID = %d\n", "setupStreaming",
                    sessionId);
        return kStatusInvalidArgument;
    }
    if (mModule != nullptr) {
        // The client id is read from the source at the time of sending, with -1 standing in when
        // there is no source. Both strings are moved, so they must not be used after this call.
        mModule->setupNotify(mSource != nullptr ? mSource->clientId() : -1, sessionId, type, std::move(sdp),
                             std::move(ice));
    }
    return kStatusOk;
}

void WCPStreamingHandler::openRequest(wcp::StreamingOpenRequestParm*) {
    const ProviderScopeTrace scope("WCPStreamingHandler", "openRequest");
}

void WCPStreamingHandler::closeRequest(wcp::StreamingCloseRequestParm*) {
    const ProviderScopeTrace scope("WCPStreamingHandler", "closeRequest");
}

void WCPStreamingHandler::startRequest(wcp::StreamingStartRequestParm*) {
    const ProviderScopeTrace scope("WCPStreamingHandler", "startRequest");
}

void WCPStreamingHandler::stopRequest(wcp::StreamingStopRequestParm*) {
    const ProviderScopeTrace scope("WCPStreamingHandler", "stopRequest");
}

void WCPStreamingHandler::controlRequest(wcp::StreamingControlRequestParm*) {
    const ProviderScopeTrace scope("WCPStreamingHandler", "controlRequest");
}

void WCPStreamingHandler::requestSetupNotification() {
    const ProviderScopeTrace scope("WCPStreamingHandler", "requestSetupNotification");
}

void WCPStreamingHandler::openResponse(wcp::StreamingOpenResponseParm* response) {
    const ProviderScopeTrace scope("WCPStreamingHandler", "openResponse");
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    // Without a callback nobody can be told the outcome, so the answer is dropped before any of
    // its fields are read.
    if (response == nullptr || callback == nullptr) {
        return;
    }
    // A refusal carries no usable ClientID as often as not; the answer still ends the open.
    const int clientId = parseDecimalId(response->clientID).value_or(-1);
    // The file sharing fields are passed on only with an acceptance; a refusal reports just the
    // client id, which may be -1.
    if (response->isAccept) {
        callback->streamingOpenSuccess(clientId, response->isSupportFileSharing, response->supportFileType);
    } else {
        callback->streamingOpenFailure(clientId);
    }
}

void WCPStreamingHandler::closeResponse(wcp::StreamingCloseResponseParm* response) {
    const ProviderScopeTrace scope("WCPStreamingHandler", "closeResponse");
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    if (response != nullptr && callback != nullptr) {
        callback->streamingClosed(parseDecimalId(response->clientID).value_or(-1));
    }
    // Outside the check above on purpose of order: the stored id is given up even when the answer
    // is null or no callback is set, as otherwise the next openStreaming would reuse the closed
    // session's id. It comes after the callback, so during streamingClosed the old id is still
    // stored.
    mSessionId = -1;
}

void WCPStreamingHandler::startResponse(wcp::StreamingResultResponseParm* response) {
    const ProviderScopeTrace scope("WCPStreamingHandler", "startResponse");
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    if (response != nullptr && callback != nullptr) {
        // An unreadable session id becomes -1 and the result is still delivered, so whoever waits
        // for the start learns how it ended. stopResponse and controlResponse do the same.
        callback->streamingStartResult(parseDecimalId(response->sessionID).value_or(-1), response->ok);
    }
}

void WCPStreamingHandler::stopResponse(wcp::StreamingResultResponseParm* response) {
    const ProviderScopeTrace scope("WCPStreamingHandler", "stopResponse");
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    if (response != nullptr && callback != nullptr) {
        callback->streamingStopResult(parseDecimalId(response->sessionID).value_or(-1), response->ok);
    }
}

void WCPStreamingHandler::controlResponse(wcp::StreamingResultResponseParm* response) {
    const ProviderScopeTrace scope("WCPStreamingHandler", "controlResponse");
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    if (response != nullptr && callback != nullptr) {
        callback->streamingControlResult(parseDecimalId(response->sessionID).value_or(-1), response->ok);
    }
}

void WCPStreamingHandler::setupNotification(wcp::StreamingSetupNotificationParm* notification) {
    const char* const function = "setupNotification";
    const ProviderScopeTrace scope("WCPStreamingHandler", function);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    int clientId = 0;
    int sessionId = 0;
    // The order of the tests matters: readIds is reached only with a notification to read from.
    // The zeros above are never passed on, because a failed readIds returns here.
    if (notification == nullptr || callback == nullptr ||
        !readIds(function, notification->clientID, notification->sessionID, clientId, sessionId)) {
        return;
    }
    // A type the module does not know is passed as none; the controller does not read it.
    const int type = notification->type >= wcp::StreamingTypeScreen && notification->type <= wcp::StreamingTypeText
                         ? notification->type
                         : wcp::StreamingTypeNone;
    callback->streamingSetupNotification(clientId, sessionId, type, notification->sdp, notification->ice);
}

void WCPStreamingHandler::requestControlNotification(wcp::StreamingRequestControlNotificationParm* notification) {
    const char* const function = "requestControlNotification";
    const ProviderScopeTrace scope("WCPStreamingHandler", function);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    int clientId = 0;
    int sessionId = 0;
    if (notification == nullptr || callback == nullptr ||
        !readIds(function, notification->clientID, notification->sessionID, clientId, sessionId)) {
        return;
    }
    // Only the action is mapped; the callback can rely on getting either a known action or stop
    // all.
    callback->streamingRequestControlNotification(clientId, sessionId, normaliseRequestedControl(notification->action));
}

void WCPStreamingHandler::stateNotifyNotification(wcp::StreamingStateNotifyNotificationParm* notification) {
    const char* const function = "stateNotifyNotification";
    const ProviderScopeTrace scope("WCPStreamingHandler", function);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    int clientId = 0;
    int sessionId = 0;
    if (notification == nullptr || callback == nullptr ||
        !readIds(function, notification->clientID, notification->sessionID, clientId, sessionId)) {
        return;
    }
    // Each field is normalised on its own, so one unknown value becomes none without costing the
    // callback the other three.
    callback->streamingStateNotifyNotification(
        clientId, sessionId, normaliseState(notification->state), normaliseFocus(notification->focus),
        normalisePosition(notification->position), normaliseReason(notification->reason));
}

}  // namespace wcpsourceprovider
