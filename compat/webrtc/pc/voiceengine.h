// The voice engine: the audio device module's transport. Each recorded 10 ms block goes to
// every active audio send stream, which pushes it into its pipeline (Opus from there on). Blocks
// are stamped by the samples sent before them, not by their arrival, so that RTP timestamps
// advance by exactly the samples they carry.
#ifndef PC_VOICEENGINE_H_
#define PC_VOICEENGINE_H_

#include <gst/gst.h>

#include <mutex>
#include <set>

#include "api/mediastreaminterface.h"
#include "modules/audio_device/include/audio_device_defines.h"
#include "pc/gstsupport.h"

namespace webrtc {

class AudioSendStream {
public:
    // Takes a reference on the appsrc.
    AudioSendStream(GstElement* appsrc, rtc::scoped_refptr<AudioTrackInterface> track);
    ~AudioSendStream();
    AudioSendStream(const AudioSendStream&) = delete;
    AudioSendStream& operator=(const AudioSendStream&) = delete;

    // Called on the audio device's thread; silence while the track is disabled.
    void onRecorded(const int16_t* samples, size_t frames, size_t channels, uint32_t sampleRate);
    const rtc::scoped_refptr<AudioTrackInterface>& track() const { return mTrack; }

private:
    const gstsupport::ObjectPtr<GstElement> mAppSrc;
    const rtc::scoped_refptr<AudioTrackInterface> mTrack;
    GstClockTime runningTimeNow() const;

    uint32_t mCapsRate = 0;
    size_t mCapsChannels = 0;
    // The running time of the first sample counted, and the samples counted since.
    GstClockTime mAnchor = GST_CLOCK_TIME_NONE;
    uint64_t mSamplesSinceAnchor = 0;
};

class VoiceEngine : public AudioTransport {
public:
    void addStream(AudioSendStream* stream);
    void removeStream(AudioSendStream* stream);
    size_t streamCount();

    int32_t RecordedDataIsAvailable(const void* audioSamples, const size_t nSamples, const size_t nBytesPerSample,
                                    const size_t nChannels, const uint32_t samplesPerSec, const uint32_t totalDelayMS,
                                    const int32_t clockDrift, const uint32_t currentMicLevel, const bool keyPressed,
                                    uint32_t& newMicLevel) override;
    int32_t NeedMorePlayData(const size_t nSamples, const size_t nBytesPerSample, const size_t nChannels,
                             const uint32_t samplesPerSec, void* audioSamples, size_t& nSamplesOut,
                             int64_t* elapsed_time_ms, int64_t* ntp_time_ms) override;
    void PullRenderData(int bits_per_sample, int sample_rate, size_t number_of_channels, size_t number_of_frames,
                        void* audio_data, int64_t* elapsed_time_ms, int64_t* ntp_time_ms) override;

private:
    std::mutex mMutex;
    std::set<AudioSendStream*> mStreams;
};

}  // namespace webrtc

#endif  // PC_VOICEENGINE_H_
