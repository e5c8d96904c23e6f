// The real thing: a PulseAudio server with a null sink as the default playback device; a tone
// played into it is captured by loopback through the program's audio device module and reaches
// the audio transport with its frequency. A server that hangs or goes away costs seconds, not
// a hang, and the sink's volume and mute are what the microphone controls read and set.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "coreaudio/backend.h"
#include "library/data_plane/webrtc/audio_device/hlz_audio_device_module_factory.h"
#include "modules/audio_device/include/audio_device.h"
#include "rtc_base/refcountedobject.h"
#include "tests/library/data_plane/webrtc/audio_device/log_lines.h"
#include "tests/library/data_plane/webrtc/audio_device/pulse_server.h"
#include "tests/library/data_plane/webrtc/audio_device/recording_transport.h"
#include "tests/library/data_plane/webrtc/audio_device/tone_player.h"
#include "win32/simulation.h"

namespace audio_test {
namespace {

// The tone's frequency from the rising zero crossings of the loud part of the recording.
double dominantFrequency(const std::vector<Block>& blocks, size_t channel) {
    // All blocks are joined into one run of samples for the chosen channel, so a wave that
    // continues over a block border is measured as one.
    std::vector<double> samples;
    uint32_t rate = 0;
    for (const Block& block : blocks) {
        // The last block's rate stands for the whole recording, so the blocks must share one rate.
        // With no blocks it stays 0 and the result is 0.0.
        rate = block.rate;
        for (size_t f = 0; f < block.frames; ++f) {
            // Samples are interleaved by frame: in stereo, frame 3 of channel 1 is at 3 * 2 + 1 =
            // 7. The channel must be below the block's channel count.
            samples.push_back(block.samples[f * block.channels + channel]);
        }
    }
    size_t first = 0;
    // Only the quiet start is dropped; quiet samples after the first loud one still count. If
    // nothing reaches 3000, first ends at samples.size(), the loop below does not run and the
    // result is 0.0.
    while (first < samples.size() && std::fabs(samples[first]) < 3000) {
        ++first;
    }
    size_t crossings = 0;
    size_t firstCrossing = 0;
    size_t lastCrossing = 0;
    for (size_t i = first + 1; i < samples.size(); ++i) {
        // Counting only the step from negative to zero or above gives one crossing per period. A
        // sample of exactly 0 belongs to the upper side, so -5, 0, 5 counts once.
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (crossings == 0) {
                firstCrossing = i;
            }
            lastCrossing = i;
            ++crossings;
        }
    }
    // One crossing spans no period, and its distance of 0 would be the divisor below.
    if (crossings < 2 || rate == 0) {
        return 0.0;
    }
    // N crossings enclose N - 1 periods. At 48000, 101 crossings spread over 4800 samples give 100
    // * 48000 / 4800 = 1000 Hz.
    return (crossings - 1) * static_cast<double>(rate) / static_cast<double>(lastCrossing - firstCrossing);
}

struct PulseCase {
    DWORD windowsMajor;
    // Sets the sink, the tone and the expected block format alike. It should divide by 100, as a
    // block holds sinkRate / 100 frames.
    int sinkRate;
    // GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in its
    // messages instead of raw bytes.
    friend void PrintTo(const PulseCase& c, std::ostream* out) {
        *out << "Windows " << c.windowsMajor << " at " << c.sinkRate;
    }
};

class PulseLoopback : public ::testing::TestWithParam<PulseCase> {
protected:
    // A failed ASSERT returns from the test body at once, but TearDown still runs, so the address
    // of this test's server does not stay set for later tests.
    void TearDown() override { compat::coreaudio::setPulseServer(""); }
};

TEST_P(PulseLoopback, ATonePlayedReachesTheTransport) {
    PulseServer server(GetParam().sinkRate, 2);
    ASSERT_TRUE(server.running()) << server.error();
    // Has to come before Create(), which already depends on the server: the tests below expect it
    // to return null when none answers.
    compat::coreaudio::setPulseServer(server.address());
    compat::win32::sim::Scope windows;                                                      // for the Windows version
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
        // The inner scope keeps the tone alive during the wait and destroys it before
        // StopRecording().
        TonePlayer tone(server.address(), 1000.0, GetParam().sinkRate);
        // 150 blocks of 10 ms: 1.5 s of sound.
        ASSERT_GE(transport.waitForBlocks(150, std::chrono::seconds(10)), 150u);
    }
    EXPECT_EQ(module->StopRecording(), 0);
    EXPECT_EQ(module->Terminate(), 0);

