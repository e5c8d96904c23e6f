// The data-plane facade on its own: capture types, setup dispatch, reports, log lines and the
// calls that find no client. No receiver is involved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "library/data_plane/data_plane.h"
#include "tests/library/data_plane/recording_callback.h"
#include "tests/library/data_plane/test_log.h"
#include "win32/simulation.h"

namespace {

using namespace std::chrono_literals;

// Drives one DataPlane through its public calls and judges it by return values, by the reports a
// RecordingCallback stores and by the lines testlog keeps. A stream needs registercallback() and
// init() once, then open(), setupStreaming(), start(), stop() and close() in that order. Offers
// and candidates are awaited, then read under the callback's mutex. The tests share testlog's one
// process-wide store, so SetUp() empties it first; a search could otherwise find lines of an
// earlier test.
class DataPlaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SENDER_ICE_ADDRESSES", "127.0.0.1", 1);  // ICE on loopback only
        testlog::clear();
    }
};

TEST_F(DataPlaneTest, CaptureTypesMapToScreenExceptNoneWindowAndDataChannel) {
    // Pairs of input and expected result: 0, 1, 2 and 6 come back unchanged, while 3, 5, 7 and the
    // negative -1 become 1.
    const int cases[][2] = {{0, 0}, {1, 1}, {2, 2}, {6, 6}, {3, 1}, {-1, 1}, {5, 1}, {7, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(CommonDataPlane::DataPlane::mapCaptureType(c[0]), c[1]) << c[0];
    }
}

// The offer shows what reached the client: media sections for the screen, a data section for 6.
TEST_F(DataPlaneTest, OfferFollowsTheMappedCaptureType) {
    struct Case {
        int type;
        bool video;
        bool audio;
        bool data;
    };
    const Case cases[] = {
        {3, true, true, false}, {-1, true, true, false}, {6, false, false, true}, {0, false, true, false}};
    compat::win32::sim::Scope windows;  // the scripted desktop is the screen
    CommonDataPlane::DataPlane dataPlane(&testlog::logLine);
    RecordingCallback callback;
    dataPlane.registercallback(&callback);
    dataPlane.init();
    dataPlane.setupTargetIp("127.0.0.1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(dataPlane.open());
        dataPlane.setupStreaming(c.type, 0);
        ASSERT_TRUE(dataPlane.start());
        // The offer and at least one candidate must both be in before the checks: an empty
        // candidate list would let the loop over it pass without testing anything.
        ASSERT_TRUE(callback.waitUntil([&] { return !callback.offers.empty() && !callback.candidates.empty(); }));
        std::string offer;
        std::vector<std::string> candidates;
        {
            // Copies are taken under the lock because further reports may still be added from
            // another thread. The block ends before stop() and close(), so a report made during
            // them does not wait on this test.
            std::lock_guard<std::mutex> lock(callback.mutex);
            offer = callback.offers.back();
            candidates = callback.candidates;
        }
        EXPECT_EQ(offer.find("m=video") != std::string::npos, c.video);
        EXPECT_EQ(offer.find("m=audio") != std::string::npos, c.audio);
        EXPECT_EQ(offer.find("m=application") != std::string::npos, c.data);
        if (c.video) {
            EXPECT_NE(offer.find(" msid:stream_id video_label"), std::string::npos) << offer;
            EXPECT_NE(offer.find(" msid:stream_id audio_label"), std::string::npos) << offer;
        }
        // regex_match() must cover the whole text, so this also fixes the order of the keys and
        // the absence of spaces between them. The address must be the loopback one set in SetUp().
        const std::regex candidateJson(
            R"(\{"candidate":"candidate:[^"]+ 127\.0\.0\.1 [0-9]+ typ host[^"]*","sdpMLineIndex":0,"sdpMid":"[^"]+"\})");
        for (const std::string& candidate : candidates) {
            EXPECT_TRUE(std::regex_match(candidate, candidateJson)) << candidate;
        }
        EXPECT_TRUE(dataPlane.stop());
        EXPECT_TRUE(dataPlane.close());
        // Without this the next round's wait would be met at once by this round's records, and
        // offers.back() could be the old offer.
        std::lock_guard<std::mutex> lock(callback.mutex);
        callback.offers.clear();
        callback.candidates.clear();
    }
}

TEST_F(DataPlaneTest, SetupDispatchRefusesMissingTextsUnknownTypesAndNoClient) {
    CommonDataPlane::DataPlane dataPlane(&testlog::logLine);
    const std::string text = "{}";
    const std::string empty;
    EXPECT_FALSE(dataPlane.setup(0, &text));  // no client yet
    EXPECT_TRUE(testlog::contains("++++mPeerConnectionClient is null++++"));
    dataPlane.init();
    ASSERT_TRUE(dataPlane.open());
    EXPECT_FALSE(dataPlane.setup(2, &text));
    EXPECT_TRUE(testlog::contains("Unknown Parameter Type"));
    EXPECT_FALSE(dataPlane.setup(0, nullptr));
    EXPECT_TRUE(testlog::contains("Data is null, return"));
    EXPECT_TRUE(dataPlane.setup(0, &empty));  // only a missing text is refused
    EXPECT_TRUE(testlog::contains("invalid ice =  "));
    // The result tells that the text was handed on, not that it could be parsed: both empty texts
    // return true and show their failure only in the log.
    EXPECT_TRUE(dataPlane.setup(1, &empty));
    EXPECT_TRUE(testlog::contains("Can't parse received session description message. "));
    EXPECT_TRUE(dataPlane.close());
    EXPECT_TRUE(dataPlane.close());  // a second close is harmless
    EXPECT_TRUE(dataPlane.stop());
}

TEST_F(DataPlaneTest, CallsWithoutAnInitialisedFactoryDoNotCrash) {
    CommonDataPlane::DataPlane dataPlane(&testlog::logLine);
    // Without init() no client can be made, so open() fails and the later calls meet the same
    // missing client; stop() and close() still count that as success.
    EXPECT_FALSE(dataPlane.open());
    dataPlane.setupStreaming(1, 0);
    EXPECT_FALSE(dataPlane.start());
    const std::string text = "v=0";
    EXPECT_FALSE(dataPlane.setup(1, &text));
    dataPlane.pause();
    dataPlane.resume();
    EXPECT_TRUE(dataPlane.stop());
    EXPECT_TRUE(dataPlane.close());
    EXPECT_TRUE(testlog::contains("++++mPeerConnectionClient is null++++"));
}

TEST_F(DataPlaneTest, LogLinesCarryFileAndLineAndPassPercentSignsAsData) {
    {
        // The inner block ends the object's life before the lines are read, so the destructor's
        // lines are among them.
        CommonDataPlane::DataPlane dataPlane(&testlog::logLine);
        dataPlane.init();
        // Were this text ever used as a format, logLine() would read arguments that do not exist;
        // it has to come out letter by letter below.
        dataPlane.setupTargetIp("10.0.0.%s%n");
        ASSERT_TRUE(dataPlane.open());
        // The client logs the target address as it checks a candidate against it.
        const std::string ice =
            R"({"sdpMid":"0","sdpMLineIndex":0,"candidate":"candidate:1 1 udp 1 10.0.0.5 5000 typ host"})";
        EXPECT_TRUE(dataPlane.setup(0, &ice));
    }
    const std::vector<std::string> lines = testlog::lines();
    ASSERT_GE(lines.size(), 4u);
    const std::regex prefix(R"(\(data_plane\.cc:[0-9]+\): dataplane_interface\(\))");
    EXPECT_TRUE(std::regex_match(lines[0], prefix)) << lines[0];
    EXPECT_TRUE(testlog::contains("(data_plane.cc:"));
    EXPECT_TRUE(testlog::contains("): setupTargetIp++"));
    EXPECT_TRUE(testlog::contains("): AddIceCandidate mTargetIp = 10.0.0.%s%n"));
    // The destructor deinitialises: its lines follow the destructor's own.
    const auto destructor = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("): ~dataplane_interface()") != std::string::npos;
    });
    ASSERT_NE(destructor, lines.end());
    EXPECT_NE(std::find_if(destructor, lines.end(),
                           [](const std::string& line) { return line.find("): deinit--") != std::string::npos; }),
              lines.end());

    testing::internal::CaptureStdout();
    {
        CommonDataPlane::DataPlane quiet(nullptr);
        EXPECT_FALSE(quiet.open());
    }
    const std::string out = testing::internal::GetCapturedStdout();
    // The path is the one the compiler was given, absolute or relative.
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(\([^:()\n]*data_plane\.cc:[0-9]+\) open\+\+\n)"))) << out;
}

