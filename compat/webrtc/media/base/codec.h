// Comparison of codecs named in SDP.
#ifndef MEDIA_BASE_CODEC_H_
#define MEDIA_BASE_CODEC_H_

#include <map>
#include <string>
#include <vector>

#include "api/video_codecs/sdp_video_format.h"

namespace cricket {

typedef std::map<std::string, std::string> CodecParameterMap;

// A video codec as SDP negotiates it: payload type, name and format parameters.
class VideoCodec {
public:
    VideoCodec();
    // Payload type 0, the format's name and parameters.
    explicit VideoCodec(const webrtc::SdpVideoFormat& format);

    int id;
    std::string name;
    CodecParameterMap params;
};

// Names compare without regard to case; for H.264 the profile and the packetization mode
// (missing counts as "0") must match too.
bool IsSameCodec(const std::string& name1, const CodecParameterMap& params1, const std::string& name2,
                 const CodecParameterMap& params2);

// True when a format in the list is the same codec as format.
bool IsFormatSupported(const std::vector<webrtc::SdpVideoFormat>& supported_formats,
                       const webrtc::SdpVideoFormat& format);

}  // namespace cricket

#endif  // MEDIA_BASE_CODEC_H_
