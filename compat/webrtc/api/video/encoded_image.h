// One encoded video frame as an encoder hands it on.
#ifndef API_VIDEO_ENCODED_IMAGE_H_
#define API_VIDEO_ENCODED_IMAGE_H_

#include <cstddef>
#include <cstdint>

#include "api/video/video_rotation.h"
#include "common_types.h"

namespace webrtc {

enum class VideoContentType : uint8_t { UNSPECIFIED = 0, SCREENSHARE = 1 };

class EncodedImage {
public:
    EncodedImage();
    // Refers to the bytes without owning them: length bytes in use, size bytes available.
    EncodedImage(uint8_t* buffer, size_t length, size_t size);
    EncodedImage(const EncodedImage&);

    uint32_t Timestamp() const { return _timeStamp; }
    void SetTimestamp(uint32_t timestamp) { _timeStamp = timestamp; }

    uint32_t _encodedWidth = 0;
    uint32_t _encodedHeight = 0;
    uint32_t _timeStamp = 0;  // 90 kHz RTP time
    int64_t ntp_time_ms_ = 0;
    int64_t capture_time_ms_ = 0;
    FrameType _frameType = kVideoFrameDelta;
    uint8_t* _buffer = nullptr;
    size_t _length = 0;
    size_t _size = 0;
    VideoRotation rotation_ = kVideoRotation_0;
    VideoContentType content_type_ = VideoContentType::UNSPECIFIED;
    bool _completeFrame = false;
    int qp_ = -1;  // -1: unknown
};

}  // namespace webrtc

#endif  // API_VIDEO_ENCODED_IMAGE_H_
