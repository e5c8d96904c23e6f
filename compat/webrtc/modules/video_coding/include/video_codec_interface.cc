/*
 * Starts every CodecSpecificInfo as an unknown codec without a name, its union zeroed.
 */
#include "modules/video_coding/include/video_codec_interface.h"

#include <cstring>

namespace webrtc {

CodecSpecificInfo::CodecSpecificInfo() : codecType(kVideoCodecUnknown), codec_name(nullptr) {
    std::memset(&codecSpecific, 0, sizeof(codecSpecific));
}

}  // namespace webrtc
