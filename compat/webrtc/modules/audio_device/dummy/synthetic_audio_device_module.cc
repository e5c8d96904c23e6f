/*
 * Plays the part of an audio device module with one recording device that produces silence or a
 * sine tone in real time, and with no playout. Control runs from Init through InitRecording to
 * StartRecording, which starts a thread that fills a 10 ms block, passes it to the audio buffer
 * and sleeps until the next deadline. StopRecording ends and joins that thread, and both Terminate
 * and the destructor go through it. The flags are shared between the callers and the thread, and a
 * mutex keeps starts and stops apart. Calls for features the module lacks return fixed answers.
 */
#include "modules/audio_device/dummy/synthetic_audio_device_module.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace webrtc {

// The tone is chosen for the life of the object. The buffer gets its rate and channel count here,
// before a recording can start.
SyntheticAudioDeviceModule::SyntheticAudioDeviceModule(int toneHz) : mToneHz(toneHz) {
    mAudioBuffer.SetRecordingSampleRate(kSampleRate);
    mAudioBuffer.SetRecordingChannels(kChannels);
}

// The thread uses members of this object, so it has to be joined before they are destroyed.
SyntheticAudioDeviceModule::~SyntheticAudioDeviceModule() {
    StopRecording();
}

int32_t SyntheticAudioDeviceModule::ActiveAudioLayer(AudioLayer* audioLayer) const {
    *audioLayer = kDummyAudio;
    return 0;
}

int32_t SyntheticAudioDeviceModule::RegisterAudioCallback(AudioTransport* audioCallback) {
    return mAudioBuffer.RegisterAudioCallback(audioCallback);
}

int32_t SyntheticAudioDeviceModule::Init() {
    mInitialized = true;
    return 0;
}

// Stops the thread first, then drops the flag that InitRecording checks. Init makes the module
// usable again.
int32_t SyntheticAudioDeviceModule::Terminate() {
    StopRecording();
    mInitialized = false;
    return 0;
}

bool SyntheticAudioDeviceModule::Initialized() const {
    return mInitialized;
}
int16_t SyntheticAudioDeviceModule::PlayoutDevices() {
    return 0;
}
int16_t SyntheticAudioDeviceModule::RecordingDevices() {
    return 1;
}

int32_t SyntheticAudioDeviceModule::PlayoutDeviceName(uint16_t, char*, char*) {
    return -1;
}

int32_t SyntheticAudioDeviceModule::RecordingDeviceName(uint16_t index, char name[kAdmMaxDeviceNameSize],
                                                        char guid[kAdmMaxGuidSize]) {
    // Just index 0 exists, and a name buffer is required while guid may be null.
    if (index != 0 || name == nullptr) {
        return -1;
    }
    // At most 127 characters are copied into the 128-byte buffer, and the last byte is set to zero
    // so that the text ends even if it were longer.
    std::strncpy(name, "Silence", kAdmMaxDeviceNameSize - 1);
    name[kAdmMaxDeviceNameSize - 1] = '\0';
    if (guid) {
        guid[0] = '\0';
    }
    return 0;
}

int32_t SyntheticAudioDeviceModule::SetPlayoutDevice(uint16_t) {
    return -1;
}
int32_t SyntheticAudioDeviceModule::SetPlayoutDevice(WindowsDeviceType) {
    return -1;
}
int32_t SyntheticAudioDeviceModule::SetRecordingDevice(uint16_t index) {
    return index == 0 ? 0 : -1;
}
int32_t SyntheticAudioDeviceModule::SetRecordingDevice(WindowsDeviceType) {
    return 0;
}

int32_t SyntheticAudioDeviceModule::PlayoutIsAvailable(bool* available) {
    *available = false;
    return 0;
}

int32_t SyntheticAudioDeviceModule::InitPlayout() {
    return -1;
}
bool SyntheticAudioDeviceModule::PlayoutIsInitialized() const {
    return false;
}

