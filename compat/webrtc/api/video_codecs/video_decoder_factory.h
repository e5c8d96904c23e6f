#ifndef API_VIDEO_CODECS_VIDEO_DECODER_FACTORY_H_
#define API_VIDEO_CODECS_VIDEO_DECODER_FACTORY_H_

#include <vector>

#include "api/video_codecs/sdp_video_format.h"

namespace webrtc {

// The video formats a peer connection may receive. This system only sends, so no decoder is
// ever made; the factory only names the formats.
class VideoDecoderFactory {
public:
    virtual std::vector<SdpVideoFormat> GetSupportedFormats() const = 0;
    virtual ~VideoDecoderFactory() {}
};

}  // namespace webrtc

#endif  // API_VIDEO_CODECS_VIDEO_DECODER_FACTORY_H_
