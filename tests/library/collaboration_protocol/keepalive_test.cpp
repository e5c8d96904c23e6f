// Keep-alives, the link watchdog and the channel's reports.

#include <gtest/gtest.h>

#include "library/collaboration_protocol/state_machine.h"
#include "tests/library/collaboration_protocol/harness/harness.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;
using wcptest::EnginePair;
using wcptest::kKeepAliveFrame;
using wcptest::SingleEngine;

TEST(KeepAlive, TwoEnginesExchange57ByteKeepAlivesAtConnectAndOnEveryTick) {
    EnginePair pair;
    ASSERT_TRUE(pair.start());
    ASSERT_EQ(kKeepAliveFrame.size(), 57u);
    // Both sides have sent exactly one frame before any clock moved, so this keep-alive comes from
    // the connect and not from a timer.
    EXPECT_EQ(pair.senderChannel.sentFrames(), std::vector<std::string>{kKeepAliveFrame});
    EXPECT_EQ(pair.receiverChannel.sentFrames(), std::vector<std::string>{kKeepAliveFrame});

    // One millisecond short of the 3000 ms interval, so the count still shows only the keep-alive
    // sent at connect.
    pair.senderPlatform.advance(2999);
    EXPECT_EQ(pair.senderChannel.sentKeepAliveCount(), 1u);
    pair.senderPlatform.advance(1);
    pair.senderPlatform.advance(3000);
    // Ticks and sent frames differ by one: the ticks at 3000 and 6000 ms make two, and the
    // keep-alive at connect is the third frame sent.
    EXPECT_EQ(pair.senderChannel.keepAliveTickCount(), 2u);
    EXPECT_EQ(pair.senderChannel.sentKeepAliveCount(), 3u);
    // Keep-alives are neither kept pending nor logged as sent messages.
    EXPECT_EQ(pair.sender.pendingRequestCount(), 0u);
    EXPECT_FALSE(pair.senderPlatform.hasLine("===>"));

    // Each side's first received keep-alive opens the session.
    pair.link.pump(2);
    EXPECT_EQ(pair.receiver.getState(), wcp::SessionState::AuthenticationOpen);
    EXPECT_EQ(pair.sender.getState(), wcp::SessionState::AuthenticationOpen);
}

// Runs the same frames with answering off and on, so the setting can be seen to change the replies
// and nothing else: state and handler calls must be equal in both rounds.
TEST(KeepAlive, TheFirstReceivedKeepAliveIsNoticedOnceAndLaterOnesAnsweredOnlyWhenAsked) {
    for (bool answer : {false, true}) {
        SingleEngine engine(wcp::Protocol::RoleClient);
        ASSERT_TRUE(engine.start(3000, 10000, answer));
        // The expectations below count from zero, so whatever the start recorded has to go first.
        engine.clear();
        engine.receive(kKeepAliveFrame);
        EXPECT_EQ(engine.protocol.getState(), wcp::SessionState::AuthenticationOpen);
        EXPECT_EQ(engine.handlers.calls, std::vector<std::string>{"createChannel"});
        EXPECT_EQ(engine.channel.sentKeepAliveCount(), 0u) << "the first keep-alive is never answered";
        EXPECT_EQ(
            engine.platform.countLines(wcp::LogLevel::Verbose, "Protocol::onMessageReceive recv keepalive message"),
            1u);

        engine.receive(kKeepAliveFrame);
        // The frame is 57 bytes with its NUL, so 56 bytes leave out just the terminator. Both
        // forms must be recognised as a keep-alive.
        engine.receive(kKeepAliveFrame.substr(0, 56));  // also without its NUL
        EXPECT_EQ(engine.handlers.calls.size(), 1u);
        EXPECT_EQ(engine.protocol.getState(), wcp::SessionState::AuthenticationOpen);
        // Three keep-alives came in but two answers are expected at most, because the first one
        // only opens the session.
        EXPECT_EQ(engine.channel.sentKeepAliveCount(), answer ? 2u : 0u);
    }
}

TEST(KeepAlive, AFirstKeepAliveInAStateWithoutASuccessRowChangesNothing) {
    SingleEngine engine(wcp::Protocol::RoleServer);
    ASSERT_TRUE(engine.start());
    // The state is moved by hand before any keep-alive has arrived, so the next one is still the
    // first, but now meets a state it cannot advance.
    engine.moveTo(wcp::SessionState::AuthenticationOpen);
    engine.clear();
    engine.receive(kKeepAliveFrame);
    EXPECT_EQ(engine.protocol.getState(), wcp::SessionState::AuthenticationOpen);
    EXPECT_TRUE(engine.handlers.calls.empty());
}

