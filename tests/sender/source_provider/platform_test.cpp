// The platform adapter: identity texts, the two log functions, and the timer service.
#include "sender/source_provider/provider_log.h"
#include "sender/source_provider/wcp_platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include "tests/sender/source_provider/support/qt_test_application.h"
#include "tests/support/qt_log_capture.h"

namespace {

using Clock = std::chrono::steady_clock;
using wcpsourceprovider::WCPPlatform;

std::int64_t msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A timer client that records when each call came, and can block inside a call.
class RecordingTimer : public wirelesscollaborationprotocol::PlatformTimer {
public:
    // Calls are stored as whole milliseconds since the given origin. Sharing one origin lets a
    // test compare two timers, and taking it before startTimer makes lower bounds on the call
    // times hold.
    explicit RecordingTimer(Clock::time_point origin) : mOrigin(origin) {}

    // Runs on the platform's timer thread while the test thread reads the record. The call is
    // recorded before the hook runs, so awaitCalls can return while the hook is still blocking.
    // The hook is copied under the lock and run outside it: a hook that sleeps for 650 ms with
    // mMutex held would stall calls() and awaitCalls for that long.
    void timerCallback(std::int64_t id) override {
        std::function<void(std::int64_t)> inside;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mCalls.push_back(msSince(mOrigin));
            inside = mInside;
        }
        // Without a hook the timer only records; calling an empty std::function would throw.
        if (inside) {
            inside(id);
        }
    }

    void setInside(std::function<void(std::int64_t)> inside) {
        std::lock_guard<std::mutex> lock(mMutex);
        mInside = std::move(inside);
    }

