/*
 * Checks the codec-facing pieces of the WebRTC layer: H.264 profile-level-id strings and the
 * format list built on them, the fragmentation header's growth and copying, and the encoder base
 * class's default rate handling. The format tests rely on the same six-digit strings that the
 * parsing and writing tests cover. The tests share no state, so each can run alone.
 */
#include <gtest/gtest.h>

#include "api/video_codecs/video_encoder.h"
#include "media/base/codec.h"
#include "media/base/h264_profile_level_id.h"
#include "modules/include/module_common_types.h"
#include "modules/video_coding/codecs/h264/include/h264.h"

namespace {

using webrtc::H264::Level;
using webrtc::H264::Profile;

// In rows with valid set to false, profile and level are only placeholders and are not compared.
struct ProfileCase {
    const char* text;
    bool valid;
    Profile profile;
    Level level;
};

// The six digits are three hexadecimal bytes: profile, constraint flags and level. In 42e01f, 0x1f
// is 31, hence level 3.1, and the flags e0 turn Baseline (42001f) into Constrained Baseline. The
// row 42f00b is special: 0x0b alone would mean level 1.1, but the extra flag bit 0x10 in f0 makes
// it level 1b.
TEST(H264ProfileLevelIdTest, ParsesTheProfilesAndLevels) {
    const ProfileCase cases[] = {
        {"42e01f", true, webrtc::H264::kProfileConstrainedBaseline, webrtc::H264::kLevel3_1},
        {"42001f", true, webrtc::H264::kProfileBaseline, webrtc::H264::kLevel3_1},
        {"42c02a", true, webrtc::H264::kProfileConstrainedBaseline, webrtc::H264::kLevel4_2},
        {"4d0032", true, webrtc::H264::kProfileMain, webrtc::H264::kLevel5},
        {"640c34", true, webrtc::H264::kProfileConstrainedHigh, webrtc::H264::kLevel5_2},
        {"64001f", true, webrtc::H264::kProfileHigh, webrtc::H264::kLevel3_1},
        {"42f00b", true, webrtc::H264::kProfileConstrainedBaseline, webrtc::H264::kLevel1_b},
        {"42e0ff", false, {}, {}},  // no such level
        {"58601f", false, {}, {}},  // no such profile pattern
        {"42e01", false, {}, {}},   // too short
        {"42e01g", false, {}, {}},  // not hexadecimal
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = webrtc::H264::ParseProfileLevelId(c.text);
        // Has to be an ASSERT, because the lines below dereference the result and must not run
        // when a valid row failed to parse.
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(parsed->profile, c.profile);
            EXPECT_EQ(parsed->level, c.level);
        }
    }
}

TEST(H264ProfileLevelIdTest, WritesTheDigitsBack) {
    EXPECT_EQ(*webrtc::H264::ProfileLevelIdToString({webrtc::H264::kProfileBaseline, webrtc::H264::kLevel3_1}),
              "42001f");
    EXPECT_EQ(
        *webrtc::H264::ProfileLevelIdToString({webrtc::H264::kProfileConstrainedBaseline, webrtc::H264::kLevel3_1}),
        "42e01f");
    // A combination with no written form, such as High with level 1b, gives an empty optional, so
    // callers must check before dereferencing.
    EXPECT_FALSE(webrtc::H264::ProfileLevelIdToString({webrtc::H264::kProfileHigh, webrtc::H264::kLevel1_b}));
}

TEST(H264FormatsTest, SupportedFormatsAreTheFourBaselineFormats) {
    const std::vector<webrtc::SdpVideoFormat> formats = webrtc::SupportedH264Codecs();
    ASSERT_EQ(formats.size(), 4u);
    // The order is checked along with the content: each profile comes with packetization mode 1
    // before mode 0.
    const char* expected[4][2] = {{"42001f", "1"}, {"42001f", "0"}, {"42e01f", "1"}, {"42e01f", "0"}};
    for (size_t i = 0; i < formats.size(); ++i) {
        EXPECT_EQ(formats[i].name, "H264");
        EXPECT_EQ(formats[i].parameters.at("profile-level-id"), expected[i][0]);
        EXPECT_EQ(formats[i].parameters.at("packetization-mode"), expected[i][1]);
        EXPECT_EQ(formats[i].parameters.at("level-asymmetry-allowed"), "1");
    }
}

