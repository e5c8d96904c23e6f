/*
 * Gives the loopback device its names for the log and picks the support test that tries the
 * capture endpoints; the audio work itself is inherited from CoreAudioLoopbackDevice.
 */
#include "modules/audio_device/win/audio_device_core_win.h"

namespace webrtc {
namespace {

const CoreAudioLoopbackDevice::Identity kIdentity{"webrtc::AudioDeviceWindowsCore", "AudioDeviceWindowsCore",
                                                  "audio_device_core_win.cc", false};

}  // namespace

AudioDeviceWindowsCore::AudioDeviceWindowsCore() : CoreAudioLoopbackDevice(kIdentity) {}

bool AudioDeviceWindowsCore::CoreAudioIsSupported() {
    return probeSupport<AudioDeviceWindowsCore>(kIdentity, RecordingProbe::EveryCaptureEndpoint);
}

}  // namespace webrtc
