#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/collaboration_protocol/authentication_module.h"
#include "library/collaboration_protocol/basic_module.h"
#include "library/collaboration_protocol/jsonrpc/entity.h"
#include "library/collaboration_protocol/protocol.h"

namespace wcptest {

namespace wcp = wirelesscollaborationprotocol;

// Sends {"id": id, "jsonrpc": "2.0", "result": result} as the answer to a received request.
void sendResult(wcp::Protocol& protocol, std::int32_t id, const jsonrpcpp::Json& result);
// A response entity, as a server-role state-machine event carries it.
std::shared_ptr<jsonrpcpp::Entity> makeResponse(std::int32_t id, const jsonrpcpp::Json& result);

// All three handler interfaces of one engine, recording every call and a copy of every record.
// It attaches itself as the application does: as the Authentication handler when the channel is
// created, as the Basic handler on creatBasicModule, and detaches on destroyBasicModule.
class RecordingHandlers : public wcp::Protocol::ProtocolCallbackFunctionHandler,
                          public wcp::AuthenticationModule::AuthenticationModuleCallbackFunctionHandler,
                          public wcp::BasicModule::BasicModuleCallbackFunctionHandler {
public:
    explicit RecordingHandlers(wcp::Protocol& protocol);

    // Names of the slots called, in order ("createChannel", "openResponse", ...).
    std::vector<std::string> calls;
    std::vector<int> verifyResults;
    std::vector<wcp::BasicConnectRequestParm> connectRequests;
    std::vector<wcp::BasicDisconnectRequestParm> disconnectRequests;
    std::vector<wcp::BasicConnectResponseParm> connectReplies;
    std::vector<wcp::BasicDisconnectResponseParm> disconnectReplies;
    std::vector<wcp::AuthenticationOpenRequestRecord> openRequests;
    std::vector<wcp::AuthenticationSyncRequestParm> syncRequests;
    std::vector<wcp::AuthenticationVerifyRequestParm> verifyRequests;
    std::vector<wcp::AuthenticationOpenResponseParm> openResponses;
    std::vector<wcp::AuthenticationSyncResponseParm> syncResponses;
    std::vector<wcp::AuthenticationVerifyResponseParm> verifyResponses;
    std::vector<wcp::BasicModuleSyncRequestParm> moduleSyncRequests;
    std::vector<wcp::BasicModuleSetupRequestParm> moduleSetupRequests;
    std::vector<wcp::BasicConfigSyncRequestParm> configSyncRequests;
    std::vector<wcp::BasicModuleSyncResponseParm> moduleSyncResponses;
    std::vector<wcp::BasicModuleSetupResponseParm> moduleSetupResponses;
    std::vector<wcp::BasicConfigSyncResponseParm> configSyncResponses;
    std::vector<wcp::BasicRequestModuleNotificationParm> requestModuleNotifications;
    std::vector<wcp::BasicUpdateInfoNotificationParm> updateInfoNotifications;

    void createChannel() override;
    void closeChannel() override;
    void connectRequest(wcp::BasicConnectRequestParm* request) override;
    void disconnectRequest(wcp::BasicDisconnectRequestParm* request) override;
    void verifyResult(int result) override;
    bool isBlockedSender() override;
    void createChannelReply() override;
    void closeChannelReply() override;
    void connectReply(wcp::BasicConnectResponseParm* reply) override;
    void disconnectReply(wcp::BasicDisconnectResponseParm* reply) override;
    void creatBasicModule() override;
    void destroyBasicModule() override;

    void openRequest(wcp::AuthenticationOpenRequestRecord* request) override;
    void syncRequest(wcp::AuthenticationSyncRequestParm* request) override;
    void verifyRequest(wcp::AuthenticationVerifyRequestParm* request) override;
    void openResponse(wcp::AuthenticationOpenResponseParm* response) override;
    void syncResponse(wcp::AuthenticationSyncResponseParm* response) override;
    void verifyResponse(wcp::AuthenticationVerifyResponseParm* response) override;

    void moduleSyncRequest(wcp::BasicModuleSyncRequestParm* request) override;
    void moduleSetupRequest(wcp::BasicModuleSetupRequestParm* request) override;
    void configSyncRequest(wcp::BasicConfigSyncRequestParm* request) override;
    void moduleSyncResponse(wcp::BasicModuleSyncResponseParm* response) override;
    void moduleSetupResponse(wcp::BasicModuleSetupResponseParm* response) override;
    void configSyncResponse(wcp::BasicConfigSyncResponseParm* response) override;
    void requestModuleNotification(wcp::BasicRequestModuleNotificationParm* notification) override;
    void updateInfoNotification(wcp::BasicUpdateInfoNotificationParm* notification) override;
    void optionalModulesConfiguration() override;
    void optionalModulesAdd() override;
    void optionalModulesRemove() override;

protected:
    wcp::Protocol& mProtocol;
};

// The sender's handlers, behaving as its session control does: on the first keep-alive it opens
// authentication, answers a login request with a sync, sends the login code (once one is set),
// connects after a successful verification and sets up the four optional modules after a module
// sync ("Streaming", "RemoteStreaming", "RemoteControl", "Moderation", version "1.0", client).
class SenderApp : public RecordingHandlers {
public:
    explicit SenderApp(wcp::Protocol& protocol);

    // Off: it only records, and the test drives every step.
    bool autoLogin = true;
    bool setupOnModuleSync = true;
    // Sent in "Authentication.Verify" once the sync succeeded; empty: wait for typeLoginCode.
    std::string loginCode;

    // The user types the login code: "Authentication.Verify" with it.
    bool typeLoginCode(const std::string& code);

    void createChannel() override;
    void openResponse(wcp::AuthenticationOpenResponseParm* response) override;
    void syncResponse(wcp::AuthenticationSyncResponseParm* response) override;
    void verifyResponse(wcp::AuthenticationVerifyResponseParm* response) override;
    void moduleSyncResponse(wcp::BasicModuleSyncResponseParm* response) override;
};

// The receiver's handlers: asks for a login code (none when loginCode is empty), checks it,
// accepts or refuses the connection, and answers module sync, module setup, configuration sync
// and disconnect.
class ReceiverApp : public RecordingHandlers {
public:
    explicit ReceiverApp(wcp::Protocol& protocol);

    std::string loginCode = "1234";
    // The "LoginType" text answered to "Authentication.Open"; empty: "password" with a login
    // code, "none" without.
    std::string openAnswer;
    // Whether the answer to "Authentication.Sync" carries "ResponseOfClient".
    bool syncAnswersResponseOfClient = true;
    bool acceptConnect = true;
    std::string clientId = "5";
    std::string receiverName = "Meeting Room";
    std::map<std::string, std::string> features = {{"Moderation", "true"}, {"RemoteControl", "false"}};

    void createChannel() override;
    void connectRequest(wcp::BasicConnectRequestParm* request) override;
    void disconnectRequest(wcp::BasicDisconnectRequestParm* request) override;
    void openRequest(wcp::AuthenticationOpenRequestRecord* request) override;
    void syncRequest(wcp::AuthenticationSyncRequestParm* request) override;
    void verifyRequest(wcp::AuthenticationVerifyRequestParm* request) override;
    void moduleSyncRequest(wcp::BasicModuleSyncRequestParm* request) override;
    void moduleSetupRequest(wcp::BasicModuleSetupRequestParm* request) override;
    void configSyncRequest(wcp::BasicConfigSyncRequestParm* request) override;
};

}  // namespace wcptest