int32_t SyntheticAudioDeviceModule::RecordingIsAvailable(bool* available) {
    *available = true;
    return 0;
}

// Needs Init first. StopRecording clears the flag set here, so a restart has to pass through this
// method again.
int32_t SyntheticAudioDeviceModule::InitRecording() {
    if (!mInitialized) {
        return -1;
    }
    mRecordingInitialized = true;
    return 0;
}

bool SyntheticAudioDeviceModule::RecordingIsInitialized() const {
    return mRecordingInitialized;
}
int32_t SyntheticAudioDeviceModule::StartPlayout() {
    return -1;
}
int32_t SyntheticAudioDeviceModule::StopPlayout() {
    return 0;
}
bool SyntheticAudioDeviceModule::Playing() const {
    return false;
}

int32_t SyntheticAudioDeviceModule::StartRecording() {
    if (!mRecordingInitialized) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(mThreadMutex);
    // An active recording is left as it is and reported as success; replacing a joinable
    // std::thread would end the program.
    if (mRecording) {
        return 0;
    }
    mAudioBuffer.StartRecording();
    // The flag goes up before the thread starts, because recordLoop tests it before its first
    // block.
    mRecording = true;
    mRecordThread = std::thread(&SyntheticAudioDeviceModule::recordLoop, this);
    return 0;
}

// Holds the mutex through the join, so a start from another thread waits until the old thread has
// gone. Calling it from the audio callback would make the record thread join itself, which cannot
// work.
int32_t SyntheticAudioDeviceModule::StopRecording() {
    std::lock_guard<std::mutex> lock(mThreadMutex);
    mRecording = false;
    if (mRecordThread.joinable()) {
        mRecordThread.join();
    }
    // Comes after the join, so no block is delivered to the buffer once its recording has been
    // stopped.
    mAudioBuffer.StopRecording();
    mRecordingInitialized = false;
    return 0;
}

bool SyntheticAudioDeviceModule::Recording() const {
    return mRecording;
}

void SyntheticAudioDeviceModule::recordLoop() {
    // 48000 / 100 gives 480 frames, and with two channels the block holds 960 samples. It starts
    // as zeros and stays so when mToneHz is 0 or negative.
    const size_t frames = kSampleRate / 100;
    std::vector<int16_t> block(frames * kChannels, 0);
    // Counts frames across blocks, so the sine continues from one block into the next without a
    // jump. A new recording starts at phase 0 again.
    uint64_t sampleIndex = 0;
    auto next = std::chrono::steady_clock::now();
    while (mRecording) {
        if (mToneHz > 0) {
            for (size_t i = 0; i < frames; ++i, ++sampleIndex) {
                // At 1000 Hz a period is 48 frames: frame 12 gives a phase of pi / 2 and so the
                // peak value 8192, a quarter of 32768.
                const double phase = 2.0 * M_PI * mToneHz * static_cast<double>(sampleIndex) / kSampleRate;
                const int16_t value = static_cast<int16_t>(8192.0 * std::sin(phase));
                for (size_t c = 0; c < kChannels; ++c) {
                    // Samples are interleaved and the channels are equal: frame 1 goes to
                    // positions 2 and 3.
                    block[i * kChannels + c] = value;
                }
            }
        }
        // The length is given in frames, not samples. This call and SetVQEData prepare what
        // DeliverRecordedData then sends.
        mAudioBuffer.SetRecordedBuffer(block.data(), frames);
        mAudioBuffer.SetVQEData(0, 0);
        mAudioBuffer.DeliverRecordedData();
        // Deadlines are absolute. If the first delivery ends at 35 ms, the deadlines at 10, 20 and
        // 30 ms have passed, so three more blocks follow without sleep before the loop waits for
        // 40 ms.
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
    }
}

