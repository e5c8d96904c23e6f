// A synthetic I420 sequence goes through the whole encoder (Media Foundation layer, OpenH264)
// and comes back decodable by an independent decoder, libavcodec, as the pictures it was made
// from.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

#include "api/video/i420_buffer.h"
#include "library/data_plane/webrtc/encoder/mmf/src/H264Encoder.h"
#include "tests/library/data_plane/webrtc/encoder/encoder_test_support.h"

namespace {

using encoder_test::makeFrame;
using encoder_test::RecordedImage;
using encoder_test::RecordingImageCallback;

// One decoded picture. The luma rows lie back to back without padding, so pixel (x, y) is at y *
// width + x.
struct Picture {
    int width;
    int height;
    std::vector<uint8_t> luma;
    // The colour description of the stream (VUI).
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
};

// Feeds libavcodec one access unit at a time. It is set up to give each picture back at once, so a
// test can pair pictures with the images they came from.
class AvDecoder {
public:
    AvDecoder() {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        mContext = avcodec_alloc_context3(codec);
        // Frame threading would hold pictures back by some calls, and an access unit would no
        // longer yield its own picture.
        mContext->thread_count = 1;
        mContext->flags |= AV_CODEC_FLAG_LOW_DELAY;
        // A constructor cannot return a failure, so the tests ask opened() before they decode.
        mOpened = avcodec_open2(mContext, codec, nullptr) == 0;
        mPacket = av_packet_alloc();
        mFrame = av_frame_alloc();
    }
    ~AvDecoder() {
        // These functions take the address of the pointer, accept null and set it to null.
        av_frame_free(&mFrame);
        av_packet_free(&mPacket);
        avcodec_free_context(&mContext);
    }

    bool opened() const { return mOpened; }

