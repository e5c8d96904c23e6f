// A source against the fake receiver on 127.0.0.1:3140: login with and without a login code,
// connect, configuration and module setup, refusals, and every way the link ends.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>

#include "sender/source_provider/known_receivers.h"
#include "tests/sender/source_provider/receiver_session.h"
#include "tests/sender/source_provider/support/qt_test_application.h"
#include "tests/support/qt_log_capture.h"

namespace sourceprovidertest {
namespace {

using nlohmann::json;

// The methods of the requests the receiver got, in order.
std::vector<std::string> requestMethods(const fakereceiver::FakeReceiver& receiver) {
    std::vector<std::string> methods;
    for (const json& message : receiver.messages()) {
        if (message.contains("id") && message.contains("method")) {
            methods.push_back(message["method"]);
        }
    }
    return methods;
}

json paramsOf(const fakereceiver::FakeReceiver& receiver, const std::string& method) {
    for (const json& message : receiver.messages()) {
        if (message.value("method", "") == method) {
            return message["params"];
        }
    }
    return nullptr;
}

struct ModuleSetupCase {
    const char* name;
    std::vector<std::string> accepted;
    std::vector<std::string> callbacks;
    friend void PrintTo(const ModuleSetupCase& c, std::ostream* out) { *out << c.name; }
};

class LoginWithoutCode : public ReceiverSession, public ::testing::WithParamInterface<ModuleSetupCase> {};

TEST_P(LoginWithoutCode, ConnectsSyncsAndSetsUpTheAcceptedModules) {
    scriptLoginWithoutCode(answers::moduleSetup(GetParam().accepted));
    actAsController();
    ASSERT_EQ(startSource(), 0);
    // A source starts once; a second start changes nothing.
    EXPECT_EQ(mSource->start(), -32764);
    const std::string last = GetParam().callbacks.back();
    ASSERT_TRUE(awaitCall(last)) << ::testing::PrintToString(mRecorder.calls());
    settle();

    std::vector<std::string> expected = {"channelEstablished", "authResult(0)", "connectResult(true,5,Room 4)",
                                         "configSyncResult({1=0,7=1})"};
    expected.insert(expected.end(), GetParam().callbacks.begin(), GetParam().callbacks.end());
    EXPECT_EQ(mRecorder.calls(), expected);
    EXPECT_EQ(mSource->clientId(), 5);

    EXPECT_EQ(requestMethods(*mReceiver),
              (std::vector<std::string>{"Authentication.Open", "Authentication.Verify", "Basic.Connect",
                                        "Basic.ConfigSync", "Basic.ModuleSync", "Basic.ModuleSetup"}));
    EXPECT_EQ(paramsOf(*mReceiver, "Authentication.Open"), json({{"LoginType", {"none"}}}));
    EXPECT_EQ(paramsOf(*mReceiver, "Authentication.Verify"), json({{"VerificationOfNone", "none"}}));
    const json connect = paramsOf(*mReceiver, "Basic.Connect");
    EXPECT_EQ(connect["OS"], "Windows");
    EXPECT_EQ(connect["SenderName"], "Vantry Sender");
    EXPECT_EQ(connect["SenderVersion"], "0.0.1");
    EXPECT_EQ(connect["VenderName"], "Harvelo");
    EXPECT_EQ(connect["UserName"], "Pelbrook");
    EXPECT_EQ(connect["SupportProtocolsVersion"], json({"1.0"}));
    EXPECT_EQ(paramsOf(*mReceiver, "Basic.ConfigSync"), json({{"ConfigType", "feature"}}));
    const json modules = paramsOf(*mReceiver, "Basic.ModuleSetup")["Modules"];
    ASSERT_EQ(modules.size(), 4u);
    EXPECT_EQ(modules[0]["Name"], "Streaming");
    EXPECT_EQ(modules[1]["Name"], "RemoteStreaming");
    EXPECT_EQ(modules[2]["Name"], "RemoteControl");
    EXPECT_EQ(modules[3]["Name"], "Moderation");

    // The first frame is the sender's keep-alive, with its NUL.
    const fakereceiver::FakeReceiver::Frame first = mReceiver->frames().front();
    EXPECT_TRUE(first.binary);
    EXPECT_TRUE(first.bytes.endsWith(QByteArray("\"params\":[\"null\"]}") + '\0'));
}

INSTANTIATE_TEST_SUITE_P(ModuleSetups, LoginWithoutCode,
                         ::testing::Values(ModuleSetupCase{"AllFour",
                                                           {"Streaming", "RemoteStreaming", "RemoteControl",
                                                            "Moderation"},
                                                           {"streamingModuleSetupOk", "remoteStreamingModuleSetupOk",
                                                            "moderationModuleSetupOk"}},
                                           ModuleSetupCase{"StreamingAndModeration",
                                                           {"Streaming", "Moderation"},
                                                           {"streamingModuleSetupOk", "moderationModuleSetupOk"}}),
                         [](const ::testing::TestParamInfo<ModuleSetupCase>& info) { return info.param.name; });

class SourceSession : public ReceiverSession {};

TEST_F(SourceSession, LogsInWithACodeAfterAWrongOneAndNeverLogsTheCodes) {
    testsupport::QtLogCapture log;
    mReceiver->answer("Authentication.Open", answers::kOpenPassword);
    mReceiver->answer("Authentication.Sync", answers::kSyncAccepted);
    mReceiver->answer("Authentication.Verify", answers::verifyCode("invalid password"));
    mReceiver->answer("Authentication.Verify", answers::verifyCode("success"));
    mReceiver->answer("Basic.Connect", answers::kConnectAccepted);
    mRecorder.setReaction([this](const std::string& call) {
        if (call == "channelEstablished") {
            mSource->startAuth();
        } else if (call == "passwordRequire(6)") {
            mSource->setPassword("482913");
        } else if (call == "authResult(1)") {
            mSource->setPassword("135790");
        } else if (call == "authResult(0)") {
            mSource->connectToSink();
        }
    });
    ASSERT_EQ(startSource(), 0);
    ASSERT_TRUE(awaitCall("connectResult")) << ::testing::PrintToString(mRecorder.calls());
    EXPECT_EQ(mRecorder.calls(), (std::vector<std::string>{"channelEstablished", "passwordRequire(6)", "authResult(1)",
                                                           "authResult(0)", "connectResult(true,5,Room 4)"}));

    std::vector<std::string> codes;
    for (const json& message : mReceiver->messages()) {
        if (message.value("method", "") == "Authentication.Verify") {
            codes.push_back(message["params"]["VerificationOfPinHash"]);
        }
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"482913", "135790"}));
    EXPECT_TRUE(paramsOf(*mReceiver, "Authentication.Sync").contains("SenderUUID"));