    // blocks() returns a copy made under the transport's lock, so the checks below work on data
    // that no longer changes.
    const auto blocks = transport.blocks();
    for (const Block& block : blocks) {
        ASSERT_EQ(block.rate, static_cast<uint32_t>(GetParam().sinkRate));
        // One block is 10 ms: 480 frames at 48000 and 441 at 44100.
        ASSERT_EQ(block.frames, static_cast<size_t>(GetParam().sinkRate / 100));
        ASSERT_EQ(block.channels, 2u);
    }
    // The 5 Hz margin absorbs a few miscounted periods: over 1.5 s of tone, one period too few
    // gives about 999.3 Hz. Samples taken at 44100 but labelled 48000 would give about 1088 Hz and
    // fail.
    EXPECT_NEAR(dominantFrequency(blocks, 0), 1000.0, 5.0);
    EXPECT_NEAR(dominantFrequency(blocks, 1), 1000.0, 5.0);
}

INSTANTIATE_TEST_SUITE_P(Servers, PulseLoopback,
                         ::testing::Values(PulseCase{10, 48000}, PulseCase{6, 48000}, PulseCase{10, 44100}),
                         [](const ::testing::TestParamInfo<PulseCase>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so both fields go in, as in Windows10At44100.
                             return "Windows" + std::to_string(info.param.windowsMajor) + "At" +
                                    std::to_string(info.param.sinkRate);
                         });

TEST(PulseService, WithoutAServerThereIsNoModule) {
    compat::coreaudio::setPulseServer("unix:/nonexistent/sender-test-socket");
    rtc::scoped_refptr<HLZAudio::hlz_audio_device_module_factory> factory(
        new rtc::RefCountedObject<HLZAudio::hlz_audio_device_module_factory>());
    // EXPECT rather than ASSERT, so that a failure still reaches the line that resets the address.
    EXPECT_FALSE(factory->Create());
    compat::coreaudio::setPulseServer("");
}

