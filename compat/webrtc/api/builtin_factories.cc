// The built-in codec factories: Opus for audio, OpenH264 for video.
#include <memory>

#include "api/audio_codecs/builtin_audio_decoder_factory.h"
#include "api/audio_codecs/builtin_audio_encoder_factory.h"
#include "api/video_codecs/builtin_video_decoder_factory.h"
#include "api/video_codecs/builtin_video_encoder_factory.h"
#include "media/base/codec.h"
#include "modules/video_coding/codecs/h264/h264_encoder_impl.h"
#include "modules/video_coding/codecs/h264/include/h264.h"
#include "rtc_base/refcountedobject.h"

namespace webrtc {
namespace {

class OpusEncoderFactory : public AudioEncoderFactory {
public:
    // The same entry as OpusDecoderFactory's, written opus/48000/2 in SDP; change the two
    // together.
    std::vector<SdpAudioFormat> GetSupportedEncoders() override { return {SdpAudioFormat("opus", 48000, 2)}; }
};

class OpusDecoderFactory : public AudioDecoderFactory {
public:
    std::vector<SdpAudioFormat> GetSupportedDecoders() override { return {SdpAudioFormat("opus", 48000, 2)}; }
};

class H264DecoderFactory : public VideoDecoderFactory {
public:
    // Shares its list with OpenH264EncoderFactory, so both directions name the same H.264 formats.
    std::vector<SdpVideoFormat> GetSupportedFormats() const override { return SupportedH264Codecs(); }
};

class OpenH264EncoderFactory : public VideoEncoderFactory {
public:
    std::vector<SdpVideoFormat> GetSupportedFormats() const override { return SupportedH264Codecs(); }

    // Answers with a default CodecInfo whatever the format, so a call here does not tell whether
    // the format is supported; CreateVideoEncoder decides that.
    CodecInfo QueryVideoEncoder(const SdpVideoFormat&) const override { return CodecInfo(); }

    std::unique_ptr<VideoEncoder> CreateVideoEncoder(const SdpVideoFormat& format) override {
        // Checks against the very list this factory advertises. A format outside it gives null
        // rather than an encoder, so callers must test the result.
        if (!cricket::IsFormatSupported(GetSupportedFormats(), format)) {
            return nullptr;
        }
        return std::make_unique<H264EncoderImpl>(format);
    }
};

}  // namespace

rtc::scoped_refptr<AudioEncoderFactory> CreateBuiltinAudioEncoderFactory() {
    // RefCountedObject adds the counting that the factory class leaves abstract. The scoped_refptr
    // made on return takes the first reference, and the last release deletes the object.
    return new rtc::RefCountedObject<OpusEncoderFactory>();
}

rtc::scoped_refptr<AudioDecoderFactory> CreateBuiltinAudioDecoderFactory() {
    return new rtc::RefCountedObject<OpusDecoderFactory>();
}

std::unique_ptr<VideoDecoderFactory> CreateBuiltinVideoDecoderFactory() {
    // Video factories are not reference counted: the caller becomes the single owner.
    return std::make_unique<H264DecoderFactory>();
}

std::unique_ptr<VideoEncoderFactory> CreateBuiltinVideoEncoderFactory() {
    return std::make_unique<OpenH264EncoderFactory>();
}

}  // namespace webrtc
