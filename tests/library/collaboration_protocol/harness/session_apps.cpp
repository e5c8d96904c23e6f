/*
 * Plays the applications on both ends of a session. The recording base class notes each callback's
 * name and copies its record, and it attaches itself to the modules as they become available. The
 * sender then continues from each answer to the next step: open, sync or verify, connect, module
 * setup. The receiver answers each request, using an event that carries the response where the
 * session state must move, or a direct send for module and configuration answers. Overrides call
 * the base version first, so recording and attaching come before any reaction.
 */
#include "tests/library/collaboration_protocol/harness/session_apps.h"

#include <algorithm>

#include "library/collaboration_protocol/channel_message.h"
#include "library/collaboration_protocol/jsonrpc/response.h"
#include "library/collaboration_protocol/state_machine.h"

namespace wcptest {

using jsonrpcpp::Json;

// The answer goes straight to the engine as a message and raises no event, which suits the
// requests made while the session is already working.
void sendResult(wcp::Protocol& protocol, std::int32_t id, const Json& result) {
    const std::string text = Json{{"id", id}, {"jsonrpc", "2.0"}, {"result", result}}.dump();
    wcp::ChannelMessage message(wcp::ChannelMessage::TypeAnswer, text);
    protocol.onMessageSend(&message);
}

// The response is only built here, not sent. Callers pass it to setEvent along with the event it
// belongs to.
std::shared_ptr<jsonrpcpp::Entity> makeResponse(std::int32_t id, const Json& result) {
    return std::make_shared<jsonrpcpp::Response>(Json{{"id", id}, {"jsonrpc", "2.0"}, {"result", result}});
}

RecordingHandlers::RecordingHandlers(wcp::Protocol& protocol) : mProtocol(protocol) {}

void RecordingHandlers::createChannel() {
    calls.push_back("createChannel");
    // The authentication module is attached in this callback, so its open, sync and verify
    // callbacks arrive here from the start of the login.
    if (wcp::AuthenticationModule* module = mProtocol.getAuthenticationModule()) {
        module->setModuleFunctionHandler(this);
    }
}

void RecordingHandlers::closeChannel() {
    calls.push_back("closeChannel");
}

void RecordingHandlers::connectRequest(wcp::BasicConnectRequestParm* request) {
    calls.push_back("connectRequest");
    // The record is stored as a copy, so a test can read it after the callback has returned.
    connectRequests.push_back(*request);
}

void RecordingHandlers::disconnectRequest(wcp::BasicDisconnectRequestParm* request) {
    calls.push_back("disconnectRequest");
    disconnectRequests.push_back(*request);
}

void RecordingHandlers::verifyResult(int result) {
    calls.push_back("verifyResult");
    verifyResults.push_back(result);
}

// Every sender is let through, and the question leaves no entry in the list of calls.
bool RecordingHandlers::isBlockedSender() {
    return false;
}

void RecordingHandlers::createChannelReply() {
    calls.push_back("createChannelReply");
}

void RecordingHandlers::closeChannelReply() {
    calls.push_back("closeChannelReply");
}

void RecordingHandlers::connectReply(wcp::BasicConnectResponseParm* reply) {
    calls.push_back("connectReply");
    connectReplies.push_back(*reply);
}

void RecordingHandlers::disconnectReply(wcp::BasicDisconnectResponseParm* reply) {
    calls.push_back("disconnectReply");
    disconnectReplies.push_back(*reply);
}

void RecordingHandlers::creatBasicModule() {
    calls.push_back("creatBasicModule");
    // Attaching here makes module and configuration callbacks reach this object for the length of
    // the connection.
    if (wcp::BasicModule* module = mProtocol.getBasicModule()) {
        module->setModuleFunctionHandler(this);
    }
}

void RecordingHandlers::destroyBasicModule() {
    calls.push_back("destroyBasicModule");
    if (wcp::BasicModule* module = mProtocol.getBasicModule()) {
        // Clearing the handler ends the module's callbacks to this object. The engine's own
        // callbacks, such as disconnectReply, still arrive.
        module->setModuleFunctionHandler(nullptr);
    }
}

void RecordingHandlers::openRequest(wcp::AuthenticationOpenRequestRecord* request) {
    calls.push_back("openRequest");
    openRequests.push_back(*request);
}

void RecordingHandlers::syncRequest(wcp::AuthenticationSyncRequestParm* request) {
    calls.push_back("syncRequest");
    syncRequests.push_back(*request);
}

void RecordingHandlers::verifyRequest(wcp::AuthenticationVerifyRequestParm* request) {
    calls.push_back("verifyRequest");
    verifyRequests.push_back(*request);
}

void RecordingHandlers::openResponse(wcp::AuthenticationOpenResponseParm* response) {
    calls.push_back("openResponse");
    openResponses.push_back(*response);
}

void RecordingHandlers::syncResponse(wcp::AuthenticationSyncResponseParm* response) {
    calls.push_back("syncResponse");
    syncResponses.push_back(*response);
}

void RecordingHandlers::verifyResponse(wcp::AuthenticationVerifyResponseParm* response) {
    calls.push_back("verifyResponse");
    verifyResponses.push_back(*response);
}

void RecordingHandlers::moduleSyncRequest(wcp::BasicModuleSyncRequestParm* request) {
    calls.push_back("moduleSyncRequest");
    moduleSyncRequests.push_back(*request);
}

void RecordingHandlers::moduleSetupRequest(wcp::BasicModuleSetupRequestParm* request) {
    calls.push_back("moduleSetupRequest");
    moduleSetupRequests.push_back(*request);
}

void RecordingHandlers::configSyncRequest(wcp::BasicConfigSyncRequestParm* request) {
    calls.push_back("configSyncRequest");
    configSyncRequests.push_back(*request);
}

void RecordingHandlers::moduleSyncResponse(wcp::BasicModuleSyncResponseParm* response) {
    calls.push_back("moduleSyncResponse");
    moduleSyncResponses.push_back(*response);
}

void RecordingHandlers::moduleSetupResponse(wcp::BasicModuleSetupResponseParm* response) {
    calls.push_back("moduleSetupResponse");
    moduleSetupResponses.push_back(*response);
}

void RecordingHandlers::configSyncResponse(wcp::BasicConfigSyncResponseParm* response) {
    calls.push_back("configSyncResponse");
    configSyncResponses.push_back(*response);
}

void RecordingHandlers::requestModuleNotification(wcp::BasicRequestModuleNotificationParm* notification) {
    calls.push_back("requestModuleNotification");
    requestModuleNotifications.push_back(*notification);
}

void RecordingHandlers::updateInfoNotification(wcp::BasicUpdateInfoNotificationParm* notification) {
    calls.push_back("updateInfoNotification");
    updateInfoNotifications.push_back(*notification);
}

void RecordingHandlers::optionalModulesConfiguration() {
    calls.push_back("optionalModulesConfiguration");
}

void RecordingHandlers::optionalModulesAdd() {
    calls.push_back("optionalModulesAdd");
}

void RecordingHandlers::optionalModulesRemove() {
    calls.push_back("optionalModulesRemove");
}

SenderApp::SenderApp(wcp::Protocol& protocol) : RecordingHandlers(protocol) {}

// Tests can call this directly to enter a code by hand. It returns false when there is no
// authentication module or the module refuses the request.
bool SenderApp::typeLoginCode(const std::string& code) {
    wcp::AuthenticationModule* module = mProtocol.getAuthenticationModule();
    return module != nullptr && module->verify(wcp::LoginTypePassword, "", code);
}

void SenderApp::createChannel() {
    // The base call must precede open, since it registers the handler that receives the answer.
    RecordingHandlers::createChannel();
    wcp::AuthenticationModule* module = mProtocol.getAuthenticationModule();
    if (autoLogin && module != nullptr) {
        module->open(wcp::LoginTypeNone);
    }
}

void SenderApp::openResponse(wcp::AuthenticationOpenResponseParm* response) {
    RecordingHandlers::openResponse(response);
    wcp::AuthenticationModule* module = mProtocol.getAuthenticationModule();
    // With autoLogin off, the answer is recorded and the test takes the next step itself.
    if (!autoLogin || module == nullptr) {
        return;
    }
    const auto& types = response->loginTypes;
    // If no authentication is needed and the receiver offered at least one type, an empty
    // verification follows. Otherwise a password login goes through a sync first. An answer that
    // fits neither branch ends the automatic login here.
    if (!response->needAuthentication && !types.empty()) {
        module->verify(wcp::LoginTypeNone, "", "");
    } else if (std::find(types.begin(), types.end(), wcp::LoginTypePassword) != types.end()) {
        module->sync(wcp::LoginTypePassword, "", "");
    }
}

void SenderApp::syncResponse(wcp::AuthenticationSyncResponseParm* response) {
    RecordingHandlers::syncResponse(response);
    // An empty login code stops the login after the sync, which leaves room for a later
    // typeLoginCode call.
    if (autoLogin && response->success && !loginCode.empty()) {
        typeLoginCode(loginCode);
    }
}

void SenderApp::verifyResponse(wcp::AuthenticationVerifyResponseParm* response) {
    RecordingHandlers::verifyResponse(response);
    // Any one of three fields counts as success. For the first, any text is enough, while the
    // other two must read "success"; a result of "invalid password" therefore does not lead to a
    // connect.
    const bool verified = !response->verificationOfNone.empty() || response->verificationOfPingResult == "success" ||
                          response->verificationOfServer == "success";
    if (autoLogin && verified) {
        mProtocol.connect();
    }
}

void SenderApp::moduleSyncResponse(wcp::BasicModuleSyncResponseParm* response) {
    RecordingHandlers::moduleSyncResponse(response);
    wcp::BasicModule* module = mProtocol.getBasicModule();
    if (!setupOnModuleSync || module == nullptr) {
        return;
    }
    std::vector<wcp::ModuleSetupInfo> modules;
    // The same four modules are requested in the client role whatever the answer listed, so the
    // peer's reply does not narrow the setup.
    for (const char* name : {"Streaming", "RemoteStreaming", "RemoteControl", "Moderation"}) {
        modules.push_back({name, "1.0", {wcp::BasicModuleRoleClient}});
    }
    module->setup(modules);
}

ReceiverApp::ReceiverApp(wcp::Protocol& protocol) : RecordingHandlers(protocol) {}

void ReceiverApp::createChannel() {
    RecordingHandlers::createChannel();
    if (wcp::AuthenticationModule* module = mProtocol.getAuthenticationModule()) {
        // The login code is read at this moment to decide whether password login is offered, so it
        // must be set before the link opens.
        module->setSupportedLoginTypes(true, !loginCode.empty(), false);
    }
}

void ReceiverApp::connectRequest(wcp::BasicConnectRequestParm* request) {
    RecordingHandlers::connectRequest(request);
    if (!acceptConnect) {
        // The refusal goes out with the Reject event and its early return keeps the accepting
        // answer from following. It names no identity fields.
        mProtocol.setEvent(
            wcp::SessionEvent::Reject,
            makeResponse(request->id, {{"IsAccept", false}, {"RejectCode", "RejectUnsupportedSenderType"}}));
        return;
    }
    const Json result = {
        {"IsAccept", true},      {"ClientID", clientId},         {"ReceiverUUID", "9a8b7c6d-receiver"},
        {"OS", "ReceiverOS"},    {"ReceiverName", receiverName}, {"ReceiverVersion", "2.1.0"},
        {"ModelName", "RX-100"}, {"VenderName", "Quorvane"},     {"SupportProtocolsVersion", Json::array({"1.0"})}};
    // Passing the answer with the event ties the reply and the state change together, and the
    // request's id lets the sender match it.
    mProtocol.setEvent(wcp::SessionEvent::Accept, makeResponse(request->id, result));
}

void ReceiverApp::disconnectRequest(wcp::BasicDisconnectRequestParm* request) {
    RecordingHandlers::disconnectRequest(request);
    mProtocol.setEvent(wcp::SessionEvent::Disconnect, makeResponse(request->id, "OK"));
}

void ReceiverApp::openRequest(wcp::AuthenticationOpenRequestRecord* request) {
    RecordingHandlers::openRequest(request);
    // A preset openAnswer wins over the login code. Without one, an empty code gives "none" and
    // any other code gives "password".
    const std::string answer = !openAnswer.empty() ? openAnswer : loginCode.empty() ? "none" : "password";
    Json result = {{"LoginType", answer}};
    // Only a password answer carries these two fields. For the code "1234" the length is 4. A
    // preset answer other than "password" goes out with the login type alone.
    if (answer == "password") {
        result["PasswordLength"] = loginCode.size();
        result["ChallengeOfServer"] = "";
    }
    // Anything but "none" counts as needing authentication, including a preset answer that is
    // neither "none" nor "password".
    mProtocol.setEvent(answer == "none" ? wcp::SessionEvent::NoneAuthentication : wcp::SessionEvent::NeedAuthentication,
                       makeResponse(request->id, result));
}

void ReceiverApp::syncRequest(wcp::AuthenticationSyncRequestParm* request) {
    RecordingHandlers::syncRequest(request);
    // The switch lets a test choose between an answer with the "ResponseOfClient" field and an
    // empty object. The Success event is raised in both cases.
    const Json result = syncAnswersResponseOfClient ? Json{{"ResponseOfClient", ""}} : Json::object();
    mProtocol.setEvent(wcp::SessionEvent::Success, makeResponse(request->id, result));
}

void ReceiverApp::verifyRequest(wcp::AuthenticationVerifyRequestParm* request) {
    RecordingHandlers::verifyRequest(request);
    // Without a login code the request's contents are not looked at and the verification succeeds.
    if (loginCode.empty()) {
        mProtocol.setEvent(wcp::SessionEvent::Success, makeResponse(request->id, {{"VerificationOfNone", "success"}}));
    } else if (request->verificationOfPinHash == loginCode) {
        mProtocol.setEvent(wcp::SessionEvent::Success,
                           makeResponse(request->id, {{"VerificationOfPingResult", "success"}}));
    } else {
        mProtocol.setEvent(wcp::SessionEvent::Failure,
                           makeResponse(request->id, {{"VerificationOfPingResult", "invalid password"}}));
    }
}

void ReceiverApp::moduleSyncRequest(wcp::BasicModuleSyncRequestParm* request) {
    RecordingHandlers::moduleSyncRequest(request);
    // Starting from an explicit array makes an empty request produce an empty list, not null.
    Json modules = Json::array();
    for (const wcp::ModuleInfo& info : request->modules) {
        // Names and versions are echoed from the request, while the type is "server" for each
        // module, the counterpart of the sender's client role.
        modules.push_back({{"Name", info.name}, {"Version", info.versions}, {"Type", Json::array({"server"})}});
    }
    sendResult(mProtocol, request->id, {{"Modules", modules}});
}

void ReceiverApp::moduleSetupRequest(wcp::BasicModuleSetupRequestParm* request) {
    RecordingHandlers::moduleSetupRequest(request);
    Json modules = Json::array();
    for (const wcp::ModuleSetupInfo& info : request->modules) {
        // The version is a single string here, where the sync answer above returns the whole list
        // of versions.
        modules.push_back({{"Name", info.name}, {"Version", info.version}, {"Type", Json::array({"server"})}});
    }
    sendResult(mProtocol, request->id, {{"Modules", modules}});
}

void ReceiverApp::configSyncRequest(wcp::BasicConfigSyncRequestParm* request) {
    RecordingHandlers::configSyncRequest(request);
    // With no features set, the answer still contains "Features" as an empty list, so the sender's
    // reader finds the member it looks for.
    Json list = Json::array();
    for (const auto& [name, value] : features) {
        list.push_back({{"Name", name}, {"Value", value}});
    }
    sendResult(mProtocol, request->id, {{"Features", list}});
}

}  // namespace wcptest
