#include "win32/src/hlz_audio_device_core_win.h"

#include "modules/audio_device/win/core_audio_device_log.h"

namespace HLZAudio {
namespace {

const webrtc::CoreAudioLoopbackDevice::Identity kIdentity{
    "HLZAudio::HLZAudioDeviceWindowsCore", "HLZAudioDeviceWindowsCore", "hlz_audio_device_core_win.cc", true};

}  // namespace

HLZAudioDeviceWindowsCore::HLZAudioDeviceWindowsCore() : CoreAudioLoopbackDevice(kIdentity) {}

bool HLZAudioDeviceWindowsCore::CoreAudioIsSupported()
{
    if (!probePlatform(kIdentity)) {
        return false;
    }
    int32_t failures = 0;
    HLZAudioDeviceWindowsCore device;
    if (device.Init() != InitStatus::OK) {
        failures = -1;
    }
    // What recording opens is the default playback endpoint in loopback mode: probe exactly
    // that, not the capture endpoints (which refuse loopback).
    failures |= device.SetRecordingDevice(webrtc::AudioDeviceModule::kDefaultDevice);
    bool available = false;
    failures |= device.RecordingIsAvailable(available);
    if (available) {
        failures |= device.InitMicrophone();
    } else {
        failures |= 1;
    }
    if (failures) {
        CA_LOG_STATIC(kIdentity, LS_WARNING) << "HLZAudioDeviceWindowsCore::CoreAudioIsSupported()"
                                             << " Failed to use Core Audio Recording for device id=" << 0;
    }
    failures |= device.probePlayout();
    failures |= device.Terminate();
    return probeResult(kIdentity, failures);
}

}  // namespace HLZAudio
