// The program's core audio device against the scripted engine: formats, stream flags, 10 ms
// blocks, delays, silence, typing status, the threads' starts, stops and time-outs.
#include <chrono>
#include <optional>
#include <thread>

#include "tests/library/data_plane/webrtc/audio_device/scripted_device_fixture.h"

namespace audio_test {
namespace {

using namespace std::chrono_literals;
using Format = scripted::Format;

// Runs the audio device against a scripted engine, so packets, clock periods and failures happen
// when a test asks for them. A test usually scripts an endpoint, makes the device, initialises and
// starts one side, then feeds it with deliver() for capture or tick() for rendering. The device's
// own threads answer, so results are awaited through the transport or the log, or polled. The main
// rules checked are the 10 ms block, what each start and stop returns, and when a stream is
// released.
struct FormatCase {
    const char* name;
    std::vector<Format> supported;
    // The nearest format the engine offers when it refuses one; empty when it offers none.
    std::optional<Format> closest;
    // Formats that initialisation accepts although the support query did not.
    std::vector<Format> initializeAlso;
    int32_t result;
    Format expected;  // the stream's format, when result is 0
    friend void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }
};

class CaptureFormat : public ScriptedDeviceTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(CaptureFormat, NegotiatesTheRecordedFormatAndItsBlocks) {
    const FormatCase& c = GetParam();
    scripted::EndpointSpec spec = speakers();
    spec.supported = c.supported;
    spec.closestMatch = c.closest;
    spec.initializeAlso = c.initializeAlso;
    spec.bufferFrames = 4800;
    engine->addEndpoint(spec);
    makeDevice();
    ASSERT_EQ(initRecording(), c.result);
    const auto streams = streamsOn(kSpeakers);
    // A refused negotiation may have opened streams while trying; whatever it opened has to be
    // released again. No stream at all also passes.
    if (c.result != 0) {
        EXPECT_FALSE(device->RecordingIsInitialized());
        for (const auto& stream : streams) {
            EXPECT_TRUE(stream.released);
        }
        return;
    }
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].format, c.expected);
    EXPECT_EQ(buffer.RecordingSampleRate(), static_cast<int32_t>(c.expected.rate));
    EXPECT_EQ(buffer.RecordingChannels(), c.expected.channels);

    buffer.StartRecording();
    ASSERT_EQ(device->StartRecording(), 0);
    // A hundredth of a second in frames: 480 at 48000, 441 at 44100, 80 at 8000. One packet of
    // that size has to give a full block.
    const uint32_t block = c.expected.rate / 100;
    engine->deliver(kSpeakers, ramp(block, c.expected.channels, 0), block);
    ASSERT_GE(transport.waitForBlocks(1), 1u);
    const Block first = transport.blocks().front();
    EXPECT_EQ(first.frames, block);
    EXPECT_EQ(first.channels, c.expected.channels);
    EXPECT_EQ(first.rate, c.expected.rate);
    EXPECT_EQ(device->StopRecording(), 0);
}

// A closest match is taken only in 16-bit form, so this float one leads to -1.
const Format kFloatStereo{2, 48000, 32, true};

