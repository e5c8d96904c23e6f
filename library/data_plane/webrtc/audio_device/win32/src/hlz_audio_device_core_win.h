// The program's Windows Core Audio device: recording captures what the default playback
// endpoint plays (loopback), in 10 ms blocks for WebRTC's audio buffer.
#ifndef HLZ_AUDIO_DEVICE_CORE_WIN_H_
#define HLZ_AUDIO_DEVICE_CORE_WIN_H_

#include "modules/audio_device/win/core_audio_device.h"

namespace HLZAudio {

class HLZAudioDeviceWindowsCore : public webrtc::CoreAudioLoopbackDevice {
public:
    HLZAudioDeviceWindowsCore();

    // Core Audio works here when the default playback endpoint can be recorded in loopback mode
    // and every active render endpoint can play.
    static bool CoreAudioIsSupported();
};

}  // namespace HLZAudio

#endif  // HLZ_AUDIO_DEVICE_CORE_WIN_H_
