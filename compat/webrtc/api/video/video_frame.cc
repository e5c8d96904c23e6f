/*
 * Ties a reference to a picture buffer to its time stamps and rotation, so copies of a frame share
 * the pixels. One microsecond value serves both timestamp_us and render_time_ms. A frame with a
 * null buffer reports size 0 and is no texture.
 */
#include "api/video/video_frame.h"

#include "rtc_base/timeutils.h"

namespace webrtc {

// Leaves the RTP time stamp at 0 until set_timestamp is called.
VideoFrame::VideoFrame(const rtc::scoped_refptr<VideoFrameBuffer>& buffer, VideoRotation rotation, int64_t timestamp_us)
    : mVideoFrameBuffer(buffer), mTimestampUs(timestamp_us), mRotation(rotation) {}

VideoFrame::VideoFrame(const rtc::scoped_refptr<VideoFrameBuffer>& buffer, uint32_t timestamp, int64_t render_time_ms,
                       VideoRotation rotation)
    : mVideoFrameBuffer(buffer),
      mTimestampRtp(timestamp),
      mTimestampUs(render_time_ms * rtc::kNumMicrosecsPerMillisec),
      mRotation(rotation) {}

VideoFrame::VideoFrame(const VideoFrame&) = default;
VideoFrame::VideoFrame(VideoFrame&&) = default;
VideoFrame& VideoFrame::operator=(const VideoFrame&) = default;
VideoFrame& VideoFrame::operator=(VideoFrame&&) = default;
VideoFrame::~VideoFrame() = default;

// Size of the stored buffer, before rotation: 640x360 marked 90 degrees still reports 640.
int VideoFrame::width() const {
    return mVideoFrameBuffer ? mVideoFrameBuffer->width() : 0;
}

int VideoFrame::height() const {
    return mVideoFrameBuffer ? mVideoFrameBuffer->height() : 0;
}

uint32_t VideoFrame::size() const {
    return static_cast<uint32_t>(width()) * static_cast<uint32_t>(height());
}

int64_t VideoFrame::render_time_ms() const {
    // Integer division drops the rest: 1999 us gives 1 ms.
    return mTimestampUs / rtc::kNumMicrosecsPerMillisec;
}

rtc::scoped_refptr<VideoFrameBuffer> VideoFrame::video_frame_buffer() const {
    return mVideoFrameBuffer;
}

bool VideoFrame::is_texture() const {
    return mVideoFrameBuffer && mVideoFrameBuffer->type() == VideoFrameBuffer::Type::kNative;
}

}  // namespace webrtc