// The order of preference shows in the second case: 48000 mono beats 44100 stereo, so a rate is
// tried with its channel counts before the next rate. When the result is -1 the expected format is
// left empty, since the test returns before it is compared.
INSTANTIATE_TEST_SUITE_P(
    Candidates, CaptureFormat,
    ::testing::Values(FormatCase{"StereoAt48k", {{2, 48000}}, std::nullopt, {}, 0, {2, 48000}},
                      FormatCase{
                          "FirstRateWinsOverChannels", {{1, 48000}, {2, 44100}}, std::nullopt, {}, 0, {1, 48000}},
                      FormatCase{"StereoAt44k1", {{2, 44100}}, std::nullopt, {}, 0, {2, 44100}},
                      FormatCase{"MonoAt16k", {{1, 16000}}, std::nullopt, {}, 0, {1, 16000}},
                      FormatCase{"FourChannelsAt96k", {{4, 96000}}, std::nullopt, {}, 0, {4, 96000}},
                      FormatCase{"LastCandidate", {{4, 8000}}, std::nullopt, {}, 0, {4, 8000}},
                      FormatCase{"FallbackAcceptedByTheEngine", {}, std::nullopt, {{2, 48000}}, 0, {2, 48000}},
                      FormatCase{"FallbackTakesA16BitClosestMatch", {}, Format{2, 32000}, {}, 0, {2, 32000}},
                      FormatCase{"FloatClosestMatchIsRefused", {}, kFloatStereo, {}, -1, {}},
                      FormatCase{"NothingAccepted", {}, std::nullopt, {}, -1, {}}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

struct VersionCase {
    DWORD major;
    std::vector<DWORD> flags;  // of the streams on the playback endpoint, in order
    friend void PrintTo(const VersionCase& c, std::ostream* out) { *out << "Windows " << c.major; }
};

class StreamFlags : public ScriptedDeviceTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(StreamFlags, FollowTheWindowsVersion) {
    // Set before makeDevice() so the device sees this version from its start.
    windows->setVersion(GetParam().major, 0, 0);
    makeDevice();
    ASSERT_EQ(startRecording(), 0);
    const auto streams = streamsOn(kSpeakers);
    ASSERT_EQ(streams.size(), GetParam().flags.size());
    for (size_t i = 0; i < streams.size(); ++i) {
        EXPECT_EQ(streams[i].flags, GetParam().flags[i]) << i;
        EXPECT_TRUE(streams[i].started) << i;
        // The event belongs to the stream that signals it.
        EXPECT_EQ(streams[i].eventHandleSet, (streams[i].flags & AUDCLNT_STREAMFLAGS_EVENTCALLBACK) != 0) << i;
    }
    // What is recorded is the sound being played, so the microphone gets no stream.
    EXPECT_TRUE(streamsOn(kMicrophone).empty());

    // Before Windows 10 the render stream's period paces the capture; from 10 on, the packet's event.
    engine->deliver(kSpeakers, ramp(480, 2, 0), 480, 0, GetParam().major >= 10);
    if (GetParam().major < 10) {
        engine->tick(kSpeakers);
    }
    // 400 ms is shorter than the half-second poll, so it is the event, not the poll, that is
    // expected to bring the block in time.
    EXPECT_EQ(transport.waitForBlocks(1, 400ms), 1u);

    ASSERT_EQ(device->StopRecording(), 0);
    // A fresh query, because streams above is a copy from before the stop.
    for (const auto& stream : streamsOn(kSpeakers)) {
        EXPECT_FALSE(stream.started);
        EXPECT_TRUE(stream.released);
    }
}

// 0x60000 is 0x20000 and 0x40000 together: from version 10 one stream carries both flags, where
// version 6 splits them over two.
INSTANTIATE_TEST_SUITE_P(Versions, StreamFlags,
                         ::testing::Values(VersionCase{6, {0x20000, 0x40000}}, VersionCase{10, {0x60000}},
                                           VersionCase{11, {0x60000}}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                             return "Windows" + std::to_string(info.param.major);
                         });

TEST_F(ScriptedDeviceTest, DeliversExactBlocksAndCarriesTheRemainder) {
    scripted::EndpointSpec spec = speakers();
    spec.bufferFrames = 4800;  // room for every packet, however late the thread drains
    engine->addEndpoint(spec);
    makeDevice();
    ASSERT_EQ(startRecording(), 0);
    // Five packets of 448 frames: 2240 frames, four blocks of 480 and 320 frames left over.
    for (int p = 0; p < 5; ++p) {
        engine->deliver(kSpeakers, ramp(448, 2, p * 448), 448);
    }
    ASSERT_EQ(transport.waitForBlocks(4), 4u);
    // 160 more frames complete the remainder to exactly one more block: the five blocks then run
    // 0 to 2399 without a gap, which no extra, lost or repeated block allows.
    engine->deliver(kSpeakers, ramp(160, 2, 2240), 160);
    ASSERT_EQ(transport.waitForBlocks(5), 5u);
    const auto blocks = transport.blocks();
    ASSERT_EQ(blocks.size(), 5u);
    for (size_t b = 0; b < blocks.size(); ++b) {
        ASSERT_EQ(blocks[b].frames, 480u);
        // First and last frame of each block, both channels. ramp() counts frames, so a value
        // tells its place in the input: block 4, frame 479 must hold 4 * 480 + 479 = 2399.
        for (size_t f = 0; f < 480; f += 479) {
            EXPECT_EQ(blocks[b].samples[f * 2], static_cast<int16_t>(b * 480 + f)) << b;
            EXPECT_EQ(blocks[b].samples[f * 2 + 1], static_cast<int16_t>(b * 480 + f)) << b;
        }
    }
    // The next 160 frames complete the fifth block from the carried remainder.
    engine->deliver(kSpeakers, ramp(160, 2, 2240), 160);
    ASSERT_EQ(transport.waitForBlocks(5), 5u);
    EXPECT_EQ(transport.blocks()[4].samples[0], static_cast<int16_t>(1920));
    EXPECT_EQ(transport.blocks()[4].samples[479 * 2], static_cast<int16_t>(2399));
}

TEST_F(ScriptedDeviceTest, RecordingDelayFallsByTenPerBlockOfOnePacket) {
    scripted::EndpointSpec spec = speakers();
    spec.bufferFrames = 1920;
    engine->addEndpoint(spec);
    makeDevice();
    ASSERT_EQ(startRecording(), 0);
    engine->deliver(kSpeakers, ramp(1440, 2, 0), 1440);
    ASSERT_EQ(transport.waitForBlocks(3), 3u);
    const auto blocks = transport.blocks();
    // Three blocks from one packet: the first carries the packet's whole age (about 30 ms).
    EXPECT_GE(blocks[0].delayMs, 20u);
    EXPECT_LE(blocks[0].delayMs, 200u);
    // Each later block begins 480 frames, or 10 ms, later in the packet and is that much younger.
    // A packet of 1440 frames gives delays d, d - 10 and d - 20.
    EXPECT_EQ(blocks[1].delayMs, blocks[0].delayMs - 10);
    EXPECT_EQ(blocks[2].delayMs, blocks[0].delayMs - 20);
}

TEST_F(ScriptedDeviceTest, SilentPacketsArriveAsZeros) {
    makeDevice();
    ASSERT_EQ(startRecording(), 0);
    // The ramp starts at 1, so the packet's own data holds no zero: 960 zeros, two channels of 480
    // frames, can only come from honouring the silent flag.
    engine->deliver(kSpeakers, ramp(480, 2, 1), 480, AUDCLNT_BUFFERFLAGS_SILENT);
    ASSERT_EQ(transport.waitForBlocks(1), 1u);
    const Block block = transport.blocks()[0];
    EXPECT_EQ(block.frames, 480u);
    EXPECT_EQ(std::count(block.samples.begin(), block.samples.end(), 0), 960);
}

TEST_F(ScriptedDeviceTest, TypingStatusCoversTheKeysFromSpaceTo143) {
    makeDevice();
    ASSERT_EQ(startRecording(), 0);
    // 65, 32 and 143 lie inside the range 32 to 143; 16, 27 and 144 lie outside, 144 just past its
    // end.
    const struct {
        int key;
        bool typing;
    } cases[] = {{0x41, true}, {0x20, true}, {143, true}, {0x10, false}, {144, false}, {0x1B, false}};
    size_t delivered = 0;
    for (const auto& c : cases) {
        // The key is up again before the packet arrives, so the press must be remembered until the
        // next block rather than read as a held key.
        compat::win32::sim::pressKey(c.key);
        compat::win32::sim::releaseKey(c.key);
        engine->deliver(kSpeakers, ramp(480, 2, 0), 480);
        // Waiting for each block before the next key keeps a press from being counted in the wrong
        // block.
        ASSERT_EQ(transport.waitForBlocks(++delivered), delivered);
        EXPECT_EQ(transport.blocks().back().keyPressed, c.typing) << c.key;
    }
    // A press counts once: the next block, with no new press, is not typing.
    engine->deliver(kSpeakers, ramp(480, 2, 0), 480);
    ASSERT_EQ(transport.waitForBlocks(++delivered), delivered);
    EXPECT_FALSE(transport.blocks().back().keyPressed);
}

TEST_F(ScriptedDeviceTest, IdleLoopbackKeepsPollingWithoutEvents) {
    makeDevice();
    ASSERT_EQ(startRecording(), 0);
    // Nothing plays: no event, no block, and the thread keeps running past the 500 ms guard,
    // quietly.
    EXPECT_EQ(transport.waitForBlocks(1, 700ms), 0u);
    EXPECT_TRUE(device->Recording());
    EXPECT_FALSE(log.contains("timed out"));
    EXPECT_FALSE(log.contains("Recording error"));
    // A packet that never signals is drained by the next half-second poll.
    engine->deliver(kSpeakers, ramp(480, 2, 0), 480, 0, false);
    // One poll period plus a margin; no event is there to wake the thread sooner.
    EXPECT_EQ(transport.waitForBlocks(1, 1500ms), 1u);
    EXPECT_EQ(device->StopRecording(), 0);
}

TEST_F(ScriptedDeviceTest, StartsOnceAndStartsAgainAfterAStop) {
    makeDevice();
    EXPECT_EQ(device->StartRecording(), -1);  // not initialised
    ASSERT_EQ(startRecording(), 0);
    EXPECT_EQ(device->InitRecording(), -1);  // running
    // A second start is accepted but does nothing: the stream's start count stays 1.
    EXPECT_EQ(device->StartRecording(), 0);
    ASSERT_EQ(streamsOn(kSpeakers).size(), 1u);
    EXPECT_EQ(streamsOn(kSpeakers)[0].starts, 1);

    EXPECT_EQ(device->StopRecording(), 0);
    EXPECT_FALSE(device->Recording());
    // A stop also undoes the initialisation, so each new start needs InitRecording() first.
    // Stopping again is still a success.
    EXPECT_FALSE(device->RecordingIsInitialized());
    EXPECT_EQ(device->StopRecording(), 0);

    ASSERT_EQ(startRecording(), 0);
    engine->deliver(kSpeakers, ramp(480, 2, 0), 480);
    EXPECT_EQ(transport.waitForBlocks(1), 1u);
    // Released streams stay in the list, so the second run shows up as a second entry.
    EXPECT_EQ(streamsOn(kSpeakers).size(), 2u);
}

TEST_F(ScriptedDeviceTest, InitRecordingTwiceKeepsTheClients) {
    makeDevice();
    ASSERT_EQ(initRecording(), 0);
    // The repeated call succeeds and reuses the stream. StopRecording() releases it though
    // recording never started.
    ASSERT_EQ(device->InitRecording(), 0);
    EXPECT_EQ(streamsOn(kSpeakers).size(), 1u);
    EXPECT_EQ(device->StopRecording(), 0);
    EXPECT_TRUE(streamsOn(kSpeakers)[0].released);
}

TEST_F(ScriptedDeviceTest, AStopThatTimesOutKeepsTheThreadUntilItEnds) {
    makeDevice();
    ASSERT_EQ(startRecording(), 0);
    transport.setBlocking(true);
    engine->deliver(kSpeakers, ramp(480, 2, 0), 480);
    // The capture thread is now known to sit inside the transport's callback, so the stop below is
    // sure to run out of time.
    ASSERT_TRUE(transport.waitForHeldCall());

    // A timed-out stop returns -1, yet Recording() is false afterwards while the thread lives on.
    EXPECT_EQ(device->StopRecording(), -1);
    EXPECT_TRUE(log.contains("failed to close down webrtc_core_audio_capture_thread"));
    EXPECT_FALSE(device->Recording());
    // The stuck thread still holds the clients: no new initialisation may take them away.
    EXPECT_EQ(initRecording(), -1);
    EXPECT_FALSE(streamsOn(kSpeakers)[0].released);

    transport.setBlocking(false);
    // The thread releases its stream by itself once it gets free; up to 100 looks of 20 ms give it
    // two seconds.
    for (int i = 0; i < 100 && !streamsOn(kSpeakers)[0].released; ++i) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(streamsOn(kSpeakers)[0].released);
    ASSERT_EQ(initRecording(), 0);
    buffer.StartRecording();
    ASSERT_EQ(device->StartRecording(), 0);
    engine->deliver(kSpeakers, ramp(480, 2, 0), 480);
    // The held block counts as the first, the new packet's as the second.
    EXPECT_GE(transport.waitForBlocks(2), 2u);
}

TEST_F(ScriptedDeviceTest, AFailedPacketEndsTheThreadUntilStopped) {
    makeDevice();
    ASSERT_EQ(startRecording(), 0);
    // One failing packet fetch ends the thread, which releases the stream but leaves Recording()
    // true. StopRecording() still returns 0 although the thread has already ended.
    engine->failNext(compat::coreaudio::Call::CaptureGetBuffer, AUDCLNT_E_DEVICE_INVALIDATED);
    engine->deliver(kSpeakers, ramp(480, 2, 0), 480);
    for (int i = 0; i < 100 && !streamsOn(kSpeakers)[0].released; ++i) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(streamsOn(kSpeakers)[0].released);
    EXPECT_TRUE(device->Recording());  // until StopRecording
    EXPECT_EQ(device->StopRecording(), 0);
    EXPECT_FALSE(device->Recording());
}

TEST_F(ScriptedDeviceTest, APacketLargerThanTheBufferIsCutToTheSyncBuffer) {
    scripted::EndpointSpec spec = speakers();
    // The engine can hold the packet of 1440 frames, but the device is told 300 and sizes its sync
    // buffer to twice that.
    spec.bufferFrames = 1920;
    spec.reportedBufferFrames = 300;  // sync buffer of 600 frames
    engine->addEndpoint(spec);
    makeDevice();
    ASSERT_EQ(startRecording(), 0);
    engine->deliver(kSpeakers, ramp(1440, 2, 0), 1440);
    ASSERT_EQ(transport.waitForBlocks(1), 1u);
    // Of the cut packet 120 frames are left (480 to 599); a marker packet counting from 10000
    // follows them at once in the next block, so no frame beyond the sync buffer was kept.
    engine->deliver(kSpeakers, ramp(360, 2, 10000), 360);
    ASSERT_EQ(transport.waitForBlocks(2), 2u);
    const auto blocks = transport.blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].samples[0], 0);
    EXPECT_EQ(blocks[0].samples[479 * 2], 479);
    EXPECT_EQ(blocks[1].samples[0], 480);
    EXPECT_EQ(blocks[1].samples[119 * 2], 599);
    EXPECT_EQ(blocks[1].samples[120 * 2], 10000);
    // 120 carried frames leave room for 360 marker frames: 10000 to 10359.
    EXPECT_EQ(blocks[1].samples[479 * 2], 10359);
}