    EXPECT_GT(log.count("Authentication.Verify"), 0);
    EXPECT_TRUE(log.contains("\"VerificationOfPinHash\":\"********\""));
    EXPECT_FALSE(log.contains("482913"));
    EXPECT_FALSE(log.contains("135790"));
}

TEST_F(SourceSession, AForbiddenLoginIsReportedAndTheLinkStays) {
    mReceiver->answer("Authentication.Open", answers::kOpenPassword);
    mReceiver->answer("Authentication.Sync", answers::kSyncAccepted);
    mReceiver->answer("Authentication.Verify", answers::verifyCode("forbidden"));
    mRecorder.setReaction([this](const std::string& call) {
        if (call == "channelEstablished") {
            mSource->startAuth();
        } else if (call == "passwordRequire(6)") {
            mSource->setPassword("000000");
        }
    });
    ASSERT_EQ(startSource(), 0);
    ASSERT_TRUE(awaitCall("authResult"));
    settle();
    EXPECT_EQ(mRecorder.calls(),
              (std::vector<std::string>{"channelEstablished", "passwordRequire(6)", "authResult(2)"}));
    EXPECT_FALSE(mSource->isChannelClosed());
}

struct RefusalCase {
    const char* name;
    const char* answer;
    const char* reported;
    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

class ConnectRefusal : public ReceiverSession, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ConnectRefusal, IsReportedWithoutAClientIdAndNothingFollows) {
    testsupport::QtLogCapture log;
    mReceiver->answer("Authentication.Open", answers::kOpenNone);
    mReceiver->answer("Authentication.Verify", answers::kVerifyNone);
    mReceiver->answer("Basic.Connect", GetParam().answer);
    actAsController();
    ASSERT_EQ(startSource(), 0);
    ASSERT_TRUE(awaitCall("connectResult"));
    settle();
    EXPECT_EQ(mRecorder.callsStartingWith({"connectResult"}), std::vector<std::string>{GetParam().reported});
    EXPECT_EQ(mSource->clientId(), -1);
    const std::vector<std::string> methods = requestMethods(*mReceiver);
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "Basic.ModuleSync"), 0);
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "Basic.ConfigSync"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ConnectRefusal,
    ::testing::Values(
        RefusalCase{"Refused", R"({"jsonrpc":"2.0","id":$id,"result":{"IsAccept":false,"RejectCode":"RejectNone"}})",
                    "connectResult(false,-1,)"},
        RefusalCase{"ClientIdIsNoNumber",
                    R"({"jsonrpc":"2.0","id":$id,"result":{"IsAccept":true,"ClientID":"5a","ReceiverUUID":"u",)"
                    R"("OS":"Linux","ReceiverName":"Room 4","ReceiverVersion":"2","SupportProtocolsVersion":["1.0"],)"
                    R"("ModelName":"R1","VenderName":"Maker"}})",
                    "connectResult(false,-1,Room 4)"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(SourceSession, AnAnsweredDisconnectEndsTheLinkOnce) {
    scriptLoginWithoutCode();
    mReceiver->answer("Basic.Disconnect", answers::kOk);
    actAsController();
    ASSERT_EQ(startSource(), 0);
    ASSERT_TRUE(awaitCall("moderationModuleSetupOk"));
    EXPECT_EQ(mSource->disconnectSource(), 0);
    EXPECT_FALSE(mSource->isConnected());
    ASSERT_TRUE(awaitCall("channelDisestablished"));
    settle(500);
    EXPECT_EQ(paramsOf(*mReceiver, "Basic.Disconnect"), json({{"ClientID", "5"}}));
    EXPECT_EQ(mRecorder.callsStartingWith({"disconnectResult", "channelDisestablished"}),
              (std::vector<std::string>{"disconnectResult(true)", "channelDisestablished"}));
    EXPECT_TRUE(mSource->isChannelClosed());
    EXPECT_EQ(mSource->configSync(0), -32765);
}

struct LinkEndCase {
    const char* name;
    void (fakereceiver::FakeReceiver::*end)();
    friend void PrintTo(const LinkEndCase& c, std::ostream* out) { *out << c.name; }
};

class ReceiverEndsTheLink : public ReceiverSession, public ::testing::WithParamInterface<LinkEndCase> {};

TEST_P(ReceiverEndsTheLink, IsReportedOnceAsAnOrderlyEnd) {
    scriptLoginWithoutCode();
    actAsController();
    ASSERT_EQ(startSource(), 0);
    ASSERT_TRUE(awaitCall("moderationModuleSetupOk"));
    (mReceiver.get()->*GetParam().end)();
    ASSERT_TRUE(awaitCall("disconnectResult"));
    settle(500);
    EXPECT_EQ(mRecorder.callsStartingWith({"disconnectResult", "channelDisestablished"}),
              (std::vector<std::string>{"channelDisestablished", "disconnectResult(true)"}));
    EXPECT_TRUE(mSource->isChannelClosed());
}

INSTANTIATE_TEST_SUITE_P(Ways, ReceiverEndsTheLink,
                         ::testing::Values(LinkEndCase{"CloseFrame", &fakereceiver::FakeReceiver::closeLink},
                                           LinkEndCase{"ConnectionCut", &fakereceiver::FakeReceiver::abortLink}),
                         [](const ::testing::TestParamInfo<LinkEndCase>& info) { return info.param.name; });

TEST_F(SourceSession, ARefusedUpgradeIsReportedOnceAsAFailure) {
    mReceiver->setRefuseUpgrade(true);
    ASSERT_EQ(startSource(), 0);
    ASSERT_TRUE(awaitCall("disconnectResult"));
    settle(500);
    EXPECT_EQ(mRecorder.calls(), (std::vector<std::string>{"channelDisestablished", "disconnectResult(false)"}));
    EXPECT_TRUE(mReceiver->frames().empty());
}

TEST_F(SourceSession, AReceiverWithAnotherKeyThanTheRememberedOneIsRefused) {
    testsupport::QtLogCapture log;
    const wcpsourceprovider::KnownReceivers known;
    ASSERT_EQ(known.path(), mHome.path() + "/.quorvane/known_receivers");
    ASSERT_EQ(known.check("127.0.0.1", QByteArray(64, 'c')), wcpsourceprovider::KnownReceivers::Verdict::Learned);
    scriptLoginWithoutCode();
    actAsController();
    ASSERT_EQ(startSource(), 0);
    ASSERT_TRUE(awaitCall("disconnectResult"));
    settle(500);
    EXPECT_EQ(mRecorder.calls(), (std::vector<std::string>{"channelDisestablished", "disconnectResult(false)"}));
    EXPECT_EQ(mReceiver->links(), 0);
    EXPECT_TRUE(mReceiver->frames().empty());
    EXPECT_TRUE(log.contains("connection refused: the receiver 127.0.0.1 presented the key sha256:" +
                             mCertificate->publicKeyFingerprint.toStdString()));
}

TEST_F(SourceSession, TheFirstConnectionRemembersTheReceiversKeyInTheHomeFolder) {
    scriptLoginWithoutCode();
    actAsController();
    ASSERT_EQ(startSource(), 0);
    ASSERT_TRUE(awaitCall("channelEstablished"));
    QFile file(mHome.path() + "/.quorvane/known_receivers");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("127.0.0.1 sha256:" + mCertificate->publicKeyFingerprint + "\n"));
}

}  // namespace
}  // namespace sourceprovidertest
