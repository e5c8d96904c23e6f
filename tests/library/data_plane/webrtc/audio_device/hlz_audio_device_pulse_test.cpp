// The real thing: a PulseAudio server with a null sink as the default playback device; a tone
// played into it is captured by loopback through the program's audio device module and reaches
// the audio transport with its frequency.
#include <gtest/gtest.h>

#include <cmath>

#include "coreaudio/backend.h"
#include "hlz_audio_device_module_factory.h"
#include "modules/audio_device/include/audio_device.h"
#include "pulse_server.h"
#include "recording_transport.h"
#include "rtc_base/refcountedobject.h"
#include "tone_player.h"
#include "win32/simulation.h"

namespace audio_test {
namespace {

// The tone's frequency from the rising zero crossings of the loud part of the recording.
double dominantFrequency(const std::vector<Block>& blocks, size_t channel)
{
    std::vector<double> samples;
    uint32_t rate = 0;
    for (const Block& block : blocks) {
        rate = block.rate;
        for (size_t f = 0; f < block.frames; ++f) {
            samples.push_back(block.samples[f * block.channels + channel]);
        }
    }
    size_t first = 0;
    while (first < samples.size() && std::fabs(samples[first]) < 3000) {
        ++first;
    }
    size_t crossings = 0;
    size_t firstCrossing = 0;
    size_t lastCrossing = 0;
    for (size_t i = first + 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (crossings == 0) {
                firstCrossing = i;
            }
            lastCrossing = i;
            ++crossings;
        }
    }
    if (crossings < 2 || rate == 0) {
        return 0.0;
    }
    return (crossings - 1) * static_cast<double>(rate) / static_cast<double>(lastCrossing - firstCrossing);
}

struct PulseCase {
    DWORD windowsMajor;
    int sinkRate;
};

class PulseLoopback : public ::testing::TestWithParam<PulseCase> {
protected:
    void TearDown() override { compat::coreaudio::setPulseServer(""); }
};

TEST_P(PulseLoopback, ATonePlayedReachesTheTransport)
{
    PulseServer server(GetParam().sinkRate, 2);
    ASSERT_TRUE(server.running()) << server.error();
    compat::coreaudio::setPulseServer(server.address());
    compat::win32::sim::Scope windows;  // for the Windows version
    windows->setVersion(GetParam().windowsMajor, GetParam().windowsMajor == 6 ? 3 : 0, 0);  // 6.3: Windows 8.1
    windows->setPerformanceCounter(36000000000LL, 10000000);  // one hour: packet times stay positive

    rtc::scoped_refptr<HLZAudio::hlz_audio_device_module_factory> factory(
        new rtc::RefCountedObject<HLZAudio::hlz_audio_device_module_factory>());
    rtc::scoped_refptr<webrtc::AudioDeviceModule> module = factory->Create();
    ASSERT_TRUE(module);
    RecordingTransport transport;
    ASSERT_EQ(module->RegisterAudioCallback(&transport), 0);
    ASSERT_EQ(module->Init(), 0);
    ASSERT_EQ(module->SetRecordingDevice(webrtc::AudioDeviceModule::kDefaultCommunicationDevice), 0);
    ASSERT_EQ(module->InitMicrophone(), 0);
    ASSERT_EQ(module->InitRecording(), 0);
    ASSERT_EQ(module->StartRecording(), 0);
    {
        TonePlayer tone(server.address(), 1000.0, GetParam().sinkRate);
        // 150 blocks of 10 ms: 1.5 s of sound.
        ASSERT_GE(transport.waitForBlocks(150, std::chrono::seconds(10)), 150u);
    }
    EXPECT_EQ(module->StopRecording(), 0);
    EXPECT_EQ(module->Terminate(), 0);

    const auto blocks = transport.blocks();
    for (const Block& block : blocks) {
        ASSERT_EQ(block.rate, static_cast<uint32_t>(GetParam().sinkRate));
        ASSERT_EQ(block.frames, static_cast<size_t>(GetParam().sinkRate / 100));
        ASSERT_EQ(block.channels, 2u);
    }
    EXPECT_NEAR(dominantFrequency(blocks, 0), 1000.0, 5.0);
    EXPECT_NEAR(dominantFrequency(blocks, 1), 1000.0, 5.0);
}

INSTANTIATE_TEST_SUITE_P(Servers, PulseLoopback,
                         ::testing::Values(PulseCase{10, 48000}, PulseCase{6, 48000}, PulseCase{10, 44100}),
                         [](const ::testing::TestParamInfo<PulseCase>& info) {
                             return "Windows" + std::to_string(info.param.windowsMajor) + "At" +
                                    std::to_string(info.param.sinkRate);
                         });

TEST(PulseService, WithoutAServerThereIsNoModule)
{
    compat::coreaudio::setPulseServer("unix:/nonexistent/sender-test-socket");
    rtc::scoped_refptr<HLZAudio::hlz_audio_device_module_factory> factory(
        new rtc::RefCountedObject<HLZAudio::hlz_audio_device_module_factory>());
    EXPECT_FALSE(factory->Create());
    compat::coreaudio::setPulseServer("");
}

}  // namespace
}  // namespace audio_test
