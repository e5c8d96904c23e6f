// The H.264 encoder that the encoder factory hands to WebRTC.
#pragma once

#include <memory>

#include "api/video_codecs/video_encoder.h"
#include "media/base/codec.h"

namespace HLZCodec {

class H264Encoder : public webrtc::VideoEncoder {
public:
    // The Media Foundation encoder; it learns frame size, frame rate and bit rate at InitEncode,
    // so the codec is not read. Never null.
    static std::unique_ptr<H264Encoder> Create(const cricket::VideoCodec& codec);

    ~H264Encoder() override {}
};

}  // namespace HLZCodec
