// webrtc::AudioDeviceGeneric: one platform's sound device under an audio device module.
#ifndef MODULES_AUDIO_DEVICE_AUDIO_DEVICE_GENERIC_H_
#define MODULES_AUDIO_DEVICE_AUDIO_DEVICE_GENERIC_H_

#include <cstdint>

#include "modules/audio_device/audio_device_buffer.h"
#include "modules/audio_device/include/audio_device.h"

namespace webrtc {

// AudioDeviceModuleImpl drives a device through this interface and checks its own initialized
// state first, except for ActiveAudioLayer, Init and AttachAudioBuffer. Integer methods signal
// failure with -1, and results come back through reference parameters.
class AudioDeviceGeneric {
public:
    // Result of Init, recorded in the metrics.
    enum class InitStatus { OK = 0, PLAYOUT_ERROR = 1, RECORDING_ERROR = 2, OTHER_ERROR = 3, NUM_STATUSES = 4 };

    // May be called before Init, so an answer must not depend on a completed initialization.
    virtual int32_t ActiveAudioLayer(AudioDeviceModule::AudioLayer& audioLayer) const = 0;

    // Any status but OK makes the module's Init return -1. The number is also a histogram sample
    // bounded by NUM_STATUSES, so an added status needs a value below that bound.
    virtual InitStatus Init() = 0;
    virtual int32_t Terminate() = 0;
    virtual bool Initialized() const = 0;

    virtual int16_t PlayoutDevices() = 0;
    virtual int16_t RecordingDevices() = 0;
    // The module checks name but passes guid on unchecked, so guid can be null here.
    virtual int32_t PlayoutDeviceName(uint16_t index, char name[kAdmMaxDeviceNameSize], char guid[kAdmMaxGuidSize]) = 0;
    virtual int32_t RecordingDeviceName(uint16_t index, char name[kAdmMaxDeviceNameSize],
                                        char guid[kAdmMaxGuidSize]) = 0;

    // Devices are chosen either by index or by a Windows device type; the overloads are told apart
    // by argument type.
    virtual int32_t SetPlayoutDevice(uint16_t index) = 0;
    virtual int32_t SetPlayoutDevice(AudioDeviceModule::WindowsDeviceType device) = 0;
    virtual int32_t SetRecordingDevice(uint16_t index) = 0;
    virtual int32_t SetRecordingDevice(AudioDeviceModule::WindowsDeviceType device) = 0;

    virtual int32_t PlayoutIsAvailable(bool& available) = 0;
    // The module skips this call when PlayoutIsInitialized already answers true.
    virtual int32_t InitPlayout() = 0;
    virtual bool PlayoutIsInitialized() const = 0;
    virtual int32_t RecordingIsAvailable(bool& available) = 0;
    virtual int32_t InitRecording() = 0;
    virtual bool RecordingIsInitialized() const = 0;

    // The attached buffer is already marked as playing when the module makes this call.
    virtual int32_t StartPlayout() = 0;
    virtual int32_t StopPlayout() = 0;
    virtual bool Playing() const = 0;
    virtual int32_t StartRecording() = 0;
    virtual int32_t StopRecording() = 0;
    virtual bool Recording() const = 0;

    virtual int32_t InitSpeaker() = 0;
    virtual bool SpeakerIsInitialized() const = 0;
    virtual int32_t InitMicrophone() = 0;
    virtual bool MicrophoneIsInitialized() const = 0;

    // The module hands in a zero-initialized variable and copies it to its caller unless the
    // result is -1.
    virtual int32_t SpeakerVolumeIsAvailable(bool& available) = 0;
    virtual int32_t SetSpeakerVolume(uint32_t volume) = 0;
    virtual int32_t SpeakerVolume(uint32_t& volume) const = 0;
    virtual int32_t MaxSpeakerVolume(uint32_t& maxVolume) const = 0;
    virtual int32_t MinSpeakerVolume(uint32_t& minVolume) const = 0;

    virtual int32_t MicrophoneVolumeIsAvailable(bool& available) = 0;
    virtual int32_t SetMicrophoneVolume(uint32_t volume) = 0;
    virtual int32_t MicrophoneVolume(uint32_t& volume) const = 0;
    virtual int32_t MaxMicrophoneVolume(uint32_t& maxVolume) const = 0;
    virtual int32_t MinMicrophoneVolume(uint32_t& minVolume) const = 0;

    virtual int32_t SpeakerMuteIsAvailable(bool& available) = 0;
    virtual int32_t SetSpeakerMute(bool enable) = 0;
    virtual int32_t SpeakerMute(bool& enabled) const = 0;

    virtual int32_t MicrophoneMuteIsAvailable(bool& available) = 0;
    virtual int32_t SetMicrophoneMute(bool enable) = 0;
    virtual int32_t MicrophoneMute(bool& enabled) const = 0;

    virtual int32_t StereoPlayoutIsAvailable(bool& available) = 0;
    // Unlike SetStereoRecording, where the module tests for -1, any nonzero result counts as
    // failure here.
    virtual int32_t SetStereoPlayout(bool enable) = 0;
    virtual int32_t StereoPlayout(bool& enabled) const = 0;
    virtual int32_t StereoRecordingIsAvailable(bool& available) = 0;
    virtual int32_t SetStereoRecording(bool enable) = 0;
    virtual int32_t StereoRecording(bool& enabled) const = 0;

    // A result of -1 makes the module log an error and leave its caller's value alone.
    virtual int32_t PlayoutDelay(uint16_t& delayMS) const = 0;

    // Without built-in processing these answer false / -1 and log "Not supported on this platform".
    virtual bool BuiltInAECIsAvailable() const;
    virtual bool BuiltInAGCIsAvailable() const;
    virtual bool BuiltInNSIsAvailable() const;
    virtual int32_t EnableBuiltInAEC(bool enable);
    virtual int32_t EnableBuiltInAGC(bool enable);
    virtual int32_t EnableBuiltInNS(bool enable);

    // Gives the device the buffer through which its threads exchange samples with WebRTC.
    virtual void AttachAudioBuffer(AudioDeviceBuffer* audioBuffer) = 0;

    // Virtual because the module's factory hands devices around as
    // std::unique_ptr<AudioDeviceGeneric>, which deletes them through this base type.
    virtual ~AudioDeviceGeneric() {}
};

}  // namespace webrtc

#endif  // MODULES_AUDIO_DEVICE_AUDIO_DEVICE_GENERIC_H_
