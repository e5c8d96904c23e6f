// The encoder factories: the four H.264 formats offered, WebRTC's rule for matching a requested
// format, and nothing for any other codec.
#include <gtest/gtest.h>

#include "library/data_plane/webrtc/encoder/src/hlz_encoder_factory.h"
#include "tests/library/data_plane/webrtc/encoder/encoder_test_support.h"

namespace {

using webrtc::SdpVideoFormat;

// Checks the factory that is made directly and the one returned by
// CreateBuiltinVideoEncoderFactory() against the same list of formats, then shows where they
// differ. The builtin one compares format parameters before it makes an encoder, while the other
// goes by the codec name alone. Captured log lines serve as a second witness of which path a
// request took.
const std::vector<SdpVideoFormat> kExpectedFormats = {
    SdpVideoFormat("H264",
                   {{"profile-level-id", "42001f"}, {"level-asymmetry-allowed", "1"}, {"packetization-mode", "1"}}),
    SdpVideoFormat("H264",
                   {{"profile-level-id", "42001f"}, {"level-asymmetry-allowed", "1"}, {"packetization-mode", "0"}}),
    SdpVideoFormat("H264",
                   {{"profile-level-id", "42e01f"}, {"level-asymmetry-allowed", "1"}, {"packetization-mode", "1"}}),
    SdpVideoFormat("H264",
                   {{"profile-level-id", "42e01f"}, {"level-asymmetry-allowed", "1"}, {"packetization-mode", "0"}}),
};

// Comparing the vectors checks order too: Baseline comes before Constrained Baseline, and
// packetization mode 1 before 0 within each. In the profile-level-id 42e01f, 42 is the profile, e0
// the constraint flags and 1f, decimal 31, level 3.1.
TEST(HLZEncoderFactoryTest, BothFactoriesOfferTheFourH264FormatsInOrderAsSoftwareEncoders) {
    HLZCodec::HLZEncoderFactory inner;
    std::unique_ptr<webrtc::VideoEncoderFactory> builtin = HLZCodec::CreateBuiltinVideoEncoderFactory();
    for (webrtc::VideoEncoderFactory* factory : {static_cast<webrtc::VideoEncoderFactory*>(&inner), builtin.get()}) {
        EXPECT_EQ(kExpectedFormats, factory->GetSupportedFormats());
        // VP8 is not among the offered formats, yet the query still returns both flags as false.
        const webrtc::VideoEncoderFactory::CodecInfo info = factory->QueryVideoEncoder(SdpVideoFormat("VP8"));
        EXPECT_FALSE(info.is_hardware_accelerated);
        EXPECT_FALSE(info.has_internal_source);
    }
}

// Profile and packetization mode decide the match, the level does not: 42e034 ends in 34, decimal
// 52 for level 5.2, and is accepted although 1f is offered. Missing parameters are given their
// default values before the comparison.
TEST(HLZEncoderFactoryTest, BuiltinFactoryMakesEncodersForMatchingFormatsOnly) {
    struct Case {
        const char* name;
        SdpVideoFormat format;
        bool encoder;
    };
    const Case cases[] = {
        {"Constrained Baseline, mode 1, any case of the name",
         SdpVideoFormat("h264", {{"profile-level-id", "42e01f"}, {"packetization-mode", "1"}}), true},
        {"another level and no asymmetry parameter",
         SdpVideoFormat("H264", {{"profile-level-id", "42e034"}, {"packetization-mode", "1"}}), true},
        {"Baseline, no packetization mode counts as 0", SdpVideoFormat("H264", {{"profile-level-id", "42001f"}}), true},
        {"no profile-level-id counts as Constrained Baseline", SdpVideoFormat("H264", {{"packetization-mode", "0"}}),
         true},
        {"Constrained High", SdpVideoFormat("H264", {{"profile-level-id", "640c1f"}, {"packetization-mode", "1"}}),
         false},
        {"Main", SdpVideoFormat("H264", {{"profile-level-id", "4d001f"}, {"packetization-mode", "1"}}), false},
        {"packetization mode 2", SdpVideoFormat("H264", {{"profile-level-id", "42e01f"}, {"packetization-mode", "2"}}),
         false},
        {"VP8", SdpVideoFormat("VP8"), false},
    };
    // Has to exist before the first request, because the number of creation messages is checked at
    // the end.
    encoder_test::LogCapture log;
    std::unique_ptr<webrtc::VideoEncoderFactory> factory = HLZCodec::CreateBuiltinVideoEncoderFactory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<webrtc::VideoEncoder> encoder = factory->CreateVideoEncoder(c.format);
        ASSERT_EQ(c.encoder, encoder != nullptr);
        if (encoder) {
            EXPECT_STREQ("H264_MediaFoundation", encoder->ImplementationName());
        }
    }
    // One message for each of the four cases marked true, so none of the refused formats led to an
    // encoder being built.
    EXPECT_EQ(4u, log.linesWith("Creating MMFH264EncoderImpl.").size());
    EXPECT_FALSE(log.contains("Trying to created encoder")) << "the outer factory logs nothing for a refusal";
}

// The log text and the refusal belong together here, whereas the builtin factory refuses VP8
// without this message.
TEST(HLZEncoderFactoryTest, InnerFactoryLogsAndRefusesOtherCodecs) {
    encoder_test::LogCapture log;
    HLZCodec::HLZEncoderFactory factory;
    EXPECT_EQ(nullptr, factory.CreateVideoEncoder(SdpVideoFormat("VP8")));
    EXPECT_EQ(1u, log.linesWith("Trying to created encoder of unsupported format VP8").size());
    // This Constrained High format, 640c1f, is the one the builtin factory turns down in the test
    // above.
    EXPECT_NE(nullptr, factory.CreateVideoEncoder(SdpVideoFormat("H264", {{"profile-level-id", "640c1f"}})))
        << "the inner factory looks at the name only";
}

}  // namespace
