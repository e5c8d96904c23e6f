#include "tests/sender/source_provider/receiver_session.h"

#include <QtGlobal>

#include "tests/sender/source_provider/support/qt_test_application.h"

namespace sourceprovidertest {

namespace answers {

const char* const kOpenNone = R"({"jsonrpc":"2.0","id":$id,"result":{"LoginType":"none"}})";
const char* const kOpenPassword = R"({"jsonrpc":"2.0","id":$id,"result":{"LoginType":"password","PasswordLength":6}})";
const char* const kSyncAccepted = R"({"jsonrpc":"2.0","id":$id,"result":{"ResponseOfClient":""}})";
const char* const kVerifyNone = R"({"jsonrpc":"2.0","id":$id,"result":{"VerificationOfNone":"none"}})";
const char* const kConnectAccepted =
    R"({"jsonrpc":"2.0","id":$id,"result":{"IsAccept":true,"ClientID":"5","ReceiverUUID":"3f6c1a2e-77b0",)"
    R"("OS":"Linux","ReceiverName":"Room 4","ReceiverVersion":"2.1.0","SupportProtocolsVersion":["1.0"],)"
    R"("ModelName":"R1","VenderName":"Maker"}})";
const char* const kConfigSync =
    R"({"jsonrpc":"2.0","id":$id,"result":{"Features":[{"Name":"1","Value":"0"},{"Name":"7","Value":"1"}]}})";
const char* const kModuleSyncEmpty = R"({"jsonrpc":"2.0","id":$id,"result":{"Modules":[]}})";
const char* const kModuleSetupAll =
    R"({"jsonrpc":"2.0","id":$id,"result":{"Modules":[{"Name":"Streaming","Version":"1.0","Type":["client"]},)"
    R"({"Name":"RemoteStreaming","Version":"1.0","Type":["client"]},)"
    R"({"Name":"RemoteControl","Version":"1.0","Type":["client"]},)"
    R"({"Name":"Moderation","Version":"1.0","Type":["client"]}]}})";
const char* const kDisconnectOk = R"({"jsonrpc":"2.0","id":$id,"result":"OK"})";

std::string verifyCode(const std::string& verdict) {
    return R"({"jsonrpc":"2.0","id":$id,"result":{"VerificationOfPingResult":")" + verdict + R"("}})";
}

std::string moduleSetup(const std::vector<std::string>& names) {
    std::string modules;
    for (const std::string& name : names) {
        modules += (modules.empty() ? "" : ",") + std::string(R"({"Name":")") + name +
                   R"(","Version":"1.0","Type":["client"]})";
    }
    return R"({"jsonrpc":"2.0","id":$id,"result":{"Modules":[)" + modules + "]}}";
}

}  // namespace answers

void ReceiverSession::SetUpTestSuite() {
    ensureQtApplication();
}

void ReceiverSession::SetUp() {
    // The receivers' keys are remembered under the home folder: a fresh one for each test.
    ASSERT_TRUE(mHome.isValid());
    mPreviousHome = qgetenv("HOME");
    qputenv("HOME", mHome.path().toUtf8());
    mCertificate = fakereceiver::TestCertificate::make(mHome.path(), "receiver");
    ASSERT_TRUE(mCertificate);
    mReceiver = std::make_unique<fakereceiver::FakeReceiver>(*mCertificate);
    ASSERT_TRUE(mReceiver->listen(3140)) << "port 3140 of 127.0.0.1 is taken";
    ASSERT_EQ(mProvider.open(), 0);
}

void ReceiverSession::TearDown() {
    mRecorder.setReaction(nullptr);
    if (mSource) {
        mSource->stop();
        mSource.reset();
    }
    settle(50);
    mProvider.close();
    mReceiver.reset();
    qputenv("HOME", mPreviousHome);
}

void ReceiverSession::scriptLoginWithoutCode(const std::string& moduleSetupAnswer) {
    mReceiver->answer("Authentication.Open", answers::kOpenNone);
    mReceiver->answer("Authentication.Verify", answers::kVerifyNone);
    mReceiver->answer("Basic.Connect", answers::kConnectAccepted);
    mReceiver->answer("Basic.ConfigSync", answers::kConfigSync);
    mReceiver->answer("Basic.ModuleSync", answers::kModuleSyncEmpty);
    mReceiver->answer("Basic.ModuleSetup", moduleSetupAnswer);
}

void ReceiverSession::actAsController() {
    mRecorder.setReaction([this](const std::string& call) {
        if (call == "channelEstablished") {
            mSource->startAuth();
        } else if (call == "authResult(0)") {
            mSource->connectToSink();
        } else if (call.rfind("connectResult(true", 0) == 0) {
            mSource->configSync(0);
        }
    });
}

int ReceiverSession::startSource() {
    mSource.reset(mProvider.createSource("127.0.0.1", 3140));
    if (!mSource) {
        return -1;
    }
    mSource->setSourceCallbackFunctionHandler(&mRecorder);
    mSource->setAuthenticationTypeNoneSupport(true);
    mSource->setAuthenticationTypePasswordSupport(true);
    mSource->setAuthenticationTypeTokenSupport(false);
    return mSource->start();
}

bool ReceiverSession::awaitCall(const std::string& prefix, int timeoutMs) {
    return spinUntil([&] { return mRecorder.count(prefix) > 0; }, timeoutMs);
}

void ReceiverSession::settle(int ms) {
    spinFor(ms);
}

}  // namespace sourceprovidertest
