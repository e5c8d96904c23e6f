/*
 * Feeds WebRTC silent recorded audio in real time from one made-up recording device, with no sound
 * hardware behind it and no playout. Init allows InitRecording, InitRecording allows
 * StartRecording, and StartRecording launches a thread that hands a 10 ms block to the audio
 * buffer until StopRecording clears the flag and joins it. Start and stop share a mutex, while the
 * state flags are read without it. Playout, volume, mute and built-in effect calls answer with
 * fixed values: availability queries succeed and say false, setters return -1.
 */
#include "modules/audio_device/dummy/silence_audio_device_module.h"

#include <chrono>
#include <cstring>
#include <vector>

#include "rtc_base/logging.h"
#include "rtc_base/refcountedobject.h"

namespace webrtc {

SilenceAudioDeviceModule::SilenceAudioDeviceModule()
{
    // The format is fixed here once; recordLoop sizes its blocks from the same two constants, so
    // the buffer and the data agree.
    mAudioBuffer.SetRecordingSampleRate(kSampleRate);
    mAudioBuffer.SetRecordingChannels(kChannels);
}

// Destroying a std::thread that is still joinable ends the program, so the thread is joined here
// first.
SilenceAudioDeviceModule::~SilenceAudioDeviceModule() { StopRecording(); }

int32_t SilenceAudioDeviceModule::ActiveAudioLayer(AudioLayer* audioLayer) const
{
    *audioLayer = kDummyAudio;
    return 0;
}

int32_t SilenceAudioDeviceModule::RegisterAudioCallback(AudioTransport* audioCallback)
{
    return mAudioBuffer.RegisterAudioCallback(audioCallback);
}

int32_t SilenceAudioDeviceModule::Init()
{
    mInitialized = true;
    return 0;
}

// Recording ends before the flag drops. A later InitRecording then fails with -1 until Init is
// called again.
int32_t SilenceAudioDeviceModule::Terminate()
{
    StopRecording();
    mInitialized = false;
    return 0;
}

bool SilenceAudioDeviceModule::Initialized() const { return mInitialized; }
int16_t SilenceAudioDeviceModule::PlayoutDevices() { return 0; }
int16_t SilenceAudioDeviceModule::RecordingDevices() { return 1; }

int32_t SilenceAudioDeviceModule::PlayoutDeviceName(uint16_t, char*, char*) { return -1; }

int32_t SilenceAudioDeviceModule::RecordingDeviceName(uint16_t index, char name[kAdmMaxDeviceNameSize],
                                                      char guid[kAdmMaxGuidSize])
{
    // Index 0 is the one valid device, matching the count of 1 from RecordingDevices.
    if (index != 0 || name == nullptr) {
        return -1;
    }
    // strncpy writes no terminator when the text fills the space it is given, hence the explicit
    // zero in the last byte. guid may be null.
    std::strncpy(name, "Silence", kAdmMaxDeviceNameSize - 1);
    name[kAdmMaxDeviceNameSize - 1] = '\0';
    if (guid) {
        guid[0] = '\0';
    }
    return 0;
}

int32_t SilenceAudioDeviceModule::SetPlayoutDevice(uint16_t) { return -1; }
int32_t SilenceAudioDeviceModule::SetPlayoutDevice(WindowsDeviceType) { return -1; }
int32_t SilenceAudioDeviceModule::SetRecordingDevice(uint16_t index) { return index == 0 ? 0 : -1; }
int32_t SilenceAudioDeviceModule::SetRecordingDevice(WindowsDeviceType) { return 0; }

int32_t SilenceAudioDeviceModule::PlayoutIsAvailable(bool* available)
{
    *available = false;
    return 0;
}

int32_t SilenceAudioDeviceModule::InitPlayout() { return -1; }
bool SilenceAudioDeviceModule::PlayoutIsInitialized() const { return false; }

int32_t SilenceAudioDeviceModule::RecordingIsAvailable(bool* available)
{
    *available = true;
    return 0;
}

// This sets nothing but a flag, which StartRecording demands and StopRecording clears, so
// InitRecording is needed before each new start.
int32_t SilenceAudioDeviceModule::InitRecording()
{
    if (!mInitialized) {
        return -1;
    }
    mRecordingInitialized = true;
    return 0;
}

bool SilenceAudioDeviceModule::RecordingIsInitialized() const { return mRecordingInitialized; }
int32_t SilenceAudioDeviceModule::StartPlayout() { return -1; }
int32_t SilenceAudioDeviceModule::StopPlayout() { return 0; }
bool SilenceAudioDeviceModule::Playing() const { return false; }

int32_t SilenceAudioDeviceModule::StartRecording()
{
    if (!mRecordingInitialized) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(mThreadMutex);
    // A second start must return here: assigning to mRecordThread while it still holds a running
    // thread would end the program.
    if (mRecording) {
        return 0;
    }
    mAudioBuffer.StartRecording();
    // Set before the thread exists, since recordLoop leaves at once if it finds the flag false.
    mRecording = true;
    mRecordThread = std::thread(&SilenceAudioDeviceModule::recordLoop, this);
    return 0;
}

// Also works when nothing was started, as joinable is then false. It must not run on the record
// thread itself, for example from the audio callback, because a thread cannot join itself.
int32_t SilenceAudioDeviceModule::StopRecording()
{
    std::lock_guard<std::mutex> lock(mThreadMutex);
    // Cleared before the join, or the loop would not end. The join can take the rest of a 10 ms
    // sleep.
    mRecording = false;
    if (mRecordThread.joinable()) {
        mRecordThread.join();
    }
    mAudioBuffer.StopRecording();
    mRecordingInitialized = false;
    return 0;
}

bool SilenceAudioDeviceModule::Recording() const { return mRecording; }

void SilenceAudioDeviceModule::recordLoop()
{
    // One hundredth of a second per channel: a rate of 48000 would give 480 frames. The vector
    // holds that many for each channel.
    const size_t frames = kSampleRate / 100;
    const std::vector<int16_t> silence(frames * kChannels, 0);
    auto next = std::chrono::steady_clock::now();
    while (mRecording) {
        mAudioBuffer.SetRecordedBuffer(silence.data(), frames);
        // There is no playout and no hardware latency, so both delays are 0. They and the samples
        // must be set before DeliverRecordedData sends them on.
        mAudioBuffer.SetVQEData(0, 0);
        mAudioBuffer.DeliverRecordedData();
        // The deadline advances from the previous deadline and not from the current time, so time
        // spent in delivery does not add up to drift. A block that took 3 ms is followed by a
        // sleep of about 7 ms.
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
    }
}

int32_t SilenceAudioDeviceModule::InitSpeaker() { return -1; }
bool SilenceAudioDeviceModule::SpeakerIsInitialized() const { return false; }
// There is no microphone to open, so this and the query below follow the flag set by Init.
int32_t SilenceAudioDeviceModule::InitMicrophone() { return mInitialized ? 0 : -1; }
bool SilenceAudioDeviceModule::MicrophoneIsInitialized() const { return mInitialized; }

int32_t SilenceAudioDeviceModule::SpeakerVolumeIsAvailable(bool* available)
{
    *available = false;
    return 0;
}

// The volume calls fail without writing through their pointers, so callers must not read the value
// after -1.
int32_t SilenceAudioDeviceModule::SetSpeakerVolume(uint32_t) { return -1; }
int32_t SilenceAudioDeviceModule::SpeakerVolume(uint32_t*) const { return -1; }
int32_t SilenceAudioDeviceModule::MaxSpeakerVolume(uint32_t*) const { return -1; }
int32_t SilenceAudioDeviceModule::MinSpeakerVolume(uint32_t*) const { return -1; }

int32_t SilenceAudioDeviceModule::MicrophoneVolumeIsAvailable(bool* available)
{
    *available = false;
    return 0;
}

int32_t SilenceAudioDeviceModule::SetMicrophoneVolume(uint32_t) { return -1; }
int32_t SilenceAudioDeviceModule::MicrophoneVolume(uint32_t*) const { return -1; }
int32_t SilenceAudioDeviceModule::MaxMicrophoneVolume(uint32_t*) const { return -1; }
int32_t SilenceAudioDeviceModule::MinMicrophoneVolume(uint32_t*) const { return -1; }

int32_t SilenceAudioDeviceModule::SpeakerMuteIsAvailable(bool* available)
{
    *available = false;
    return 0;
}

int32_t SilenceAudioDeviceModule::SetSpeakerMute(bool) { return -1; }
int32_t SilenceAudioDeviceModule::SpeakerMute(bool*) const { return -1; }

int32_t SilenceAudioDeviceModule::MicrophoneMuteIsAvailable(bool* available)
{
    *available = false;
    return 0;
}

int32_t SilenceAudioDeviceModule::SetMicrophoneMute(bool) { return -1; }
int32_t SilenceAudioDeviceModule::MicrophoneMute(bool*) const { return -1; }

int32_t SilenceAudioDeviceModule::StereoPlayoutIsAvailable(bool* available) const
{
    *available = false;
    return 0;
}

int32_t SilenceAudioDeviceModule::SetStereoPlayout(bool) { return -1; }
int32_t SilenceAudioDeviceModule::StereoPlayout(bool*) const { return -1; }

int32_t SilenceAudioDeviceModule::StereoRecordingIsAvailable(bool* available) const
{
    *available = true;
    return 0;
}

// Recording is fixed at stereo: asking for it succeeds, asking for mono is refused.
int32_t SilenceAudioDeviceModule::SetStereoRecording(bool enable) { return enable ? 0 : -1; }

int32_t SilenceAudioDeviceModule::StereoRecording(bool* enabled) const
{
    *enabled = true;
    return 0;
}

int32_t SilenceAudioDeviceModule::PlayoutDelay(uint16_t* delayMS) const
{
    *delayMS = 0;
    return 0;
}

bool SilenceAudioDeviceModule::BuiltInAECIsAvailable() const { return false; }
bool SilenceAudioDeviceModule::BuiltInAGCIsAvailable() const { return false; }
bool SilenceAudioDeviceModule::BuiltInNSIsAvailable() const { return false; }
int32_t SilenceAudioDeviceModule::EnableBuiltInAEC(bool) { return -1; }
int32_t SilenceAudioDeviceModule::EnableBuiltInAGC(bool) { return -1; }
int32_t SilenceAudioDeviceModule::EnableBuiltInNS(bool) { return -1; }

}  // namespace webrtc
