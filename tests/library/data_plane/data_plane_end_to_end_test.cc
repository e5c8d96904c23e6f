// A whole stream through the data-plane facade against an independent receiver
// (python3-aiortc), with ICE on loopback only. The media streams capture a private Xvfb and
// the sound of a private PulseAudio server, into whose null sink a tone is played.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>

#include "coreaudio/backend.h"
#include "library/data_plane/data_plane.h"
#include "tests/library/data_plane/recording_callback.h"
#include "tests/library/data_plane/test_log.h"
#include "tests/library/data_plane/webrtc/audio_device/pulse_server.h"
#include "tests/library/data_plane/webrtc/audio_device/tone_player.h"
#include "tests/support/capture_test_support.h"
#include "tests/support/receiver_process.h"
#include "win32/backend.h"

namespace {

using namespace std::chrono_literals;

// Streams through the data plane to a separate receiver process and checks what arrives there:
// picture size, colours and tone, or, the other way round, thumbnails sent back. This fixture
// starts the receiver, opens the data plane and carries offer, answer and candidates between the
// two; the derived one adds a private display and sound server, which must be in place before the
// data plane is opened. Results come from the receiver's messages and from the recording callback,
// which is filled while the stream runs, so the tests wait for conditions instead of reading at
// once.
class DataPlaneEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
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

    void TearDown() override {
        // Also runs after a skipped or failed SetUp, when the data plane may never have been
        // created.
        if (dataPlane) {
            dataPlane->stop();
            dataPlane->close();
            dataPlane->registercallback(nullptr);
            dataPlane->deinit();
        }
    }

    // Offer out, answer in through setup, local candidates out, until ICE has completed.
    void streamWith(int captureType) {
        dataPlane->setupStreaming(captureType, windowId);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(dataPlane->start());
        ASSERT_TRUE(callback.waitUntil([&] { return !callback.offers.empty(); }));
        receiver.send({{"type", "offer"}, {"sdp", callback.offers.front()}});
        const auto answer = receiver.waitFor("answer", 20s);
        ASSERT_TRUE(answer);
        const std::string sdp = (*answer)["sdp"];
        ASSERT_TRUE(dataPlane->setup(CommonDataPlane::DataPlane::kSetupSdp, &sdp));
        // Counts the candidates already passed on. The predicate runs again and again, and new
        // candidates can appear between two runs, so each call continues where the last one
        // stopped.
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
    // Declared after the receiver and the callback, so it is destroyed before them and never
    // outlives the callback it reports to.
    std::unique_ptr<CommonDataPlane::DataPlane> dataPlane;
    // The window captured with capture type 2.
    int windowId = 0;
};

const uint32_t kRed = 0xFF0000;
const uint32_t kGreen = 0x00FF00;
const uint32_t kBlue = 0x0000FF;
const uint32_t kWhite = 0xFFFFFF;
const uint32_t kYellow = 0xFFFF00;
const double kToneHz = 1000.0;

// The sender's screen is a private Xvfb of 1024 by 768, and its sound a private PulseAudio
// server whose null sink is the default playback device.
class MediaEndToEndTest : public DataPlaneEndToEndTest {
protected:
    MediaEndToEndTest() : xvfb("1024x768x24"), pulse(48000, 2) {}

    void SetUp() override {
        ASSERT_TRUE(xvfb.running()) << "Xvfb did not start";
        ASSERT_TRUE(pulse.running()) << pulse.error();
        compat::win32::setX11DisplayName(xvfb.displayName());
        compat::coreaudio::setPulseServer(pulse.address());
        scene = std::make_unique<capturetest::X11Scene>(xvfb.displayName());
        ASSERT_TRUE(scene->connected());
        // Comes last, because it opens the data plane, which has to find the display and the sound
        // server already named.
        DataPlaneEndToEndTest::SetUp();
    }

    void TearDown() override {
        // Comes first, so that capturing has stopped before the scene and the server names go
        // away.
        DataPlaneEndToEndTest::TearDown();
        scene.reset();
        compat::coreaudio::setPulseServer("");
        // Closes the Windows layer's connection before the server goes.
        compat::win32::setX11DisplayName("");
    }

    // The receiver's picture once it has decoded at least 30 frames (the first key frame's
    // quality settled): its size.
    std::optional<nlohmann::json> settledPicture() {
        return receiver.waitFor("video", 20s, [](const nlohmann::json& m) { return m["frames"] >= 30; });
    }

