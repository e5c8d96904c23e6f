/*
 * Plugs the loopback Core Audio device into the shared module implementation through two
 * overrides: one asks whether the device works here, the other makes it.
 */
#include "library/data_plane/webrtc/audio_device/win32/src/hlz_audio_device_module_win32.h"

#include "library/data_plane/webrtc/audio_device/win32/src/hlz_audio_device_core_win.h"

namespace HLZAudio {

HLZAudioDeviceModuleWin32::HLZAudioDeviceModuleWin32(const AudioLayer audioLayer)
    : webrtc::AudioDeviceModuleImpl(audioLayer, "HLZAudio::HLZAudioDeviceModuleWin32") {}

bool HLZAudioDeviceModuleWin32::CoreAudioIsSupported() {
    return HLZAudioDeviceWindowsCore::CoreAudioIsSupported();
}

// Each call makes a new device, which the caller owns.
std::unique_ptr<webrtc::AudioDeviceGeneric> HLZAudioDeviceModuleWin32::CreateCoreAudioDevice() {
    return std::make_unique<HLZAudioDeviceWindowsCore>();
}

}  // namespace HLZAudio
