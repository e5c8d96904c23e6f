// The data-plane facade called from several threads at once, as session control calls it: the
// session thread stops and closes the stream while the signaling thread hands it the receiver's
// candidates; and a deinit that finds a client still open.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "library/data_plane/data_plane.h"
#include "tests/library/data_plane/recording_callback.h"
#include "tests/library/data_plane/test_log.h"
#include "win32/simulation.h"

namespace {

constexpr int kRounds = 12;

const std::string kCandidate =
    R"({"candidate":"candidate:1 1 udp 2122260223 127.0.0.1 50000 typ host","sdpMid":"0","sdpMLineIndex":0})";

class DataPlaneThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SENDER_ICE_ADDRESSES", "127.0.0.1", 1);
        testlog::clear();
    }
};

TEST_F(DataPlaneThreadsTest, StopsAndClosesWhileCandidatesArriveFromAnotherThread) {
    compat::win32::sim::Scope windows;
    CommonDataPlane::DataPlane dataPlane(&testlog::logLine);
    RecordingCallback callback;
    dataPlane.registercallback(&callback);
    dataPlane.init();
    dataPlane.setupTargetIp("127.0.0.1");

    std::atomic<bool> done{false};
    std::atomic<int> delivered{0};
    std::thread signaling([&] {
        while (!done) {
            dataPlane.setup(CommonDataPlane::DataPlane::kSetupIce, &kCandidate);
            dataPlane.pause();
            dataPlane.resume();
            ++delivered;
        }
    });
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(dataPlane.open());
        dataPlane.setupStreaming(1, 0);
        ASSERT_TRUE(dataPlane.start());
        // Let candidates reach this client before it goes.
        const int before = delivered;
        while (delivered < before + 3) {
            std::this_thread::yield();
        }
        EXPECT_TRUE(dataPlane.stop());
        EXPECT_TRUE(dataPlane.close());
    }
    done = true;
    signaling.join();
    EXPECT_GT(delivered.load(), kRounds);
    // Without a client a candidate is refused, not lost in a deleted one.
    EXPECT_FALSE(dataPlane.setup(CommonDataPlane::DataPlane::kSetupIce, &kCandidate));
    dataPlane.deinit();
}

TEST_F(DataPlaneThreadsTest, DeinitDeletesAClientThatIsStillOpen) {
    compat::win32::sim::Scope windows;
    CommonDataPlane::DataPlane dataPlane(&testlog::logLine);
    RecordingCallback callback;
    dataPlane.registercallback(&callback);
    dataPlane.init();
    dataPlane.setupTargetIp("127.0.0.1");
    ASSERT_TRUE(dataPlane.open());
    dataPlane.setupStreaming(1, 0);
    ASSERT_TRUE(dataPlane.start());
    ASSERT_TRUE(callback.waitUntil([&] { return !callback.offers.empty(); }));

    dataPlane.deinit();
    EXPECT_TRUE(testlog::contains("deletePeerConnectionClient--"));
    // Nothing is left to reach: the calls find no client.
    EXPECT_FALSE(dataPlane.setup(CommonDataPlane::DataPlane::kSetupIce, &kCandidate));
    EXPECT_FALSE(dataPlane.open());
}

}  // namespace