    // The pictures the access unit completes (none when it is refused).
    std::vector<Picture> decode(const std::vector<uint8_t>& accessUnit) {
        std::vector<Picture> pictures;
        // Allocates the padding that libavcodec needs behind the data, which the vector's own
        // memory would not offer.
        av_new_packet(mPacket, static_cast<int>(accessUnit.size()));
        std::copy(accessUnit.begin(), accessUnit.end(), mPacket->data);
        const int sent = avcodec_send_packet(mContext, mPacket);
        // The decoder holds its own reference to what it still needs, so the packet can be reused
        // for the next call.
        av_packet_unref(mPacket);
        if (sent < 0) {
            return pictures;
        }
        // Ends when the decoder wants more input, which is also how an access unit without a
        // finished picture gives an empty list.
        while (avcodec_receive_frame(mContext, mFrame) == 0) {
            Picture picture{mFrame->width,           mFrame->height,   {}, mFrame->colorspace, mFrame->color_range,
                            mFrame->color_primaries, mFrame->color_trc};
            // Copied row by row because linesize may be larger than the visible width.
            for (int y = 0; y < mFrame->height; ++y) {
                const uint8_t* row = mFrame->data[0] + y * mFrame->linesize[0];
                picture.luma.insert(picture.luma.end(), row, row + mFrame->width);
            }
            pictures.push_back(std::move(picture));
            av_frame_unref(mFrame);
        }
        return pictures;
    }

private:
    AVCodecContext* mContext = nullptr;
    AVPacket* mPacket = nullptr;
    AVFrame* mFrame = nullptr;
    bool mOpened = false;
};

// Peak signal-to-noise ratio of the luma plane in decibels, over the decoded size. A source row
// beyond the decoded height is therefore left out. The limit of 32 dB used below means a mean
// squared error of about 41, or roughly 6 grey levels per pixel.
double lumaPsnr(const webrtc::VideoFrame& source, const Picture& decoded) {
    rtc::scoped_refptr<webrtc::I420BufferInterface> buffer = source.video_frame_buffer()->ToI420();
    double squaredError = 0;
    for (int y = 0; y < decoded.height; ++y) {
        for (int x = 0; x < decoded.width; ++x) {
            const double d = static_cast<double>(buffer->DataY()[y * buffer->StrideY() + x]) -
                             decoded.luma[static_cast<size_t>(y) * decoded.width + x];
            squaredError += d * d;
        }
    }
    const double mse = squaredError / (static_cast<double>(decoded.width) * decoded.height);
    // Identical pictures would divide by zero and get a fixed high value instead.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The sequence parameter set's profile_idc and constraint flags of the first image.
std::pair<uint8_t, uint8_t> profileOf(const RecordedImage& image) {
    for (const auto& fragment : image.fragments) {
        // The low five bits of the first byte are the NAL unit type, and 7 is a sequence parameter
        // set: 0x67 & 0x1F = 7. The length check makes sure that the two bytes read after the
        // header belong to the fragment.
        if ((image.bytes[fragment.first] & 0x1F) == 7 && fragment.second >= 3) {
            return {image.bytes[fragment.first + 1], image.bytes[fragment.first + 2]};
        }
    }
    // No parameter set found. A profile of 0 then fails the caller's comparison with 66.
    return {0, 0};
}

TEST(H264DecodeTest, SequenceWithSizeChangesAndKeyFrameRequestDecodesToItsPictures) {
    struct Step {
        int width;
        int height;
        bool keyFrameRequested;
    };
    std::vector<Step> steps;
    // Frames 0 to 11 are 960x540, and frame 8 asks for a key frame in the middle of an unchanged
    // size.
    for (int i = 0; i < 12; ++i) {
        steps.push_back({960, 540, i == 8});
    }
    for (int i = 0; i < 8; ++i) {
        steps.push_back({640, 360, false});
    }
    // An odd height: 4:2:0 pictures have even sizes, the last row is left out.
    for (int i = 0; i < 4; ++i) {
        steps.push_back({640, 361, false});
    }

    HLZCodec::MMFH264EncoderImpl encoder;
    RecordingImageCallback images;
    const webrtc::VideoCodec settings = encoder_test::h264Settings(960, 540);
    // Initialised once, for the first size. The later sizes reach the encoder only through the
    // frames themselves.
    ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encoder.InitEncode(&settings, 1, 1200));
    encoder.RegisterEncodeCompleteCallback(&images);

    std::vector<webrtc::VideoFrame> sources;
    const std::vector<webrtc::FrameType> keyFrame{webrtc::kVideoFrameKey};
    const std::vector<webrtc::FrameType> deltaFrame{webrtc::kVideoFrameDelta};
    // The clock runs at 90 kHz, so the step of 3000 per frame below is a thirtieth of a second.
    uint32_t rtpTimestamp = 90000;
    for (size_t i = 0; i < steps.size(); ++i) {
        sources.push_back(makeFrame(steps[i].width, steps[i].height, rtpTimestamp, static_cast<int>(i)));
        ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK,
                  encoder.Encode(sources.back(), nullptr, steps[i].keyFrameRequested ? &keyFrame : &deltaFrame));
        // Waiting for each image before the next frame keeps the encoder's queue short, so no
        // frame is dropped and image i belongs to step i.
        ASSERT_TRUE(images.waitFor(i + 1)) << "frame " << i << " was not encoded";
        rtpTimestamp += 3000;
    }