// A socket that takes connections and never answers, as a hung sound server does.
class SilentServer {
public:
    SilentServer() {
        char folder[] = "/tmp/sender-silent-XXXXXX";
        // mkdtemp writes the final name over the X characters, which is why folder is a writable
        // array. On failure mFolder stays empty and mListening false, so callers must check
        // listening() first.
        if (!mkdtemp(folder)) {
            return;
        }
        mFolder = folder;
        mSocket = mFolder + "/native";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", mSocket.c_str());
        mFd = socket(AF_UNIX, SOCK_STREAM, 0);
        // Each step runs only if the one before it succeeded. Nothing calls accept(): the kernel
        // completes connections into the backlog by itself, so a client connects and then waits
        // for a reply that never comes.
        mListening =
            mFd >= 0 && bind(mFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && listen(mFd, 8) == 0;
    }
    ~SilentServer() {
        if (mFd >= 0) {
            close(mFd);
        }
        if (!mFolder.empty()) {
            // The error_code overload reports failures through its argument instead of throwing
            // out of the destructor.
            std::error_code ignored;
            std::filesystem::remove_all(mFolder, ignored);
        }
    }
    bool listening() const { return mListening; }
    std::string address() const { return "unix:" + mSocket; }

private:
    std::string mFolder;
    std::string mSocket;
    int mFd = -1;
    bool mListening = false;
};

TEST(PulseService, AServerThatNeverAnswersIsGivenUpWithinSeconds) {
    SilentServer server;
    ASSERT_TRUE(server.listening());
    compat::coreaudio::setPulseServer(server.address());
    rtc::scoped_refptr<HLZAudio::hlz_audio_device_module_factory> factory(
        new rtc::RefCountedObject<HLZAudio::hlz_audio_device_module_factory>());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(factory->Create());
    // libpulse alone would wait 30 s for the handshake, on WebRTC's worker thread.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    compat::coreaudio::setPulseServer("");
}

// A module recording the default sink of the server, through the steps the voice engine takes.
rtc::scoped_refptr<webrtc::AudioDeviceModule> startRecording(RecordingTransport& transport) {
    rtc::scoped_refptr<HLZAudio::hlz_audio_device_module_factory> factory(
        new rtc::RefCountedObject<HLZAudio::hlz_audio_device_module_factory>());
    rtc::scoped_refptr<webrtc::AudioDeviceModule> module = factory->Create();
    // The chain runs the steps in this order and stops at the first failure; the null check comes
    // first because the other steps call through the pointer. The module is given the transport's
    // address, so the transport must outlive the recording.
    if (!module || module->RegisterAudioCallback(&transport) != 0 || module->Init() != 0 ||
        module->SetRecordingDevice(webrtc::AudioDeviceModule::kDefaultCommunicationDevice) != 0 ||
        module->InitRecording() != 0 || module->StartRecording() != 0) {
        return nullptr;
    }
    return module;
}

TEST(PulseService, AServerThatGoesAwayEndsTheCaptureAndTheNextServerServes) {
    // Collects lines only from its construction on, so it stands before anything that can log the
    // awaited one.
    LogLines log;
    compat::win32::sim::Scope windows;
    windows->setPerformanceCounter(36000000000LL, 10000000);
    // Held by pointer so that the test can destroy the server while the recording is still
    // running.
    auto server = std::make_unique<PulseServer>(48000, 2);
    ASSERT_TRUE(server->running()) << server->error();
    compat::coreaudio::setPulseServer(server->address());
    RecordingTransport transport;
    rtc::scoped_refptr<webrtc::AudioDeviceModule> module = startRecording(transport);
    ASSERT_TRUE(module);
    {
        TonePlayer tone(server->address(), 1000.0, 48000);
        ASSERT_GE(transport.waitForBlocks(20, std::chrono::seconds(10)), 20u);
        server.reset();
    }
    // As when a Windows endpoint is removed: the capture thread ends on the failed packet.
    EXPECT_TRUE(log.waitFor("Recording error: capturing thread has ended pre-maturely"));
    // The end of the capture thread alone does not clear the recording state; StopRecording()
    // does, and it still succeeds here.
    EXPECT_TRUE(module->Recording());
    EXPECT_EQ(module->StopRecording(), 0);
    EXPECT_FALSE(module->Recording());
    // With the server gone, preparing a new recording must report failure.
    EXPECT_EQ(module->InitRecording(), -1);
    EXPECT_EQ(module->Terminate(), 0);
    module = nullptr;

    PulseServer next(44100, 2);
    ASSERT_TRUE(next.running()) << next.error();
    compat::coreaudio::setPulseServer(next.address());
    // A fresh transport starts at zero blocks; the first one already holds at least 20, which
    // would satisfy the wait below at once.
    RecordingTransport again;
    module = startRecording(again);
    ASSERT_TRUE(module);
    {
        TonePlayer tone(next.address(), 1000.0, 44100);
        ASSERT_GE(again.waitForBlocks(20, std::chrono::seconds(10)), 20u);
    }
    // The two servers differ in rate on purpose: 48000 here would mean that the first server's
    // format was still in use.
    EXPECT_EQ(again.blocks().front().rate, 44100u);
    EXPECT_EQ(module->StopRecording(), 0);
    EXPECT_EQ(module->Terminate(), 0);
    // module was declared before again and would otherwise be destroyed after it; releasing it
    // here lets it go while its transport still exists.
    module = nullptr;
    compat::coreaudio::setPulseServer("");
}

TEST(PulseService, MicrophoneVolumeAndMuteAreTheDefaultSinks) {
    PulseServer server(48000, 2);
    ASSERT_TRUE(server.running()) << server.error();
    compat::coreaudio::setPulseServer(server.address());
    rtc::scoped_refptr<HLZAudio::hlz_audio_device_module_factory> factory(
        new rtc::RefCountedObject<HLZAudio::hlz_audio_device_module_factory>());
    rtc::scoped_refptr<webrtc::AudioDeviceModule> module = factory->Create();
    ASSERT_TRUE(module);
    ASSERT_EQ(module->Init(), 0);
    ASSERT_EQ(module->SetRecordingDevice(webrtc::AudioDeviceModule::kDefaultCommunicationDevice), 0);
    // No transport is registered and no recording is started: the volume and mute controls are
    // expected to work with the microphone alone.
    ASSERT_EQ(module->InitMicrophone(), 0);
    // Every volume comes back as written, through the server's own volume steps.
    for (uint32_t v = 0; v <= 255; ++v) {
        ASSERT_EQ(module->SetMicrophoneVolume(v), 0);
        // 1000 lies outside 0 to 255, so a call that reports success without writing a value fails
        // the comparison.
        uint32_t volume = 1000;
        ASSERT_EQ(module->MicrophoneVolume(&volume), 0);
        EXPECT_EQ(volume, v);
    }
    for (bool mute : {true, false}) {
        ASSERT_EQ(module->SetMicrophoneMute(mute), 0);
        // Starts as the opposite of the expected answer, so an unwritten result is noticed.
        bool muted = !mute;
        ASSERT_EQ(module->MicrophoneMute(&muted), 0);
        EXPECT_EQ(muted, mute);
    }
    EXPECT_EQ(module->Terminate(), 0);
    module = nullptr;
    compat::coreaudio::setPulseServer("");
}

}  // namespace
}  // namespace audio_test