struct StartFailureCase {
    const char* name;
    // True tests the render side, false the capture side.
    bool playout;
    const char* notStarted;  // the start's line after its 1000 ms wait
    const char* ended;       // the thread's own last line
    friend void PrintTo(const StartFailureCase& c, std::ostream* out) { *out << c.name; }
};

class AStartThatFails : public ScriptedDeviceTest, public ::testing::WithParamInterface<StartFailureCase> {};

TEST_P(AStartThatFails, ReturnsMinusOneAfterItsWaitAndTheStopEndsIt) {
    const StartFailureCase& c = GetParam();
    makeDevice();
    if (c.playout) {
        ASSERT_EQ(device->SetPlayoutDevice(webrtc::AudioDeviceModule::kDefaultDevice), 0);
        ASSERT_EQ(device->InitPlayout(), 0);
    } else {
        ASSERT_EQ(initRecording(), 0);
    }
    // Armed after the initialisation, so it is the stream's start that fails.
    engine->failNext(compat::coreaudio::Call::Start, AUDCLNT_E_DEVICE_INVALIDATED);
    EXPECT_EQ(c.playout ? device->StartPlayout() : device->StartRecording(), -1);
    EXPECT_FALSE(c.playout ? device->Playing() : device->Recording());
    EXPECT_TRUE(log.contains(c.notStarted));
    // This line comes from the audio thread, which may write it after the start has returned,
    // hence waitFor() and not contains().
    EXPECT_TRUE(log.waitFor(c.ended));
    EXPECT_TRUE(log.contains("Core Audio method failed (hr=" + std::to_string(AUDCLNT_E_DEVICE_INVALIDATED) + ")"));
    // After a failed start the stop still returns 0 and clears the initialisation, for either
    // side.
    EXPECT_EQ(c.playout ? device->StopPlayout() : device->StopRecording(), 0);
    EXPECT_FALSE(c.playout ? device->PlayoutIsInitialized() : device->RecordingIsInitialized());
}

