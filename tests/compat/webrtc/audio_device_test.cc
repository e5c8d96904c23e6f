/*
 * Follows recorded audio from the device side to an AudioTransport, first with one block pushed by
 * hand through AudioDeviceBuffer, then with blocks the dummy module produces while the test waits.
 * RecordingTransport stores the description of the latest block and signals an event on the fifth.
 * In both tests the callback is registered before recording starts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "modules/audio_device/audio_device_buffer.h"
#include "modules/audio_device/include/audio_device.h"
#include "rtc_base/event.h"

namespace {

class RecordingTransport : public webrtc::AudioTransport {
public:
    int32_t RecordedDataIsAvailable(const void* samples, const size_t nSamples, const size_t nBytesPerSample,
                                    const size_t nChannels, const uint32_t samplesPerSec, const uint32_t totalDelayMS,
                                    const int32_t, const uint32_t, const bool keyPressed,
                                    uint32_t& newMicLevel) override {
        frames = nSamples;
        bytesPerSample = nBytesPerSample;
        channels = nChannels;
        rate = samplesPerSec;
        delay = totalDelayMS;
        typing = keyPressed;
        // One sample stands for the whole block, because the tests deliver blocks of a single
        // value: 7 in the first, silence in the second.
        first = static_cast<const int16_t*>(samples)[0];
        newMicLevel = 0;
        // Equality makes the signal fire once. The event is manual-reset, so it stays set even if
        // the fifth block arrives before the test begins to wait.
        if (++blocks == 5) {
            fiveBlocks.Set();
        }
        return 0;
    }
    int32_t NeedMorePlayData(const size_t, const size_t, const size_t, const uint32_t, void*, size_t& out, int64_t*,
                             int64_t*) override {
        // Reports that no playout samples were produced.
        out = 0;
        return 0;
    }
    void PullRenderData(int, int, size_t, size_t, void*, int64_t*, int64_t*) override {}

    size_t frames = 0;
    size_t bytesPerSample = 0;
    size_t channels = 0;
    uint32_t rate = 0;
    uint32_t delay = 0;
    bool typing = false;
    int16_t first = 0;
    std::atomic<int> blocks{0};
    rtc::Event fiveBlocks{true, false};
};

TEST(AudioDeviceBufferTest, DeliversTheStoredBlockWithDelaysAndTyping) {
    webrtc::AudioDeviceBuffer buffer;
    RecordingTransport transport;
    ASSERT_EQ(buffer.RegisterAudioCallback(&transport), 0);
    buffer.SetRecordingSampleRate(44100);
    buffer.SetRecordingChannels(2);
    buffer.StartRecording();
    EXPECT_EQ(buffer.RegisterAudioCallback(nullptr), -1);  // refused while recording

    // 441 frames are 10 ms at 44100 Hz; with two interleaved channels that makes 882 samples.
    std::vector<int16_t> block(441 * 2, 7);
    ASSERT_EQ(buffer.SetRecordedBuffer(block.data(), 441), 0);
    buffer.SetVQEData(12, 30);
    buffer.SetTypingStatus(true);
    EXPECT_EQ(buffer.DeliverRecordedData(), 0);
    EXPECT_EQ(transport.frames, 441u);
    // The size covers a frame across both channels: 2 channels of 2 bytes each.
    EXPECT_EQ(transport.bytesPerSample, 4u);
    EXPECT_EQ(transport.channels, 2u);
    EXPECT_EQ(transport.rate, 44100u);
    // The two delays passed to SetVQEData arrive as their sum, 12 + 30.
    EXPECT_EQ(transport.delay, 42u);
    EXPECT_TRUE(transport.typing);
    EXPECT_EQ(transport.first, 7);
    buffer.StopRecording();
}

TEST(SilenceAudioDeviceModuleTest, RecordsSilenceInTenMillisecondBlocks) {
    rtc::scoped_refptr<webrtc::AudioDeviceModule> adm =
        webrtc::AudioDeviceModule::Create(webrtc::AudioDeviceModule::kDummyAudio);
    ASSERT_TRUE(adm);
    RecordingTransport transport;
    EXPECT_EQ(adm->StartRecording(), -1);  // not initialised
    ASSERT_EQ(adm->RegisterAudioCallback(&transport), 0);
    ASSERT_EQ(adm->Init(), 0);
    ASSERT_EQ(adm->InitRecording(), 0);
    ASSERT_EQ(adm->StartRecording(), 0);
    EXPECT_TRUE(adm->Recording());
    // Five blocks take about 50 ms, so the 5 seconds are only an upper limit for a slow machine.
    ASSERT_TRUE(transport.fiveBlocks.Wait(5000));
    // Recording stops before the transport's plain fields are read, as only the block counter is
    // atomic.
    EXPECT_EQ(adm->StopRecording(), 0);
    // 10 ms at 48000 Hz.
    EXPECT_EQ(transport.frames, 480u);
    EXPECT_EQ(transport.rate, 48000u);
    EXPECT_EQ(transport.channels, 2u);
    EXPECT_EQ(transport.first, 0);
    EXPECT_FALSE(adm->Playing());
    EXPECT_EQ(adm->Terminate(), 0);
    // Asking for the Windows audio layer yields a null pointer, not a module that fails later.
    EXPECT_FALSE(webrtc::AudioDeviceModule::Create(webrtc::AudioDeviceModule::kWindowsCoreAudio2));
}

}  // namespace
