// Builds the program's audio device module: one HLZAudioDeviceModuleWin32 over the loopback core
// audio device, with its audio buffer attached. The peer connection factory runs Create on
// WebRTC's worker thread.
#ifndef HLZ_AUDIO_DEVICE_MODULE_FACTORY_H_
#define HLZ_AUDIO_DEVICE_MODULE_FACTORY_H_

#include "modules/audio_device/include/audio_device.h"
#include "rtc_base/refcount.h"
#include "rtc_base/scoped_ref_ptr.h"

namespace HLZAudio {

class hlz_audio_device_module_factory : public rtc::RefCountInterface {
public:
    hlz_audio_device_module_factory();

    // Null when the module cannot be built (no Core Audio, or a step failed); WebRTC then uses
    // its own default module.
    rtc::scoped_refptr<webrtc::AudioDeviceModule> Create();

protected:
    ~hlz_audio_device_module_factory() override = default;
};

}  // namespace HLZAudio

#endif  // HLZ_AUDIO_DEVICE_MODULE_FACTORY_H_
