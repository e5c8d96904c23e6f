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
    const std::optional<int> client = parseDecimalId(clientText);
    const std::optional<int> session = parseDecimalId(sessionText);
    if (!client || !session) {
        providerLog(ProviderLogLevel::Error, "WCPStreamingHandler::%s an id is not a number: ClientID %s, SessionID %s\n", function,
                    clientText.c_str(), sessionText.c_str());
        return false;
    }
    clientId = *client;
    sessionId = *session;
    return true;
}

}  // namespace

WCPStreamingHandler::WCPStreamingHandler(WCPSource* source, wcp::StreamingModule* module)
    : mSource(source), mModule(module) {
    trace("WCPStreamingHandler", true);
    if (mModule != nullptr) {
        mModule->setModuleFunctionHandler(this);
    }
    trace("WCPStreamingHandler", false);
}

WCPStreamingHandler::~WCPStreamingHandler() {
    trace("~WCPStreamingHandler", true);
    if (mModule != nullptr) {
        mModule->setModuleFunctionHandler(nullptr);
    }
    trace("~WCPStreamingHandler", false);
}

void WCPStreamingHandler::trace(const char* function, bool entry) const {
    providerLog(ProviderLogLevel::Debug, entry ? "WCPStreamingHandler::%s++\n" : "WCPStreamingHandler::%s--\n", function);
}

int WCPStreamingHandler::normaliseRequestAction(int action) {
    return action >= wcp::StreamingActionPause && action <= wcp::StreamingActionUnmute ? action
                                                                                        : wcp::StreamingActionNone;
}

int WCPStreamingHandler::normaliseFocus(int focus) {
    return focus == wcp::StreamingFocusFalse || focus == wcp::StreamingFocusTrue ? focus : wcp::StreamingFocusNone;
}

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

int WCPStreamingHandler::normaliseReason(int reason) {
    return reason == wcp::StreamingReasonRequestFail || reason == wcp::StreamingReasonMuteIsOn
               ? reason
               : wcp::StreamingReasonNone;
}

int WCPStreamingHandler::normaliseRequestedControl(int action) {
    return action >= wcp::StreamingActionPause && action <= wcp::StreamingActionUnmute ? action
                                                                                        : wcp::StreamingActionStopAll;
}

int WCPStreamingHandler::openStreaming(int sessionId) {
    trace("openStreaming", true);
    int expected = -1;
    mSessionId.compare_exchange_strong(expected, sessionId);
    if (mModule != nullptr) {
        mModule->open(mSessionId);
    }
    trace("openStreaming", false);
    return kStatusOk;
}

int WCPStreamingHandler::startStreaming(int sessionId, bool, int position, int type) {
    trace("startStreaming", true);
    position = normalisePosition(position);
    type = normaliseType(type);
    if (sessionId < 0) {
        providerLog(ProviderLogLevel::Error, "WCPStreamingHandler::%s Invalid session ID = %d\n", "startStreaming", sessionId);
        return kStatusInvalidArgument;
    }
    if (mModule != nullptr) {
        mModule->start(sessionId, false, position, type);
    }
    trace("startStreaming", false);
    return kStatusOk;
}

int WCPStreamingHandler::stopStreaming(int sessionId) {
    trace("stopStreaming", true);
    if (sessionId < 0) {
        providerLog(ProviderLogLevel::Error, "WCPStreamingHandler::%s Invalid session ID = %d\n", "stopStreaming", sessionId);
        return kStatusInvalidArgument;
    }
    if (mModule != nullptr) {
        mModule->stop(sessionId);
    }
    trace("stopStreaming", false);
    return kStatusOk;
}

int WCPStreamingHandler::closeStreaming(int sessionId) {
    trace("closeStreaming", true);
    if (sessionId >= 0 && mModule != nullptr) {
        mModule->close(sessionId);
    }
    trace("closeStreaming", false);
    return kStatusOk;
}

int WCPStreamingHandler::controlStreaming(int sessionId, int action, int focus, int position, int fileIndex) {
    trace("controlStreaming", true);
    action = normaliseRequestAction(action);
    focus = normaliseFocus(focus);
    position = normalisePosition(position);
    if (sessionId < 0) {
        providerLog(ProviderLogLevel::Error, "WCPStreamingHandler::%s Invalid session ID = %d\n", "controlStreaming", sessionId);
        return kStatusInvalidArgument;
    }
    if (mModule != nullptr) {
        mModule->control(sessionId, action, focus, position, fileIndex, std::string());
    }
    trace("controlStreaming", false);
    return kStatusOk;
}

int WCPStreamingHandler::setupStreaming(int sessionId, int type, std::string sdp, std::string ice) {
    trace("setupStreaming", true);
    if (type < wcp::StreamingTypeScreen || type > wcp::StreamingTypeText) {
        providerLog(ProviderLogLevel::Error, "WCPStreamingHandler::%s not handle this type %d\n", "setupStreaming", type);
        return kStatusInvalidArgument;
    }
    if (sessionId < 0) {
        providerLog(ProviderLogLevel::Error, "WCPStreamingHandler::%s Invalid session ID = %d\n", "setupStreaming", sessionId);
        return kStatusInvalidArgument;
    }
    if (mModule != nullptr) {
        mModule->setupNotify(mSource != nullptr ? mSource->clientId() : -1, sessionId, type, std::move(sdp),
                             std::move(ice));
    }
    trace("setupStreaming", false);
    return kStatusOk;
}

