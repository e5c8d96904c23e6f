// What the session controller's network tests share: a temporary home folder, a fake receiver
// with its own certificate on 127.0.0.1:3140, a session thread that runs the controller as the
// program does, a recorder of its reports, and the features the receiver reports.
#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sender/session/session_controller.h"
#include "tests/sender/session/session_recorder.h"
#include "tests/sender/source_provider/fake_receiver/fake_receiver.h"
#include "tests/sender/source_provider/fake_receiver/receiver_answers.h"

namespace sessiontest {

namespace answers {
using namespace fakereceiver::answers;
extern const char* const kConfigSync;  // features 1=0, 7=1, 205=1, 235=4
}  // namespace answers

class SessionFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Scripts the receiver for a login without a code, up to the module setup and the remote
    // view's open, and the disconnect's answer.
    void scriptLogin();
    // The same and a stream: open, start, remote control, stop and close.
    void scriptStreaming();
    // connect on the session thread, called by its name as the user interface bridge does.
    int32_t connectNow();
    // connect, then waits for the acceptance.
    bool connectAndAwaitAcceptance();

    // The methods of the requests the receiver got, in order.
    std::vector<std::string> requestMethods() const;
    // The first message of the method that the receiver got, or none within the time-out.
    std::optional<nlohmann::json> awaitMessage(const std::string& method,
                                               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    std::size_t messageCount(const std::string& method) const;
    // Sends a notification from the receiver.
    void notify(const std::string& method, const nlohmann::json& params);

    QTemporaryDir mHome;
    QByteArray mPreviousHome;
    std::optional<fakereceiver::TestCertificate> mCertificate;
    std::unique_ptr<fakereceiver::FakeReceiver> mReceiver;
    QThread mSessionThread;
    Sender::SessionController* mController = nullptr;
    SessionRecorder mRecorder;
};

// Waits until the test holds; false after the time-out. Checks every few milliseconds.
bool waitUntil(const std::function<bool()>& test, std::chrono::milliseconds timeout);

}  // namespace sessiontest