INSTANTIATE_TEST_SUITE_P(Sides, AStartThatFails,
                         ::testing::Values(StartFailureCase{"Recording", false, "capturing did not start up properly",
                                                            "Recording error: capturing thread has ended pre-maturely"},
                                           StartFailureCase{"Playout", true, "rendering did not start up properly",
                                                            "Playout error: rendering thread has ended pre-maturely"}),
                         [](const ::testing::TestParamInfo<StartFailureCase>& info) { return info.param.name; });

TEST_F(ScriptedDeviceTest, PlayoutWithoutEventsEndsTheRenderThreadAfterHalfASecond) {
    makeDevice();
    ASSERT_EQ(device->SetPlayoutDevice(webrtc::AudioDeviceModule::kDefaultDevice), 0);
    ASSERT_EQ(device->InitPlayout(), 0);
    // StartPlayout() succeeds without a period; it is the running thread that gives up when its
    // event stays away, unlike capture, which goes on polling.
    ASSERT_EQ(device->StartPlayout(), 0);
    // No device period ever passes.
    EXPECT_TRUE(log.waitFor("render event timed out after 0.5 seconds"));
    EXPECT_TRUE(log.waitFor("Playout error: rendering thread has ended pre-maturely"));
    EXPECT_TRUE(device->Playing());  // until StopPlayout
    EXPECT_EQ(device->StopPlayout(), 0);
    EXPECT_TRUE(log.contains("webrtc_core_audio_render_thread is now closed"));
    EXPECT_FALSE(device->Playing());
    EXPECT_TRUE(streamsOn(kSpeakers)[0].released);
}