TEST_F(DataPlaneTest, ReportsAreForwardedUntilDeinit) {
    CommonDataPlane::DataPlane dataPlane(&testlog::logLine);
    RecordingCallback callback;
    dataPlane.onConnectionStateChange(3);  // nothing registered: dropped
    dataPlane.registercallback(&callback);
    dataPlane.onConnectionStateChange(2);
    dataPlane.onIceCandidateUpdate("{\"candidate\":\"x\"}");
    dataPlane.onSdpOfferReady("v=0");
    dataPlane.onDataChannelStateChange(1);
    dataPlane.onWindowsClosed();
    uint8_t bytes[] = {1, 2, 3};
    // The second buffer starts at the third byte and is one byte long, so the copies expected
    // below are 1, 2, 3 and 3 alone.
    dataPlane.onModerationThumbnail({ThumbnailBuffer{3, bytes}, ThumbnailBuffer{1, bytes + 2}});
    dataPlane.deinit();
    // After deinit() a report is dropped: 6 must not join the 2 in states, just as the early 3 did
    // not.
    dataPlane.onConnectionStateChange(6);

    EXPECT_EQ(callback.states, std::vector<int>{2});
    EXPECT_EQ(callback.candidates, std::vector<std::string>{"{\"candidate\":\"x\"}"});
    EXPECT_EQ(callback.offers, std::vector<std::string>{"v=0"});
    EXPECT_EQ(callback.channelStates, std::vector<int>{1});
    EXPECT_EQ(callback.windowsClosed, 1);
    ASSERT_EQ(callback.thumbnailSets.size(), 1u);
    EXPECT_EQ(callback.thumbnailSets[0], (std::vector<std::string>{std::string("\x01\x02\x03", 3), "\x03"}));
}

}  // namespace
