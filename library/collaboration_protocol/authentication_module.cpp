/*
 * Sends the client's authentication requests and translates the answers into session events. open,
 * sync and verify check the role and login type before they take a request id and send. An answer
 * arrives together with the request it belongs to, whose method decides how the result is read,
 * and the event carries the whole response on. Answers are refused while no handler is set.
 */
#include "library/collaboration_protocol/authentication_module.h"

#include "library/collaboration_protocol/authentication_keys.h"
#include "library/collaboration_protocol/basic_keys.h"
#include "library/collaboration_protocol/platform.h"
#include "library/collaboration_protocol/protocol.h"
#include "library/collaboration_protocol/state_machine.h"
#include "library/collaboration_protocol/wire_text.h"

namespace wirelesscollaborationprotocol {

namespace Auth = AuthenticationText;
using jsonrpcpp::Json;

AuthenticationModule::AuthenticationModule(Platform* platform, Protocol* protocol)
    : Module(Auth::ModuleName, platform, protocol),
      mHandler(nullptr),
      mNoneSupported(true),
      mPasswordSupported(false),
      mTokenSupported(false) {
    const ScopeTrace scope = trace("AuthenticationModule");
}

AuthenticationModule::~AuthenticationModule() {
    const ScopeTrace scope = trace("~AuthenticationModule");
}

ScopeTrace AuthenticationModule::trace(const char* function) const {
    // Callers must keep the result in a named local: a discarded temporary would be destroyed at
    // once and log the exit before the body has run.
    return ScopeTrace(platform, "AuthenticationModule", function);
}

bool AuthenticationModule::isClient(const char* function) {
    if (protocol->getRole() == Protocol::RoleClient) {
        return true;
    }
    platform->log(LogLevel::Error, "AuthenticationModule::%s This function only serves for the Client.\n", function);
    return false;
}

void AuthenticationModule::setModuleFunctionHandler(AuthenticationModuleCallbackFunctionHandler* handler) {
    const ScopeTrace scope = trace("setModuleFunctionHandler");
    // Only the pointer is stored; the module does not delete the handler, so its owner must keep
    // it alive while it is set.
    mHandler = handler;
}

void AuthenticationModule::setSupportedLoginTypes(bool none, bool password, bool token) {
    mNoneSupported = none;
    mPasswordSupported = password;
    mTokenSupported = token;
}

bool AuthenticationModule::open(int loginType) {
    const ScopeTrace scope = trace("open");
    if (!isClient("open")) {
        return false;
    }
    // A pointer lets nullptr stand for an unknown number: type 1 selects "password", while 3
    // selects nothing and is refused before a request id is used.
    const std::string* type = loginType == LoginTypeNone       ? &Auth::ValueNone
                              : loginType == LoginTypePassword ? &Auth::ValuePassword
                              : loginType == LoginTypeToken    ? &Auth::ValueToken
                                                               : nullptr;
    if (type == nullptr) {
        platform->log(LogLevel::Error, "AuthenticationModule::%s unknow auth type = %d\n", "open", loginType);
        return false;
    }
    // The type is wrapped in an array because handleOpenResponse reads it back from the request as
    // a list. For a password the parameters are {"LoginType":["password"]}.
    if (!sendRequest(protocol->nextRequestId(), Auth::MethodOpen, Json{{Auth::KeyLoginType, Json::array({*type})}})) {
        return false;
    }
    return true;
}

bool AuthenticationModule::sync(int loginType, std::string responseOfServer, std::string challengeOfClient) {
    const ScopeTrace scope = trace("sync");
    if (!isClient("sync")) {
        return false;
    }
    // Password and token logins send the same parameters; the login type is only checked below and
    // is not part of the message.
    const Json params = {{Auth::KeyChallengeOfClient, challengeOfClient},
                         {Auth::KeyResponseOfServer, responseOfServer},
                         {BasicText::KeySenderUUID, platform->getUUID()}};
    if (loginType == LoginTypeNone) {
        platform->log(LogLevel::Error, "AuthenticationModule::%s sync function should not have type of none.\n",
                      "sync");
        return false;
    }
    if (loginType != LoginTypePassword && loginType != LoginTypeToken) {
        platform->log(LogLevel::Error, "AuthenticationModule::%s unknow auth type = %d\n", "sync", loginType);
        return false;
    }
    if (!sendRequest(protocol->nextRequestId(), Auth::MethodSync, params)) {
        return false;
    }
    return true;
}

bool AuthenticationModule::verify(int loginType, std::string, std::string verification) {
    const ScopeTrace scope = trace("verify");
    if (!isClient("verify")) {
        return false;
    }
    // The type is conveyed by which single key is present. For type 0 the caller's verification is
    // ignored and {"VerificationOfNone":"none"} is sent.
    Json params;
    if (loginType == LoginTypeNone) {
        params = {{Auth::KeyVerificationOfNone, Auth::ValueNone}};
    } else if (loginType == LoginTypePassword) {
        params = {{Auth::KeyVerificationOfPinHash, verification}};
    } else if (loginType == LoginTypeToken) {
        params = {{Auth::KeyVerificationOfClient, verification}};
    } else {
        platform->log(LogLevel::Error, "AuthenticationModule::%s Un-handle this authentication type (%d).\n", "verify",
                      loginType);
        return false;
    }
    if (!sendRequest(protocol->nextRequestId(), Auth::MethodVerify, params)) {
        return false;
    }
    return true;
}

// Answers, client role: each becomes an event, whose action hands the record to the handler.
bool AuthenticationModule::jsonResponseMessageHandler(std::shared_ptr<jsonrpcpp::Response> response,
                                                      std::shared_ptr<jsonrpcpp::Request> request) {
    const char* const function = "jsonResponseMessageHandler";
    const ScopeTrace scope = trace(function);
    // Must come first, because the warning below already reads the request's method.
    if (!response || !request) {
        return false;
    }
    // Returns before any event is raised, so an answer without a handler does not move the session
    // on.
    if (mHandler == nullptr) {
        platform->log(LogLevel::Warning, "AuthenticationModule::%s authentication handler not set !\n",
                      request->method.c_str());
        return false;
    }
    const std::string& method = request->method;
    const Json& result = response->result;
    try {
        if (method == Auth::MethodOpen) {
            handleOpenResponse(response, *request);
        } else if (method == Auth::MethodSync) {
            // Success depends only on the key being present; its text is not examined here but
            // travels on in the response.
            const bool answered = result.is_object() && result.contains(Auth::KeyResponseOfClient);
            protocol->setEvent(answered ? SessionEvent::Success : SessionEvent::Failure, response);
        } else if (method == Auth::MethodVerify) {
            handleVerifyResponse(response);
        } else {
            platform->log(LogLevel::Error, "AuthenticationModule::%s un-handle command : (%s)\n", function,
                          method.c_str());
            protocol->setEvent(SessionEvent::Failure, response);
        }
    } catch (const ReadError& e) {
        // The handlers read the members they need before they call setEvent, so an answer dropped
        // for a ReadError has raised no event.
        logDroppedMessage("AuthenticationModule", function, e);
        return false;
    }
    return true;
}

void AuthenticationModule::handleOpenResponse(const std::shared_ptr<jsonrpcpp::Response>& response,
                                              const jsonrpcpp::Request& request) {
    std::vector<std::string> requested;
    std::string answered;
    // Both texts are read before the loop, so a bad member in either stops the work before the
    // first event.
    readMembers([&] {
        requested = request.params.value(Auth::KeyLoginType).get<std::vector<std::string>>();
        answered = response->result.at(Auth::KeyLoginType).get<std::string>();
    });
    platform->log(LogLevel::Verbose, "AuthenticationModule::%s find auth type : %s \n", "jsonResponseMessageHandler",
                  answered.c_str());
    // Raises one event for each requested type it knows; open asks for a single type, so its
    // answer gives one event. The -1 marks an unknown type, which raises none.
    for (const std::string& type : requested) {
        int event = -1;
        // These two requests accept either answer: asking for "none" and getting "password" gives
        // NeedAuthentication, and getting "token" gives Failure.
        if (type == Auth::ValueNone || type == Auth::ValuePassword) {
            event = answered == Auth::ValueNone       ? SessionEvent::NoneAuthentication
                    : answered == Auth::ValuePassword ? SessionEvent::NeedAuthentication
                                                      : SessionEvent::Failure;
        } else if (type == Auth::ValueToken) {
            // A token request has no fallback: an answer of "none" or "password" is a Failure.
            event = answered == Auth::ValueToken ? SessionEvent::NeedAuthentication : SessionEvent::Failure;
        }
        if (event >= 0) {
            protocol->setEvent(event, response);
        }
    }
}

void AuthenticationModule::handleVerifyResponse(const std::shared_ptr<jsonrpcpp::Response>& response) {
    const Json& result = response->result;
    // A result that is not an object, or that has none of the three keys looked for below, raises
    // no event, yet the caller still reports the answer as handled.
    if (!result.is_object()) {
        return;
    }
    int event = -1;
    // Presence of this key is enough; its value is not read.
    if (result.contains(Auth::KeyVerificationOfNone)) {
        event = SessionEvent::Success;
    } else {
        // The first key found decides: with both present, VerificationOfPingResult counts and
        // VerificationOfServer is not read. Only "success" gives Success; "invalid password",
        // "forbidden" or other text gives Failure.
        for (const std::string* key : {&Auth::KeyVerificationOfPingResult, &Auth::KeyVerificationOfServer}) {
            if (result.contains(*key)) {
                const std::string verdict = readMembers([&] { return result.at(*key).get<std::string>(); });
                event = verdict == Auth::ValueSuccess ? SessionEvent::Success : SessionEvent::Failure;
                break;
            }
        }
    }
    if (event >= 0) {
        protocol->setEvent(event, response);
    }
}

bool AuthenticationModule::jsonNotificationMessageHandler(std::shared_ptr<jsonrpcpp::Notification> notification) {
    // No notification is defined for this module, so each is logged as an error and still reported
    // as handled; a null one is logged with an empty text.
    platform->log(LogLevel::Error, "AuthenticationModule::%s Can't find any notification method. message = %s\n",
                  "jsonNotificationMessageHandler", notification ? writeForLog(notification->toJson()).c_str() : "");
    return true;
}

}  // namespace wirelesscollaborationprotocol
