/*
 * Maps codec types to names and back, using one table of names for both directions.
 */
#include "common_types.h"

#include <strings.h>

namespace webrtc {

const char* CodecTypeToPayloadString(VideoCodecType type) {
    switch (type) {
    case kVideoCodecVP8: return "VP8";
    case kVideoCodecVP9: return "VP9";
    case kVideoCodecH264: return "H264";
    case kVideoCodecI420: return "I420";
    case kVideoCodecMultiplex: return "Multiplex";
    case kVideoCodecGeneric: return "Generic";
    default: return "Unknown";
    }
}

VideoCodecType PayloadStringToCodecType(const char* name) {
    // kVideoCodecUnknown is left out, so the name "Unknown" comes back as kVideoCodecGeneric, like
    // any unmatched name.
    static const VideoCodecType types[] = {kVideoCodecVP8,  kVideoCodecVP9,       kVideoCodecH264,
                                           kVideoCodecI420, kVideoCodecMultiplex, kVideoCodecGeneric};
    for (VideoCodecType type : types) {
        // Ignores case, so "h264" matches; name must not be null.
        if (strcasecmp(name, CodecTypeToPayloadString(type)) == 0) {
            return type;
        }
    }
    return kVideoCodecGeneric;
}

}  // namespace webrtc
