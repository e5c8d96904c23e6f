/*
 * Passes remote-streaming requests from the source to the engine's module and the module's answers
 * back to the source's callback, keeping no stream state of its own. A request's return value
 * covers only the check of its arguments; the outcome comes later as a response. Ids arrive as
 * text and are parsed to ints, and an answer that is null, has an unreadable id or finds no
 * callback set is dropped. Values from notifications are narrowed to known ones first. The module
 * points at this object from constructor to destructor, and the destructor still calls the module,
 * so the module must outlive it.
 */
#include "sender/source_provider/wcp_remote_streaming_handler.h"

#include <optional>
#include <string>

#include "sender/source_provider/decimal_id.h"
#include "sender/source_provider/provider_log.h"
#include "sender/source_provider/status_codes.h"
#include "sender/source_provider/wcp_source.h"
#include "sender/source_provider/wcp_source_callback.h"

namespace wcpsourceprovider {

namespace wcp = wirelesscollaborationprotocol;

namespace {

// Both ids of an answer or a notification; false, with one log line, when one is not a number.
bool readIds(const char* function, const std::string& clientText, const std::string& remoteText, int& clientId,
             int& remoteId) {
    // Both texts are parsed before either is judged, so one log line shows the pair even when only
    // one is bad. With ClientID "7" and RemoteID "x" the result is false.
    const std::optional<int> client = parseDecimalId(clientText);
    const std::optional<int> remote = parseDecimalId(remoteText);
    if (!client || !remote) {
        providerLog(ProviderLogLevel::Error,
                    "WCPRemoteStreamingHandler::%s an id is not a number: ClientID %s, RemoteID %s\n", function,
                    clientText.c_str(), remoteText.c_str());
        return false;
    }
    // The outputs are written only once both ids are good, so a caller never sees one new id
    // beside an old one.
    clientId = *client;
    remoteId = *remote;
    return true;
}

}  // namespace

WCPRemoteStreamingHandler::WCPRemoteStreamingHandler(WCPSource* source, wcp::RemoteStreamingModule* module)
    : mSource(source), mModule(module) {
    const ProviderScopeTrace scope("WCPRemoteStreamingHandler", "WCPRemoteStreamingHandler");
    if (mModule != nullptr) {
        mModule->setModuleFunctionHandler(this);
    }
}

// Clears the module's handler whatever it is at that moment. When a handler is replaced on the
// same module, the old one must therefore be deleted before the new one is made, or the new
// registration is lost.
WCPRemoteStreamingHandler::~WCPRemoteStreamingHandler() {
    const ProviderScopeTrace scope("WCPRemoteStreamingHandler", "~WCPRemoteStreamingHandler");
    if (mModule != nullptr) {
        mModule->setModuleFunctionHandler(nullptr);
    }
}

// Pause and Resume pass unchanged and any other number becomes None, so the callback never has to
// deal with an action it does not know.
int WCPRemoteStreamingHandler::normaliseRequestedControl(int action) {
    return action == wcp::RemoteStreamingActionPause || action == wcp::RemoteStreamingActionResume
               ? action
               : wcp::RemoteStreamingActionNone;
}

// A range test, not a list: it holds only while the states from Playing to Stopped are numbered
// without gaps and in that order. A state added outside that range would reach the callback as
// None until this test is widened.
int WCPRemoteStreamingHandler::normaliseState(int state) {
    return state >= wcp::RemoteStreamingStatePlaying && state <= wcp::RemoteStreamingStateStopped
               ? state
               : wcp::RemoteStreamingStateNone;
}

// Shared by start, stop and close. Zero counts as valid: (0, 0) passes, while (3, -1) is logged
// under the caller's name and refused. Callers return the refusal as it is, before the module is
// touched.
int WCPRemoteStreamingHandler::refuseNegativeIds(const char* function, int clientId, int remoteId) const {
    if (clientId < 0 || remoteId < 0) {
        providerLog(ProviderLogLevel::Error,
                    "WCPRemoteStreamingHandler::%s invalid client id (%d) or remote id (%d).\n", function, clientId,
                    remoteId);
        return kStatusInvalidArgument;
    }
    return kStatusOk;
}

int WCPRemoteStreamingHandler::openStreaming(int clientId) {
    const ProviderScopeTrace scope("WCPRemoteStreamingHandler", "openStreaming");
    // The test looks at the id stored in the source, where -1 means none yet, while the id sent is
    // the caller's argument. The argument itself is not checked here, unlike in the requests
    // below.
    if (mSource == nullptr || mSource->clientId() == -1) {
        providerLog(ProviderLogLevel::Error, "WCPRemoteStreamingHandler::%s invalid client id.\n", "openStreaming");
        return kStatusNotInitialised;
    }
    if (mModule != nullptr) {
        mModule->open(clientId);
    }
    // Also returned when there is no module, in which case nothing was sent. The remote id that
    // start, stop and close need comes with openResponse.
    return kStatusOk;
}

int WCPRemoteStreamingHandler::startStreaming(int clientId, int remoteId) {
    const ProviderScopeTrace scope("WCPRemoteStreamingHandler", "startStreaming");
    // The check comes before the module test, so a negative id is reported even when there is no
    // module to send to.
    if (const int refused = refuseNegativeIds("startStreaming", clientId, remoteId); refused != kStatusOk) {
        return refused;
    }
    if (mModule != nullptr) {
        mModule->start(clientId, remoteId);
    }
    return kStatusOk;
}

int WCPRemoteStreamingHandler::stopStreaming(int clientId, int remoteId) {
    const ProviderScopeTrace scope("WCPRemoteStreamingHandler", "stopStreaming");
    if (const int refused = refuseNegativeIds("stopStreaming", clientId, remoteId); refused != kStatusOk) {
        return refused;
    }
    if (mModule != nullptr) {
        mModule->stop(clientId, remoteId);
    }
    return kStatusOk;
}

int WCPRemoteStreamingHandler::closeStreaming(int clientId, int remoteId) {
    const ProviderScopeTrace scope("WCPRemoteStreamingHandler", "closeStreaming");
    if (const int refused = refuseNegativeIds("closeStreaming", clientId, remoteId); refused != kStatusOk) {
        return refused;
    }
    if (mModule != nullptr) {
        mModule->close(clientId, remoteId);
    }
    return kStatusOk;
}

// This and the four requests after it are the receiving side of the module's interface. They leave
// the parameter unread and send no answer; the scope object's trace is their whole effect.
void WCPRemoteStreamingHandler::openRequest(wcp::RemoteStreamingOpenRequestParm*) {
    const ProviderScopeTrace scope("WCPRemoteStreamingHandler", "openRequest");
}

void WCPRemoteStreamingHandler::closeRequest(wcp::RemoteStreamingCloseRequestParm*) {
    const ProviderScopeTrace scope("WCPRemoteStreamingHandler", "closeRequest");
}

void WCPRemoteStreamingHandler::startRequest(wcp::RemoteStreamingStartRequestParm*) {
    const ProviderScopeTrace scope("WCPRemoteStreamingHandler", "startRequest");
}

void WCPRemoteStreamingHandler::stopRequest(wcp::RemoteStreamingStopRequestParm*) {
    const ProviderScopeTrace scope("WCPRemoteStreamingHandler", "stopRequest");
}

void WCPRemoteStreamingHandler::controlRequest(wcp::RemoteStreamingControlRequestParm*) {
    const ProviderScopeTrace scope("WCPRemoteStreamingHandler", "controlRequest");
}

void WCPRemoteStreamingHandler::openResponse(wcp::RemoteStreamingOpenResponseParm* response) {
    const char* const function = "openResponse";
    const ProviderScopeTrace scope("WCPRemoteStreamingHandler", function);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    if (response == nullptr || callback == nullptr) {
        return;
    }
    // Only the remote id is parsed and passed on, so readIds, which insists on both ids, is not
    // used here. An answer with an unreadable id ends in the log: the source gets no call for it,
    // neither success nor failure.
    const std::optional<int> remoteId = parseDecimalId(response->remoteID);
    if (!remoteId) {
        providerLog(ProviderLogLevel::Error, "WCPRemoteStreamingHandler::%s the RemoteID is not a number: %s\n",
                    function, response->remoteID.c_str());
        return;
    }
    callback->remoteStreamingOpenSuccess(*remoteId);
}

void WCPRemoteStreamingHandler::closeResponse(wcp::RemoteStreamingCloseResponseParm* response) {
    const char* const function = "closeResponse";
    const ProviderScopeTrace scope("WCPRemoteStreamingHandler", function);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    int clientId = 0;
    int remoteId = 0;
    // The order of the tests matters: readIds dereferences the answer, so the null check must
    // stand before it. The zeros set above never reach the callback, because a false from readIds
    // returns first. The handlers below follow the same pattern.
    if (response == nullptr || callback == nullptr ||
        !readIds(function, response->clientID, response->remoteID, clientId, remoteId)) {
        return;
    }
    callback->remoteStreamingClosed(clientId, remoteId);
}

void WCPRemoteStreamingHandler::startResponse(wcp::RemoteStreamingStartResponseParm* response) {
    const char* const function = "startResponse";
    const ProviderScopeTrace scope("WCPRemoteStreamingHandler", function);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    int clientId = 0;
    int remoteId = 0;
    if (response == nullptr || callback == nullptr ||
        !readIds(function, response->clientID, response->remoteID, clientId, remoteId)) {
        return;
    }
    // The streaming URL and the result go on unchanged, so a failed start is reported through this
    // same call and the callback has to look at the result.
    callback->remoteStreamingStartResult(clientId, remoteId, response->streamingURL, response->result);
}

void WCPRemoteStreamingHandler::stopResponse(wcp::RemoteStreamingResultResponseParm* response) {
    const char* const function = "stopResponse";
    const ProviderScopeTrace scope("WCPRemoteStreamingHandler", function);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    int clientId = 0;
    int remoteId = 0;
    if (response == nullptr || callback == nullptr ||
        !readIds(function, response->clientID, response->remoteID, clientId, remoteId)) {
        return;
    }
    // A refusal by the receiver is still a delivered answer: the call is made whatever ok says.
    // controlResponse does the same.
    callback->remoteStreamingStopResult(clientId, remoteId, response->ok);
}

void WCPRemoteStreamingHandler::controlResponse(wcp::RemoteStreamingResultResponseParm* response) {
    const char* const function = "controlResponse";
    const ProviderScopeTrace scope("WCPRemoteStreamingHandler", function);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    int clientId = 0;
    int remoteId = 0;
    if (response == nullptr || callback == nullptr ||
        !readIds(function, response->clientID, response->remoteID, clientId, remoteId)) {
        return;
    }
    callback->remoteStreamingControlResult(clientId, remoteId, response->ok);
}

void WCPRemoteStreamingHandler::requestControlNotification(wcp::RemoteStreamingNotificationParm* notification) {
    const char* const function = "requestControlNotification";
    const ProviderScopeTrace scope("WCPRemoteStreamingHandler", function);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    int clientId = 0;
    int remoteId = 0;
    if (notification == nullptr || callback == nullptr ||
        !readIds(function, notification->clientID, notification->remoteID, clientId, remoteId)) {
        return;
    }
    // The receiver's number is narrowed before it leaves this class. An unknown action is still
    // reported, as None, and not dropped.
    callback->remoteStreamingRequestControlNotification(clientId, remoteId,
                                                        normaliseRequestedControl(notification->value));
}

void WCPRemoteStreamingHandler::stateNotifyNotification(wcp::RemoteStreamingNotificationParm* notification) {
    const char* const function = "stateNotifyNotification";
    const ProviderScopeTrace scope("WCPRemoteStreamingHandler", function);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    int clientId = 0;
    int remoteId = 0;
    if (notification == nullptr || callback == nullptr ||
        !readIds(function, notification->clientID, notification->remoteID, clientId, remoteId)) {
        return;
    }
    // As with the requested control, an unknown state is passed on as None, so the callback is
    // called for each notification with readable ids.
    callback->remoteStreamingStateNotifyNotification(clientId, remoteId, normaliseState(notification->value));
}

}  // namespace wcpsourceprovider
