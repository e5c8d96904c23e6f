/*
 * Sends a client-role engine's open, close, start and stop calls as JSON-RPC requests, and turns
 * received requests, answers and notifications into records for a single handler. The client
 * operations share sendIdsRequest, which tests the role and builds the ids. Each incoming entry
 * point does its work inside receive and passes a non-null message to a private method, which
 * picks the case by method name. That method reads the members into a record on the stack and
 * calls the handler last, if one is set. Received requests also leave a copy in a slot per method;
 * answers and notifications do not touch the slots.
 */
#include "library/collaboration_protocol/modules/remote_streaming_module.h"

#include "library/collaboration_protocol/jsonrpc/exceptions.h"
#include "library/collaboration_protocol/modules/received_values.h"
#include "library/collaboration_protocol/modules/remote_streaming_keys.h"
#include "library/collaboration_protocol/modules/remote_streaming_values.h"
#include "library/collaboration_protocol/modules/request_slot.h"
#include "library/collaboration_protocol/platform.h"

namespace wirelesscollaborationprotocol {

namespace Text = RemoteStreamingText;
using jsonrpcpp::Json;

RemoteStreamingModule::RemoteStreamingModule(Platform* platform, Protocol* protocol, int /*role*/)
    : OptionalModule(Text::ModuleName, "RemoteStreamingModule", platform, protocol), mModuleFunctionHandler(nullptr) {
    const ScopeTrace scope = trace("RemoteStreamingModule");
}

RemoteStreamingModule::~RemoteStreamingModule() {
    const ScopeTrace scope = trace("~RemoteStreamingModule");
    mOpenRequest.reset();
    mCloseRequest.reset();
    mStartRequest.reset();
    mStopRequest.reset();
    mControlRequest.reset();
}

void RemoteStreamingModule::setModuleFunctionHandler(RemoteStreamingModuleCallbackFunctionHandler* handler) {
    const ScopeTrace scope = trace("setModuleFunctionHandler");
    mModuleFunctionHandler = handler;
}

// function serves the trace and the log, while method is what goes on the wire. remoteId is a
// pointer so that null can mean "no such member", which no int value could say without being lost
// as an id. For example, open(3) sends only ClientID "3", and close(3, 7) sends ClientID "3" with
// RemoteID "7".
bool RemoteStreamingModule::sendIdsRequest(const char* function, const std::string& method, int clientId,
                                           const int* remoteId) {
    const ScopeTrace scope = trace(function);
    // The engine is asked at each call, because the constructor ignores its role argument and
    // stores nothing to test.
    if (!engineIsClient()) {
        platform->log(LogLevel::Error, "RemoteStreamingModule::%s This control api only for client side.\n", function);
        return false;
    }
    // Ids travel as decimal texts, not JSON numbers; the reading side of this module also takes
    // its ids as texts.
    Json params = {{Text::KeyClientID, std::to_string(clientId)}};
    if (remoteId != nullptr) {
        params[Text::KeyRemoteID] = std::to_string(*remoteId);
    }
    return sendClientRequest(method, params);
}

bool RemoteStreamingModule::open(int clientId) {
    return sendIdsRequest("open", Text::MethodOpen, clientId, nullptr);
}

// Passing the address of a by-value parameter is enough here: sendIdsRequest turns the number into
// text before it returns and keeps no pointer.
bool RemoteStreamingModule::close(int clientId, int remoteId) {
    return sendIdsRequest("close", Text::MethodClose, clientId, &remoteId);
}

bool RemoteStreamingModule::start(int clientId, int remoteId) {
    return sendIdsRequest("start", Text::MethodStart, clientId, &remoteId);
}

bool RemoteStreamingModule::stop(int clientId, int remoteId) {
    return sendIdsRequest("stop", Text::MethodStop, clientId, &remoteId);
}

// Every member is read before the handler is called, so a malformed message reaches no handler.
// Incomplete messages are dropped without a log line.

bool RemoteStreamingModule::jsonNotificationMessageHandler(std::shared_ptr<jsonrpcpp::Notification> notification) {
    return receive("jsonNotificationMessageHandler", [&] {
        // The lambda's result tells only whether there was a notification. One with an unknown
        // method or a missing id still gives true.
        if (notification) {
            handleNotification(*notification);
        }
        return notification != nullptr;
    });
}

void RemoteStreamingModule::handleNotification(const jsonrpcpp::Notification& notification) {
    const jsonrpcpp::Parameter& params = notification.params;
    // This one flag selects the value's key, its reader and the handler's operation below, so the
    // three cannot get out of step.
    const bool requestControl = notification.method == Text::MethodRequestControl;
    if ((!requestControl && notification.method != Text::MethodStateNotify) || !params.contains(Text::KeyClientID) ||
        !params.contains(Text::KeyRemoteID)) {
        return;
    }
    const std::string& valueKey = requestControl ? Text::KeyAction : Text::KeyState;
    RemoteStreamingNotificationParm record;
    readMembers([&] {
        record.clientID = textParam(params, Text::KeyClientID);
        record.remoteID = textParam(params, Text::KeyRemoteID);
        // A missing value does not drop the message as a missing id does: the handler is still
        // called, with 2 (none) for an action or 3 (none) for a state.
        const std::string value = params.contains(valueKey) ? textParam(params, valueKey) : std::string();
        // The same number means different things in the two cases: 0 is pause for a control
        // request and playing for a state. The handler must go by the operation through which it
        // was called.
        record.value = requestControl ? readRemoteStreamingAction(value) : readRemoteStreamingState(value);
    });
    if (mModuleFunctionHandler == nullptr) {
        return;
    }
    if (requestControl) {
        mModuleFunctionHandler->requestControlNotification(&record);
    } else {
        mModuleFunctionHandler->stateNotifyNotification(&record);
    }
}

bool RemoteStreamingModule::jsonResponseMessageHandler(std::shared_ptr<jsonrpcpp::Response> response,
                                                       std::shared_ptr<jsonrpcpp::Request> request) {
    return receive("jsonResponseMessageHandler", [&] {
        if (!response || !request) {
            return false;
        }
        handleResponse(*response, *request);
        return true;
    });
}

// Goes by the request's method, since a JSON-RPC answer carries an id and a result but no method
// name. Open and close take their ids from the answer; start, stop and control take them from the
// request that was sent.
void RemoteStreamingModule::handleResponse(const jsonrpcpp::Response& response, const jsonrpcpp::Request& request) {
    const std::string& method = request.method;
    const Json& result = response.result;
    const std::int32_t id = response.id.int_value;
    Handler* const handler = mModuleFunctionHandler;
    if (method == Text::MethodOpen) {
        // The remote id is what the caller needs for later start, stop and close calls, so an open
        // answer without it is dropped.
        if (!hasMember(result, Text::KeyRemoteID)) {
            return;
        }
        RemoteStreamingOpenResponseParm record{id, {}};
        record.remoteID = readMembers([&] { return result.at(Text::KeyRemoteID).get<std::string>(); });
        if (handler != nullptr) {
            handler->openResponse(&record);
        }
    } else if (method == Text::MethodClose) {
        if (!hasMember(result, Text::KeyClientID) || !hasMember(result, Text::KeyRemoteID)) {
            return;
        }
        RemoteStreamingCloseResponseParm record{id, {}, {}};
        readMembers([&] {
            record.clientID = result.at(Text::KeyClientID).get<std::string>();
            record.remoteID = result.at(Text::KeyRemoteID).get<std::string>();
        });
        if (handler != nullptr) {
            handler->closeResponse(&record);
        }
    } else if (method == Text::MethodStart) {
        RemoteStreamingStartResponseParm record;
        record.id = id;
        readMembers([&] {
            record.clientID = textParam(request.params, Text::KeyClientID);
            record.remoteID = textParam(request.params, Text::KeyRemoteID);
            // An answer without a URL still reaches the handler, with result false and an empty
            // streamingURL.
            if (hasMember(result, Text::KeyStreamingURL)) {
                record.streamingURL = result.at(Text::KeyStreamingURL).get<std::string>();
                // Set only after the URL has been read, so true means that streamingURL was filled
                // from the answer.
                record.result = true;
            }
        });
        if (handler != nullptr) {
            handler->startResponse(&record);
        }
    } else if (method == Text::MethodStop || method == Text::MethodControl) {
        RemoteStreamingResultResponseParm record;
        record.id = id;
        readMembers([&] {
            record.clientID = textParam(request.params, Text::KeyClientID);
            record.remoteID = textParam(request.params, Text::KeyRemoteID);
            // The comparison is exact, so "ok" gives false. A result that is not a JSON string
            // makes get throw instead of giving false.
            record.ok = result.get<std::string>() == Text::ResultOK;
        });
        if (handler == nullptr) {
            return;
        }
        if (method == Text::MethodStop) {
            handler->stopResponse(&record);
        } else {
            handler->controlResponse(&record);
        }
    }
}

// Server role: no test of the role, the session state or a request in progress; each slot holds
// the latest request of its method.

bool RemoteStreamingModule::jsonRequestMessageHandler(std::shared_ptr<jsonrpcpp::Request> request) {
    return receive("jsonRequestMessageHandler", [&] {
        if (request) {
            handleRequest(*request);
        }
        return request != nullptr;
    });
}

// Answers an unknown method at once with an error. A known one gets no answer here: its record
// goes to the slot and the handler, and carries the request's id.
void RemoteStreamingModule::handleRequest(const jsonrpcpp::Request& request) {
    const std::string& method = request.method;
    if (method != Text::MethodOpen && method != Text::MethodClose && method != Text::MethodStart &&
        method != Text::MethodStop && method != Text::MethodControl) {
        sendAnswer(jsonrpcpp::MethodNotFoundException(request));
        return;
    }
    platform->log(LogLevel::Verbose, "RemoteStreamingModule::%s %s\n", "jsonRequestMessageHandler", method.c_str());
    const jsonrpcpp::Parameter& params = request.params;
    const bool open = request.method == Text::MethodOpen;
    // Open needs no RemoteID, because the remote id is only handed out in the answer to it.
    if (!params.contains(Text::KeyClientID) || (!open && !params.contains(Text::KeyRemoteID))) {
        return;
    }
    const std::int32_t id = request.id.int_value;
    std::string clientID;
    std::string remoteID;
    // Control without an Action member is still passed on, and then carries this none value (2).
    std::int32_t action = RemoteStreamingActionNone;
    // All texts are read before a slot is touched, so a request whose members cannot be read
    // leaves the previous record in place.
    readMembers([&] {
        clientID = textParam(params, Text::KeyClientID);
        if (!open) {
            remoteID = textParam(params, Text::KeyRemoteID);
        }
        if (request.method == Text::MethodControl && params.contains(Text::KeyAction)) {
            action = readRemoteStreamingAction(textParam(params, Text::KeyAction));
        }
    });
    Handler* const handler = mModuleFunctionHandler;
    if (open) {
        // The slot gets its copy before the handler runs, so changes the handler makes to its
        // record do not reach the slot. After open requests with ids 5 and 6, the slot holds only
        // 6.
        RemoteStreamingOpenRequestParm record{id, clientID};
        fillRequestSlot(mOpenRequest, record, handler, &Handler::openRequest);
    } else if (request.method == Text::MethodClose) {
        RemoteStreamingCloseRequestParm record{id, clientID, remoteID};
        fillRequestSlot(mCloseRequest, record, handler, &Handler::closeRequest);
    } else if (request.method == Text::MethodStart) {
        RemoteStreamingStartRequestParm record{id, clientID, remoteID};
        fillRequestSlot(mStartRequest, record, handler, &Handler::startRequest);
    } else if (request.method == Text::MethodStop) {
        RemoteStreamingStopRequestParm record{id, clientID, remoteID};
        fillRequestSlot(mStopRequest, record, handler, &Handler::stopRequest);
    } else {
        // Only Control can arrive here, because the test at the top lets just five methods through
        // and four are taken above.
        RemoteStreamingControlRequestParm record{id, clientID, remoteID, action};
        fillRequestSlot(mControlRequest, record, handler, &Handler::controlRequest);
    }
}

}  // namespace wirelesscollaborationprotocol
