/*
 * Builds the SDP descriptions of the H.264 variants on offer, each a codec name with its format
 * parameters.
 */
#include "modules/video_coding/codecs/h264/include/h264.h"

#include "media/base/mediaconstants.h"

namespace webrtc {

SdpVideoFormat CreateH264Format(H264::Profile profile, H264::Level level, const std::string& packetization_mode) {
    // Constrained baseline at level 3.1 gives "42e01f". A pair with no string form yields an empty
    // parameter instead of failing.
    const std::optional<std::string> profileString = H264::ProfileLevelIdToString(H264::ProfileLevelId(profile, level));
    return SdpVideoFormat(cricket::kH264CodecName, {{cricket::kH264FmtpProfileLevelId, profileString.value_or("")},
                                                    {cricket::kH264FmtpLevelAsymmetryAllowed, "1"},
                                                    {cricket::kH264FmtpPacketizationMode, packetization_mode}});
}

// Each profile appears with both packetization modes, mode 1 ahead of mode 0.
std::vector<SdpVideoFormat> SupportedH264Codecs() {
    return {CreateH264Format(H264::kProfileBaseline, H264::kLevel3_1, "1"),
            CreateH264Format(H264::kProfileBaseline, H264::kLevel3_1, "0"),
            CreateH264Format(H264::kProfileConstrainedBaseline, H264::kLevel3_1, "1"),
            CreateH264Format(H264::kProfileConstrainedBaseline, H264::kLevel3_1, "0")};
}

}  // namespace webrtc
