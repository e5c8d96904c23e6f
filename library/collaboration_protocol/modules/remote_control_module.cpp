/*
 * Sends the open, close and setup requests of a remote-control session in the client role, and
 * parses those same requests in the server role. An answer is told apart by the method of the
 * request it belongs to, read into a local record and passed to the handler. A received request is
 * checked for its method and required parameters, read into a record, and put into the slot of its
 * kind together with the handler method to call. Identifiers go out as decimal text and stay text
 * in the records. The handler should be set before traffic starts, since it begins as null.
 */
#include "library/collaboration_protocol/modules/remote_control_module.h"

#include "library/collaboration_protocol/jsonrpc/exceptions.h"
#include "library/collaboration_protocol/modules/received_values.h"
#include "library/collaboration_protocol/modules/remote_control_keys.h"
#include "library/collaboration_protocol/modules/remote_control_values.h"
#include "library/collaboration_protocol/modules/request_slot.h"
#include "library/collaboration_protocol/platform.h"

namespace wirelesscollaborationprotocol {

namespace Text = RemoteControlText;
using jsonrpcpp::Json;

RemoteControlModule::RemoteControlModule(Platform* platform, Protocol* protocol, int /*role*/)
    : OptionalModule(Text::ModuleName, "RemoteControlModule", platform, protocol), mModuleFunctionHandler(nullptr) {
    const ScopeTrace scope = trace("RemoteControlModule");
}

// Lets go of the stored request records. The handler is a plain pointer that the module does not
// own, so it is left alone.
RemoteControlModule::~RemoteControlModule() {
    const ScopeTrace scope = trace("~RemoteControlModule");
    mOpenRequest.reset();
    mCloseRequest.reset();
    mSetupRequest.reset();
}

void RemoteControlModule::setModuleFunctionHandler(RemoteControlModuleCallbackFunctionHandler* handler) {
    const ScopeTrace scope = trace("setModuleFunctionHandler");
    mModuleFunctionHandler = handler;
}

// Client operations.

bool RemoteControlModule::refuseInServerEngine(const char* function) const {
    // Asked anew at each call, since the constructor ignores its role argument.
    if (engineIsClient()) {
        return false;
    }
    platform->log(LogLevel::Error, "RemoteControlModule::%s role not client\n", function);
    // True means refused; open, close and setup turn it into their own false before anything is
    // sent.
    return true;
}

bool RemoteControlModule::open(int clientId, int sessionId) {
    const ScopeTrace scope = trace("open");
    if (refuseInServerEngine("open")) {
        return false;
    }
    // open(7, 12) sends {"ClientID":"7","SessionID":"12"}. The JSON library makes an object of the
    // braces because each inner list is a pair that starts with a string.
    return sendClientRequest(Text::MethodOpen, Json{{Text::KeyClientID, std::to_string(clientId)},
                                                    {Text::KeySessionID, std::to_string(sessionId)}});
}

bool RemoteControlModule::close(int clientId, int sessionId) {
    const ScopeTrace scope = trace("close");
    if (refuseInServerEngine("close")) {
        return false;
    }
    return sendClientRequest(Text::MethodClose, Json{{Text::KeyClientID, std::to_string(clientId)},
                                                     {Text::KeySessionID, std::to_string(sessionId)}});
}

bool RemoteControlModule::setup(int clientId, int sessionId, std::vector<int> subModules) {
    const ScopeTrace scope = trace("setup");
    if (refuseInServerEngine("setup")) {
        return false;
    }
    if (subModules.empty()) {
        platform->log(LogLevel::Error, "RemoteControlModule::%s setup sub module parameter size is 0!\n", "setup");
        return false;
    }
    // Created as an array on purpose: a default Json is null and would stay null if no number had
    // a text.
    Json modules = Json::array();
    for (int subModule : subModules) {
        // Null marks a number without a text, so {0, 12, 6} becomes ["mouse","remote_text"].
        if (const std::string* text = remoteControlSubModuleText(subModule)) {
            modules.push_back(*text);
        }
    }
    return sendClientRequest(Text::MethodSetup, Json{{Text::KeyClientID, std::to_string(clientId)},
                                                     {Text::KeySessionID, std::to_string(sessionId)},
                                                     {Text::KeyModules, modules}});
}

// Turns received sub-module texts into numbers, keeping order and duplicates:
// ["mouse","other","command"] gives {0, 8}. The conversion throws when the value is not an array
// of strings; both callers run it inside readMembers.
std::vector<std::int32_t> RemoteControlModule::readSubModules(const Json& modules) const {
    std::vector<std::int32_t> numbers;
    for (const std::string& text : modules.get<std::vector<std::string>>()) {
        const std::int32_t number = readRemoteControlSubModule(text);
        // Zero is the mouse and must pass; only the -1 of an unknown text is left out.
        if (number >= 0) {
            numbers.push_back(number);
        }
    }
    return numbers;
}

// Answers, client role. Every member is read before the handler is called.

bool RemoteControlModule::jsonResponseMessageHandler(std::shared_ptr<jsonrpcpp::Response> response,
                                                     std::shared_ptr<jsonrpcpp::Request> request) {
    return receive("jsonResponseMessageHandler", [&] {
        if (!response || !request) {
            return false;
        }
        // The result is true even if handleResponse finds an unknown method or an incomplete setup
        // answer and calls no handler.
        handleResponse(*response, *request);
        return true;
    });
}

void RemoteControlModule::handleResponse(const jsonrpcpp::Response& response, const jsonrpcpp::Request& request) {
    const std::string& method = request.method;
    const Json& result = response.result;
    // Taken once, so the null test and the call below use the same pointer.
    Handler* const handler = mModuleFunctionHandler;
    if (method == Text::MethodOpen) {
        RemoteControlOpenResponseParm record;
        record.id = response.id.int_value;
        // The identifiers come from the request that was sent, because the answer to an open is
        // just a text.
        readMembers([&] {
            record.clientID = textParam(request.params, Text::KeyClientID);
            record.sessionID = textParam(request.params, Text::KeySessionID);
        });
        // Any other answer, one that is no text included, is a refusal.
        record.ok = result.is_string() && result.get_ref<const std::string&>() == Text::ResultOK;
        if (handler != nullptr) {
            handler->openResponse(&record);
        }
    } else if (method == Text::MethodClose) {
        RemoteControlCloseResponseParm record;
        record.id = response.id.int_value;
        // As with open, the identifiers are those of the request. The result itself is not looked
        // at, so the record carries no success flag.
        readMembers([&] {
            record.clientID = textParam(request.params, Text::KeyClientID);
            record.sessionID = textParam(request.params, Text::KeySessionID);
        });
        if (handler != nullptr) {
            handler->closeResponse(&record);
        }
    } else if (method == Text::MethodSetup) {
        // A setup answer must bring all five members itself; if one is missing, the handler is not
        // called. Only presence is tested here, the types matter in the reads below. The list
        // holds addresses because a list of std::string would copy every key.
        for (const std::string* key : {&Text::KeyModules, &Text::KeyClientID, &Text::KeySessionID,
                                       &Text::KeySourceScreenHight, &Text::KeySourceScreenWidth}) {
            if (!hasMember(result, *key)) {
                return;
            }
        }
        RemoteControlSetupResponseParm record;
        record.id = response.id.int_value;
        readMembers([&] {
            record.clientID = result.at(Text::KeyClientID).get<std::string>();
            record.sessionID = result.at(Text::KeySessionID).get<std::string>();
            record.sourceScreenHeight = readInt32(result.at(Text::KeySourceScreenHight));
            record.sourceScreenWidth = readInt32(result.at(Text::KeySourceScreenWidth));
            record.subModules = readSubModules(result.at(Text::KeyModules));
        });
        if (handler != nullptr) {
            handler->setupResponse(&record);
        }
    }
}

// Server role: a repeated request replaces the stored record; only an unknown method is answered.

bool RemoteControlModule::jsonRequestMessageHandler(std::shared_ptr<jsonrpcpp::Request> request) {
    return receive("jsonRequestMessageHandler", [&] {
        if (!request) {
            return false;
        }
        platform->log(LogLevel::Verbose, "RemoteControlModule::%s %s\n", "jsonRequestMessageHandler",
                      request->method.c_str());
        handleRequest(*request);
        return true;
    });
}

void RemoteControlModule::handleRequest(const jsonrpcpp::Request& request) {
    const std::string& method = request.method;
    // Unknown methods leave here, which is why the last else below can only mean close.
    if (method != Text::MethodOpen && method != Text::MethodClose && method != Text::MethodSetup) {
        sendAnswer(jsonrpcpp::MethodNotFoundException(request));
        return;
    }
    const jsonrpcpp::Parameter& params = request.params;
    const bool setupRequest = method == Text::MethodSetup;
    // Tested before a record is built, so an incomplete request leaves the stored one and the
    // handler untouched. Modules is demanded of a setup only.
    if (!params.contains(Text::KeyClientID) || !params.contains(Text::KeySessionID) ||
        (setupRequest && !params.contains(Text::KeyModules))) {
        return;
    }
    // The setup record has every field of the other two, so it serves as the common target for
    // reading; open and close copy what they need from it.
    RemoteControlSetupRequestParm record;
    record.id = request.id.int_value;
    readMembers([&] {
        record.clientID = textParam(params, Text::KeyClientID);
        record.sessionID = textParam(params, Text::KeySessionID);
        if (setupRequest) {
            record.subModules = readSubModules(params.value(Text::KeyModules));
        }
    });
    Handler* const handler = mModuleFunctionHandler;
    if (setupRequest) {
        // Each kind has its own slot, so a close does not displace the stored open. The handler is
        // passed on without a null test here, unlike in handleResponse.
        fillRequestSlot(mSetupRequest, record, handler, &Handler::setupRequest);
    } else if (method == Text::MethodOpen) {
        // The values are positional and sessionID is declared before clientID. Both are strings,
        // so swapping them would compile without complaint.
        RemoteControlOpenRequestParm open{record.id, record.sessionID, record.clientID};
        fillRequestSlot(mOpenRequest, open, handler, &Handler::openRequest);
    } else {
        RemoteControlCloseRequestParm close{record.id, record.sessionID, record.clientID};
        fillRequestSlot(mCloseRequest, close, handler, &Handler::closeRequest);
    }
}

}  // namespace wirelesscollaborationprotocol
