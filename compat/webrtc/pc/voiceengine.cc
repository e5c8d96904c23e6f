/*
 * Hands recorded audio blocks to the registered send streams, each of which copies the block into
 * a GStreamer buffer, stamps it and pushes it to its appsrc; playback requests are answered with
 * silence. VoiceEngine's mutex guards the set of streams and is held during delivery, so the set
 * can't change under a block. A stream's timestamps come from a running sample count, anchored to
 * the pipeline clock and anchored again when the two drift too far apart.
 */
#include "pc/voiceengine.h"

#include <gst/app/gstappsrc.h>

#include <cstring>

#include "rtc_base/logging.h"

namespace webrtc {
namespace {

// How far the sample count may drift from the clock before it starts again from the clock (a
// stalled device, a change of format).
const GstClockTime kMaxDrift = 200 * GST_MSECOND;

}  // namespace

AudioSendStream::AudioSendStream(GstElement* appsrc, rtc::scoped_refptr<AudioTrackInterface> track)
    : mAppSrc(GST_ELEMENT(gst_object_ref(appsrc))), mTrack(std::move(track)) {}

AudioSendStream::~AudioSendStream() = default;

void AudioSendStream::onRecorded(const int16_t* samples, size_t frames, size_t channels, uint32_t sampleRate) {
    if (frames == 0 || channels == 0 || sampleRate == 0) {
        return;
    }
    if (sampleRate != mCapsRate || channels != mCapsChannels) {
        const gstsupport::CapsPtr caps(gst_caps_new_simple(
            "audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT,
            static_cast<int>(sampleRate), "channels", G_TYPE_INT, static_cast<int>(channels), nullptr));
        gst_app_src_set_caps(GST_APP_SRC(mAppSrc.get()), caps.get());
        mCapsRate = sampleRate;
        mCapsChannels = channels;
        // The count so far was made at the old rate, so the next stamped block takes a new anchor.
        mAnchor = GST_CLOCK_TIME_NONE;
    }
    const size_t bytes = frames * channels * sizeof(int16_t);
    gstsupport::BufferPtr owned(gst_buffer_new_allocate(nullptr, bytes, nullptr));
    GstBuffer* const buffer = owned.get();
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        return;
    }
    if (mTrack->enabled()) {
        std::memcpy(map.data, samples, bytes);
    } else {
        // A disabled track still sends blocks of zeros, so its sample count and timestamps go on
        // without a gap.
        std::memset(map.data, 0, bytes);
    }
    gst_buffer_unmap(buffer, &map);
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(frames, GST_SECOND, sampleRate);
    const GstClockTime now = runningTimeNow();
    if (GST_CLOCK_TIME_IS_VALID(now)) {
        // The block was recorded over the duration that ends now.
        const GstClockTime start = now > GST_BUFFER_DURATION(buffer) ? now - GST_BUFFER_DURATION(buffer) : 0;
        GstClockTime counted = GST_CLOCK_TIME_NONE;
        if (GST_CLOCK_TIME_IS_VALID(mAnchor)) {
            // At 48000 Hz, three blocks of 480 samples put the next block at anchor + 30 ms. The
            // scale function also avoids overflow: samples times GST_SECOND would pass 64 bits
            // after about 106 hours at this rate.
            counted = mAnchor + gst_util_uint64_scale(mSamplesSinceAnchor, GST_SECOND, sampleRate);
        }
        // Clock times are unsigned, so the smaller is taken from the larger. With counted at 5.00
        // s, a start of 5.015 s is jitter and 5.00 s is kept; a start of 5.25 s is 250 ms off and
        // becomes the new anchor.
        const GstClockTime drift =
            GST_CLOCK_TIME_IS_VALID(counted) ? (counted > start ? counted - start : start - counted) : 0;
        if (!GST_CLOCK_TIME_IS_VALID(counted) || drift > kMaxDrift) {
            if (GST_CLOCK_TIME_IS_VALID(counted)) {
                RTC_LOG(LS_WARNING) << "Recorded audio drifted " << drift / GST_MSECOND
                                    << " ms from the clock: timestamps start again";
                GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
            }
            mAnchor = start;
            mSamplesSinceAnchor = 0;
            counted = start;
        }
        GST_BUFFER_PTS(buffer) = counted;
        mSamplesSinceAnchor += frames;
    }
    // release gives the buffer to the appsrc, which owns it from here; on the early return above,
    // the wrapper frees it.
    gst_app_src_push_buffer(GST_APP_SRC(mAppSrc.get()), owned.release());
}

GstClockTime AudioSendStream::runningTimeNow() const {
    const gstsupport::ObjectPtr<GstClock> clock(gst_element_get_clock(mAppSrc.get()));
    if (!clock) {
        return GST_CLOCK_TIME_NONE;
    }
    const GstClockTime now = gst_clock_get_time(clock.get());
    const GstClockTime base = gst_element_get_base_time(mAppSrc.get());
    return now >= base ? now - base : 0;
}

void VoiceEngine::addStream(AudioSendStream* stream) {
    std::lock_guard<std::mutex> lock(mMutex);
    mStreams.insert(stream);
}

// Waits for a delivery in progress. Once it returns, the engine no longer calls the stream, so its
// owner may destroy it; the set holds bare pointers and owns nothing.
void VoiceEngine::removeStream(AudioSendStream* stream) {
    std::lock_guard<std::mutex> lock(mMutex);
    mStreams.erase(stream);
}

size_t VoiceEngine::streamCount() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mStreams.size();
}

int32_t VoiceEngine::RecordedDataIsAvailable(const void* audioSamples, const size_t nSamples, const size_t,
                                             const size_t nChannels, const uint32_t samplesPerSec, const uint32_t,
                                             const int32_t, const uint32_t, const bool, uint32_t& newMicLevel) {
    newMicLevel = 0;
    std::lock_guard<std::mutex> lock(mMutex);
    // Runs under the mutex, so onRecorded must not add or remove streams.
    for (AudioSendStream* stream : mStreams) {
        stream->onRecorded(static_cast<const int16_t*>(audioSamples), nSamples, nChannels, samplesPerSec);
    }
    return 0;
}

int32_t VoiceEngine::NeedMorePlayData(const size_t nSamples, const size_t nBytesPerSample, const size_t, const uint32_t,
                                      void* audioSamples, size_t& nSamplesOut, int64_t* elapsed_time_ms,
                                      int64_t* ntp_time_ms) {
    // Nothing is received, so there is nothing to play.
    std::memset(audioSamples, 0, nSamples * nBytesPerSample);
    nSamplesOut = nSamples;
    if (elapsed_time_ms) {
        *elapsed_time_ms = -1;
    }
    if (ntp_time_ms) {
        *ntp_time_ms = -1;
    }
    return 0;
}

void VoiceEngine::PullRenderData(int bits_per_sample, int, size_t number_of_channels, size_t number_of_frames,
                                 void* audio_data, int64_t* elapsed_time_ms, int64_t* ntp_time_ms) {
    // 480 frames of 2 channels at 16 bits clear 480 * 2 * 2 = 1920 bytes.
    std::memset(audio_data, 0, number_of_frames * number_of_channels * static_cast<size_t>(bits_per_sample / 8));
    if (elapsed_time_ms) {
        *elapsed_time_ms = -1;
    }
    if (ntp_time_ms) {
        *ntp_time_ms = -1;
    }
}

}  // namespace webrtc
