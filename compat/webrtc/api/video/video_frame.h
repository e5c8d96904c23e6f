// One video frame: a picture buffer with its time stamps and rotation.
#ifndef API_VIDEO_VIDEO_FRAME_H_
#define API_VIDEO_VIDEO_FRAME_H_

#include <cstdint>

#include "api/video/video_frame_buffer.h"
#include "api/video/video_rotation.h"
#include "rtc_base/scoped_ref_ptr.h"

namespace webrtc {

class VideoFrame {
public:
    // timestamp_us: capture time on the rtc::TimeMicros clock.
    VideoFrame(const rtc::scoped_refptr<VideoFrameBuffer>& buffer, VideoRotation rotation, int64_t timestamp_us);
    // timestamp: the 90 kHz RTP time stamp; render_time_ms: capture time in ms.
    VideoFrame(const rtc::scoped_refptr<VideoFrameBuffer>& buffer, uint32_t timestamp, int64_t render_time_ms,
               VideoRotation rotation);
    VideoFrame(const VideoFrame&);
    VideoFrame(VideoFrame&&);
    VideoFrame& operator=(const VideoFrame&);
    VideoFrame& operator=(VideoFrame&&);
    ~VideoFrame();

    int width() const;
    int height() const;
    // Number of pixels.
    uint32_t size() const;

    uint16_t id() const { return mId; }
    void set_id(uint16_t id) { mId = id; }

    int64_t timestamp_us() const { return mTimestampUs; }
    void set_timestamp_us(int64_t value) { mTimestampUs = value; }

    void set_timestamp(uint32_t timestamp) { mTimestampRtp = timestamp; }
    uint32_t timestamp() const { return mTimestampRtp; }

    void set_ntp_time_ms(int64_t ntp_time_ms) { mNtpTimeMs = ntp_time_ms; }
    int64_t ntp_time_ms() const { return mNtpTimeMs; }

    VideoRotation rotation() const { return mRotation; }
    void set_rotation(VideoRotation rotation) { mRotation = rotation; }

    int64_t render_time_ms() const;

    rtc::scoped_refptr<VideoFrameBuffer> video_frame_buffer() const;

    bool is_texture() const;

private:
    rtc::scoped_refptr<VideoFrameBuffer> mVideoFrameBuffer;
    uint32_t mTimestampRtp = 0;
    int64_t mNtpTimeMs = 0;
    int64_t mTimestampUs = 0;
    VideoRotation mRotation = kVideoRotation_0;
    uint16_t mId = 0;
};

}  // namespace webrtc

#endif  // API_VIDEO_VIDEO_FRAME_H_
