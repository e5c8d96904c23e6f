/*
 * Runs a Sender::SessionController on a session thread against a scripted receiver on loopback
 * port 3140, both built anew for the test. SetUp prepares the home folder and the receiver before
 * the controller exists. A test scripts the answers it needs, connects through connectNow, and
 * then reads back what the receiver collected or what the recorder heard. TearDown silences the
 * callbacks first, then ends the thread, and frees the controller only when nothing runs on it.
 */
#include "tests/sender/session/session_fixture.h"

#include <QMetaObject>

#include <thread>

#include "tests/sender/session/gui_application.h"

Q_DECLARE_METATYPE(std::string)

namespace sessiontest {

namespace answers {
const char* const kConfigSync =
    R"({"jsonrpc":"2.0","id":$id,"result":{"Features":[{"Name":"1","Value":"0"},{"Name":"7","Value":"1"},)"
    R"({"Name":"205","Value":"1"},{"Name":"235","Value":"4"}]}})";
}  // namespace answers

bool waitUntil(const std::function<bool()>& test, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The test is tried before the clock is looked at, so it runs at least once even with a
    // time-out of zero, and once more after the last sleep.
    while (!test()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void SessionFixture::SetUpTestSuite() {
    ensureGuiApplication();
    qRegisterMetaType<std::string>("std::string");
    qRegisterMetaType<int32_t>("int32_t");
}

void SessionFixture::SetUp() {
    setenv("SENDER_ICE_ADDRESSES", "127.0.0.1", 1);
    // The receivers' keys are remembered under the home folder: a fresh one for each test.
    ASSERT_TRUE(mHome.isValid());
    mPreviousHome = qgetenv("HOME");
    // This must come before the certificate and the controller are made, so that both already see
    // the temporary home.
    qputenv("HOME", mHome.path().toUtf8());
    mCertificate = fakereceiver::TestCertificate::make(mHome.path(), "receiver");
    ASSERT_TRUE(mCertificate);
    mReceiver = std::make_unique<fakereceiver::FakeReceiver>(*mCertificate);
    ASSERT_TRUE(mReceiver->listen(3140)) << "port 3140 of 127.0.0.1 is taken";
    // Created without a parent, because Qt refuses to move an object with a parent to another
    // thread; TearDown deletes it.
    mController = new Sender::SessionController();
    mController->setCallbackFunctionHandler(&mRecorder);
    mController->moveToThread(&mSessionThread);
    mSessionThread.start();
    ASSERT_EQ(mController->open(), 0);
    mController->setUsername("Ana");
}

void SessionFixture::TearDown() {
    mRecorder.setReaction(nullptr);
    // GoogleTest runs TearDown even when SetUp stopped at a failed assertion, so the controller
    // may not exist yet.
    if (mController != nullptr) {
        mController->setCallbackFunctionHandler(nullptr);
        mController->close();
    }
    mSessionThread.quit();
    // The controller may be deleted from this thread only once the session thread has ended.
    mSessionThread.wait();
    delete mController;
    mController = nullptr;
    mReceiver.reset();
    qputenv("HOME", mPreviousHome);
}

void SessionFixture::scriptLogin() {
    fakereceiver::scriptLoginWithoutCode(*mReceiver, answers::kConfigSync);
    fakereceiver::scriptSessionStart(*mReceiver);
}

void SessionFixture::scriptStreaming() {
    scriptLogin();
    mReceiver->answer("Streaming.Open", answers::kStreamingOpenAccepted);
    mReceiver->answer("Streaming.Start", answers::kOk);
    mReceiver->answer("RemoteControl.Open", answers::kOk);
    mReceiver->answer("RemoteControl.Setup", answers::kRemoteControlSetup);
    mReceiver->answer("Streaming.Stop", answers::kOk);
    mReceiver->answer("Streaming.Close", answers::kStreamingClosed);
    mReceiver->answer("RemoteControl.Close", answers::kOk);
}

int32_t SessionFixture::connectNow() {
    // Starts as a value other than 0, so that a call which never ran does not look like a success.
    int32_t result = 1;
    // The test thread blocks until the session thread has run the call; made from the session
    // thread itself, it would deadlock.
    const bool invoked =
        QMetaObject::invokeMethod(mController, "connect", Qt::BlockingQueuedConnection, Q_RETURN_ARG(int32_t, result),
                                  Q_ARG(std::string, "127.0.0.1"), Q_ARG(int32_t, 3140));
    EXPECT_TRUE(invoked);
    return result;
}

bool SessionFixture::connectAndAwaitAcceptance() {
    return connectNow() == 0 && mRecorder.await("sessionConnectionAcceptResult(true");
}

std::vector<std::string> SessionFixture::requestMethods() const {
    std::vector<std::string> methods;
    for (const nlohmann::json& message : mReceiver->messages()) {
        // Notifications carry no id and answers no method, so requiring both leaves the requests.
        if (message.contains("id") && message.contains("method")) {
            methods.push_back(message["method"]);
        }
    }
    return methods;
}

std::optional<nlohmann::json> SessionFixture::awaitMessage(const std::string& method,
                                                           std::chrono::milliseconds timeout) const {
    std::optional<nlohmann::json> found;
    waitUntil(
        [&] {
            // The search starts at the first message received, so one that arrived before this
            // call is found at once.
            for (const nlohmann::json& message : mReceiver->messages()) {
                if (message.value("method", "") == method) {
                    found = message;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

std::size_t SessionFixture::messageCount(const std::string& method) const {
    std::size_t count = 0;
    for (const nlohmann::json& message : mReceiver->messages()) {
        count += message.value("method", "") == method ? 1 : 0;
    }
    return count;
}

void SessionFixture::notify(const std::string& method, const nlohmann::json& params) {
    mReceiver->send(nlohmann::json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump());
}

}  // namespace sessiontest
