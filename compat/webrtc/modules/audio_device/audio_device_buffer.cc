/*
 * Passes 16-bit audio blocks between a device and the registered AudioTransport, keeping one
 * recorded block and one playout block. Formats, delays, the transport pointer and both blocks are
 * shared state under mMutex, while the playing and recording flags are atomics that can be flipped
 * without it. Recording runs as format setup, SetRecordedBuffer, then DeliverRecordedData; playout
 * runs as RequestPlayoutData, then GetPlayoutData. Both transport calls are made with mMutex held,
 * so a transport must not call back into a method here that takes the lock, because std::mutex is
 * not recursive.
 */
#include "modules/audio_device/audio_device_buffer.h"

#include <cstring>

#include "rtc_base/logging.h"

namespace webrtc {

AudioDeviceBuffer::AudioDeviceBuffer() {
    RTC_LOG(LS_VERBOSE) << "AudioDeviceBuffer::ctor";
}

AudioDeviceBuffer::~AudioDeviceBuffer() {
    RTC_LOG(LS_VERBOSE) << "AudioDeviceBuffer::~dtor";
}

// The pointer is stored but not owned, so the transport must outlive its registration. Both
// StopPlayout and StopRecording must have cleared their flags before it can be replaced.
int32_t AudioDeviceBuffer::RegisterAudioCallback(AudioTransport* audio_callback) {
    if (mPlaying || mRecording) {
        RTC_LOG(LS_ERROR) << "Failed to set audio transport since media was active";
        return -1;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mAudioTransport = audio_callback;
    return 0;
}

void AudioDeviceBuffer::StartPlayout() {
    // exchange returns the previous value, so a repeated start changes nothing and is not logged
    // again. This flag also decides whether RequestPlayoutData asks the transport or yields
    // silence.
    if (!mPlaying.exchange(true)) {
        RTC_LOG(LS_INFO) << "AudioDeviceBuffer::StartPlayout";
    }
}

void AudioDeviceBuffer::StartRecording() {
    if (!mRecording.exchange(true)) {
        RTC_LOG(LS_INFO) << "AudioDeviceBuffer::StartRecording";
    }
}

void AudioDeviceBuffer::StopPlayout() {
    if (mPlaying.exchange(false)) {
        RTC_LOG(LS_INFO) << "AudioDeviceBuffer::StopPlayout";
    }
}

void AudioDeviceBuffer::StopRecording() {
    if (mRecording.exchange(false)) {
        RTC_LOG(LS_INFO) << "AudioDeviceBuffer::StopRecording";
    }
}

int32_t AudioDeviceBuffer::SetRecordingSampleRate(uint32_t fsHz) {
    std::lock_guard<std::mutex> lock(mMutex);
    mRecSampleRate = fsHz;
    return 0;
}

int32_t AudioDeviceBuffer::SetPlayoutSampleRate(uint32_t fsHz) {
    std::lock_guard<std::mutex> lock(mMutex);
    mPlaySampleRate = fsHz;
    return 0;
}

int32_t AudioDeviceBuffer::RecordingSampleRate() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int32_t>(mRecSampleRate);
}

int32_t AudioDeviceBuffer::PlayoutSampleRate() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int32_t>(mPlaySampleRate);
}

int32_t AudioDeviceBuffer::SetRecordingChannels(size_t channels) {
    std::lock_guard<std::mutex> lock(mMutex);
    mRecChannels = channels;
    return 0;
}

int32_t AudioDeviceBuffer::SetPlayoutChannels(size_t channels) {
    std::lock_guard<std::mutex> lock(mMutex);
    mPlayChannels = channels;
    return 0;
}

size_t AudioDeviceBuffer::RecordingChannels() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRecChannels;
}

size_t AudioDeviceBuffer::PlayoutChannels() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mPlayChannels;
}

int32_t AudioDeviceBuffer::SetRecordedBuffer(const void* audio_buffer, size_t samples_per_channel) {
    std::lock_guard<std::mutex> lock(mMutex);
    // The channel count starts at 0, so a block is refused until SetRecordingChannels has been
    // called.
    if (mRecChannels == 0 || audio_buffer == nullptr) {
        return -1;
    }
    // The buffer is interleaved: 480 frames in stereo make 960 samples, and the copy below takes
    // 1920 bytes.
    const size_t samples = samples_per_channel * mRecChannels;
    mRecBuffer.resize(samples);
    std::memcpy(mRecBuffer.data(), audio_buffer, samples * sizeof(int16_t));
    mRecFrames = samples_per_channel;
    return 0;
}

void AudioDeviceBuffer::SetVQEData(int play_delay_ms, int rec_delay_ms) {
    std::lock_guard<std::mutex> lock(mMutex);
    mPlayDelayMs = play_delay_ms;
    mRecDelayMs = rec_delay_ms;
}

void AudioDeviceBuffer::SetTypingStatus(bool typing_status) {
    std::lock_guard<std::mutex> lock(mMutex);
    mTypingStatus = typing_status;
}

int32_t AudioDeviceBuffer::DeliverRecordedData() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mAudioTransport) {
        RTC_LOG(LS_WARNING) << "Invalid audio transport";
        return 0;
    }
    uint32_t newMicLevel = 0;
    // The transport gets one combined delay: 30 ms of playout and 10 ms of recording are passed as
    // 40.
    const uint32_t totalDelayMs = static_cast<uint32_t>(mPlayDelayMs + mRecDelayMs);
    const int32_t result = mAudioTransport->RecordedDataIsAvailable(
        mRecBuffer.data(), mRecFrames, sizeof(int16_t) * mRecChannels, mRecChannels, mRecSampleRate, totalDelayMs, 0, 0,
        mTypingStatus, newMicLevel);
    // A result of -1 leaves the previous microphone level in place.
    if (result != -1) {
        mNewMicLevel = newMicLevel;
    }
    return 0;
}

int32_t AudioDeviceBuffer::RequestPlayoutData(size_t samples_per_channel) {
    std::lock_guard<std::mutex> lock(mMutex);
    // With no playout channel count set, the block is treated as mono.
    const size_t channels = mPlayChannels == 0 ? 1 : mPlayChannels;
    // Zeroing the whole block first means samples the transport does not write, or a block
    // requested before playout, come out as silence.
    mPlayBuffer.assign(samples_per_channel * channels, 0);
    mPlayFrames = samples_per_channel;
    if (!mPlaying) {
        return static_cast<int32_t>(mPlayFrames);  // silence until playout is started
    }
    if (!mAudioTransport) {
        RTC_LOG(LS_WARNING) << "Invalid audio transport";
        return 0;
    }
    size_t framesOut = 0;
    int64_t elapsedMs = -1;
    int64_t ntpMs = -1;
    const int32_t result =
        mAudioTransport->NeedMorePlayData(samples_per_channel, sizeof(int16_t) * channels, channels, mPlaySampleRate,
                                          mPlayBuffer.data(), framesOut, &elapsedMs, &ntpMs);
    if (result != 0) {
        RTC_LOG(LS_ERROR) << "NeedMorePlayData() failed";
    }
    return static_cast<int32_t>(mPlayFrames);
}

int32_t AudioDeviceBuffer::GetPlayoutData(void* audio_buffer) {
    std::lock_guard<std::mutex> lock(mMutex);
    // The copy covers the whole stored block, so 480 stereo frames need 1920 bytes at
    // audio_buffer. The channel count used is the one in force when the block was requested.
    std::memcpy(audio_buffer, mPlayBuffer.data(), mPlayBuffer.size() * sizeof(int16_t));
    return static_cast<int32_t>(mPlayFrames);
}

}  // namespace webrtc
