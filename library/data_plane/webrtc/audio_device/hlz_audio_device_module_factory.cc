/*
 * Builds the audio device module in stages and hands it out only when each stage has succeeded.
 */
#include "library/data_plane/webrtc/audio_device/hlz_audio_device_module_factory.h"

#include "library/data_plane/webrtc/audio_device/win32/src/hlz_audio_device_module_win32.h"
#include "rtc_base/logging.h"
#include "rtc_base/refcountedobject.h"

namespace HLZAudio {

hlz_audio_device_module_factory::hlz_audio_device_module_factory() {
    RTC_LOG(LS_VERBOSE) << "HLZAudio::hlz_audio_device_module_factory::hlz_audio_device_module_factory";
}

rtc::scoped_refptr<webrtc::AudioDeviceModule> hlz_audio_device_module_factory::Create() {
    RTC_LOG(LS_INFO) << "HLZAudio::hlz_audio_device_module_factory::Create";
    // RefCountedObject supplies the reference counting that the module class leaves abstract.
    rtc::scoped_refptr<HLZAudioDeviceModuleWin32> module(
        new rtc::RefCountedObject<HLZAudioDeviceModuleWin32>(webrtc::AudioDeviceModule::kPlatformDefaultAudio));
    // The stages run in this order, and the first -1 skips the rest. Returning null then drops the
    // only reference held here.
    if (module->CheckPlatform() == -1 || module->CreatePlatformSpecificObjects() == -1 ||
        module->AttachAudioBuffer() == -1) {
        return nullptr;
    }
    return module;
}

}  // namespace HLZAudio