TEST_F(ScriptedDeviceTest, APlayoutStopThatTimesOutKeepsTheThreadUntilItEnds) {
    makeDevice();
    ASSERT_EQ(device->SetPlayoutDevice(webrtc::AudioDeviceModule::kDefaultDevice), 0);
    ASSERT_EQ(device->InitPlayout(), 0);
    buffer.StartPlayout();
    ASSERT_EQ(device->StartPlayout(), 0);
    transport.setBlocking(true);
    // One device period makes the render thread ask for data, and the transport holds it in that
    // request.
    engine->tick(kSpeakers);
    ASSERT_TRUE(transport.waitForHeldCall());

    EXPECT_EQ(device->StopPlayout(), -1);
    EXPECT_TRUE(log.contains("failed to close down webrtc_core_audio_render_thread"));
    EXPECT_FALSE(device->Playing());
    EXPECT_EQ(device->InitPlayout(), -1);
    // The refused InitPlayout() opened no second stream beside the one the stuck thread uses.
    EXPECT_EQ(streamsOn(kSpeakers).size(), 1u);

    transport.setBlocking(false);
    // A new initialisation works only after the thread has ended, so its last line is awaited
    // first.
    EXPECT_TRUE(log.waitFor("_Rendering thread is now terminated properly"));
    ASSERT_EQ(device->InitPlayout(), 0);
    EXPECT_TRUE(streamsOn(kSpeakers)[0].released);
    ASSERT_EQ(device->StartPlayout(), 0);
    engine->tick(kSpeakers);
    EXPECT_GE(transport.waitForPlayRequests(2), 2u);
    EXPECT_EQ(device->StopPlayout(), 0);
}