// The watchdog adds 1000 ms per silent tick and compares the sum with the time-out: 9000 is below
// 10000, and the tenth tick reaches it. A report does not reset the sum, so the eleventh tick
// reports again.
TEST(LinkWatchdog, ReportsTheTenthSilentTickAndEverySecondAfterUntilAFrameArrives) {
    SingleEngine engine(wcp::Protocol::RoleClient);
    ASSERT_TRUE(engine.start());
    engine.platform.advance(9000);
    EXPECT_EQ(engine.channel.timeoutReportCount(), 0u);
    engine.platform.advance(1000);
    EXPECT_EQ(engine.channel.timeoutReportCount(), 1u);
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Warning,
                                         "Protocol::timerCallback connection timeout! timer count = 10000"),
              1u);
    engine.platform.advance(1000);
    EXPECT_EQ(engine.channel.timeoutReportCount(), 2u);

    // Any frame resets the count, even one that cannot be read.
    engine.receive("garbage");
    // The count goes back to zero, so a full ten seconds of silence must pass again before the
    // third report.
    EXPECT_EQ(engine.protocol.keepaliveCheckCount(), 0u);
    engine.platform.advance(9000);
    EXPECT_EQ(engine.channel.timeoutReportCount(), 2u);
    engine.platform.advance(1000);
    EXPECT_EQ(engine.channel.timeoutReportCount(), 3u);
}

// The time-out is checked only on the one-second ticks, so one between two ticks takes effect at
// the later. For 2500 the tick at 2000 is too early and the one at 3000 reports; 5000 is met
// exactly at its own tick.
TEST(LinkWatchdog, UsesTheGivenTimeOutOrTenSecondsForZero) {
    struct Case {
        std::int64_t timeout;
        unsigned silentMs;  // the report comes at this tick, not before
    };
    for (const Case c : {Case{0, 10000}, Case{5000, 5000}, Case{2500, 3000}}) {
        SingleEngine engine(wcp::Protocol::RoleClient);
        ASSERT_TRUE(engine.start(3000, c.timeout));
        // Stops one tick before the expected report, to show that none comes early.
        engine.platform.advance(c.silentMs - 1000);
        EXPECT_EQ(engine.channel.timeoutReportCount(), 0u) << c.timeout;
        engine.platform.advance(1000);
        EXPECT_EQ(engine.channel.timeoutReportCount(), 1u) << c.timeout;
    }
}

TEST(LinkWatchdog, AnIntervalOfZeroStartsOnlyTheWatchdog) {
    SingleEngine engine(wcp::Protocol::RoleClient);
    ASSERT_TRUE(engine.start(0, 10000));
    EXPECT_EQ(engine.platform.runningTimerCount(), 1u);
    // The single timer left running is the one with the watchdog's 1000 ms interval, not a
    // keep-alive timer with an interval of zero.
    EXPECT_GE(engine.platform.runningTimerWithInterval(1000), 0);
    engine.platform.advance(30000);
    EXPECT_EQ(engine.channel.keepAliveTickCount(), 0u);
    EXPECT_GE(engine.channel.timeoutReportCount(), 1u);
}

// The disconnect comes halfway to the ten-second time-out. It must stop both timers and clear the
// silent time already counted, so that none of it is left over.
TEST(LinkWatchdog, AfterTheChannelDisconnectsNeitherKeepAlivesNorReportsOccur) {
    SingleEngine engine(wcp::Protocol::RoleClient);
    ASSERT_TRUE(engine.start());
    engine.platform.advance(5000);
    engine.channel.notifyChannelDisconnect();
    EXPECT_EQ(engine.platform.runningTimerCount(), 0u);
    EXPECT_EQ(engine.protocol.keepaliveCheckCount(), 0u);
    // Removes the keep-alives sent while connected; otherwise the zero expected below would count
    // them.
    engine.channel.clearSent();
    // Six times the time-out, so a watchdog still running would certainly have reported.
    engine.platform.advance(60000);
    EXPECT_EQ(engine.channel.sentKeepAliveCount(), 0u);
    EXPECT_EQ(engine.channel.timeoutReportCount(), 0u);
}

TEST(LinkWatchdog, AReadErrorIsAFailureOfTheSession) {
    SingleEngine engine(wcp::Protocol::RoleClient);
    ASSERT_TRUE(engine.start());
    engine.moveTo(wcp::SessionState::Work);
    // Clears what the way to Work recorded, so that closeChannel is known to come from the read
    // error alone, and just once.
    engine.clear();
    engine.channel.notifyChannelReadError();
    EXPECT_EQ(engine.protocol.getState(), wcp::SessionState::Disconnect);
    EXPECT_EQ(engine.handlers.calls, std::vector<std::string>{"closeChannel"});
}

}  // namespace
