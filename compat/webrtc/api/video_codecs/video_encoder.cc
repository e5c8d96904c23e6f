/*
 * Supplies the defaults of the encoder interface. An encoder that overrides none of them accepts
 * loss and rate changes without acting on them, asks for no quality scaling and takes no native
 * frames.
 */
#include "api/video_codecs/video_encoder.h"

namespace webrtc {

constexpr VideoEncoder::ScalingSettings::KOff VideoEncoder::ScalingSettings::kOff;

VideoEncoder::ScalingSettings::ScalingSettings() = default;
// Leaves thresholds empty, which is what marks scaling as off.
VideoEncoder::ScalingSettings::ScalingSettings(KOff) : ScalingSettings() {}
VideoEncoder::ScalingSettings::ScalingSettings(int low, int high) : thresholds(QpThresholds(low, high)) {}
VideoEncoder::ScalingSettings::ScalingSettings(int low, int high, int min_pixels)
    : thresholds(QpThresholds(low, high)), min_pixels_per_frame(min_pixels) {}
VideoEncoder::ScalingSettings::ScalingSettings(const ScalingSettings&) = default;
VideoEncoder::ScalingSettings::~ScalingSettings() = default;

VideoCodecH264 VideoEncoder::GetDefaultH264Settings() {
    // The struct has no initialisers, so each field is set here.
    VideoCodecH264 settings;
    settings.frameDroppingOn = true;
    settings.keyFrameInterval = 3000;
    settings.profile = H264::kProfileConstrainedBaseline;
    return settings;
}

int32_t VideoEncoder::SetChannelParameters(uint32_t, int64_t) {
    return WEBRTC_VIDEO_CODEC_OK;
}

int32_t VideoEncoder::SetRates(uint32_t, uint32_t) {
    return WEBRTC_VIDEO_CODEC_OK;
}

int32_t VideoEncoder::SetRateAllocation(const VideoBitrateAllocation& allocation, uint32_t framerate) {
    // Only the total reaches SetRates, rounded to the nearest kbit/s: 1499 bit/s gives 1, 1500
    // gives 2. An encoder that needs the split by layer must override this method.
    return SetRates(allocation.get_sum_kbps(), framerate);
}

VideoEncoder::ScalingSettings VideoEncoder::GetScalingSettings() const {
    return ScalingSettings::kOff;
}

bool VideoEncoder::SupportsNativeHandle() const {
    return false;
}

const char* VideoEncoder::ImplementationName() const {
    return "unknown";
}

}  // namespace webrtc
