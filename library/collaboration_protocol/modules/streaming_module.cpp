/*
 * Sends the client role's streaming requests and turns received answers and notifications into
 * records for a single handler. The client operations refuse the server role, write session ids as
 * decimal texts and end in sendClientRequest; setupNotify sends a notification and makes no role
 * test of its own. Incoming messages run inside receive, pass the tests of session state and,
 * except for the setup notifications, of the role, and are then split by method. The last step
 * reads the members into a record on the stack before it calls the handler, if one is set. The
 * boolean results tell whether a message was accepted, not whether a handler was there.
 */
#include "library/collaboration_protocol/modules/streaming_module.h"

#include "library/collaboration_protocol/modules/received_values.h"
#include "library/collaboration_protocol/modules/streaming_keys.h"
#include "library/collaboration_protocol/modules/streaming_values.h"
#include "library/collaboration_protocol/platform.h"
#include "library/collaboration_protocol/protocol.h"
#include "library/collaboration_protocol/state_machine.h"

namespace wirelesscollaborationprotocol {

namespace Text = StreamingText;
using jsonrpcpp::Json;

StreamingModule::StreamingModule(Platform* platform, Protocol* protocol, int role)
    : OptionalModule(Text::ModuleName, "StreamingModule", platform, protocol),
      mRole(role),
      mModuleFunctionHandler(nullptr) {
    const ScopeTrace scope = trace("StreamingModule");
}

StreamingModule::~StreamingModule() {
    const ScopeTrace scope = trace("~StreamingModule");
    mOpenRequest.reset();
    mCloseRequest.reset();
    mStartRequest.reset();
    mStopRequest.reset();
    mControlRequest.reset();
}

// Asks the protocol anew at each call, so the result holds only for the message in hand. The
// caller's name is passed in so that the log line points to the entry point.
bool StreamingModule::isWorking(const char* function) const {
    if (protocol->getState() != SessionState::Work) {
        platform->log(LogLevel::Error, "StreamingModule::%s The state is not a WORK.\n", function);
        return false;
    }
    return true;
}

void StreamingModule::setModuleFunctionHandler(StreamingModuleCallbackFunctionHandler* handler) {
    const ScopeTrace scope = trace("setModuleFunctionHandler");
    mModuleFunctionHandler = handler;
}

// True means "stop here", the reverse of isWorking. Any role other than RoleClient is refused, not
// just one particular server value.
bool StreamingModule::refuseInServerRole(const char* function) const {
    if (mRole == Protocol::RoleClient) {
        return false;
    }
    platform->log(LogLevel::Error, "StreamingModule::%s The module role was initialized to the server.\n", function);
    return true;
}

// Client operations. Each refuses in the server role before it builds anything.

bool StreamingModule::open(int sessionId) {
    const ScopeTrace scope = trace("open");
    if (refuseInServerRole("open")) {
        return false;
    }
    // The double braces matter: the JSON library makes an object from a list of key and value
    // pairs. open(5) therefore sends an object with SessionID "5"; with single braces it would be
    // an array of two texts.
    return sendClientRequest(Text::MethodOpen, Json{{Text::KeySessionID, std::to_string(sessionId)}});
}

bool StreamingModule::close(int sessionId) {
    const ScopeTrace scope = trace("close");
    if (refuseInServerRole("close")) {
        return false;
    }
    return sendClientRequest(Text::MethodClose, Json{{Text::KeySessionID, std::to_string(sessionId)}});
}

// The type is required and the position is optional: a type without a wire text stops the request,
// while a position without one just leaves its key out.
bool StreamingModule::start(int sessionId, bool focus, int position, int type) {
    const ScopeTrace scope = trace("start");
    if (refuseInServerRole("start")) {
        return false;
    }
    const std::string* typeText = streamingTypeText(type);
    // Must come before the pointer is dereferenced for the Type member below.
    if (typeText == nullptr) {
        platform->log(LogLevel::Error, "StreamingModule::%s not handle streaming type, type = %d\n", "start", type);
        return false;
    }
    // Focus is sent as a JSON boolean, unlike the ids, which are texts; handleStateNotify reads it
    // as a boolean too.
    Json params = {
        {Text::KeySessionID, std::to_string(sessionId)}, {Text::KeyFocus, focus}, {Text::KeyType, *typeText}};
    if (const std::string* positionText = streamingPositionText(position)) {
        params[Text::KeyPosition] = *positionText;
    }
    return sendClientRequest(Text::MethodStart, params);
}

bool StreamingModule::stop(int sessionId) {
    const ScopeTrace scope = trace("stop");
    if (refuseInServerRole("stop")) {
        return false;
    }
    return sendClientRequest(Text::MethodStop, Json{{Text::KeySessionID, std::to_string(sessionId)}});
}

// Sends only the members that were given; SessionID is the one that is always there. The result is
// 1 once sendClientRequest accepts the request, and 0 when that fails or the role is refused.
int StreamingModule::control(int sessionId, int action, int focus, int position, int fileIndex,
                             std::string fileMatrix) {
    const ScopeTrace scope = trace("control");
    if (refuseInServerRole("control")) {
        return 0;
    }
    Json params = {{Text::KeySessionID, std::to_string(sessionId)}};
    // An action without a wire text does not stop the request, as an unknown type does in start;
    // the key is left out.
    if (const std::string* actionText = streamingActionText(action)) {
        params[Text::KeyAction] = *actionText;
    }
    // focus has three meanings: false, true, and anything else for "not given". Leaving the key
    // out keeps "not given" apart from false.
    if (focus == StreamingFocusFalse || focus == StreamingFocusTrue) {
        params[Text::KeyFocus] = focus == StreamingFocusTrue;
    }
    if (const std::string* positionText = streamingPositionText(position)) {
        params[Text::KeyPosition] = *positionText;
    }
    // Only -1 means "no file". With fileIndex 2 and matrix "m", both FileIndex "2" and FileMatrix
    // "m" are sent. With -1, a seek with matrix "30" sends FileMatrix "30" alone, and a pause
    // sends neither.
    if (fileIndex != -1) {
        params[Text::KeyFileIndex] = std::to_string(fileIndex);
        params[Text::KeyFileMatrix] = std::move(fileMatrix);
    } else if (action == StreamingActionSeek || action == StreamingActionVolume) {
        // The matrix carries the value that goes with the action.
        params[Text::KeyFileMatrix] = std::move(fileMatrix);
    }
    return sendClientRequest(Text::MethodControl, params) ? 1 : 0;
}

// The braced list hands over the method and the keys by position, so their order must be kept. The
// type's text may be null for an unknown type, which is why the error words and the number go
// along with it. sdp and ice are taken by value and moved on.
bool StreamingModule::setupNotify(int clientId, int sessionId, int type, std::string sdp, std::string ice) {
    const ScopeTrace scope = trace("setupNotify");
    return sendSetupNotification(
        {Text::MethodSetup, Text::KeyClientID, Text::KeySessionID, Text::KeySDP, Text::KeyICE, Text::KeyType},
        streamingTypeText(type), "not handle streaming type", type, clientId, sessionId, std::move(sdp),
        std::move(ice));
}

// Notifications. Every member is read before the handler is called, so a malformed
// notification reaches no handler.

bool StreamingModule::jsonNotificationMessageHandler(std::shared_ptr<jsonrpcpp::Notification> notification) {
    const char* const function = "jsonNotificationMessageHandler";
    return receive(function, [&] {
        if (!notification) {
            platform->log(LogLevel::Error, "StreamingModule::%s The notification is invalid.\n", function);
            return false;
        }
        // The state is tested before the method is looked at, so outside Work even an unknown
        // method is reported as a wrong state.
        return isWorking(function) && handleNotification(*notification);
    });
}

// Splits by method. Setup is handled in either role, whereas a control request and a state
// notification pass through hasClientAndSession, which refuses the server role.
bool StreamingModule::handleNotification(const jsonrpcpp::Notification& notification) {
    const std::string& method = notification.method;
    if (method == Text::MethodSetup) {
        return handleSetup(notification);
    }
    if (method == Text::MethodRequestSetup) {
        return true;
    }
    if (method == Text::MethodRequestControl) {
        return handleRequestControl(notification);
    }
    if (method == Text::MethodStateNotify) {
        return handleStateNotify(notification);
    }
    platform->log(LogLevel::Error, "StreamingModule::%s Notification method not find : %s \n",
                  "jsonNotificationMessageHandler", method.c_str());
    return false;
}

// Needs both ids and the type. SDP and ICE may be missing, and then the record keeps its initial
// values for them.
bool StreamingModule::handleSetup(const jsonrpcpp::Notification& notification) {
    const jsonrpcpp::Parameter& params = notification.params;
    if (!params.contains(Text::KeyClientID) || !params.contains(Text::KeySessionID) ||
        !params.contains(Text::KeyType)) {
        platform->log(LogLevel::Error, "StreamingModule::%s Invalid notification.\n", "jsonNotificationMessageHandler");
        return false;
    }
    StreamingSetupNotificationParm record;
    readMembers([&] {
        record.clientID = textParam(params, Text::KeyClientID);
        record.sessionID = textParam(params, Text::KeySessionID);
        if (params.contains(Text::KeySDP)) {
            record.sdp = textParam(params, Text::KeySDP);
        }
        if (params.contains(Text::KeyICE)) {
            record.ice = textParam(params, Text::KeyICE);
        }
        record.type = readStreamingType(textParam(params, Text::KeyType));
    });
    // The key test above shows only that Type is present. A text that reads as no known type is
    // caught here, before the handler could see it.
    if (record.type == StreamingTypeNone) {
        platform->log(LogLevel::Error, "StreamingModule::%s Can't find the parameter of type.\n",
                      "jsonNotificationMessageHandler");
        return false;
    }
    if (mModuleFunctionHandler != nullptr) {
        mModuleFunctionHandler->setupNotification(&record);
    }
    return true;
}

// The shared gate for control requests and state notifications. The role is tested first, so a
// server-role module logs the role and not a missing id.
bool StreamingModule::hasClientAndSession(const jsonrpcpp::Notification& notification) const {
    const char* const function = "jsonNotificationMessageHandler";
    if (refuseInServerRole(function)) {
        return false;
    }
    if (!notification.params.contains(Text::KeyClientID) || !notification.params.contains(Text::KeySessionID)) {
        platform->log(LogLevel::Error, "StreamingModule::%s Invalid notification.\n", function);
        return false;
    }
    return true;
}

bool StreamingModule::handleRequestControl(const jsonrpcpp::Notification& notification) {
    if (!hasClientAndSession(notification)) {
        return false;
    }
    const jsonrpcpp::Parameter& params = notification.params;
    StreamingRequestControlNotificationParm record;
    readMembers([&] {
        record.clientID = textParam(params, Text::KeyClientID);
        record.sessionID = textParam(params, Text::KeySessionID);
        // A missing Action does not refuse the notification; the handler then gets the record's
        // initial action.
        if (params.contains(Text::KeyAction)) {
            record.action = readStreamingRequestedAction(textParam(params, Text::KeyAction));
        }
    });
    if (mModuleFunctionHandler != nullptr) {
        mModuleFunctionHandler->requestControlNotification(&record);
    }
    return true;
}

bool StreamingModule::handleStateNotify(const jsonrpcpp::Notification& notification) {
    if (!hasClientAndSession(notification)) {
        return false;
    }
    const jsonrpcpp::Parameter& params = notification.params;
    StreamingStateNotifyNotificationParm record;
    // Only the two ids are required. Each other member is read on its own, so a notification may
    // report a state without a position, or the reverse, and what is absent keeps the record's
    // initial value.
    readMembers([&] {
        record.clientID = textParam(params, Text::KeyClientID);
        record.sessionID = textParam(params, Text::KeySessionID);
        if (params.contains(Text::KeyState)) {
            record.state = readStreamingState(textParam(params, Text::KeyState));
        }
        if (params.contains(Text::KeyFocus)) {
            // Turns a JSON boolean into one of two constants, so that an absent Focus can stay
            // distinct from false. The text "true" is not a boolean and makes get throw.
            record.focus = params.value(Text::KeyFocus).get<bool>() ? StreamingFocusTrue : StreamingFocusFalse;
        }
        if (params.contains(Text::KeyPosition)) {
            record.position = readStreamingPosition(textParam(params, Text::KeyPosition));
        }
        if (params.contains(Text::KeyReason)) {
            record.reason = readStreamingReason(textParam(params, Text::KeyReason));
        }
        if (params.contains(Text::KeyValue)) {
            // Handed on as text, with no conversion to a number; what it means depends on the
            // state it came with.
            record.value = textParam(params, Text::KeyValue);
        }
    });
    if (mModuleFunctionHandler != nullptr) {
        mModuleFunctionHandler->stateNotifyNotification(&record);
    }
    return true;
}

// Answers, client role.

bool StreamingModule::jsonResponseMessageHandler(std::shared_ptr<jsonrpcpp::Response> response,
                                                 std::shared_ptr<jsonrpcpp::Request> request) {
    const char* const function = "jsonResponseMessageHandler";
    return receive(function, [&] {
        if (!response || !request) {
            platform->log(LogLevel::Error, "StreamingModule::%s The request or response is invalid.\n", function);
            return false;
        }
        // The order matters: handleResponse is not reached in the server role, so the methods
        // below need no role test of their own.
        return !refuseInServerRole(function) && handleResponse(*response, *request);
    });
}

// The request supplies the method, which the answer itself does not carry. An unknown method is
// refused before the session state is asked for, so it is logged as unknown in any state.
bool StreamingModule::handleResponse(const jsonrpcpp::Response& response, const jsonrpcpp::Request& request) {
    const char* const function = "jsonResponseMessageHandler";
    const std::string& method = request.method;
    const bool known = method == Text::MethodOpen || method == Text::MethodClose || method == Text::MethodStart ||
                       method == Text::MethodStop || method == Text::MethodControl;
    if (!known) {
        platform->log(LogLevel::Error, "StreamingModule::%s Request method not find : %s \n", function, method.c_str());
        return false;
    }
    if (!isWorking(function)) {
        return false;
    }
    if (method == Text::MethodOpen) {
        return handleOpenResponse(response);
    }
    if (method == Text::MethodClose) {
        return handleCloseResponse(response);
    }
    // Only Start, Stop and Control are left here. They count as handled whatever the result text
    // says; the outcome is in the record's ok.
    handleResultResponse(response, request);
    return true;
}

// Only ClientID is required. The acceptance flag and the file-sharing members may be missing, and
// then the record's initial values stand.
bool StreamingModule::handleOpenResponse(const jsonrpcpp::Response& response) {
    const Json& result = response.result;
    if (!hasMember(result, Text::KeyClientID)) {
        platform->log(LogLevel::Error, "StreamingModule::%s Can't find the client ID.\n", "jsonResponseMessageHandler");
        return false;
    }
    StreamingOpenResponseParm record;
    record.id = response.id.int_value;
    readMembers([&] {
        record.clientID = result.at(Text::KeyClientID).get<std::string>();
        if (result.contains(Text::KeyIsAccept)) {
            record.isAccept = result.at(Text::KeyIsAccept).get<bool>();
        }
        if (result.contains(Text::KeyIsSupportFileSharing)) {
            record.isSupportFileSharing = result.at(Text::KeyIsSupportFileSharing).get<bool>();
        }
        // Must follow the read of IsSupportFileSharing, because it uses the value just stored.
        // With that flag false, a list such as ["png"] is ignored and supportFileType stays as it
        // was.
        if (record.isSupportFileSharing && result.contains(Text::KeySupportFileType)) {
            // The whole list is converted at once, so a single element that is not a text makes
            // the read fail.
            record.supportFileType = result.at(Text::KeySupportFileType).get<std::vector<std::string>>();
        }
    });
    if (mModuleFunctionHandler != nullptr) {
        mModuleFunctionHandler->openResponse(&record);
    }
    return true;
}

bool StreamingModule::handleCloseResponse(const jsonrpcpp::Response& response) {
    const Json& result = response.result;
    if (!hasMember(result, Text::KeyClientID)) {
        platform->log(LogLevel::Error, "StreamingModule::%s Can't find the client ID.\n", "jsonResponseMessageHandler");
        return false;
    }
    StreamingCloseResponseParm record;
    record.id = response.id.int_value;
    // The client ID comes from the answer; the session ID that close sent is not copied into this
    // record.
    record.clientID = readMembers([&] { return result.at(Text::KeyClientID).get<std::string>(); });
    if (mModuleFunctionHandler != nullptr) {
        mModuleFunctionHandler->closeResponse(&record);
    }
    return true;
}

// The result is a bare text without ids, so the session ID is taken from the request that was
// sent. The three methods share one record type and differ only in the operation called.
void StreamingModule::handleResultResponse(const jsonrpcpp::Response& response, const jsonrpcpp::Request& request) {
    StreamingResultResponseParm record;
    record.id = response.id.int_value;
    readMembers([&] {
        record.sessionID = textParam(request.params, Text::KeySessionID);
        // Only the exact text "OK" gives true. Another text gives false and still reaches the
        // handler, whereas a result that is not a text makes get throw.
        record.ok = response.result.get<std::string>() == Text::ResultOK;
    });
    if (mModuleFunctionHandler == nullptr) {
        return;
    }
    if (request.method == Text::MethodStart) {
        mModuleFunctionHandler->startResponse(&record);
    } else if (request.method == Text::MethodStop) {
        mModuleFunctionHandler->stopResponse(&record);
    } else {
        // This can only be Control: handleResponse lets five methods through and sends Open and
        // Close elsewhere. A new method that uses this path needs its own branch above.
        mModuleFunctionHandler->controlResponse(&record);
    }
}

}  // namespace wirelesscollaborationprotocol
