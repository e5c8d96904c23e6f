// Sizes and the transport through which an audio device module exchanges samples with the
// voice engine.
#ifndef MODULES_AUDIO_DEVICE_INCLUDE_AUDIO_DEVICE_DEFINES_H_
#define MODULES_AUDIO_DEVICE_INCLUDE_AUDIO_DEVICE_DEFINES_H_

#include <cstddef>
#include <cstdint>

namespace webrtc {

static const int kAdmMaxDeviceNameSize = 128;
static const int kAdmMaxFileNameSize = 512;
static const int kAdmMaxGuidSize = 128;

static const int kAdmMinPlayoutBufferSizeMs = 10;
static const int kAdmMaxPlayoutBufferSizeMs = 250;

// Implemented by the voice engine: recorded 10 ms blocks come in, blocks to play go out.
class AudioTransport {
public:
    // nSamples is the number of frames (samples per channel) of interleaved 16-bit audio.
    virtual int32_t RecordedDataIsAvailable(const void* audioSamples, const size_t nSamples,
                                            const size_t nBytesPerSample, const size_t nChannels,
                                            const uint32_t samplesPerSec, const uint32_t totalDelayMS,
                                            const int32_t clockDrift, const uint32_t currentMicLevel,
                                            const bool keyPressed, uint32_t& newMicLevel) = 0;

    virtual int32_t NeedMorePlayData(const size_t nSamples, const size_t nBytesPerSample, const size_t nChannels,
                                     const uint32_t samplesPerSec, void* audioSamples, size_t& nSamplesOut,
                                     int64_t* elapsed_time_ms, int64_t* ntp_time_ms) = 0;

    // Mixed render data without playing it out.
    virtual void PullRenderData(int bits_per_sample, int sample_rate, size_t number_of_channels,
                                size_t number_of_frames, void* audio_data, int64_t* elapsed_time_ms,
                                int64_t* ntp_time_ms) = 0;

protected:
    virtual ~AudioTransport() {}
};

}  // namespace webrtc

#endif  // MODULES_AUDIO_DEVICE_INCLUDE_AUDIO_DEVICE_DEFINES_H_
