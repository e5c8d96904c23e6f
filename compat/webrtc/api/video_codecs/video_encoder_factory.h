// webrtc::VideoEncoderFactory: lists the formats that may be offered and makes encoders.
#ifndef API_VIDEO_CODECS_VIDEO_ENCODER_FACTORY_H_
#define API_VIDEO_CODECS_VIDEO_ENCODER_FACTORY_H_

#include <memory>
#include <vector>

#include "api/video_codecs/sdp_video_format.h"
#include "api/video_codecs/video_encoder.h"

namespace webrtc {

class VideoEncoderFactory {
public:
    struct CodecInfo {
        CodecInfo();
        ~CodecInfo();
        // The encoder runs in hardware.
        bool is_hardware_accelerated;
        // The encoder makes its own frames: it is then not fed with captured frames.
        bool has_internal_source;
    };

    // The formats, in order of preference.
    virtual std::vector<SdpVideoFormat> GetSupportedFormats() const = 0;
    virtual CodecInfo QueryVideoEncoder(const SdpVideoFormat& format) const = 0;
    // An encoder for the format, or null.
    virtual std::unique_ptr<VideoEncoder> CreateVideoEncoder(const SdpVideoFormat& format) = 0;

    virtual ~VideoEncoderFactory() {}
};

}  // namespace webrtc

#endif  // API_VIDEO_CODECS_VIDEO_ENCODER_FACTORY_H_
