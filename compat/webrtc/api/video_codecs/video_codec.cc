/*
 * Starts the settings as an unknown codec with zero sizes and rates, for the caller to fill in
 * before handing them to an encoder.
 */
#include "api/video_codecs/video_codec.h"

#include <cstring>

#include "rtc_base/checks.h"

namespace webrtc {

VideoCodec::VideoCodec()
    : codecType(kVideoCodecUnknown),
      plType(0),
      width(0),
      height(0),
      startBitrate(0),
      maxBitrate(0),
      minBitrate(0),
      targetBitrate(0),
      maxFramerate(0),
      active(true),
      qpMax(0),
      numberOfSimulcastStreams(0),
      simulcastStream(),
      mode(VideoCodecMode::kRealtimeVideo),
      expect_encode_from_texture(false),
      mH264{false, 0, H264::kProfileConstrainedBaseline} {}

VideoCodecH264* VideoCodec::H264() {
    // codecType must be set to kVideoCodecH264 before the H.264 settings are changed through this
    // pointer.
    RTC_DCHECK_EQ(codecType, kVideoCodecH264);
    return &mH264;
}

const VideoCodecH264& VideoCodec::H264() const {
    return mH264;
}

}  // namespace webrtc
