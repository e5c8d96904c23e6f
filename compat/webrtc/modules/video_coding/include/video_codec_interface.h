// What an encoder tells about a frame beside its bytes.
#ifndef MODULES_VIDEO_CODING_INCLUDE_VIDEO_CODEC_INTERFACE_H_
#define MODULES_VIDEO_CODING_INCLUDE_VIDEO_CODEC_INTERFACE_H_

#include <cstdint>

#include "common_types.h"
#include "modules/video_coding/codecs/h264/include/h264_globals.h"
#include "modules/video_coding/include/video_error_codes.h"

namespace webrtc {

struct CodecSpecificInfoVP8 {
    bool nonReference;
    uint8_t temporalIdx;
    bool layerSync;
    int8_t keyIdx;
};

struct CodecSpecificInfoH264 {
    H264PacketizationMode packetization_mode;
};

// The members share storage, so codecType must be checked before one is read.
union CodecSpecificInfoUnion {
    CodecSpecificInfoVP8 VP8;
    CodecSpecificInfoH264 H264;
};

// After construction the zeroed union reads as NonInterleaved for H.264, whose value is 0, so an
// encoder must set packetization_mode itself.
struct CodecSpecificInfo {
    CodecSpecificInfo();
    VideoCodecType codecType;
    // Not freed here: the string must outlive this structure, as a literal does.
    const char* codec_name;
    CodecSpecificInfoUnion codecSpecific;
};

}  // namespace webrtc

#endif  // MODULES_VIDEO_CODING_INCLUDE_VIDEO_CODEC_INTERFACE_H_