void WCPStreamingHandler::openRequest(wcp::StreamingOpenRequestParm*) {
    trace("openRequest", true);
    trace("openRequest", false);
}

void WCPStreamingHandler::closeRequest(wcp::StreamingCloseRequestParm*) {
    trace("closeRequest", true);
    trace("closeRequest", false);
}

void WCPStreamingHandler::startRequest(wcp::StreamingStartRequestParm*) {
    trace("startRequest", true);
    trace("startRequest", false);
}

void WCPStreamingHandler::stopRequest(wcp::StreamingStopRequestParm*) {
    trace("stopRequest", true);
    trace("stopRequest", false);
}

void WCPStreamingHandler::controlRequest(wcp::StreamingControlRequestParm*) {
    trace("controlRequest", true);
    trace("controlRequest", false);
}

void WCPStreamingHandler::requestSetupNotification() {
    trace("requestSetupNotification", true);
    trace("requestSetupNotification", false);
}

void WCPStreamingHandler::openResponse(wcp::StreamingOpenResponseParm* response) {
    trace("openResponse", true);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    if (response == nullptr || callback == nullptr) {
        return;
    }
    // A refusal carries no usable ClientID as often as not; the answer still ends the open.
    const int clientId = parseDecimalId(response->clientID).value_or(-1);
    if (response->isAccept) {
        callback->streamingOpenSuccess(clientId, response->isSupportFileSharing, response->supportFileType);
    } else {
        callback->streamingOpenFailure(clientId);
    }
    trace("openResponse", false);
}

void WCPStreamingHandler::closeResponse(wcp::StreamingCloseResponseParm* response) {
    trace("closeResponse", true);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    if (response != nullptr && callback != nullptr) {
        callback->streamingClosed(parseDecimalId(response->clientID).value_or(-1));
    }
    mSessionId = -1;
    trace("closeResponse", false);
}

void WCPStreamingHandler::startResponse(wcp::StreamingResultResponseParm* response) {
    trace("startResponse", true);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    if (response != nullptr && callback != nullptr) {
        callback->streamingStartResult(parseDecimalId(response->sessionID).value_or(-1), response->ok);
    }
    trace("startResponse", false);
}

void WCPStreamingHandler::stopResponse(wcp::StreamingResultResponseParm* response) {
    trace("stopResponse", true);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    if (response != nullptr && callback != nullptr) {
        callback->streamingStopResult(parseDecimalId(response->sessionID).value_or(-1), response->ok);
    }
    trace("stopResponse", false);
}

void WCPStreamingHandler::controlResponse(wcp::StreamingResultResponseParm* response) {
    trace("controlResponse", true);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    if (response != nullptr && callback != nullptr) {
        callback->streamingControlResult(parseDecimalId(response->sessionID).value_or(-1), response->ok);
    }
    trace("controlResponse", false);
}

void WCPStreamingHandler::setupNotification(wcp::StreamingSetupNotificationParm* notification) {
    const char* const function = "setupNotification";
    trace(function, true);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    int clientId = 0;
    int sessionId = 0;
    if (notification == nullptr || callback == nullptr ||
        !readIds(function, notification->clientID, notification->sessionID, clientId, sessionId)) {
        return;
    }
    // A type the module does not know is passed as none; the controller does not read it.
    const int type = notification->type >= wcp::StreamingTypeScreen && notification->type <= wcp::StreamingTypeText
                         ? notification->type
                         : wcp::StreamingTypeNone;
    callback->streamingSetupNotification(clientId, sessionId, type, notification->sdp, notification->ice);
    trace(function, false);
}

void WCPStreamingHandler::requestControlNotification(wcp::StreamingRequestControlNotificationParm* notification) {
    const char* const function = "requestControlNotification";
    trace(function, true);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    int clientId = 0;
    int sessionId = 0;
    if (notification == nullptr || callback == nullptr ||
        !readIds(function, notification->clientID, notification->sessionID, clientId, sessionId)) {
        return;
    }
    callback->streamingRequestControlNotification(clientId, sessionId,
                                                  normaliseRequestedControl(notification->action));
    trace(function, false);
}

void WCPStreamingHandler::stateNotifyNotification(wcp::StreamingStateNotifyNotificationParm* notification) {
    const char* const function = "stateNotifyNotification";
    trace(function, true);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    int clientId = 0;
    int sessionId = 0;
    if (notification == nullptr || callback == nullptr ||
        !readIds(function, notification->clientID, notification->sessionID, clientId, sessionId)) {
        return;
    }
    callback->streamingStateNotifyNotification(clientId, sessionId, normaliseState(notification->state),
                                               normaliseFocus(notification->focus),
                                               normalisePosition(notification->position),
                                               normaliseReason(notification->reason));
    trace(function, false);
}

}  // namespace wcpsourceprovider
