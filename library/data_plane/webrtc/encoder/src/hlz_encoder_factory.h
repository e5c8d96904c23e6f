// The video encoder factory given to WebRTC: H.264 only, made by Media Foundation.
#pragma once

#include <memory>
#include <vector>

#include "api/video_codecs/sdp_video_format.h"
#include "api/video_codecs/video_encoder.h"
#include "api/video_codecs/video_encoder_factory.h"

namespace HLZCodec {

// Knows WebRTC's four H.264 formats and makes the Media Foundation encoder for any format
// named "H264".
class HLZEncoderFactory : public webrtc::VideoEncoderFactory {
public:
    std::vector<webrtc::SdpVideoFormat> GetSupportedFormats() const override;
    CodecInfo QueryVideoEncoder(const webrtc::SdpVideoFormat& format) const override;
    // Null, after an error line, for any other codec name.
    std::unique_ptr<webrtc::VideoEncoder> CreateVideoEncoder(const webrtc::SdpVideoFormat& format) override;
};

// The factory WebRTC is given: makes encoders only for formats that the inner factory lists,
// under WebRTC's rule for matching formats.
class BuiltinVideoEncoderFactory : public webrtc::VideoEncoderFactory {
public:
    BuiltinVideoEncoderFactory();
    ~BuiltinVideoEncoderFactory() override;

    std::vector<webrtc::SdpVideoFormat> GetSupportedFormats() const override;
    CodecInfo QueryVideoEncoder(const webrtc::SdpVideoFormat& format) const override;
    std::unique_ptr<webrtc::VideoEncoder> CreateVideoEncoder(const webrtc::SdpVideoFormat& format) override;

private:
    const std::unique_ptr<HLZEncoderFactory> mInternalEncoderFactory;
};

std::unique_ptr<webrtc::VideoEncoderFactory> CreateBuiltinVideoEncoderFactory();

}  // namespace HLZCodec
