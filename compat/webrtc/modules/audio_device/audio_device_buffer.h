// webrtc::AudioDeviceBuffer: the exchange point between a device's audio threads and the
// voice engine's AudioTransport. The device stores one 10 ms block (SetRecordedBuffer, with
// SetVQEData and SetTypingStatus) and delivers it (DeliverRecordedData); for playout it asks
// for a block (RequestPlayoutData) and copies it out (GetPlayoutData).
#ifndef MODULES_AUDIO_DEVICE_AUDIO_DEVICE_BUFFER_H_
#define MODULES_AUDIO_DEVICE_AUDIO_DEVICE_BUFFER_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "modules/audio_device/include/audio_device_defines.h"

namespace webrtc {

class AudioDeviceBuffer {
public:
    AudioDeviceBuffer();
    virtual ~AudioDeviceBuffer();

    // The voice engine's transport (may be null); refused with -1 while audio is running.
    int32_t RegisterAudioCallback(AudioTransport* audio_callback);

    void StartPlayout();
    void StartRecording();
    void StopPlayout();
    void StopRecording();

    int32_t SetRecordingSampleRate(uint32_t fsHz);
    int32_t SetPlayoutSampleRate(uint32_t fsHz);
    int32_t RecordingSampleRate() const;
    int32_t PlayoutSampleRate() const;

    int32_t SetRecordingChannels(size_t channels);
    int32_t SetPlayoutChannels(size_t channels);
    size_t RecordingChannels() const;
    size_t PlayoutChannels() const;

    // Copies samples_per_channel frames of interleaved 16-bit samples.
    virtual int32_t SetRecordedBuffer(const void* audio_buffer, size_t samples_per_channel);
    // Playout and recording delays in ms for the block stored next.
    virtual void SetVQEData(int play_delay_ms, int rec_delay_ms);
    // Whether a key was pressed while the block was recorded.
    void SetTypingStatus(bool typing_status);
    // Hands the stored block to the transport; 0, or -1 without a transport.
    virtual int32_t DeliverRecordedData();
    uint32_t NewMicLevel() const { return mNewMicLevel; }

    // Asks the transport for samples_per_channel frames; returns the frame count received.
    virtual int32_t RequestPlayoutData(size_t samples_per_channel);
    // Copies the frames received by RequestPlayoutData; returns their count.
    virtual int32_t GetPlayoutData(void* audio_buffer);

    bool Playing() const { return mPlaying; }
    bool Recording() const { return mRecording; }

private:
    mutable std::mutex mMutex;
    AudioTransport* mAudioTransport = nullptr;
    uint32_t mRecSampleRate = 0;
    uint32_t mPlaySampleRate = 0;
    size_t mRecChannels = 0;
    size_t mPlayChannels = 0;
    std::atomic<bool> mPlaying{false};
    std::atomic<bool> mRecording{false};
    std::vector<int16_t> mRecBuffer;
    size_t mRecFrames = 0;
    std::vector<int16_t> mPlayBuffer;
    size_t mPlayFrames = 0;
    int mPlayDelayMs = 0;
    int mRecDelayMs = 0;
    bool mTypingStatus = false;
    uint32_t mNewMicLevel = 0;
};

}  // namespace webrtc

#endif  // MODULES_AUDIO_DEVICE_AUDIO_DEVICE_BUFFER_H_
