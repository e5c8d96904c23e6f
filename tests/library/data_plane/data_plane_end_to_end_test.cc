// A whole stream through the data-plane facade against an independent receiver
// (python3-aiortc), with ICE on loopback only.
#include <gtest/gtest.h>

#include <cstdlib>

#include "data_plane.h"
#include "receiver_process.h"
#include "recording_callback.h"
#include "test_log.h"

namespace {

using namespace std::chrono_literals;

std::string toHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

class DataPlaneEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SENDER_ICE_ADDRESSES", "127.0.0.1", 1);
        if (!receiver.start()) {
            GTEST_SKIP() << receiver.reason();
        }
        dataPlane = std::make_unique<CommonDataPlane::DataPlane>(&testlog::logLine);
        dataPlane->registercallback(&callback);
        dataPlane->init();
        dataPlane->setupTargetIp("127.0.0.1");
        ASSERT_TRUE(dataPlane->open());
    }

    void TearDown() override
    {
        if (dataPlane) {
            dataPlane->stop();
            dataPlane->close();
            dataPlane->registercallback(nullptr);
            dataPlane->deinit();
        }
    }

    // Offer out, answer in through setup, local candidates out, until ICE has completed.
    void streamWith(int captureType)
    {
        dataPlane->setupStreaming(captureType, 0);
        ASSERT_TRUE(dataPlane->start());
        ASSERT_TRUE(callback.waitUntil([&] { return !callback.offers.empty(); }));
        receiver.send({{"type", "offer"}, {"sdp", callback.offers.front()}});
        const auto answer = receiver.waitFor("answer", 20s);
        ASSERT_TRUE(answer);
        const std::string sdp = (*answer)["sdp"];
        ASSERT_TRUE(dataPlane->setup(CommonDataPlane::DataPlane::kSetupSdp, &sdp));
        size_t sent = 0;
        const bool completed = callback.waitUntil([&] {
            for (; sent < callback.candidates.size(); ++sent) {
                nlohmann::json candidate = nlohmann::json::parse(callback.candidates[sent]);
                candidate["type"] = "candidate";
                receiver.send(candidate);
            }
            return callback.reachedState(3);
        });
        ASSERT_TRUE(completed) << "ICE did not complete";
    }

    testsupport::ReceiverProcess receiver;
    RecordingCallback callback;
    std::unique_ptr<CommonDataPlane::DataPlane> dataPlane;
};

TEST_F(DataPlaneEndToEndTest, ScreenStreamIsDecodedAndHeardAndEndsClosed)
{
    streamWith(1);
    const auto video = receiver.waitFor("video", 20s);
    ASSERT_TRUE(video) << "no decoded frame";
    EXPECT_EQ((*video)["width"], 1280);
    EXPECT_EQ((*video)["height"], 720);
    EXPECT_TRUE(testlog::contains("Creating MMFH264EncoderImpl.")) << "the Media Foundation encoder encodes the picture";
    EXPECT_TRUE(receiver.waitFor("audio", 20s)) << "no audio";

    // Paused, the picture goes on (black), so the receiver keeps decoding.
    dataPlane->pause();
    const int before = (*video)["frames"];
    EXPECT_TRUE(receiver.waitFor("video", 10s, [&](const nlohmann::json& m) { return m["frames"] > before + 30; }));
    dataPlane->resume();

    EXPECT_TRUE(dataPlane->stop());
    EXPECT_TRUE(callback.waitUntil([&] { return callback.reachedState(6); }));
    std::lock_guard<std::mutex> lock(callback.mutex);
    EXPECT_EQ(callback.offers.size(), 1u);
    EXPECT_EQ(callback.states.front(), 1);  // checking first; every state after it is reported
}

TEST_F(DataPlaneEndToEndTest, ModeratorConnectionReportsTheThumbnailSetsTheReceiverSends)
{
    streamWith(6);
    const std::string first(3000, 'A');
    const std::string second = std::string("\x89PNG\r\n", 6) + std::string(4000, '\0');
    const auto header = [](int index, size_t size, bool last) {
        return nlohmann::json{{"text", "{\"messageType\":3,\"index\":" + std::to_string(index) + ",\"size\":" +
                                           std::to_string(size) + ",\"extension\":\"png\",\"isLast\":" +
                                           (last ? "true" : "false") + "}"}};
    };
    nlohmann::json messages = nlohmann::json::array();
    messages.push_back({{"text", "{\"messageType\":2,\"notification\":1}"}});
    messages.push_back(header(0, first.size(), false));
    messages.push_back({{"hex", toHex(first)}});
    messages.push_back(header(1, second.size(), true));
    messages.push_back({{"hex", toHex(second.substr(0, 2003))}});
    messages.push_back({{"hex", toHex(second.substr(2003))}});
    receiver.send({{"type", "open-channel"}, {"label", "thumbnails"}, {"messages", messages}});

    ASSERT_TRUE(callback.waitUntil([&] { return !callback.thumbnailSets.empty(); })) << "no thumbnails";
    std::lock_guard<std::mutex> lock(callback.mutex);
    ASSERT_EQ(callback.thumbnailSets.size(), 1u);
    ASSERT_EQ(callback.thumbnailSets[0].size(), 2u);
    EXPECT_EQ(callback.thumbnailSets[0][0], first);
    EXPECT_EQ(callback.thumbnailSets[0][1], second);
    EXPECT_NE(std::find(callback.channelStates.begin(), callback.channelStates.end(), 1), callback.channelStates.end());
}

}  // namespace
