/*
 * Hands out a buffer as I420 without converting it. The type check comes first because static_cast
 * verifies nothing.
 */
#include "api/video/video_frame_buffer.h"

#include "rtc_base/checks.h"

namespace webrtc {

rtc::scoped_refptr<I420BufferInterface> VideoFrameBuffer::GetI420() {
    RTC_CHECK(type() == Type::kI420);
    return static_cast<I420BufferInterface*>(this);
}

rtc::scoped_refptr<const I420BufferInterface> VideoFrameBuffer::GetI420() const {
    RTC_CHECK(type() == Type::kI420);
    return static_cast<const I420BufferInterface*>(this);
}

}  // namespace webrtc
