#include "modules/audio_device/win/audio_device_core_win.h"

#include "modules/audio_device/win/core_audio_device_log.h"

namespace webrtc {
namespace {

const CoreAudioLoopbackDevice::Identity kIdentity{"webrtc::AudioDeviceWindowsCore", "AudioDeviceWindowsCore",
                                                  "audio_device_core_win.cc", false};

}  // namespace

AudioDeviceWindowsCore::AudioDeviceWindowsCore() : CoreAudioLoopbackDevice(kIdentity) {}

bool AudioDeviceWindowsCore::CoreAudioIsSupported()
{
    if (!probePlatform(kIdentity)) {
        return false;
    }
    int32_t failures = 0;
    AudioDeviceWindowsCore device;
    if (device.Init() != InitStatus::OK) {
        failures = -1;
    }
    const int16_t recordingDevices = device.RecordingDevices();
    for (int i = 0; i < recordingDevices; ++i) {
        failures |= device.SetRecordingDevice(static_cast<uint16_t>(i));
        bool available = false;
        failures |= device.RecordingIsAvailable(available);
        if (available) {
            failures |= device.InitMicrophone();
        } else {
            failures |= 1;
        }
        if (failures) {
            CA_LOG_STATIC(kIdentity, LS_WARNING) << "AudioDeviceWindowsCore::CoreAudioIsSupported()"
                                                 << " Failed to use Core Audio Recording for device id=" << i;
        }
    }
    failures |= device.probePlayout();
    failures |= device.Terminate();
    return probeResult(kIdentity, failures);
}

}  // namespace webrtc
