// A module with one recording device that delivers silence in real time (48 kHz stereo, 10 ms
// blocks, from its own thread) and no playout device: the dummy audio layer, and the default
// module's stand-in where no sound service runs. Tests may make one that records a sine tone.
#ifndef MODULES_AUDIO_DEVICE_DUMMY_SYNTHETIC_AUDIO_DEVICE_MODULE_H_
#define MODULES_AUDIO_DEVICE_DUMMY_SYNTHETIC_AUDIO_DEVICE_MODULE_H_

#include <atomic>
#include <mutex>
#include <thread>

#include "modules/audio_device/audio_device_buffer.h"
#include "modules/audio_device/include/audio_device.h"

namespace webrtc {

// One object serves two threads: the caller's, which starts and stops recording, and the record
// thread, which runs recordLoop. The needed order is RegisterAudioCallback, Init, InitRecording,
// StartRecording; after StopRecording, InitRecording is needed again.
class SyntheticAudioDeviceModule : public AudioDeviceModule {
public:
    // A multiple of 100, because recordLoop takes kSampleRate / 100 frames as its 10 ms block. A
    // rate such as 22050 divides evenly to 220.5 frames only in theory: integer division would
    // drop the half frame and the pace would be off.
    static const int kSampleRate = 48000;
    // The StereoRecording methods give fixed stereo answers, so they must change together with
    // this value.
    static const size_t kChannels = 2;

    // toneHz 0: silence; otherwise a sine tone of that frequency at a quarter of full scale.
    explicit SyntheticAudioDeviceModule(int toneHz = 0);
    // Joins the record thread through StopRecording.
    ~SyntheticAudioDeviceModule() override;

    int32_t ActiveAudioLayer(AudioLayer* audioLayer) const override;
    int32_t RegisterAudioCallback(AudioTransport* audioCallback) override;
    int32_t Init() override;
    int32_t Terminate() override;
    bool Initialized() const override;
    int16_t PlayoutDevices() override;
    int16_t RecordingDevices() override;
    int32_t PlayoutDeviceName(uint16_t index, char name[kAdmMaxDeviceNameSize], char guid[kAdmMaxGuidSize]) override;
    int32_t RecordingDeviceName(uint16_t index, char name[kAdmMaxDeviceNameSize], char guid[kAdmMaxGuidSize]) override;
    int32_t SetPlayoutDevice(uint16_t index) override;
    int32_t SetPlayoutDevice(WindowsDeviceType device) override;
    int32_t SetRecordingDevice(uint16_t index) override;
    int32_t SetRecordingDevice(WindowsDeviceType device) override;
    int32_t PlayoutIsAvailable(bool* available) override;
    int32_t InitPlayout() override;
    bool PlayoutIsInitialized() const override;
    int32_t RecordingIsAvailable(bool* available) override;
    // Returns -1 before Init. It opens nothing and just arms StartRecording.
    int32_t InitRecording() override;
    bool RecordingIsInitialized() const override;
    int32_t StartPlayout() override;
    int32_t StopPlayout() override;
    bool Playing() const override;
    // Returns -1 without InitRecording and 0 if recording already runs.
    int32_t StartRecording() override;
    // Blocks until the record thread has ended, so it must not be called from the audio callback.
    int32_t StopRecording() override;
    bool Recording() const override;
    int32_t InitSpeaker() override;
    bool SpeakerIsInitialized() const override;
    int32_t InitMicrophone() override;
    bool MicrophoneIsInitialized() const override;
    int32_t SpeakerVolumeIsAvailable(bool* available) override;
    int32_t SetSpeakerVolume(uint32_t volume) override;
    int32_t SpeakerVolume(uint32_t* volume) const override;
    int32_t MaxSpeakerVolume(uint32_t* maxVolume) const override;
    int32_t MinSpeakerVolume(uint32_t* minVolume) const override;
    int32_t MicrophoneVolumeIsAvailable(bool* available) override;
    int32_t SetMicrophoneVolume(uint32_t volume) override;
    int32_t MicrophoneVolume(uint32_t* volume) const override;
    int32_t MaxMicrophoneVolume(uint32_t* maxVolume) const override;
    int32_t MinMicrophoneVolume(uint32_t* minVolume) const override;
    int32_t SpeakerMuteIsAvailable(bool* available) override;
    int32_t SetSpeakerMute(bool enable) override;
    int32_t SpeakerMute(bool* enabled) const override;
    int32_t MicrophoneMuteIsAvailable(bool* available) override;
    int32_t SetMicrophoneMute(bool enable) override;
    int32_t MicrophoneMute(bool* enabled) const override;
    int32_t StereoPlayoutIsAvailable(bool* available) const override;
    int32_t SetStereoPlayout(bool enable) override;
    int32_t StereoPlayout(bool* enabled) const override;
    int32_t StereoRecordingIsAvailable(bool* available) const override;
    int32_t SetStereoRecording(bool enable) override;
    int32_t StereoRecording(bool* enabled) const override;
    int32_t PlayoutDelay(uint16_t* delayMS) const override;
    bool BuiltInAECIsAvailable() const override;
    bool BuiltInAGCIsAvailable() const override;
    bool BuiltInNSIsAvailable() const override;
    int32_t EnableBuiltInAEC(bool enable) override;
    int32_t EnableBuiltInAGC(bool enable) override;
    int32_t EnableBuiltInNS(bool enable) override;

private:
    // Body of mRecordThread; returns once mRecording is false.
    void recordLoop();

    // Constant, so the record thread can read it without the mutex.
    const int mToneHz;
    // Carries the blocks from the record thread to the registered callback.
    AudioDeviceBuffer mAudioBuffer;
    // The three flags are atomic because the state queries read them without the mutex, and the
    // record thread polls mRecording.
    std::atomic<bool> mInitialized{false};
    std::atomic<bool> mRecordingInitialized{false};
    std::atomic<bool> mRecording{false};
    // Held while mRecordThread is started or joined. recordLoop does not take it; if it did,
    // StopRecording would wait for a thread that waits for the mutex.
    std::mutex mThreadMutex;
    // Joinable from StartRecording until StopRecording.
    std::thread mRecordThread;
};

}  // namespace webrtc

#endif  // MODULES_AUDIO_DEVICE_DUMMY_SYNTHETIC_AUDIO_DEVICE_MODULE_H_