int32_t SyntheticAudioDeviceModule::InitSpeaker() {
    return -1;
}
bool SyntheticAudioDeviceModule::SpeakerIsInitialized() const {
    return false;
}
// With no hardware to open, success depends on Init alone.
int32_t SyntheticAudioDeviceModule::InitMicrophone() {
    return mInitialized ? 0 : -1;
}
bool SyntheticAudioDeviceModule::MicrophoneIsInitialized() const {
    return mInitialized;
}

int32_t SyntheticAudioDeviceModule::SpeakerVolumeIsAvailable(bool* available) {
    *available = false;
    return 0;
}

// Setters and getters for volume return -1 and leave their output untouched; the matching
// availability queries return 0 with false.
int32_t SyntheticAudioDeviceModule::SetSpeakerVolume(uint32_t) {
    return -1;
}
int32_t SyntheticAudioDeviceModule::SpeakerVolume(uint32_t*) const {
    return -1;
}
int32_t SyntheticAudioDeviceModule::MaxSpeakerVolume(uint32_t*) const {
    return -1;
}
int32_t SyntheticAudioDeviceModule::MinSpeakerVolume(uint32_t*) const {
    return -1;
}

int32_t SyntheticAudioDeviceModule::MicrophoneVolumeIsAvailable(bool* available) {
    *available = false;
    return 0;
}

int32_t SyntheticAudioDeviceModule::SetMicrophoneVolume(uint32_t) {
    return -1;
}
int32_t SyntheticAudioDeviceModule::MicrophoneVolume(uint32_t*) const {
    return -1;
}
int32_t SyntheticAudioDeviceModule::MaxMicrophoneVolume(uint32_t*) const {
    return -1;
}
int32_t SyntheticAudioDeviceModule::MinMicrophoneVolume(uint32_t*) const {
    return -1;
}

int32_t SyntheticAudioDeviceModule::SpeakerMuteIsAvailable(bool* available) {
    *available = false;
    return 0;
}

int32_t SyntheticAudioDeviceModule::SetSpeakerMute(bool) {
    return -1;
}
int32_t SyntheticAudioDeviceModule::SpeakerMute(bool*) const {
    return -1;
}

int32_t SyntheticAudioDeviceModule::MicrophoneMuteIsAvailable(bool* available) {
    *available = false;
    return 0;
}

int32_t SyntheticAudioDeviceModule::SetMicrophoneMute(bool) {
    return -1;
}
int32_t SyntheticAudioDeviceModule::MicrophoneMute(bool*) const {
    return -1;
}

int32_t SyntheticAudioDeviceModule::StereoPlayoutIsAvailable(bool* available) const {
    *available = false;
    return 0;
}

int32_t SyntheticAudioDeviceModule::SetStereoPlayout(bool) {
    return -1;
}
int32_t SyntheticAudioDeviceModule::StereoPlayout(bool*) const {
    return -1;
}

int32_t SyntheticAudioDeviceModule::StereoRecordingIsAvailable(bool* available) const {
    *available = true;
    return 0;
}

// The block layout is fixed at two channels, so a request for mono is refused.
int32_t SyntheticAudioDeviceModule::SetStereoRecording(bool enable) {
    return enable ? 0 : -1;
}

int32_t SyntheticAudioDeviceModule::StereoRecording(bool* enabled) const {
    *enabled = true;
    return 0;
}

int32_t SyntheticAudioDeviceModule::PlayoutDelay(uint16_t* delayMS) const {
    *delayMS = 0;
    return 0;
}

bool SyntheticAudioDeviceModule::BuiltInAECIsAvailable() const {
    return false;
}
bool SyntheticAudioDeviceModule::BuiltInAGCIsAvailable() const {
    return false;
}
bool SyntheticAudioDeviceModule::BuiltInNSIsAvailable() const {
    return false;
}
int32_t SyntheticAudioDeviceModule::EnableBuiltInAEC(bool) {
    return -1;
}
int32_t SyntheticAudioDeviceModule::EnableBuiltInAGC(bool) {
    return -1;
}
int32_t SyntheticAudioDeviceModule::EnableBuiltInNS(bool) {
    return -1;
}

}  // namespace webrtc
