// A receiver that falls silent: the sender keeps sending its keep-alive every 3 s, and after
// 10 s without a message it reports the link lost, once. Takes about 13 s.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "tests/sender/source_provider/receiver_session.h"
#include "tests/sender/source_provider/support/qt_test_application.h"

namespace sourceprovidertest {
namespace {

constexpr std::int64_t kWatchdogWindowStartMs = 9000;
constexpr std::int64_t kWatchdogWindowEndMs = 10000;
constexpr std::int64_t kSlackMs = 150;

class LinkLoss : public ReceiverSession {};

bool isKeepAlive(const fakereceiver::FakeReceiver::Frame& frame) {
    return frame.binary && frame.bytes.contains("\"keepalive\"");
}

TEST_F(LinkLoss, SilenceOfTenSecondsIsReportedOnceAsAFailure) {
    scriptLoginWithoutCode();
    actAsController();
    ASSERT_EQ(startSource(), 0);
    ASSERT_TRUE(awaitCall("moderationModuleSetupOk"));
    // The controller's reactions are done: from here the test only notes when the end is reported.
    using Clock = std::chrono::steady_clock;
    std::atomic<Clock::rep> reportedAfterMs{-1};
    const Clock::time_point silentFrom = Clock::now();
    mRecorder.setReaction([&](const std::string& call) {
        if (call.rfind("disconnectResult", 0) == 0 && reportedAfterMs < 0) {
            reportedAfterMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - silentFrom).count();
        }
    });
    mReceiver->setSilent(true);

    ASSERT_TRUE(awaitCall("disconnectResult", 15000));
    const std::int64_t reportedAtMs = mReceiver->frames().back().atMs;
    settle(2500);
    mRecorder.setReaction(nullptr);
    EXPECT_EQ(mRecorder.callsStartingWith({"disconnectResult", "channelDisestablished"}),
              (std::vector<std::string>{"channelDisestablished", "disconnectResult(false)"}));
    EXPECT_TRUE(mSource->isChannelClosed());

    std::vector<std::int64_t> keepAlives;
    for (const auto& frame : mReceiver->frames()) {
        if (isKeepAlive(frame)) {
            EXPECT_EQ(frame.bytes.back(), '\0');
            keepAlives.push_back(frame.atMs);
        }
    }
    // The greeting at the link's opening, then one every 3000 ms until the end was reported.
    ASSERT_GE(keepAlives.size(), 4u);
    for (std::size_t i = 2; i < keepAlives.size(); ++i) {
        EXPECT_NEAR(keepAlives[i] - keepAlives[i - 1], 3000, 300) << "keep-alive " << i;
    }
    // The watchdog counts whole seconds from the last message received, so the tenth second ends
    // 9 to 10 s after it. The spin loop notices that last answer up to a tick late, and the
    // report needs a moment to reach the callback: kSlackMs either side.
    EXPECT_GE(reportedAfterMs.load(), kWatchdogWindowStartMs - kSlackMs);
    EXPECT_LE(reportedAfterMs.load(), kWatchdogWindowEndMs + kSlackMs);
    EXPECT_LE(keepAlives.back(), reportedAtMs);
}

}  // namespace
}  // namespace sourceprovidertest
