/*
 * Sits between a subclass that produces frames and the sinks that use them. Starting picks the
 * closest supported format and hands it to the subclass's Start. Frames then come in through
 * OnFrame, which notes their size, rotates them if a sink asked for that, and passes them to
 * mBroadcaster. Sink changes go to the broadcaster first, and its merged wants decide whether to
 * rotate.
 */
#include "media/base/videocapturer.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "api/video/i420_buffer.h"
#include "rtc_base/logging.h"

namespace cricket {

VideoCapturer::VideoCapturer() = default;
VideoCapturer::~VideoCapturer() = default;

bool VideoCapturer::StartCapturing(const VideoFormat& capture_format) {
    VideoFormat best;
    if (!GetBestCaptureFormat(capture_format, &best)) {
        best = capture_format;
    }
    const CaptureState result = Start(best);
    const bool success = result == CS_RUNNING || result == CS_STARTING;
    if (!success) {
        return false;
    }
    // A subclass may have set the state already; SetCaptureState then sends no second signal. A
    // result of CS_STARTING is not recorded here.
    if (result == CS_RUNNING) {
        SetCaptureState(result);
    }
    return true;
}

bool VideoCapturer::GetBestCaptureFormat(const VideoFormat& format, VideoFormat* best_format) {
    if (!best_format) {
        return false;
    }
    std::vector<uint32_t> preferred;
    if (!GetPreferredFourccs(&preferred)) {
        return false;
    }
    const VideoFormat* best = nullptr;
    int64_t bestSizeDelta = std::numeric_limits<int64_t>::max();
    int64_t bestIntervalDelta = std::numeric_limits<int64_t>::max();
    for (const VideoFormat& supported : mSupportedFormats) {
        // A request for FOURCC_ANY lets every supported format through, preferred or not.
        if (std::find(preferred.begin(), preferred.end(), supported.fourcc) == preferred.end() &&
            format.fourcc != FOURCC_ANY) {
            continue;
        }
        // Size means pixel count: for 1280x720 (921600), 640x480 is 614400 away and 1920x1080 is
        // 1152000 away, so the smaller one wins. The frame interval only settles ties, and the
        // first of equally close formats stays.
        const int64_t sizeDelta = std::llabs(static_cast<int64_t>(supported.width) * supported.height -
                                             static_cast<int64_t>(format.width) * format.height);
        const int64_t intervalDelta = std::llabs(supported.interval - format.interval);
        if (sizeDelta < bestSizeDelta || (sizeDelta == bestSizeDelta && intervalDelta < bestIntervalDelta)) {
            best = &supported;
            bestSizeDelta = sizeDelta;
            bestIntervalDelta = intervalDelta;
        }
    }
    if (!best) {
        return false;
    }
    *best_format = *best;
    return true;
}

bool VideoCapturer::GetInputSize(int* width, int* height) {
    std::lock_guard<std::mutex> lock(mInputSizeMutex);
    if (mInputWidth == 0 || mInputHeight == 0) {
        return false;
    }
    *width = mInputWidth;
    *height = mInputHeight;
    return true;
}

void VideoCapturer::AddOrUpdateSink(rtc::VideoSinkInterface<webrtc::VideoFrame>* sink,
                                    const rtc::VideoSinkWants& wants) {
    mBroadcaster.AddOrUpdateSink(sink, wants);
    OnSinkWantsChanged(mBroadcaster.wants());
}

void VideoCapturer::RemoveSink(rtc::VideoSinkInterface<webrtc::VideoFrame>* sink) {
    mBroadcaster.RemoveSink(sink);
    OnSinkWantsChanged(mBroadcaster.wants());
}

void VideoCapturer::OnSinkWantsChanged(const rtc::VideoSinkWants& wants) {
    mApplyRotation = wants.rotation_applied;
}

void VideoCapturer::OnFrame(const webrtc::VideoFrame& frame, int orig_width, int orig_height) {
    {
        // The lock ends with this block, so a sink may call GetInputSize while it handles the
        // frame.
        std::lock_guard<std::mutex> lock(mInputSizeMutex);
        mInputWidth = orig_width;
        mInputHeight = orig_height;
    }
    if (mApplyRotation && frame.rotation() != webrtc::kVideoRotation_0) {
        // Rotate works on I420 planes, so other buffer types are converted first. The result is
        // marked upright; otherwise the broadcaster would withhold it from the very sinks that
        // asked for rotation.
        rtc::scoped_refptr<webrtc::VideoFrameBuffer> buffer = frame.video_frame_buffer();
        if (buffer->type() != webrtc::VideoFrameBuffer::Type::kI420) {
            buffer = buffer->ToI420();
        }
        webrtc::VideoFrame rotated(webrtc::I420Buffer::Rotate(*buffer->GetI420(), frame.rotation()),
                                   webrtc::kVideoRotation_0, frame.timestamp_us());
        rotated.set_timestamp(frame.timestamp());
        rotated.set_ntp_time_ms(frame.ntp_time_ms());
        mBroadcaster.OnFrame(rotated);
        return;
    }
    mBroadcaster.OnFrame(frame);
}

void VideoCapturer::SetCaptureState(CaptureState state) {
    if (state == mCaptureState) {
        return;
    }
    // Stored before the signal, so that slots calling capture_state() see the new state.
    mCaptureState = state;
    SignalStateChange(this, mCaptureState);
}

void VideoCapturer::SetSupportedFormats(const std::vector<VideoFormat>& formats) {
    mSupportedFormats = formats;
}

// Keeps its own copy, or none for null. Pointers obtained earlier from GetCaptureFormat become
// invalid.
void VideoCapturer::SetCaptureFormat(const VideoFormat* format) {
    mCaptureFormat.reset(format ? new VideoFormat(*format) : nullptr);
}

}  // namespace cricket
