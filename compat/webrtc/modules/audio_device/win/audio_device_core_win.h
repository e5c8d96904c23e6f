// WebRTC's Windows Core Audio device, built for this system with the loopback change: recording
// captures what the default playback endpoint plays. WebRTC's default audio device module
// creates it when the program supplies no module of its own.
#ifndef MODULES_AUDIO_DEVICE_WIN_AUDIO_DEVICE_CORE_WIN_H_
#define MODULES_AUDIO_DEVICE_WIN_AUDIO_DEVICE_CORE_WIN_H_

#include "modules/audio_device/win/core_audio_device.h"

namespace webrtc {

class AudioDeviceWindowsCore : public CoreAudioLoopbackDevice {
public:
    AudioDeviceWindowsCore();

    // WebRTC's support test: every active capture endpoint (each of which, in loopback mode,
    // records the default playback endpoint) and every active render endpoint must initialise.
    static bool CoreAudioIsSupported();
};

}  // namespace webrtc

#endif  // MODULES_AUDIO_DEVICE_WIN_AUDIO_DEVICE_CORE_WIN_H_