TEST(H264FormatsTest, SameCodecComparesProfileAndPacketizationMode) {
    const auto supported = webrtc::SupportedH264Codecs();
    using Params = webrtc::SdpVideoFormat::Parameters;
    // The codec name matches regardless of case, and the level is ignored: 0x28 is level 4.0 while
    // the list holds 3.1.
    EXPECT_TRUE(cricket::IsFormatSupported(
        supported,
        webrtc::SdpVideoFormat("h264", Params{{"profile-level-id", "42e028"}, {"packetization-mode", "1"}})));
    // Without a packetization-mode parameter the H.264 payload format means mode 0, which the list
    // contains for this profile.
    EXPECT_TRUE(
        cricket::IsFormatSupported(supported, webrtc::SdpVideoFormat("H264", Params{{"profile-level-id", "42e01f"}})));
    // The mode is supported but the profile is Constrained High, and the list holds only the two
    // baseline profiles.
    EXPECT_FALSE(cricket::IsFormatSupported(
        supported,
        webrtc::SdpVideoFormat("H264", Params{{"profile-level-id", "640c1f"}, {"packetization-mode", "1"}})));
    // Here the profile matches and the mode does not, so agreement on one of the two is not
    // enough.
    EXPECT_FALSE(cricket::IsFormatSupported(
        supported,
        webrtc::SdpVideoFormat("H264", Params{{"profile-level-id", "42e01f"}, {"packetization-mode", "2"}})));
    EXPECT_FALSE(cricket::IsFormatSupported(supported, webrtc::SdpVideoFormat("VP8")));
}

TEST(RTPFragmentationHeaderTest, GrowingKeepsTheExistingFragments) {
    webrtc::RTPFragmentationHeader header;
    // Grows the header by one fragment per round, so each later call must carry over what was
    // already written. The offsets become 4, 14 and 24, the lengths 1, 2 and 3.
    for (size_t i = 0; i < 3; ++i) {
        header.VerifyAndAllocateFragmentationHeader(i + 1);
        header.fragmentationOffset[i] = 10 * i + 4;
        header.fragmentationLength[i] = i + 1;
    }
    ASSERT_EQ(header.Size(), 3u);
    EXPECT_EQ(header.Offset(0), 4u);
    EXPECT_EQ(header.Offset(2), 24u);
    EXPECT_EQ(header.Length(1), 2u);
    webrtc::RTPFragmentationHeader copy;
    copy.CopyFrom(header);
    EXPECT_EQ(copy.Offset(1), 14u);
    header.VerifyAndAllocateFragmentationHeader(2);  // never shrinks
    EXPECT_EQ(header.Size(), 3u);
}

TEST(VideoEncoderTest, BaseRateAllocationPassesTheSumInKilobits) {
    // SetRateAllocation is deliberately absent from the overrides, so the call below runs the base
    // class version, which has to forward to SetRates.
    class RateRecorder : public webrtc::VideoEncoder {
    public:
        int32_t InitEncode(const webrtc::VideoCodec*, int32_t, size_t) override { return 0; }
        int32_t RegisterEncodeCompleteCallback(webrtc::EncodedImageCallback*) override { return 0; }
        int32_t Release() override { return 0; }
        int32_t Encode(const webrtc::VideoFrame&, const webrtc::CodecSpecificInfo*,
                       const std::vector<webrtc::FrameType>*) override {
            return 0;
        }
        int32_t SetRates(uint32_t bitrate, uint32_t framerate) override {
            kbps = bitrate;
            fps = framerate;
            return 0;
        }
        uint32_t kbps = 0;
        uint32_t fps = 0;
    } encoder;
    webrtc::VideoBitrateAllocation allocation;
    // Two temporal layers of spatial layer 0, in bits per second: 1500000 + 500000 = 2000000,
    // which reaches SetRates as 2000 kilobits.
    allocation.SetBitrate(0, 0, 1500000);
    allocation.SetBitrate(0, 1, 500000);
    encoder.SetRateAllocation(allocation, 30);
    EXPECT_EQ(encoder.kbps, 2000u);
    EXPECT_EQ(encoder.fps, 30u);
    // An encoder that does not override the scaling settings reports no quality thresholds.
    EXPECT_FALSE(encoder.GetScalingSettings().thresholds.has_value());
}

}  // namespace
