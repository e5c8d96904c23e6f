// The program's audio device module for Windows: drives exactly one device, the loopback core
// audio device, and adds no audio logic of its own (see webrtc::AudioDeviceModuleImpl).
#ifndef HLZ_AUDIO_DEVICE_MODULE_WIN32_H_
#define HLZ_AUDIO_DEVICE_MODULE_WIN32_H_

#include <memory>

#include "modules/audio_device/audio_device_impl.h"

namespace HLZAudio {

class HLZAudioDeviceModuleWin32 : public webrtc::AudioDeviceModuleImpl {
public:
    explicit HLZAudioDeviceModuleWin32(const AudioLayer audioLayer);

protected:
    bool CoreAudioIsSupported() override;
    std::unique_ptr<webrtc::AudioDeviceGeneric> CreateCoreAudioDevice() override;
};

}  // namespace HLZAudio

#endif  // HLZ_AUDIO_DEVICE_MODULE_WIN32_H_