    // One decoder for the whole sequence, since a delta frame can only be decoded after the frames
    // it refers to.
    AvDecoder decoder;
    ASSERT_TRUE(decoder.opened());
    const std::vector<RecordedImage> recorded = images.images();
    ASSERT_EQ(steps.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const RecordedImage& image = recorded[i];
        EXPECT_EQ(sources[i].timestamp(), image.rtpTimestamp);
        EXPECT_EQ(static_cast<uint32_t>(steps[i].width), image.width);
        EXPECT_EQ(static_cast<uint32_t>(steps[i].height), image.height);
        // Frame 0 starts the stream, 12 is the first at 640x360, 20 the first at 640x361, and 8 is
        // the one requested. The other frames are not checked for being delta frames.
        const bool expectKey = i == 0 || i == 12 || i == 20 || steps[i].keyFrameRequested;
        if (expectKey) {
            EXPECT_EQ(webrtc::kVideoFrameKey, image.frameType);
            const std::pair<uint8_t, uint8_t> profile = profileOf(image);
            EXPECT_EQ(66, profile.first) << "Baseline profile_idc";
            // Bit 0x40 is the second highest of the flag byte, which begins with constraint_set0.
            EXPECT_TRUE(profile.second & 0x40) << "constraint_set1: Constrained Baseline";
        }
        std::vector<Picture> pictures = decoder.decode(image.bytes);
        // Stops the test here when nothing was decoded, as the checks below read the first
        // picture.
        ASSERT_EQ(1u, pictures.size());
        EXPECT_EQ(steps[i].width, pictures[0].width);
        // Clearing the lowest bit rounds down to even: 361 becomes 360, and 360 stays.
        EXPECT_EQ(steps[i].height & ~1, pictures[0].height);
        EXPECT_GT(lumaPsnr(sources[i], pictures[0]), 32.0);
        // The pictures come from RGB through BT.601 in limited range: the stream says so, or
        // receivers read them as BT.709 and shift the colours.
        EXPECT_EQ(AVCOL_SPC_SMPTE170M, pictures[0].matrix);
        EXPECT_EQ(AVCOL_RANGE_MPEG, pictures[0].range);
        EXPECT_EQ(AVCOL_PRI_BT709, pictures[0].primaries);
        EXPECT_EQ(AVCOL_TRC_IEC61966_2_1, pictures[0].transfer);
    }
}

// Frames whose rows are padded past their width (as a cropped or aligned buffer has them) are
// encoded from their visible pixels only.
TEST(H264DecodeTest, PaddedRowsAreNotPartOfThePicture) {
    constexpr int kWidth = 640;
    constexpr int kHeight = 360;
    HLZCodec::MMFH264EncoderImpl encoder;
    RecordingImageCallback images;
    const webrtc::VideoCodec settings = encoder_test::h264Settings(kWidth, kHeight);
    ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encoder.InitEncode(&settings, 1, 1200));
    encoder.RegisterEncodeCompleteCallback(&images);

    const webrtc::VideoFrame tight = makeFrame(kWidth, kHeight, 90000, 3);
    rtc::scoped_refptr<webrtc::I420BufferInterface> source = tight.video_frame_buffer()->ToI420();
    // Strides of 736, 336 and 368 bytes. They all differ from the visible widths, and U differs
    // from V, so code that assumes tight rows or swaps the strides gives a wrong picture.
    rtc::scoped_refptr<webrtc::I420Buffer> padded =
        webrtc::I420Buffer::Create(kWidth, kHeight, kWidth + 96, kWidth / 2 + 16, kWidth / 2 + 48);
    for (int y = 0; y < kHeight; ++y) {
        // Fills the whole row with white and then overwrites the visible part. Padding that
        // slipped into the picture would show as white pixels and push the ratio down.
        std::memset(padded->MutableDataY() + y * padded->StrideY(), 0xFF, padded->StrideY());
        std::memcpy(padded->MutableDataY() + y * padded->StrideY(), source->DataY() + y * source->StrideY(), kWidth);
    }
    for (int y = 0; y < kHeight / 2; ++y) {
        std::memcpy(padded->MutableDataU() + y * padded->StrideU(), source->DataU() + y * source->StrideU(),
                    kWidth / 2);
        std::memcpy(padded->MutableDataV() + y * padded->StrideV(), source->DataV() + y * source->StrideV(),
                    kWidth / 2);
    }
    // Same timestamp as the tight frame, with its 90000 / 90 = 1000 ms.
    const webrtc::VideoFrame frame(padded, 90000, 1000, webrtc::kVideoRotation_0);
    const std::vector<webrtc::FrameType> keyFrame{webrtc::kVideoFrameKey};
    ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encoder.Encode(frame, nullptr, &keyFrame));
    ASSERT_TRUE(images.waitFor(1));

    AvDecoder decoder;
    ASSERT_TRUE(decoder.opened());
    std::vector<Picture> pictures = decoder.decode(images.images()[0].bytes);
    ASSERT_EQ(1u, pictures.size());
    EXPECT_EQ(kWidth, pictures[0].width);
    EXPECT_EQ(kHeight, pictures[0].height);
    // Compared with the tight frame, which holds the same visible pixels.
    EXPECT_GT(lumaPsnr(tight, pictures[0]), 32.0);
}

}  // namespace