    // The colours (0xRRGGBB) of the receiver's last decoded picture at the points.
    std::vector<uint32_t> coloursAt(const std::vector<std::pair<int, int>>& points) {
        // The points are in pixels of the decoded picture, not of the sender's screen, so callers
        // scale them first.
        nlohmann::json list = nlohmann::json::array();
        for (const auto& point : points) {
            list.push_back({point.first, point.second});
        }
        receiver.send({{"type", "sample-video"}, {"points", list}});
        const auto sample = receiver.waitFor("video-sample", 10s);
        std::vector<uint32_t> colours;
        if (sample && sample->contains("colours")) {
            for (const nlohmann::json& c : (*sample)["colours"]) {
                // Packs red, green and blue into one number: 255, 255, 0 becomes 0xFFFF00, the
                // same form as kYellow.
                colours.push_back((c[0].get<uint32_t>() << 16) | (c[1].get<uint32_t>() << 8) | c[2].get<uint32_t>());
            }
        }
        // Stays empty when no sample arrives in time, so callers check the size before they use an
        // index.
        return colours;
    }

    testsupport::XvfbServer xvfb;
    audio_test::PulseServer pulse;
    std::unique_ptr<capturetest::X11Scene> scene;
};

TEST_F(MediaEndToEndTest, ScreenStreamShowsWhatIsDrawnCarriesThePlayedToneAndEndsClosed) {
    scene->fillWindow(0, 0, 512, 384, kRed, "top left");
    scene->fillWindow(512, 0, 512, 384, kGreen, "top right");
    scene->fillWindow(0, 384, 512, 384, kBlue, "bottom left");
    scene->fillWindow(512, 384, 512, 384, kWhite, "bottom right");
    // The cursor's yellow differs from all four quadrants, so it can only be seen if the cursor is
    // drawn into the picture. The pointer is placed inside the blue one.
    scene->setCursor(32, kYellow, 0, 0);
    scene->movePointer(100, 500);
    audio_test::TonePlayer tone(pulse.address(), kToneHz, 48000);
    streamWith(1);

    // 1024 by 768 is scaled by 1.40625 to fit 1080 lines.
    const auto video = settledPicture();
    ASSERT_TRUE(video) << "no decoded frame";
    EXPECT_EQ((*video)["width"], 1440);
    EXPECT_EQ((*video)["height"], 1080);
    EXPECT_TRUE(testlog::contains("Creating MMFH264EncoderImpl."))
        << "the Media Foundation encoder encodes the picture";
    // In the order of the points below. These are scaled by 1.40625: the middle of the first
    // quadrant, (256, 192), becomes (360, 270), and that of the cursor's square, (116, 516),
    // becomes about (163, 726).
    const std::vector<uint32_t> expected = {kRed, kGreen, kBlue, kWhite, kYellow};
    // The quadrants' middles, and the cursor's 32 by 32 square at (100, 500).
    const std::vector<uint32_t> colours = coloursAt({{360, 270}, {1080, 270}, {360, 810}, {1080, 810}, {163, 726}});
    ASSERT_EQ(colours.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Encoding shifts colours a little, so they are compared with a tolerance of 40 and not
        // for equality.
        EXPECT_TRUE(capturetest::near(colours[i], expected[i], 40))
            << "point " << i << ": " << std::hex << colours[i] << " instead of " << expected[i];
    }

    // Keeps waiting until a report has its peak within 20 Hz of the tone, so earlier reports
    // without it do no harm.
    const auto audio = receiver.waitFor(
        "audio", 20s, [](const nlohmann::json& m) { return std::fabs(m["peak"].get<double>() - kToneHz) < 20.0; });
    EXPECT_TRUE(audio) << "the tone played on the sender does not reach the receiver";
    EXPECT_TRUE(testlog::contains("HLZAudio::HLZAudioDeviceModuleWin32::StartRecording"))
        << "the sound is not recorded by the program's own module";

    // Paused, the picture goes on (black), so the receiver keeps decoding.
    dataPlane->pause();
    const int before = (*video)["frames"];
    EXPECT_TRUE(receiver.waitFor("video", 10s, [&](const nlohmann::json& m) { return m["frames"] > before + 30; }));
    dataPlane->resume();

    EXPECT_TRUE(dataPlane->stop());
    EXPECT_TRUE(callback.waitUntil([&] { return callback.reachedState(6); }));
    // The lists are read directly from here on, so the mutex is held against threads that may
    // still report.
    std::lock_guard<std::mutex> lock(callback.mutex);
    // Pausing and resuming must not negotiate again: one offer serves the whole stream.
    EXPECT_EQ(callback.offers.size(), 1u);
    EXPECT_EQ(callback.states.front(), 1);  // checking first; every state after it is reported
    EXPECT_EQ(callback.windowsClosed, 0);
}

TEST_F(MediaEndToEndTest, WindowStreamHasTheWindowsFittedSizeAndReportsItsClosing) {
    // Blue would show up at the sampled corners if more than the shared window were captured.
    scene->fillWindow(0, 0, 1024, 768, kBlue, "behind");
    const unsigned long window = scene->fillWindow(200, 100, 600, 600, kGreen, "shared");
    // Keeps the cursor out of the shared window, which spans 200 to 799 across and 100 to 699
    // down.
    scene->movePointer(1000, 20);
    // Must be set before streamWith, which passes it on to setupStreaming.
    windowId = static_cast<int>(window);
    streamWith(2);

    // 600 by 600 grows to fit 1080 lines.
    const auto video = settledPicture();
    ASSERT_TRUE(video) << "no decoded frame";
    EXPECT_EQ((*video)["width"], 1080);
    EXPECT_EQ((*video)["height"], 1080);
    // The middle and two points near opposite corners. With a scale of 1.8, (20, 20) lies about 11
    // pixels inside the window.
    const std::vector<uint32_t> colours = coloursAt({{540, 540}, {20, 20}, {1060, 1060}});
    ASSERT_EQ(colours.size(), 3u);
    for (uint32_t colour : colours) {
        EXPECT_TRUE(capturetest::near(colour, kGreen, 40)) << std::hex << colour;
    }

    // The window is destroyed while the stream is still running, as the closing has to be noticed
    // by the capture itself.
    scene->destroyWindow(window);
    EXPECT_TRUE(callback.waitUntil([&] { return callback.windowsClosed >= 1; })) << "the closed window is not reported";
}

TEST_F(DataPlaneEndToEndTest, ModeratorConnectionReportsTheThumbnailSetsTheReceiverSends) {
    streamWith(6);
    const std::string first(3000, 'A');
    // The explicit length and the zero bytes make this binary data of 6 + 4000 = 4006 bytes, which
    // would come out short if it were treated as a C string.
    const std::string second = std::string("\x89PNG\r\n", 6) + std::string(4000, '\0');
    // Builds the text that announces one image: its place in the set, its size in bytes and
    // whether it is the last one.
    const auto header = [](int index, size_t size, bool last) {
        return nlohmann::json{{"text", "{\"messageType\":3,\"index\":" + std::to_string(index) +
                                           ",\"size\":" + std::to_string(size) +
                                           ",\"extension\":\"png\",\"isLast\":" + (last ? "true" : "false") + "}"}};
    };
    nlohmann::json messages = nlohmann::json::array();
    messages.push_back({{"text", "{\"messageType\":2,\"notification\":1}"}});
    messages.push_back(header(0, first.size(), false));
    // The command to the receiver is JSON, which cannot hold arbitrary bytes, so the image data
    // goes as hex.
    messages.push_back({{"hex", testsupport::toHex(first)}});
    messages.push_back(header(1, second.size(), true));
    // The second image is split into two messages of 2003 bytes, so it is complete only once the
    // announced 4006 have been joined.
    messages.push_back({{"hex", testsupport::toHex(second.substr(0, 2003))}});
    messages.push_back({{"hex", testsupport::toHex(second.substr(2003))}});
    receiver.send({{"type", "open-channel"}, {"label", "thumbnails"}, {"messages", messages}});

    ASSERT_TRUE(callback.waitUntil([&] { return !callback.thumbnailSets.empty(); })) << "no thumbnails";
    std::lock_guard<std::mutex> lock(callback.mutex);
    // Both images must arrive as one set, reported after the one marked as last, and not as a set
    // for each image.
    ASSERT_EQ(callback.thumbnailSets.size(), 1u);
    ASSERT_EQ(callback.thumbnailSets[0].size(), 2u);
    EXPECT_EQ(callback.thumbnailSets[0][0], first);
    EXPECT_EQ(callback.thumbnailSets[0][1], second);
    EXPECT_NE(std::find(callback.channelStates.begin(), callback.channelStates.end(), 1), callback.channelStates.end());
}

}  // namespace
