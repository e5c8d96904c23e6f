/*
 * Gives each test a fresh home folder, fake receiver and open provider, and steers one source
 * through its login. A test usually scripts the receiver's answers, installs the controller's
 * reactions, starts the source and then waits on the recorder. The recorder is the link between
 * them: the source reports into it, and its reaction turns a report into the next request on the
 * same source. Reactions must therefore be in place before the callbacks they answer.
 */
#include "tests/sender/source_provider/receiver_session.h"

#include <QtGlobal>

#include "tests/sender/source_provider/support/qt_test_application.h"

namespace sourceprovidertest {

namespace answers {
const char* const kConfigSync =
    R"({"jsonrpc":"2.0","id":$id,"result":{"Features":[{"Name":"1","Value":"0"},{"Name":"7","Value":"1"}]}})";
}  // namespace answers

void ReceiverSession::SetUpTestSuite() {
    ensureQtApplication();
}

void ReceiverSession::SetUp() {
    // The receivers' keys are remembered under the home folder: a fresh one for each test.
    ASSERT_TRUE(mHome.isValid());
    // HOME is switched before the provider opens, and the old value is kept for TearDown.
    mPreviousHome = qgetenv("HOME");
    qputenv("HOME", mHome.path().toUtf8());
    mCertificate = fakereceiver::TestCertificate::make(mHome.path(), "receiver");
    ASSERT_TRUE(mCertificate);
    mReceiver = std::make_unique<fakereceiver::FakeReceiver>(*mCertificate);
    ASSERT_TRUE(mReceiver->listen(3140)) << "port 3140 of 127.0.0.1 is taken";
    ASSERT_EQ(mProvider.open(), 0);
}

// The reaction goes first, so that a late callback can't start a request on a source being
// destroyed. The source then ends before its provider closes, and the receiver outlives both.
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
    fakereceiver::scriptLoginWithoutCode(*mReceiver, answers::kConfigSync);
    mReceiver->answer("Basic.ModuleSync", answers::kModuleSyncEmpty);
    mReceiver->answer("Basic.ModuleSetup", moduleSetupAnswer);
}

void ReceiverSession::actAsController() {
    // Reads mSource when a callback arrives, so it also serves a source created later. A login
    // result other than 0 matches no branch and ends the chain there.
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
    // Set before start, so that the recorder misses no early callback.
    mSource->setSourceCallbackFunctionHandler(&mRecorder);
    mSource->setAuthenticationTypeNoneSupport(true);
    mSource->setAuthenticationTypePasswordSupport(true);
    mSource->setAuthenticationTypeTokenSupport(false);
    return mSource->start();
}

// Looks at everything recorded so far, so a matching call that came earlier satisfies it at once.
bool ReceiverSession::awaitCall(const std::string& prefix, int timeoutMs) {
    return spinUntil([&] { return mRecorder.count(prefix) > 0; }, timeoutMs);
}

void ReceiverSession::settle(int ms) {
    spinFor(ms);
}

}  // namespace sourceprovidertest
