// The program's core audio device against the scripted engine: endpoint selection, names and
// ids, volumes and mutes, playout, and the support probe.
#include <cstring>
#include <thread>

#include "modules/audio_device/win/audio_device_core_win.h"
#include "tests/library/data_plane/webrtc/audio_device/scripted_device_fixture.h"

namespace audio_test {
namespace {

using namespace std::chrono_literals;

// Recording is a loopback of the console default playback endpoint, so the selected recording
// device must not change which endpoint is opened. The headset is made the default for
// communications, which means a device that followed the communications role would open kHeadset
// and fail the comparison.
TEST_F(ScriptedDeviceTest, LoopbackRecordsTheDefaultPlaybackEndpointWhateverIsSelected) {
    scripted::EndpointSpec headset = speakers();
    headset.id = kHeadset;
    headset.name = L"Headset";
    engine->addEndpoint(headset);
    engine->setDefault(eRender, eCommunications, kHeadset);
    makeDevice();
    const struct {
        const char* name;
        std::function<int32_t()> select;
    } cases[] = {
        {"communication device",
         [&] { return device->SetRecordingDevice(webrtc::AudioDeviceModule::kDefaultCommunicationDevice); }},
        {"default device", [&] { return device->SetRecordingDevice(webrtc::AudioDeviceModule::kDefaultDevice); }},
        {"microphone index", [&] { return device->SetRecordingDevice(uint16_t{0}); }},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.select(), 0) << c.name;
        ASSERT_EQ(device->InitRecording(), 0) << c.name;
        // Streams accumulate in the engine over the passes, so back() is the one that this pass's
        // InitRecording opened.
        EXPECT_EQ(engine->streams().back().endpointId, kSpeakers) << c.name;
        // 0x60000 is AUDCLNT_STREAMFLAGS_LOOPBACK (0x20000) together with
        // AUDCLNT_STREAMFLAGS_EVENTCALLBACK (0x40000).
        EXPECT_EQ(engine->streams().back().flags, DWORD{0x60000}) << c.name;
        // Stopping gives up the initialised recording, so the next case selects and opens a stream
        // afresh instead of meeting the old one.
        EXPECT_EQ(device->StopRecording(), 0) << c.name;
    }
    EXPECT_EQ(device->SetRecordingDevice(uint16_t{1}), -1);  // one microphone only
}

// The headset is added after the fixture's microphone and so takes capture index 1. That leaves
// index 2 as the first one past the end for recording, and index 1 for playout, where the speakers
// stand alone.
TEST_F(ScriptedDeviceTest, NamesAndIdsOfEndpoints) {
    scripted::EndpointSpec headset = microphone();
    headset.id = L"{capture}.headset";
    headset.name = L"Headset Microphone \u00e9";
    engine->addEndpoint(headset);
    engine->setDefault(eCapture, eCommunications, headset.id);
    makeDevice();
    EXPECT_EQ(device->PlayoutDevices(), 1);
    EXPECT_EQ(device->RecordingDevices(), 2);

    const struct {
        const char* name;
        bool playout;
        // 65535 is -1 as a uint16_t, the value of kDefaultCommunicationDevice, and asks for the
        // default communications endpoint instead of a list position.
        uint16_t index;
        int32_t result;
        // Names come back as UTF-8: the wide character U+00E9 in the headset's name becomes the
        // two bytes C3 A9.
        const char* expectedName;
        const char* expectedGuid;
    } cases[] = {
        {"speakers", true, 0, 0, "Speakers (Sound Card)", "{render}.speakers"},
        {"microphone", false, 0, 0, "Microphone (Sound Card)", "{capture}.microphone"},
        {"default communication capture", false, 65535, 0, "Headset Microphone \xc3\xa9", "{capture}.headset"},
        {"default communication render", true, 65535, 0, "Speakers (Sound Card)", "{render}.speakers"},
        {"playout index past the end", true, 1, -1, "untouched", "untouched"},
        {"recording index past the end", false, 2, -1, "untouched", "untouched"},
    };
    for (const auto& c : cases) {
        char name[webrtc::kAdmMaxDeviceNameSize];
        char guid[webrtc::kAdmMaxGuidSize];
        // The marker text shows whether a call wrote to the buffers. A failing index has to leave
        // both as they were.
        std::strcpy(name, "untouched");
        std::strcpy(guid, "untouched");
        const int32_t result = c.playout ? device->PlayoutDeviceName(c.index, name, guid)
                                         : device->RecordingDeviceName(c.index, name, guid);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_STREQ(name, c.expectedName) << c.name;
        EXPECT_STREQ(guid, c.expectedGuid) << c.name;
    }
    // The name buffer is mandatory, so even a valid index fails without one.
    EXPECT_EQ(device->PlayoutDeviceName(0, nullptr, nullptr), -1);
}

// Asking for index 65535 fails when the capture list cannot be read or is empty, and both output
// buffers then keep their contents.
TEST_F(ScriptedDeviceTest, TheDefaultCommunicationEndpointNeedsAListedEndpoint) {
    makeDevice();
    const struct {
        const char* name;
        std::function<void()> setUp;
    } cases[] = {
        {"the list cannot be read", [&] { engine->failNext(compat::coreaudio::Call::EnumAudioEndpoints, E_FAIL); }},
        {"no capture endpoint", [&] { engine->removeEndpoint(kMicrophone); }},
    };
    // The order of the cases matters: the scripted failure is used up by one call, but the removed
    // microphone stays removed. With the removal first, the other case would fail for lack of an
    // endpoint and prove nothing about the list.
    for (const auto& c : cases) {
        c.setUp();
        char name[webrtc::kAdmMaxDeviceNameSize] = "untouched";
        char guid[webrtc::kAdmMaxGuidSize] = "untouched";
        EXPECT_EQ(device->RecordingDeviceName(65535, name, guid), -1) << c.name;
        EXPECT_STREQ(name, "untouched") << c.name;
        EXPECT_STREQ(guid, "untouched") << c.name;
    }
}

// A problem with the friendly name does not fail the query. The call still returns 0 and delivers
// the endpoint's id, with a placeholder or an empty string for the name.
TEST_F(ScriptedDeviceTest, UnreadableAndOverlongNames) {
    scripted::EndpointSpec spec = speakers();
    // The spec keeps the id of the fixture's speakers, so index 0 below reads this version of the
    // endpoint.
    spec.nameReadable = false;
    engine->addEndpoint(spec);
    scripted::EndpointSpec longName = microphone();
    longName.name = std::wstring(200, L'x');
    engine->addEndpoint(longName);
    makeDevice();
    char name[webrtc::kAdmMaxDeviceNameSize];
    char guid[webrtc::kAdmMaxGuidSize];
    ASSERT_EQ(device->PlayoutDeviceName(0, name, guid), 0);
    EXPECT_STREQ(name, "<Device not available>");
    EXPECT_STREQ(guid, "{render}.speakers");
    // 200 characters do not fit 128 bytes: the conversion fails and the name stays empty.
    ASSERT_EQ(device->RecordingDeviceName(0, name, guid), 0);
    // The buffer still held the placeholder from the playout query, so an empty string here means
    // that the second call overwrote it.
    EXPECT_STREQ(name, "");
    EXPECT_STREQ(guid, "{capture}.microphone");
    EXPECT_TRUE(log.contains("WideCharToMultiByte(CP_UTF8) failed with error code "));
}

// The trace has one line with the HRESULT as a signed decimal and one with the system's message.
// AUDCLNT_E_DEVICE_INVALIDATED is 0x88890004, for example, and is logged as hr=-2004287484.
TEST_F(ScriptedDeviceTest, AFailedCallIsTracedWithItsCodeAndTheSystemsText) {
    makeDevice();
    const struct {
        HRESULT code;
        const char* details;  // the line after the code's
    } cases[] = {
        {AUDCLNT_E_DEVICE_INVALIDATED,
         "Error details: The audio endpoint device has been unplugged, or reconfigured, or disabled.\n"},
        {static_cast<HRESULT>(0x8889FFFF), "Error details: \n"},  // no text for it: the bare line
    };
    for (const auto& c : cases) {
        // Selecting the default recording device looks up the default endpoint, which makes
        // SetRecordingDevice a short way to reach a failing Core Audio call.
        engine->failNext(compat::coreaudio::Call::GetDefaultAudioEndpoint, c.code);
        EXPECT_EQ(device->SetRecordingDevice(webrtc::AudioDeviceModule::kDefaultDevice), -1);
        EXPECT_TRUE(log.contains("Core Audio method failed (hr=" + std::to_string(c.code) + ")\n")) << c.code;
        EXPECT_TRUE(log.contains(c.details)) << c.code;
    }
}

// With loopback capture the "microphone" controls act on the endpoint being recorded, the
// speakers. The real microphone's level and mute have to stay as they were.
TEST_F(ScriptedDeviceTest, MicrophoneVolumeAndMuteAreThePlaybackEndpoints) {
    makeDevice();
    uint32_t volume = 0;
    EXPECT_EQ(device->SetMicrophoneVolume(128), -1);  // microphone not initialised
    EXPECT_EQ(device->MaxMicrophoneVolume(volume), -1);
    ASSERT_EQ(initRecording(), 0);
    EXPECT_EQ(device->SetMicrophoneVolume(256), -1);
    // Every step must survive the conversion to a level between 0.0 and 1.0 and back: 128 is
    // stored as 128/255, about 0.502, and has to read as 128 again. 256 is already outside the
    // range and was refused above.
    for (uint32_t v = 0; v <= 255; ++v) {
        ASSERT_EQ(device->SetMicrophoneVolume(v), 0);
        EXPECT_FLOAT_EQ(engine->volume(kSpeakers), static_cast<float>(v) / 255.0f);
        ASSERT_EQ(device->MicrophoneVolume(volume), 0);
        EXPECT_EQ(volume, v);
    }
    EXPECT_FLOAT_EQ(engine->volume(kMicrophone), 1.0f);
    EXPECT_EQ(device->MaxMicrophoneVolume(volume), 0);
    EXPECT_EQ(volume, 255u);

    bool muted = true;
    ASSERT_EQ(device->SetMicrophoneMute(true), 0);
    EXPECT_TRUE(engine->mute(kSpeakers));
    EXPECT_FALSE(engine->mute(kMicrophone));
    ASSERT_EQ(device->MicrophoneMute(muted), 0);
    EXPECT_TRUE(muted);
    bool available = false;
    EXPECT_EQ(device->MicrophoneMuteIsAvailable(available), 0);
    EXPECT_TRUE(available);
    EXPECT_EQ(device->MicrophoneVolumeIsAvailable(available), 0);
    EXPECT_TRUE(available);
    EXPECT_EQ(device->StopRecording(), 0);
}

// Volume and mute cannot be read until a playout device is selected and the speaker initialised,
// hence the two failures at the start and the order of the calls after them.
TEST_F(ScriptedDeviceTest, SpeakerVolumeIsTheSessionsAndMuteTheEndpoints) {
    makeDevice();
    uint32_t volume = 0;
    bool muted = false;
    EXPECT_EQ(device->SpeakerVolume(volume), -1);
    EXPECT_EQ(device->SpeakerMute(muted), -1);
    ASSERT_EQ(device->SetPlayoutDevice(webrtc::AudioDeviceModule::kDefaultDevice), 0);
    ASSERT_EQ(device->InitSpeaker(), 0);
    EXPECT_EQ(device->SetSpeakerVolume(256), -1);
    for (uint32_t v : {0u, 1u, 128u, 254u, 255u}) {
        ASSERT_EQ(device->SetSpeakerVolume(v), 0);
        ASSERT_EQ(device->SpeakerVolume(volume), 0);
        EXPECT_EQ(volume, v);
    }
    EXPECT_FLOAT_EQ(engine->volume(kSpeakers), 1.0f);  // the endpoint's own volume is left alone
    ASSERT_EQ(device->SetSpeakerMute(true), 0);
    EXPECT_TRUE(engine->mute(kSpeakers));
    ASSERT_EQ(device->SpeakerMute(muted), 0);
    EXPECT_TRUE(muted);
    // Mute was read successfully just before, so a failure now shows that each read goes to the
    // endpoint again and that no remembered value is returned.
    engine->failNext(compat::coreaudio::Call::EndpointVolume, E_FAIL);
    EXPECT_EQ(device->SpeakerMute(muted), -1);
}

// Follows sound from the transport through the buffer into the render stream. The engine's clock
// is moved by hand, so the test decides how many periods the device sees.
TEST_F(ScriptedDeviceTest, PlayoutRendersBlocksFromTheBuffer) {
    makeDevice();
    ASSERT_EQ(device->SetPlayoutDevice(webrtc::AudioDeviceModule::kDefaultDevice), 0);
    ASSERT_EQ(device->InitPlayout(), 0);
    EXPECT_EQ(buffer.PlayoutSampleRate(), 48000);
    // The device is driven directly here, without the module that would start the buffer along
    // with it, so the test starts the buffer itself.
    buffer.StartPlayout();
    ASSERT_EQ(device->StartPlayout(), 0);
    // A second start succeeds without opening anything, which the single stream counted below
    // confirms.
    EXPECT_EQ(device->StartPlayout(), 0);
    const auto render = streamsOn(kSpeakers);
    ASSERT_EQ(render.size(), 1u);
    EXPECT_EQ(render[0].flags, DWORD{AUDCLNT_STREAMFLAGS_EVENTCALLBACK});
    // The buffer starts full of silence; each period frees room for one 10 ms block.
    for (int i = 0; i < 4; ++i) {
        engine->tick(kSpeakers);
        // The device fills the buffer on its own thread. The pause gives it time to answer one
        // period before the next is signalled.
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_GE(transport.waitForPlayRequests(3), 3u);
    const auto played = engine->takePlayed(kSpeakers);
    // Four periods of 480 frames, at 4 bytes for a stereo 16-bit frame, make 7680 bytes. That is
    // 3840 samples, so the last one checked below would be index 3839.
    ASSERT_GE(played.size(), 4u * 480 * 4);
    const auto* samples = reinterpret_cast<const int16_t*>(played.data());
    EXPECT_EQ(samples[0], 0);                         // the silent pre-fill
    EXPECT_EQ(samples[played.size() / 2 - 1], 1000);  // then the transport's sound
    EXPECT_EQ(device->StopPlayout(), 0);
    EXPECT_FALSE(device->Playing());
    // A stopped stream stays in the engine's list and is marked as released, so index 0 is still
    // the stream opened above.
    EXPECT_TRUE(streamsOn(kSpeakers)[0].released);
}

// No format passes the support query, yet the stream would accept mono at 8000 Hz if it were
// initialised anyway. InitPlayout must therefore fail on the query's answer and not go on with
// whichever candidate was tried last.
TEST_F(ScriptedDeviceTest, PlayoutWithoutAnAcceptedFormatFails) {
    scripted::EndpointSpec spec = speakers();
    spec.supported.clear();
    spec.initializeAlso = {scripted::Format{1, 8000}};  // the last candidate
    engine->addEndpoint(spec);
    makeDevice();
    ASSERT_EQ(device->SetPlayoutDevice(webrtc::AudioDeviceModule::kDefaultDevice), 0);
    EXPECT_EQ(device->InitPlayout(), -1);
    EXPECT_FALSE(device->PlayoutIsInitialized());
    EXPECT_EQ(device->StartPlayout(), -1);
    // Starts as true so that the false below must have been written by the call, which itself
    // succeeds: "not available" is an answer and not an error.
    bool available = true;
    EXPECT_EQ(device->PlayoutIsAvailable(available), 0);
    EXPECT_FALSE(available);
}

// Enabling the canceller is accepted, but recording still opens the plain loopback stream on the
// speakers. The setting is refused once recording is initialised, and gain control and noise
// suppression fall to the base class, which logs that they are unsupported.
TEST_F(ScriptedDeviceTest, BuiltInEchoCancellerIsReportedAndNeverUsed) {
    makeDevice();
    EXPECT_TRUE(device->BuiltInAECIsAvailable());
    EXPECT_EQ(device->EnableBuiltInAEC(true), 0);
    EXPECT_FALSE(device->BuiltInAGCIsAvailable());
    EXPECT_EQ(device->EnableBuiltInNS(true), -1);
    EXPECT_TRUE(log.contains("webrtc::AudioDeviceGeneric::BuiltInAGCIsAvailable: Not supported on this platform"));
    EXPECT_TRUE(log.contains("webrtc::AudioDeviceGeneric::EnableBuiltInNS: Not supported on this platform"));
    ASSERT_EQ(initRecording(), 0);
    EXPECT_EQ(streamsOn(kSpeakers)[0].flags, DWORD{0x60000});
    EXPECT_EQ(device->EnableBuiltInAEC(true), -1);  // recording initialised
    EXPECT_EQ(device->StopRecording(), 0);

    // The first device goes before the failure is scripted, so that the failure is left for the
    // second one. Without a canceller, even switching it off is refused.
    device.reset();
    engine->failNext(compat::coreaudio::Call::CreateEchoCanceller, E_FAIL);
    makeDevice();
    EXPECT_FALSE(device->BuiltInAECIsAvailable());
    EXPECT_EQ(device->EnableBuiltInAEC(false), -1);
}

// The endpoint accepts both stereo and mono at 48000 Hz, so the channel count of the opened stream
// shows which of the two the device tried first.
TEST_F(ScriptedDeviceTest, StereoSettingsPickTheChannelOrder) {
    scripted::EndpointSpec spec = speakers();
    spec.supported = {scripted::Format{2, 48000}, scripted::Format{1, 48000}};
    engine->addEndpoint(spec);
    makeDevice();
    bool stereo = false;
    ASSERT_EQ(device->SetStereoRecording(false), 0);
    EXPECT_EQ(device->StereoRecording(stereo), 0);
    EXPECT_FALSE(stereo);
    ASSERT_EQ(initRecording(), 0);
    EXPECT_EQ(engine->streams().back().format.channels, 1);
    EXPECT_EQ(device->StopRecording(), 0);
    ASSERT_EQ(device->SetStereoRecording(true), 0);
    ASSERT_EQ(initRecording(), 0);
    EXPECT_EQ(engine->streams().back().format.channels, 2);
    EXPECT_EQ(device->StopRecording(), 0);
}

// One state of the audio system and the answer that the support probe must give for it.
struct ProbeCase {
    const char* name;
    std::function<void(scripted::Engine&)> setUp;
    bool supported;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in reports in
    // place of the raw bytes of the struct.
    friend void PrintTo(const ProbeCase& c, std::ostream* out) { *out << c.name; }
};

class SupportProbe : public ScriptedDeviceTest, public ::testing::WithParamInterface<ProbeCase> {};

// The probes are static and need no device, so makeDevice is not called. Both run against the same
// engine state and must agree with the case as well as with each other.
TEST_P(SupportProbe, BothDevicesAnswerAlike) {
    GetParam().setUp(*engine);
    EXPECT_EQ(HLZAudio::HLZAudioDeviceWindowsCore::CoreAudioIsSupported(), GetParam().supported);
    EXPECT_EQ(webrtc::AudioDeviceWindowsCore::CoreAudioIsSupported(), GetParam().supported);
}

// Having a microphone is not enough: each unsupported case keeps it and spoils the playback side
// or the service. The last argument turns the case name into the test name, so names must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SupportProbe,
    ::testing::Values(ProbeCase{"PlaybackAndMicrophone", [](scripted::Engine&) {}, true},
                      ProbeCase{"NoPlaybackDevice", [](scripted::Engine& e) { e.removeEndpoint(kSpeakers); }, false},
                      ProbeCase{"ServiceNotRunning", [](scripted::Engine& e) { e.setServiceRunning(false); }, false},
                      ProbeCase{"PlaybackRefusesEveryFormat",
                                [](scripted::Engine& e) {
                                    // The endpoint still exists under its usual id, so this case
                                    // differs from the missing device: it is found, but no format
                                    // can be agreed on.
                                    scripted::EndpointSpec spec = speakers();
                                    spec.supported.clear();
                                    e.addEndpoint(spec);
                                },
                                false}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace audio_test
