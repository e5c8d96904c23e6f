// The H.264 encoder behind the sink writer: OpenH264, Constrained Baseline, Annex B output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ISVCEncoder;

namespace compat::mediafoundation {

struct H264EncoderConfig {
    uint32_t width = 0;
    uint32_t height = 0;
    double frameRate = 0;
    uint32_t bitrate = 0;
    // 0: one per processor core.
    unsigned threads = 0;
};

// One encoded picture: NAL units with four-byte start codes, in pieces that stay valid until
// the next encode.
struct EncodedPicture {
    struct Piece {
        const uint8_t* data;
        size_t size;
    };
    std::vector<Piece> pieces;
    size_t size = 0;
    bool idr = false;
};

class H264Encoder {
public:
    // Null when the encoder refuses the configuration. Odd sizes are encoded without their last
    // column or row, since 4:2:0 pictures have even sizes.
    static std::unique_ptr<H264Encoder> create(const H264EncoderConfig& config);
    ~H264Encoder();
    H264Encoder(const H264Encoder&) = delete;
    H264Encoder& operator=(const H264Encoder&) = delete;

    // Bytes an NV12 picture of the configured size needs: the Y plane, then the interleaved U
    // and V plane, both with the width as stride.
    size_t inputSize() const;
    // Encodes one NV12 picture of inputSize() bytes; an IDR picture when forceIdr. False when
    // the encoder failed; true with no pieces when it produced nothing for the picture.
    bool encode(const uint8_t* nv12, int64_t timeMs, bool forceIdr, EncodedPicture* picture);

private:
    H264Encoder(ISVCEncoder* encoder, const H264EncoderConfig& config);

    ISVCEncoder* const mEncoder;
    const uint32_t mWidth;
    const uint32_t mHeight;
    const uint32_t mCodedWidth;
    const uint32_t mCodedHeight;
    // The U and V planes of the picture being encoded.
    std::vector<uint8_t> mChroma;
};

}  // namespace compat::mediafoundation
