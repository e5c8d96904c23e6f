// A receiver that falls silent: the sender keeps sending its keep-alive every 3 s, and after
// 10 s without a message it reports the link lost, once. Takes about 13 s.
#include <gtest/gtest.h>

#include "qt_test_application.h"
#include "receiver_session.h"

namespace sourceprovidertest {
namespace {

class LinkLoss : public ReceiverSession {};

bool isKeepAlive(const fakereceiver::FakeReceiver::Frame& frame) {
    return frame.binary && frame.bytes.contains("\"keepalive\"");
}

TEST_F(LinkLoss, SilenceOfTenSecondsIsReportedOnceAsAFailure) {
    scriptLoginWithoutCode();
    actAsController();
    ASSERT_EQ(startSource(), 0);
    ASSERT_TRUE(awaitCall("moderationModuleSetupOk"));
    mReceiver->setSilent(true);
    const std::int64_t silentFromMs = mReceiver->frames().back().atMs;

    ASSERT_TRUE(awaitCall("disconnectResult", 15000));
    const std::int64_t reportedAtMs = mReceiver->frames().back().atMs;
    settle(2500);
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
    EXPECT_GE(reportedAtMs - silentFromMs, 8000);
    EXPECT_LE(keepAlives.back(), reportedAtMs);
}

}  // namespace
}  // namespace sourceprovidertest
