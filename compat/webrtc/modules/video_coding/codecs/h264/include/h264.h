// The H.264 formats WebRTC supports.
#ifndef MODULES_VIDEO_CODING_CODECS_H264_INCLUDE_H264_H_
#define MODULES_VIDEO_CODING_CODECS_H264_INCLUDE_H264_H_

#include <string>
#include <vector>

#include "api/video_codecs/sdp_video_format.h"
#include "media/base/h264_profile_level_id.h"

namespace webrtc {

// An "H264" format with "profile-level-id", "level-asymmetry-allowed" "1" and "packetization-mode".
SdpVideoFormat CreateH264Format(H264::Profile profile, H264::Level level, const std::string& packetization_mode);

// Baseline and Constrained Baseline at level 3.1, each with packetization modes 1 and 0, in
// that order.
std::vector<SdpVideoFormat> SupportedH264Codecs();

}  // namespace webrtc

#endif  // MODULES_VIDEO_CODING_CODECS_H264_INCLUDE_H264_H_
