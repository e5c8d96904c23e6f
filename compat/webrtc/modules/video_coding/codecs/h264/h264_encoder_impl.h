// H.264 encoder over OpenH264: the encoder of the built-in video encoder factory.
#ifndef MODULES_VIDEO_CODING_CODECS_H264_H264_ENCODER_IMPL_H_
#define MODULES_VIDEO_CODING_CODECS_H264_H264_ENCODER_IMPL_H_

#include <cstdint>
#include <vector>

#include "api/video_codecs/sdp_video_format.h"
#include "api/video_codecs/video_encoder.h"
#include "modules/video_coding/codecs/h264/include/h264_globals.h"

class ISVCEncoder;

namespace webrtc {

class H264EncoderImpl : public VideoEncoder {
public:
    // A key frame at least this often, so that a receiver that lost one recovers by itself.
    static constexpr int kKeyFrameIntervalFrames = 90;

    explicit H264EncoderImpl(const SdpVideoFormat& format);
    ~H264EncoderImpl() override;

    int32_t InitEncode(const VideoCodec* codec_settings, int32_t number_of_cores, size_t max_payload_size) override;
    int32_t RegisterEncodeCompleteCallback(EncodedImageCallback* callback) override;
    int32_t Release() override;
    int32_t Encode(const VideoFrame& frame, const CodecSpecificInfo* codec_specific_info,
                   const std::vector<FrameType>* frame_types) override;
    int32_t SetRates(uint32_t bitrate, uint32_t framerate) override;
    ScalingSettings GetScalingSettings() const override;
    const char* ImplementationName() const override { return "OpenH264"; }

private:
    ISVCEncoder* mEncoder = nullptr;
    EncodedImageCallback* mCallback = nullptr;
    H264PacketizationMode mPacketizationMode;
    int mWidth = 0;
    int mHeight = 0;
    uint32_t mTargetBps = 0;
    uint32_t mMaxBps = 0;
    float mMaxFrameRate = 30.f;
    size_t mMaxPayloadSize = 1200;
    std::vector<uint8_t> mEncoded;
};

}  // namespace webrtc

#endif  // MODULES_VIDEO_CODING_CODECS_H264_H264_ENCODER_IMPL_H_
