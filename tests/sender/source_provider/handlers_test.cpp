// The authentication and basic handlers against the protocol engine, with the frames the engine
// would send recorded in place of a network.
#include "sender/source_provider/wcp_authentication_handler.h"
#include "sender/source_provider/wcp_basic_handler.h"
#include "sender/source_provider/wcp_platform.h"
#include "sender/source_provider/wcp_source.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "library/collaboration_protocol/protocol.h"
#include "tests/sender/source_provider/support/engine_fixture.h"
#include "tests/support/qt_log_capture.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;
using nlohmann::json;
using wcpsourceprovider::WCPAuthenticationHandler;
using wcpsourceprovider::WCPBasicHandler;

class HandlerTest : public sourceprovidertest::EngineFixture<> {};

struct OpenCase {
    const char* name;
    std::vector<std::int32_t> offered;
    bool password;
    bool token;
    const char* sentMethod;  // null: nothing is sent
    json sentParams;
    friend void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }
};

class AuthenticationOpenTest : public HandlerTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(AuthenticationOpenTest, TakesTheFirstOfferedTypeThatTheSenderSupports) {
    const OpenCase& c = GetParam();
    WCPAuthenticationHandler handler(&mSource, mEngine.getAuthenticationModule());
    handler.setSupportAuthTypePassword(c.password);
    handler.setSupportAuthTypeToken(c.token);
    wcp::AuthenticationOpenResponseParm answer;
    answer.loginTypes = c.offered;
    answer.passwordLength = 6;
    handler.openResponse(&answer);