TEST_F(ScriptedDeviceTest, PlayoutDelayStartsFromTheBufferAndFollowsTheClock) {
    scripted::EndpointSpec spec = speakers();  // 960 frames, a 10 ms period
    // In units of 100 ns: 50000 is 5 ms.
    spec.latency = 50000;
    engine->addEndpoint(spec);
    makeDevice();
    ASSERT_EQ(device->SetPlayoutDevice(webrtc::AudioDeviceModule::kDefaultDevice), 0);
    ASSERT_EQ(device->InitPlayout(), 0);
    buffer.StartPlayout();
    ASSERT_EQ(device->StartPlayout(), 0);
    uint16_t delay = 0;
    // Two blocks of buffer, plus latency and period: 20 + (5 + 10) ms.
    ASSERT_EQ(device->PlayoutDelay(delay), 0);
    EXPECT_EQ(delay, 35);
    // One period played, one block written: 1440 frames written, 480 played, 20 ms queued.
    engine->tick(kSpeakers);
    // The render thread updates the delay in its own time, so it is polled for about a second at
    // most.
    for (int i = 0; i < 100 && delay != 20; ++i) {
        std::this_thread::sleep_for(10ms);
        ASSERT_EQ(device->PlayoutDelay(delay), 0);
    }
    // The clock-based value counts queued frames only: 960 at 48000 is 20 ms, with no latency or
    // period added.
    EXPECT_EQ(delay, 20);
    EXPECT_EQ(device->StopPlayout(), 0);
    ASSERT_EQ(device->PlayoutDelay(delay), 0);
    // Stopping resets the delay to 0.
    EXPECT_EQ(delay, 0);
}

}  // namespace
}  // namespace audio_test
