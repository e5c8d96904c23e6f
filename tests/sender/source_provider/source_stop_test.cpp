// Starting and stopping a source around the port probe: a receiver that does not listen, a
// probe that hangs and is cancelled by stop, and stops that race with the start.
#include "sender/source_provider/status_codes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/sender/source_provider/receiver_session.h"
#include "tests/sender/source_provider/support/qt_test_application.h"

namespace sourceprovidertest {
namespace {

using Clock = std::chrono::steady_clock;

std::int64_t msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A listener on 127.0.0.1:3140 whose backlog is full, so that a further connect hangs.
class HangingPort {
public:
    // Fills the queue of connections that nobody accepts. A failed bind or listen leaves
    // mListening false and skips the fillers; a constructor can't return a result, so tests ask
    // listening() first.
    HangingPort() {
        mListener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(mListener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(3140);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        mListening = ::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(mListener, 0) == 0;
        // A backlog of 0 still admits a connection on Linux, hence several fillers. They are
        // non-blocking because their own connects would otherwise hang once the queue is full.
        for (int i = 0; mListening && i < 3; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
            mFillers.push_back(filler);
        }
    }
    // The fillers stay open until here, which keeps the queue full for the whole test.
    ~HangingPort() {
        for (int filler : mFillers) {
            ::close(filler);
        }
        ::close(mListener);
    }
    bool listening() const { return mListening; }

private:
    int mListener = -1;
    bool mListening = false;
    std::vector<int> mFillers;
};

class SourceStart : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureQtApplication(); }
    void SetUp() override { ASSERT_EQ(mProvider.open(), 0); }
    // The source is destroyed before its provider closes, with 50 ms of event processing between
    // them for work still queued.
    void TearDown() override {
        mSource.reset();
        spinFor(50);
        mProvider.close();
    }

    wcpsourceprovider::WCPSourceProvider mProvider;
    std::unique_ptr<wcpsourceprovider::WCPSource> mSource;
};

TEST_F(SourceStart, AReceiverThatDoesNotListenFailsTheProbeAndLeavesNothing) {
    mSource.reset(mProvider.createSource("127.0.0.1", 3140));
    const auto start = Clock::now();
    EXPECT_EQ(mSource->start(), wcpsourceprovider::kStatusPortProbeFailed);
    // Leaves half a second above the probe's limit of three seconds.
    EXPECT_LT(msSince(start), 3500);
    EXPECT_FALSE(mSource->isConnected());
    // A failed start leaves the source uninitialised, so connecting is refused, while stop still
    // succeeds.
    EXPECT_EQ(mSource->connectToSink(), wcpsourceprovider::kStatusNotInitialised);
    EXPECT_EQ(mSource->stop(), 0);
}

TEST_F(SourceStart, AProbeThatGetsNoAnswerGivesUpAfterThreeSeconds) {
    HangingPort port;
    ASSERT_TRUE(port.listening()) << "port 3140 of 127.0.0.1 is taken";
    mSource.reset(mProvider.createSource("127.0.0.1", 3140));
    const auto start = Clock::now();
    EXPECT_EQ(mSource->start(), wcpsourceprovider::kStatusPortProbeFailed);
    const std::int64_t tookMs = msSince(start);
    // Together the bounds show that the probe used its full time: 5 ms of tolerance below three
    // seconds and one second of slack above.
    EXPECT_GE(tookMs, 2995);
    EXPECT_LT(tookMs, 4000);
    EXPECT_FALSE(mSource->isConnected());
    EXPECT_EQ(mSource->connectToSink(), wcpsourceprovider::kStatusNotInitialised);
}

TEST_F(SourceStart, StopCancelsAHangingProbeWithoutWaitingItsFullTime) {
    HangingPort port;
    ASSERT_TRUE(port.listening()) << "port 3140 of 127.0.0.1 is taken";
    mSource.reset(mProvider.createSource("127.0.0.1", 3140));
    std::int64_t stopTookMs = -1;
    // start blocks its caller during the probe, so the stop has to come from a second thread. Its
    // delay of 300 ms lands well inside the three-second probe.
    std::thread disconnectWorker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto stopStart = Clock::now();
        mSource->stop();
        stopTookMs = msSince(stopStart);
    });
    const auto start = Clock::now();
    const int result = mSource->start();
    const std::int64_t startTookMs = msSince(start);
    // Joining first makes stopTookMs readable without a lock and ensures that the worker is done
    // with mSource.
    disconnectWorker.join();
    EXPECT_EQ(result, wcpsourceprovider::kStatusPortProbeFailed);
    // Half of the probe's full time, so start can only meet it if the stop cut the probe short. A
    // cancelled probe reports the same status as a failed one.
    EXPECT_LT(startTookMs, 1500);
    EXPECT_GE(stopTookMs, 0);
    EXPECT_LT(stopTookMs, 1000);
    EXPECT_FALSE(mSource->isConnected());
}

class SourceStopRace : public ReceiverSession {};

// Whenever stop comes, the channel and the engine are gone once it returns: the receiver's later
// answers reach nothing (AddressSanitizer watches the freed objects).
TEST_F(SourceStopRace, NothingReachesAStoppedSource) {
    mReceiver->setKeepAliveInterval(20);
    // A delay of -1 means no racing thread: stop follows once start has returned. The others
    // spread the stop from the very beginning of start to 40 ms into it.
    for (int delayMs : {-1, 0, 1, 2, 5, 10, 20, 40}) {
        mSource.reset(mProvider.createSource("127.0.0.1", 3140));
        mSource->setSourceCallbackFunctionHandler(&mRecorder);
        std::thread disconnectWorker;
        if (delayMs >= 0) {
            disconnectWorker = std::thread([this, delayMs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                mSource->stop();
            });
        }
        const int result = mSource->start();
        // The result depends on where the stop fell, so success, a failed probe and an
        // uninitialised source are all accepted.
        EXPECT_TRUE(result == 0 || result == wcpsourceprovider::kStatusPortProbeFailed ||
                    result == wcpsourceprovider::kStatusNotInitialised)
            << result;
        // The worker must be joined before the reset below, as it calls stop on the same source.
        // Only the round with -1 has no thread to join.
        if (disconnectWorker.joinable()) {
            disconnectWorker.join();
        } else {
            mSource->stop();
        }
        mSource.reset();
        // Runs after the source is destroyed, so that late answers get their chance to arrive
        // within the round that caused them.
        settle(100);
    }
    // The recorder is shared by the eight rounds, so one check at the end covers them all.
    EXPECT_EQ(mRecorder.count("disconnectResult"), 0);
}

}  // namespace
}  // namespace sourceprovidertest
