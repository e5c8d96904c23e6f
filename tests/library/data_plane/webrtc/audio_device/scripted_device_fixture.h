// The program's core audio device over the scripted engine: a PC whose default playback
// endpoint "Speakers" mixes 48 kHz stereo, with one microphone, on Windows 10 unless a test
// says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "coreaudio/scripted_engine.h"
#include "library/data_plane/webrtc/audio_device/win32/src/hlz_audio_device_core_win.h"
#include "modules/audio_device/audio_device_buffer.h"
#include "tests/library/data_plane/webrtc/audio_device/log_lines.h"
#include "tests/library/data_plane/webrtc/audio_device/recording_transport.h"
#include "win32/keyboard_state.h"
#include "win32/simulation.h"

namespace audio_test {

namespace scripted = compat::coreaudio::scripted;

inline const std::wstring kSpeakers = L"{render}.speakers";
inline const std::wstring kHeadset = L"{render}.headset";
inline const std::wstring kMicrophone = L"{capture}.microphone";

inline scripted::EndpointSpec speakers() {
    scripted::EndpointSpec spec;
    spec.id = kSpeakers;
    spec.name = L"Speakers (Sound Card)";
    spec.flow = eRender;
    spec.supported = {scripted::Format{2, 48000}};
    spec.bufferFrames = 960;
    return spec;
}

inline scripted::EndpointSpec microphone() {
    scripted::EndpointSpec spec;
    spec.id = kMicrophone;
    spec.name = L"Microphone (Sound Card)";
    spec.flow = eCapture;
    spec.supported = {scripted::Format{1, 48000}};
    return spec;
}

// Interleaved 16-bit frames counting up from `first`, one value per frame on every channel.
inline std::vector<BYTE> ramp(uint32_t frames, int channels, int first) {
    std::vector<BYTE> bytes(static_cast<size_t>(frames) * channels * 2);
    auto* samples = reinterpret_cast<int16_t*>(bytes.data());
    for (uint32_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            samples[f * channels + c] = static_cast<int16_t>(first + static_cast<int>(f));
        }
    }
    return bytes;
}

// One hour in 100 ns units.
constexpr LONGLONG kCounterStart = 36000000000LL;
constexpr LONGLONG kCounterFrequency = 10000000;

class ScriptedDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        compat::win32::sim::resetKeyboard();
        // The simulated performance counter stands still; start it well past zero so that packet
        // times taken before "now" stay positive.
        windows->setPerformanceCounter(kCounterStart, kCounterFrequency);
        engine->addEndpoint(speakers());
        engine->addEndpoint(microphone());
        engine->setDefault(eRender, kSpeakers);
        engine->setDefault(eCapture, kMicrophone);
    }

    void TearDown() override {
        device.reset();
        compat::win32::sim::resetKeyboard();
    }

    void makeDevice() {
        device = std::make_unique<HLZAudio::HLZAudioDeviceWindowsCore>();
        device->AttachAudioBuffer(&buffer);
        buffer.RegisterAudioCallback(&transport);
        ASSERT_EQ(device->Init(), webrtc::AudioDeviceGeneric::InitStatus::OK);
    }

    // As the voice engine does it: the default communication device, then InitRecording.
    int32_t initRecording() {
        if (device->SetRecordingDevice(webrtc::AudioDeviceModule::kDefaultCommunicationDevice) != 0) {
            return -1;
        }
        return device->InitRecording();
    }

    int32_t startRecording() {
        const int32_t result = initRecording();
        if (result != 0) {
            return result;
        }
        buffer.StartRecording();
        return device->StartRecording();
    }

    std::vector<scripted::StreamRecord> streamsOn(const std::wstring& id) const {
        std::vector<scripted::StreamRecord> found;
        for (const auto& stream : engine->streams()) {
            if (stream.endpointId == id) {
                found.push_back(stream);
            }
        }
        return found;
    }

    LogLines log;
    compat::win32::sim::Scope windows;
    scripted::Scope engine;
    webrtc::AudioDeviceBuffer buffer;
    RecordingTransport transport;
    std::unique_ptr<HLZAudio::HLZAudioDeviceWindowsCore> device;
};

}  // namespace audio_test
