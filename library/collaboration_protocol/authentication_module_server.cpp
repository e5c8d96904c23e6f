// The Authentication module's server role: parses the three requests for its handler.

#include "library/collaboration_protocol/authentication_keys.h"
#include "library/collaboration_protocol/authentication_module.h"
#include "library/collaboration_protocol/basic_keys.h"
#include "library/collaboration_protocol/jsonrpc/exceptions.h"
#include "library/collaboration_protocol/platform.h"
#include "library/collaboration_protocol/protocol.h"
#include "library/collaboration_protocol/state_machine.h"

namespace wirelesscollaborationprotocol {

namespace Auth = AuthenticationText;

namespace {

// compare() cuts the range to the length of the text, so a text shorter than the prefix compares
// unequal: "ab" against the prefix "abc" gives false. Position 0 is valid even for an empty text.
bool beginsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// get() does not convert, so a member of another JSON type throws. Calls belong inside
// readMembers, from where the failure reaches jsonRequestMessageHandler as a ReadError.
std::string textParam(const jsonrpcpp::Parameter& params, const std::string& key) {
    return params.value(key).get<std::string>();
}

}  // namespace

// Returns false for a null request, a refused open or sync request and an unreadable member. True
// does not mean that the handler ran: a known method without params passes through with no answer,
// and an unknown method gets the method-not-found error and still counts as handled.
bool AuthenticationModule::jsonRequestMessageHandler(std::shared_ptr<jsonrpcpp::Request> request) {
    const char* const function = "jsonRequestMessageHandler";
    const ScopeTrace scope = trace(function);
    if (!request) {
        return false;
    }
    const std::string& method = request->method;
    const bool hasParams = !request->params.null_flag;
    try {
        if (method == Auth::MethodOpen) {
            if (hasParams && !handleOpenRequest(request)) {
                return false;
            }
        } else if (method == Auth::MethodSync) {
            if (hasParams && !handleSyncRequest(request)) {
                return false;
            }
        } else if (method == Auth::MethodVerify) {
            if (hasParams) {
                handleVerifyRequest(*request);
            }
        } else {
            sendAnswer(jsonrpcpp::MethodNotFoundException(*request));
        }
    } catch (const ReadError& e) {
        logDroppedMessage("AuthenticationModule", function, e);
        return false;
    }
    return true;
}

// The answer goes out before the Failure event is raised. The constant false lets a caller refuse
// and leave in one return statement.
bool AuthenticationModule::refuseRequest(const jsonrpcpp::Entity& answer,
                                         const std::shared_ptr<jsonrpcpp::Request>& request) {
    sendAnswer(answer);
    protocol->setEvent(SessionEvent::Failure, request);
    return false;
}

// Maps the requested texts to the login types enabled here, in the order of the request. Types
// that are not enabled are dropped without an error, so the handler can receive an empty
// loginTypes; only an empty request list or a null handler is refused.
bool AuthenticationModule::handleOpenRequest(const std::shared_ptr<jsonrpcpp::Request>& request) {
    const std::vector<std::string> requested =
        readMembers([&] { return request->params.value(Auth::KeyLoginType).get<std::vector<std::string>>(); });
    if (requested.empty()) {
        return refuseRequest(jsonrpcpp::InvalidParamsException(*request), request);
    }
    AuthenticationOpenRequestRecord record;
    record.id = request->id.int_value;
    for (const std::string& type : requested) {
        platform->log(LogLevel::Verbose, "AuthenticationModule::%s LogType: %s\n", "jsonRequestMessageHandler",
                      type.c_str());
        // Password support decides for both texts: a request for "none" becomes LoginTypePassword
        // (1) when mPasswordSupported is set, and LoginTypeNone (0) only without it. Duplicates
        // stay, so one text of each kind then gives {1, 1}.
        if (beginsWith(type, Auth::ValueNone) || beginsWith(type, Auth::ValuePassword)) {
            if (mPasswordSupported) {
                record.loginTypes.push_back(LoginTypePassword);
            } else if (mNoneSupported) {
                record.loginTypes.push_back(LoginTypeNone);
            }
        } else if (beginsWith(type, Auth::ValueToken) && mTokenSupported) {
            record.loginTypes.push_back(LoginTypeToken);
        }
    }
    if (mHandler == nullptr) {
        platform->log(LogLevel::Error, "AuthenticationModule::%s Can't find the authentication module handler.\n",
                      "jsonRequestMessageHandler");
        return refuseRequest(jsonrpcpp::InternalErrorException(*request), request);
    }
    // The record lives on this stack frame, so the handler must copy whatever it needs after the
    // call.
    mHandler->openRequest(&record);
    return true;
}

// An absent response or challenge is refused with an answer and a Failure event, while one of the
// wrong type leaves through ReadError and skips both. The sender's UUID is optional and stays
// empty when absent.
bool AuthenticationModule::handleSyncRequest(const std::shared_ptr<jsonrpcpp::Request>& request) {
    const jsonrpcpp::Parameter& params = request->params;
    if (!params.contains(Auth::KeyResponseOfServer) || !params.contains(Auth::KeyChallengeOfClient)) {
        return refuseRequest(jsonrpcpp::InvalidParamsException(*request), request);
    }
    AuthenticationSyncRequestParm record;
    record.id = request->id.int_value;
    readMembers([&] {
        record.responseOfServer = textParam(params, Auth::KeyResponseOfServer);
        record.challengeOfClient = textParam(params, Auth::KeyChallengeOfClient);
        if (params.contains(BasicText::KeySenderUUID)) {
            record.senderUUID = textParam(params, BasicText::KeySenderUUID);
        }
    });
    if (mHandler == nullptr) {
        platform->log(LogLevel::Error, "AuthenticationModule::%s Can't find the authentication module handler.\n",
                      "jsonRequestMessageHandler");
        return refuseRequest(jsonrpcpp::InternalErrorException(*request), request);
    }
    mHandler->syncRequest(&record);
    return true;
}

// Reads a verification member only if its login type is enabled, so an empty field can mean absent
// or not enabled. More than one field can be filled in the same record. Without a handler the
// request ends here, with no answer and no Failure event.
void AuthenticationModule::handleVerifyRequest(const jsonrpcpp::Request& request) {
    const jsonrpcpp::Parameter& params = request.params;
    AuthenticationVerifyRequestParm record;
    record.id = request.id.int_value;
    readMembers([&] {
        if (mNoneSupported && params.contains(Auth::KeyVerificationOfNone)) {
            record.verificationOfNone = textParam(params, Auth::KeyVerificationOfNone);
        }
        if (mPasswordSupported && params.contains(Auth::KeyVerificationOfPinHash)) {
            record.verificationOfPinHash = textParam(params, Auth::KeyVerificationOfPinHash);
        }
        if (mTokenSupported && params.contains(Auth::KeyVerificationOfClient)) {
            record.verificationOfClient = textParam(params, Auth::KeyVerificationOfClient);
        }
    });
    if (mHandler != nullptr) {
        mHandler->verifyRequest(&record);
    }
}

}  // namespace wirelesscollaborationprotocol
