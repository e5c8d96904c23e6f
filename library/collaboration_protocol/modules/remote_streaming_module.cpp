#include "collaboration_protocol/modules/remote_streaming_module.h"

#include "collaboration_protocol/jsonrpc/exceptions.h"
#include "collaboration_protocol/modules/received_values.h"
#include "collaboration_protocol/modules/remote_streaming_keys.h"
#include "collaboration_protocol/modules/remote_streaming_values.h"
#include "collaboration_protocol/modules/request_slot.h"
#include "collaboration_protocol/platform.h"
#include "collaboration_protocol/protocol.h"

namespace wirelesscollaborationprotocol {

namespace Text = RemoteStreamingText;
using jsonrpcpp::Json;

RemoteStreamingModule::RemoteStreamingModule(Platform* platform, Protocol* protocol, int /*role*/)
    : Module(Text::ModuleName, platform, protocol), mModuleFunctionHandler(nullptr) {
    enter("RemoteStreamingModule");
    leave("RemoteStreamingModule");
}

RemoteStreamingModule::~RemoteStreamingModule() {
    enter("~RemoteStreamingModule");
    mOpenRequest.reset();
    mCloseRequest.reset();
    mStartRequest.reset();
    mStopRequest.reset();
    mControlRequest.reset();
    leave("~RemoteStreamingModule");
}

void RemoteStreamingModule::enter(const char* function) const {
    platform->log(5, "RemoteStreamingModule::%s++\n", function);
}

void RemoteStreamingModule::leave(const char* function) const {
    platform->log(5, "RemoteStreamingModule::%s--\n", function);
}

void RemoteStreamingModule::setModuleFunctionHandler(RemoteStreamingModuleCallbackFunctionHandler* handler) {
    enter("setModuleFunctionHandler");
    mModuleFunctionHandler = handler;
    leave("setModuleFunctionHandler");
}

bool RemoteStreamingModule::sendClientRequest(const char* function, const std::string& method, int clientId,
                                              const int* remoteId) {
    enter(function);
    if (protocol->getRole() != Protocol::RoleClient) {
        platform->log(5, "RemoteStreamingModule::%s This control api only for client side.\n", function);
        return false;
    }
    Json params = {{Text::KeyClientID, std::to_string(clientId)}};
    if (remoteId != nullptr) {
        params[Text::KeyRemoteID] = std::to_string(*remoteId);
    }
    if (!sendRequest(protocol->nextRequestId(), method, params)) {
        return false;
    }
    leave(function);
    return true;
}

bool RemoteStreamingModule::open(int clientId) {
    return sendClientRequest("open", Text::MethodOpen, clientId, nullptr);
}

bool RemoteStreamingModule::close(int clientId, int remoteId) {
    return sendClientRequest("close", Text::MethodClose, clientId, &remoteId);
}

bool RemoteStreamingModule::start(int clientId, int remoteId) {
    return sendClientRequest("start", Text::MethodStart, clientId, &remoteId);
}

bool RemoteStreamingModule::stop(int clientId, int remoteId) {
    return sendClientRequest("stop", Text::MethodStop, clientId, &remoteId);
}

// Every member is read before the handler is called, so a malformed message reaches no handler.
// Incomplete messages are dropped without a log line.

bool RemoteStreamingModule::jsonNotificationMessageHandler(std::shared_ptr<jsonrpcpp::Notification> notification) {
    const char* const function = "jsonNotificationMessageHandler";
    enter(function);
    if (!notification) {
        return false;
    }
    try {
        handleNotification(*notification);
    } catch (const ReadError& e) {
        logDroppedMessage("RemoteStreamingModule", function, e);
        return false;
    }
    leave(function);
    return true;
}

void RemoteStreamingModule::handleNotification(const jsonrpcpp::Notification& notification) {
    const jsonrpcpp::Parameter& params = notification.params;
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
        const std::string value = params.contains(valueKey) ? textParam(params, valueKey) : std::string();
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
    const char* const function = "jsonResponseMessageHandler";
    enter(function);
    if (!response || !request) {
        return false;
    }
    try {
        handleResponse(*response, *request);
    } catch (const ReadError& e) {
        logDroppedMessage("RemoteStreamingModule", function, e);
        return false;
    }
    leave(function);
    return true;
}

void RemoteStreamingModule::handleResponse(const jsonrpcpp::Response& response, const jsonrpcpp::Request& request) {
    const std::string& method = request.method;
    const Json& result = response.result;
    const std::int32_t id = response.id.int_value;
    Handler* const handler = mModuleFunctionHandler;
    if (method == Text::MethodOpen) {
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
            if (hasMember(result, Text::KeyStreamingURL)) {
                record.streamingURL = result.at(Text::KeyStreamingURL).get<std::string>();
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
    const char* const function = "jsonRequestMessageHandler";
    enter(function);
    if (!request) {
        return false;
    }
    const std::string& method = request->method;
    const bool known = method == Text::MethodOpen || method == Text::MethodClose || method == Text::MethodStart ||
                       method == Text::MethodStop || method == Text::MethodControl;
    if (!known) {
        sendAnswer(jsonrpcpp::MethodNotFoundException(*request));
        leave(function);
        return true;
    }
    platform->log(5, "RemoteStreamingModule::%s %s\n", function, method.c_str());
    try {
        handleRequest(*request);
    } catch (const ReadError& e) {
        logDroppedMessage("RemoteStreamingModule", function, e);
        return false;
    }
    leave(function);
    return true;
}

void RemoteStreamingModule::handleRequest(const jsonrpcpp::Request& request) {
    const jsonrpcpp::Parameter& params = request.params;
    const bool open = request.method == Text::MethodOpen;
    if (!params.contains(Text::KeyClientID) || (!open && !params.contains(Text::KeyRemoteID))) {
        return;
    }
    const std::int32_t id = request.id.int_value;
    std::string clientID;
    std::string remoteID;
    std::int32_t action = RemoteStreamingActionNone;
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
        RemoteStreamingControlRequestParm record{id, clientID, remoteID, action};
        fillRequestSlot(mControlRequest, record, handler, &Handler::controlRequest);
    }
}

}  // namespace wirelesscollaborationprotocol