    // Returns a copy, because the timer thread may append to the vector while the test looks at
    // it.
    std::vector<std::int64_t> calls() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mCalls;
    }

    // Polls every 2 ms and returns as soon as at least count calls are recorded, so there may
    // already be more. The timeout is only spent when calls are missing.
    bool awaitCalls(std::size_t count, int timeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (calls().size() < count) {
            if (Clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

private:
    const Clock::time_point mOrigin;
    // Guards mCalls and mInside, which both threads use. mOrigin is const and needs no lock.
    std::mutex mMutex;
    std::vector<std::int64_t> mCalls;
    std::function<void(std::int64_t)> mInside;
};

TEST(WCPPlatform, ReportsTheSendersIdentity) {
    WCPPlatform platform;
    EXPECT_EQ(platform.getOS(), "Windows");
    EXPECT_EQ(platform.getVenderName(), "Harvelo");
    EXPECT_EQ(platform.getName(), "Vantry Sender");
    EXPECT_EQ(platform.getVersion(), "0.0.1");
    EXPECT_EQ(platform.getUserName(), "Pelbrook");
    EXPECT_EQ(platform.getExtraInfo(), "");
    platform.setUserName("Ana Lopes");
    EXPECT_EQ(platform.getUserName(), "Ana Lopes");
    // Checks only the shape of the text, digits and separators followed by UTC or GMT. A month of
    // 99 would match too.
    EXPECT_TRUE(std::regex_match(platform.getCurrentTime(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d (UTC|GMT))")))
        << platform.getCurrentTime();
}

TEST(WCPPlatformLog, TagsEachLevelAndDropsTheOthers) {
    WCPPlatform platform;
    testsupport::QtLogCapture log;
    for (int level = -1; level <= 7; ++level) {
        platform.log(level, "library level %d\n", level);
        wcpsourceprovider::providerLog(static_cast<wcpsourceprovider::ProviderLogLevel>(level), "provider level %d\n",
                                       level);
    }
    // The order matters as well: at each level the library's line comes before the provider's. The
    // entries carry no line break although the formats end in one.
    const std::vector<std::string> expected = {
        "[WCP][F] library level 0",       "[WCP][E] library level 1",       "[PROVIDER][F] provider level 1",
        "[WCP][W] library level 2",       "[PROVIDER][E] provider level 2", "[WCP][I] library level 3",
        "[PROVIDER][W] provider level 3", "[WCP][D] library level 4",       "[PROVIDER][I] provider level 4",
        "[WCP][V] library level 5",       "[PROVIDER][D] provider level 5", "[PROVIDER][V] provider level 6",
    };
    EXPECT_EQ(log.lines(), expected);
}

TEST(WCPPlatformLog, MasksTheLoginCodeInALibraryTrace) {
    WCPPlatform platform;
    testsupport::QtLogCapture log;
    const char* request =
        R"({"id":3,"jsonrpc":"2.0","method":"Authentication.Verify","params":{"VerificationOfPinHash":"482913"}})";
    platform.log(wirelesscollaborationprotocol::LogLevel::Verbose, "Protocol::%s ===> %s\n", "onMessageSend", request);
    wcpsourceprovider::providerLog(wcpsourceprovider::ProviderLogLevel::Debug, "WCPMessageChannel::%s data = %s(%d)\n",
                                   "sendData", R"({"params":{"Password":"old-secret","NewPassword":"new-secret"}})",
                                   60);
    // Must stop the test on failure, since the checks for absent secrets below would pass on an
    // empty log.
    ASSERT_EQ(log.lines().size(), 2u);
    // The key stays readable and only the value is replaced. Eight asterisks stand for a six-digit
    // code, so the mask doesn't show its length.
    EXPECT_TRUE(log.contains(R"("VerificationOfPinHash":"********")"));
    EXPECT_FALSE(log.contains("482913"));
    EXPECT_FALSE(log.contains("old-secret"));
    EXPECT_FALSE(log.contains("new-secret"));
}

TEST(WCPPlatformLog, ATextWithFormatCharactersIsPrintedAsData) {
    WCPPlatform platform;
    testsupport::QtLogCapture log;
    // The received text is an argument of %s. If the finished line were used as a format again,
    // its %s%n%x would look for arguments that don't exist, so the whole line is compared exactly.
    platform.log(wirelesscollaborationprotocol::LogLevel::Warning, "Protocol::%s <=== %s\n", "onMessageReceive",
                 "%s%n%x from the network");
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"[WCP][W] Protocol::onMessageReceive <=== %s%n%x from the network"});
}

TEST(WCPPlatformTimers, IdsStartAtOneAndStoppingTwiceFails) {
    WCPPlatform platform;
    RecordingTimer timer(Clock::now());
    // With a period of 60000 ms no callback comes due during the test, which leaves only the
    // bookkeeping of ids to check.
    const std::int64_t first = platform.startTimer(&timer, 60000, 0);
    const std::int64_t second = platform.startTimer(&timer, 60000, 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_TRUE(platform.stopTimer(first));
    EXPECT_FALSE(platform.stopTimer(first));
    EXPECT_FALSE(platform.stopTimer(99));
    // Id 1 has been stopped by now, yet the next timer gets 3: a stale id can't come to mean a
    // newer timer.
    EXPECT_EQ(platform.startTimer(&timer, 60000, 0), 3);
}

TEST(WCPPlatformTimers, AOneShotTimerFiresOnceAndARepeatingOneKeepsItsGrid) {
    WCPPlatform platform;
    const auto origin = Clock::now();
    RecordingTimer once(origin);
    RecordingTimer repeating(origin);
    platform.startTimer(&once, 50, 1);
    // The last argument separates the two kinds: 1 fires once, 0 repeats.
    platform.startTimer(&repeating, 100, 0);
    ASSERT_TRUE(repeating.awaitCalls(5, 5000));
    const std::vector<std::int64_t> calls = repeating.calls();
    // Only lower bounds are checked, because a loaded machine may deliver a call late but never
    // early. Call 0 is due at 100 ms and call 4 at 500 ms.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_GE(calls[i], 100 * std::int64_t(i + 1)) << "call " << i;
    }
    // The fifth repeating call comes at 500 ms or later, ten times the one-shot's delay, so a
    // wrongly repeated call would have been recorded by now.
    EXPECT_EQ(once.calls().size(), 1u);
}

// A late thread fires the missed periods back to back, then returns to the timer's grid.
TEST(WCPPlatformTimers, ABlockedCallbackIsFollowedByTheMissedPeriodsAtOnce) {
    WCPPlatform platform;
    const auto origin = Clock::now();
    RecordingTimer timer(origin);
    std::atomic<bool> blocked{false};
    timer.setInside([&](std::int64_t) {
        // exchange returns the previous value, so only the first call sleeps and the later ones
        // return at once.
        if (!blocked.exchange(true)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(650));
        }
    });
    platform.startTimer(&timer, 200, 0);
    ASSERT_TRUE(timer.awaitCalls(5, 5000));
    const std::vector<std::int64_t> calls = timer.calls();
    // Call 0 at 200 ms blocks until about 850 ms; the periods of 400, 600 and 800 ms follow at
    // once, then the one of 1000 ms on the grid.
    EXPECT_GE(calls[1], 840);
    // Calls 1 to 3 are the three missed periods. Spaced by the normal 200 ms they would span 400
    // ms, so a span under 60 ms shows that they were fired back to back.
    EXPECT_LT(calls[3] - calls[1], 60);
    EXPECT_GE(calls[4], 1000);
    EXPECT_GT(calls[4] - calls[3], 50);
}

TEST(WCPPlatformTimers, StoppingATimerFromItsOwnCallbackEndsIt) {
    WCPPlatform platform;
    RecordingTimer timer(Clock::now());
    // -1 means that the callback never stored a result, 0 that stopTimer refused and 1 that it
    // succeeded.
    std::atomic<int> stopResult{-1};
    // stopTimer runs here inside the very callback it would otherwise wait for, so it has to
    // return without that wait or the timer would hang.
    timer.setInside([&](std::int64_t id) { stopResult = platform.stopTimer(id) ? 1 : 0; });
    platform.startTimer(&timer, 20, 0);
    ASSERT_TRUE(timer.awaitCalls(1, 5000));
    // Covers seven periods of 20 ms in which a timer still armed would fire again. It also gives
    // the hook time to store stopResult, since awaitCalls returns on the record made before the
    // hook runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(stopResult, 1);
    EXPECT_EQ(timer.calls().size(), 1u);
}

TEST(WCPPlatformTimers, StopTimerWaitsForItsRunningCallback) {
    WCPPlatform platform;
    RecordingTimer timer(Clock::now());
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    timer.setInside([&](std::int64_t) {
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        finished = true;
    });
    const std::int64_t id = platform.startTimer(&timer, 10, 0);
    // Holds the test until the callback has begun, so that stopTimer arrives during its 300 ms
    // sleep and not before the first call.
    while (!inside) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(platform.stopTimer(id));
    // Can hold right after stopTimer only if stopTimer waited for the callback to end.
    EXPECT_TRUE(finished);
    // Counted after the stop; the following 100 ms would hold ten more periods of a timer still
    // running.
    const std::size_t calls = timer.calls().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(timer.calls().size(), calls);
}

TEST(WCPPlatformTimers, DestroyingThePlatformStopsAnArmedTimerPromptly) {
    const auto origin = Clock::now();
    RecordingTimer timer(origin);
    // Held by pointer so that the test picks the moment of destruction, while the recorder lives
    // on to count late calls.
    auto platform = std::make_unique<WCPPlatform>();
    platform->startTimer(&timer, 10, 0);
    // A second call proves that the timer has armed itself again, so the platform is destroyed
    // with a period pending.
    ASSERT_TRUE(timer.awaitCalls(2, 5000));
    const auto before = Clock::now();
    platform.reset();
    EXPECT_LT(msSince(before), 500);
    const std::size_t calls = timer.calls().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(timer.calls().size(), calls);
}

}  // namespace
