/*
 * Tells WebRTC which H.264 formats can be encoded and makes an encoder for a requested one. The
 * outer factory forwards the format list of the inner one and checks a request against that list
 * before passing it on. The inner factory goes by the codec name alone, and neither changes any
 * state between calls.
 */
#include "library/data_plane/webrtc/encoder/src/hlz_encoder_factory.h"

#include <strings.h>

#include "library/data_plane/webrtc/encoder/src/hlz_h264.h"
#include "media/base/codec.h"
#include "media/base/mediaconstants.h"
#include "modules/video_coding/codecs/h264/include/h264.h"
#include "rtc_base/logging.h"

namespace HLZCodec {

std::vector<webrtc::SdpVideoFormat> HLZEncoderFactory::GetSupportedFormats() const {
    return webrtc::SupportedH264Codecs();
}

webrtc::VideoEncoderFactory::CodecInfo HLZEncoderFactory::QueryVideoEncoder(const webrtc::SdpVideoFormat&) const {
    CodecInfo info;
    info.is_hardware_accelerated = false;
    info.has_internal_source = false;
    return info;
}

std::unique_ptr<webrtc::VideoEncoder> HLZEncoderFactory::CreateVideoEncoder(const webrtc::SdpVideoFormat& format) {
    // Codec names in SDP ignore case, so "h264" is accepted as well as "H264".
    if (strcasecmp(format.name.c_str(), cricket::kH264CodecName) == 0) {
        return H264Encoder::Create(cricket::VideoCodec(format));
    }
    RTC_LOG(LS_ERROR) << "Trying to created encoder of unsupported format " << format.name;
    return nullptr;
}

BuiltinVideoEncoderFactory::BuiltinVideoEncoderFactory() : mInternalEncoderFactory(new HLZEncoderFactory()) {}

BuiltinVideoEncoderFactory::~BuiltinVideoEncoderFactory() = default;

std::vector<webrtc::SdpVideoFormat> BuiltinVideoEncoderFactory::GetSupportedFormats() const {
    return mInternalEncoderFactory->GetSupportedFormats();
}

webrtc::VideoEncoderFactory::CodecInfo BuiltinVideoEncoderFactory::QueryVideoEncoder(
    const webrtc::SdpVideoFormat&) const {
    CodecInfo info;
    info.is_hardware_accelerated = false;
    info.has_internal_source = false;
    return info;
}

std::unique_ptr<webrtc::VideoEncoder> BuiltinVideoEncoderFactory::CreateVideoEncoder(
    const webrtc::SdpVideoFormat& format) {
    // The match covers the H.264 profile as well as the name, so an unlisted profile is refused
    // here, although the inner factory would accept it by name. Null tells WebRTC that there is no
    // encoder.
    if (!cricket::IsFormatSupported(mInternalEncoderFactory->GetSupportedFormats(), format)) {
        return nullptr;
    }
    return mInternalEncoderFactory->CreateVideoEncoder(format);
}

std::unique_ptr<webrtc::VideoEncoderFactory> CreateBuiltinVideoEncoderFactory() {
    return std::make_unique<BuiltinVideoEncoderFactory>();
}

}  // namespace HLZCodec
