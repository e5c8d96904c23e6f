/*
 * Decides whether two codecs named in SDP are interchangeable: the names are compared first, and
 * only H.264 goes on to its parameters. A format list is searched by running the same test on its
 * entries until one matches.
 */
#include "media/base/codec.h"

#include <strings.h>

#include "media/base/h264_profile_level_id.h"
#include "media/base/mediaconstants.h"

namespace cricket {
namespace {

std::string packetizationMode(const CodecParameterMap& params) {
    const auto it = params.find(kH264FmtpPacketizationMode);
    return it == params.end() ? "0" : it->second;
}

}  // namespace

VideoCodec::VideoCodec() : id(0) {}

VideoCodec::VideoCodec(const webrtc::SdpVideoFormat& format) : id(0), name(format.name), params(format.parameters) {}

bool IsSameCodec(const std::string& name1, const CodecParameterMap& params1, const std::string& name2,
                 const CodecParameterMap& params2) {
    if (strcasecmp(name1.c_str(), name2.c_str()) != 0) {
        return false;
    }
    // Testing name1 alone is enough, as both names are equal here. For other codecs the parameters
    // are ignored, so two VP9 entries with different parameters still count as the same codec.
    if (strcasecmp(name1.c_str(), kH264CodecName) == 0) {
        return webrtc::H264::IsSameH264Profile(params1, params2) &&
               packetizationMode(params1) == packetizationMode(params2);
    }
    return true;
}

bool IsFormatSupported(const std::vector<webrtc::SdpVideoFormat>& supported_formats,
                       const webrtc::SdpVideoFormat& format) {
    for (const webrtc::SdpVideoFormat& supported : supported_formats) {
        if (IsSameCodec(format.name, format.parameters, supported.name, supported.parameters)) {
            return true;
        }
    }
    return false;
}

}  // namespace cricket
