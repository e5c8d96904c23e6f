/*
 * Starts a CodecInfo as a software encoder that is fed captured frames.
 */
#include "api/video_codecs/video_encoder_factory.h"

namespace webrtc {

VideoEncoderFactory::CodecInfo::CodecInfo() : is_hardware_accelerated(false), has_internal_source(false) {}
VideoEncoderFactory::CodecInfo::~CodecInfo() = default;

}  // namespace webrtc
