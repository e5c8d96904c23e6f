#include "library/data_plane/webrtc/audio_device/win32/src/hlz_audio_device_core_win.h"

namespace HLZAudio {
namespace {

const webrtc::CoreAudioLoopbackDevice::Identity kIdentity{
    "HLZAudio::HLZAudioDeviceWindowsCore", "HLZAudioDeviceWindowsCore", "hlz_audio_device_core_win.cc", true};

}  // namespace

HLZAudioDeviceWindowsCore::HLZAudioDeviceWindowsCore() : CoreAudioLoopbackDevice(kIdentity) {}

bool HLZAudioDeviceWindowsCore::CoreAudioIsSupported() {
    // What recording opens is the default playback endpoint in loopback mode: probe exactly
    // that, not the capture endpoints (which refuse loopback).
    return probeSupport<HLZAudioDeviceWindowsCore>(kIdentity, RecordingProbe::DefaultLoopback);
}

}  // namespace HLZAudio