    const std::vector<json> sent = requests();
    if (c.sentMethod == nullptr) {
        EXPECT_TRUE(sent.empty()) << sent.front().dump();
    } else {
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]["method"], c.sentMethod);
        for (const auto& [key, value] : c.sentParams.items()) {
            EXPECT_EQ(sent[0]["params"][key], value) << key;
        }
    }
    EXPECT_EQ(handler.passwordLength(), 6);
    EXPECT_TRUE(mRecorder.calls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Offers, AuthenticationOpenTest,
    ::testing::Values(
        OpenCase{"PasswordSyncs",
                 {1},
                 true,
                 false,
                 "Authentication.Sync",
                 {{"ChallengeOfClient", ""}, {"ResponseOfServer", ""}}},
        OpenCase{"UnsupportedTokenIsSkippedForNone",
                 {2, 0},
                 true,
                 false,
                 "Authentication.Verify",
                 {{"VerificationOfNone", "none"}}},
        OpenCase{"OnlyAnUnsupportedTokenSendsNothing", {2}, true, false, nullptr, {}},
        OpenCase{"PasswordWithoutSupportSendsNothing", {1}, false, false, nullptr, {}},
        OpenCase{"SupportedTokenSyncs", {2}, false, true, "Authentication.Sync", {}},
        OpenCase{"NoneVerifiesAtOnce", {0, 1}, true, false, "Authentication.Verify", {{"VerificationOfNone", "none"}}}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

TEST_F(HandlerTest, ASyncAnswerAsksForTheAnnouncedCodeOrRefuses) {
    WCPAuthenticationHandler handler(&mSource, mEngine.getAuthenticationModule());
    handler.setSupportAuthTypePassword(true);
    wcp::AuthenticationOpenResponseParm open;
    open.loginTypes = {1};
    open.passwordLength = 6;
    handler.openResponse(&open);
    wcp::AuthenticationSyncResponseParm accepted;
    accepted.success = true;
    handler.syncResponse(&accepted);
    wcp::AuthenticationSyncResponseParm refused;
    handler.syncResponse(&refused);
    EXPECT_EQ(mRecorder.calls(), (std::vector<std::string>{"passwordRequire(6)", "authResult(2)"}));
}

struct VerifyCase {
    const char* name;
    const char* none;
    const char* pingResult;
    const char* server;
    const char* expected;  // null: no result
    friend void PrintTo(const VerifyCase& c, std::ostream* out) { *out << c.name; }
};

class AuthenticationVerifyTest : public HandlerTest, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(AuthenticationVerifyTest, MapsTheVerdict) {
    const VerifyCase& c = GetParam();
    WCPAuthenticationHandler handler(&mSource, mEngine.getAuthenticationModule());
    handler.setSupportAuthTypeNone(true);
    handler.setSupportAuthTypePassword(true);
    handler.setSupportAuthTypeToken(false);
    wcp::AuthenticationVerifyResponseParm answer;
    answer.verificationOfNone = c.none;
    answer.verificationOfPingResult = c.pingResult;
    answer.verificationOfServer = c.server;
    handler.verifyResponse(&answer);
    if (c.expected == nullptr) {
        EXPECT_TRUE(mRecorder.calls().empty());
    } else {
        EXPECT_EQ(mRecorder.calls(), std::vector<std::string>{c.expected});
    }
}

INSTANTIATE_TEST_SUITE_P(Verdicts, AuthenticationVerifyTest,
                         ::testing::Values(VerifyCase{"None", "none", "", "", "authResult(0)"},
                                           VerifyCase{"Success", "", "success", "", "authResult(0)"},
                                           VerifyCase{"InvalidPassword", "", "invalid password", "", "authResult(1)"},
                                           VerifyCase{"Forbidden", "", "forbidden", "", "authResult(2)"},
                                           VerifyCase{"UnknownVerdictGivesNoResult", "", "maybe later", "", nullptr},
                                           VerifyCase{"TokenWithoutSupport", "", "", "granted", "authResult(1)"},
                                           VerifyCase{"Nothing", "", "", "", "authResult(1)"}),
                         [](const ::testing::TestParamInfo<VerifyCase>& info) { return info.param.name; });

TEST_F(HandlerTest, TheLoginCodeGoesOutAsTyped) {
    WCPAuthenticationHandler handler(&mSource, mEngine.getAuthenticationModule());
    handler.setPasswordToServer("482913");
    const std::vector<json> sent = requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"], "Authentication.Verify");
    EXPECT_EQ(sent[0]["params"], json({{"VerificationOfPinHash", "482913"}}));
}

TEST_F(HandlerTest, HandlersLeaveTheirModulesWhenDeleted) {
    {
        WCPAuthenticationHandler authentication(&mSource, mEngine.getAuthenticationModule());
        WCPBasicHandler basic(&mSource, mEngine.getBasicModule());
        EXPECT_EQ(mEngine.getAuthenticationModule()->getModuleFunctionHandler(), &authentication);
        EXPECT_EQ(mEngine.getBasicModule()->getModuleFunctionHandler(), &basic);
    }
    EXPECT_EQ(mEngine.getAuthenticationModule()->getModuleFunctionHandler(), nullptr);
    EXPECT_EQ(mEngine.getBasicModule()->getModuleFunctionHandler(), nullptr);
}

TEST_F(HandlerTest, AModuleSyncAnswerSetsUpTheFourModulesWhateverItListed) {
    WCPBasicHandler handler(&mSource, mEngine.getBasicModule());
    wcp::BasicModuleSyncResponseParm answer;
    handler.moduleSyncResponse(&answer);
    const std::vector<json> sent = requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"], "Basic.ModuleSetup");
    json expected = json::array();
    for (const char* name : {"Streaming", "RemoteStreaming", "RemoteControl", "Moderation"}) {
        expected.push_back({{"Name", name}, {"Version", "1.0"}, {"Type", {"client"}}});
    }
    EXPECT_EQ(sent[0]["params"]["Modules"], expected);
    for (const char* name : {"Streaming", "RemoteStreaming", "RemoteControl", "Moderation"}) {
        EXPECT_NE(mEngine.getOptionModule(name, wcp::Protocol::RoleClient), nullptr) << name;
    }
}

TEST_F(HandlerTest, ConfigurationAndUserNameRequests) {
    WCPBasicHandler handler(&mSource, mEngine.getBasicModule());
    handler.configSyncToServer(1);
    handler.updateInfoToServer(5, 1, "Ana");
    EXPECT_TRUE(mChannel.sent().empty());
    handler.configSyncToServer(0);
    handler.updateInfoToServer(5, 0, "Ana");
    const std::vector<json> sent = mChannel.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["method"], "Basic.ConfigSync");
    EXPECT_EQ(sent[0]["params"], json({{"ConfigType", "feature"}}));
    EXPECT_EQ(sent[1]["method"], "Basic.UpdateInfo");
    EXPECT_FALSE(sent[1].contains("id"));
    EXPECT_EQ(sent[1]["params"], json({{"ClientID", "5"}, {"UserName", "Ana"}}));

    wcp::BasicConfigSyncResponseParm features;
    features.features = {{"1", "0"}, {"7", "1"}};
    handler.configSyncResponse(&features);
    EXPECT_EQ(mRecorder.calls(), std::vector<std::string>{"configSyncResult({1=0,7=1})"});
}

TEST_F(HandlerTest, ModuleRequestsWithAnUnknownActionOrAnIdThatIsNoNumberAreDropped) {
    testsupport::QtLogCapture log;
    WCPBasicHandler handler(&mSource, mEngine.getBasicModule());
    const struct {
        const char* clientId;
        std::int32_t action;
    } notifications[] = {{"5", 4}, {"5x", 1}, {"", 1}, {"99999999999", 1}, {"5", 0}, {"-3", 3}};
    for (const auto& n : notifications) {
        wcp::BasicRequestModuleNotificationParm notification;
        notification.clientId = n.clientId;
        notification.moduleName = "Streaming";
        notification.action = n.action;
        handler.requestModuleNotification(&notification);
    }
    EXPECT_EQ(mRecorder.calls(),
              (std::vector<std::string>{"requestModuleAction(5,Streaming,0)", "requestModuleAction(-3,Streaming,3)"}));
    EXPECT_TRUE(log.contains("not support this module action 4"));
}

}  // namespace
