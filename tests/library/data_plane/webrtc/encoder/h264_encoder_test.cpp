// The Media Foundation H.264 encoder against the simulated sink writer: the test sees every
// call the encoder makes on the writer and decides which encoded samples come back.
#include <algorithm>
#include <cstring>
#include <vector>

#include <codecapi.h>
#include <mediafoundation/simulation.h>
#include <mfapi.h>
#include <mferror.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "library/data_plane/webrtc/encoder/mmf/src/H264Encoder.h"
#include "tests/library/data_plane/webrtc/encoder/encoder_test_support.h"

namespace {

using compat::mediafoundation::sim::Simulation;
using compat::mediafoundation::sim::WriterCall;
using compat::mediafoundation::sim::WriterRecord;
using encoder_test::h264Settings;
using encoder_test::LogCapture;
using encoder_test::makeFrame;
using encoder_test::RecordedImage;
using encoder_test::RecordingImageCallback;
using Microsoft::WRL::ComPtr;

// 3000 ticks of the 90 kHz RTP clock: 33 ms, 330000 in 100 ns units.
constexpr uint32_t kFrameTicks = 3000;
// The tests expect sample times in whole milliseconds: 3000 / 90 is cut to 33, where the exact
// time would be 333333 units.
constexpr LONGLONG kFrameHns = 330000;

// Builds a sample like the ones an encoder hands back, with one buffer and a time in 100 ns units.
// An empty vector gives a sample without data, which one test uses as a marker.
ComPtr<IMFSample> encodedSample(LONGLONG time, const std::vector<uint8_t>& bytes, bool cleanPoint = false) {
    ComPtr<IMFSample> sample;
    ComPtr<IMFMediaBuffer> buffer;
    BYTE* data = nullptr;
    EXPECT_EQ(S_OK, MFCreateSample(&sample));
    EXPECT_EQ(S_OK, MFCreateMemoryBuffer(static_cast<DWORD>(bytes.size()), &buffer));
    buffer->Lock(&data, nullptr, nullptr);
    std::copy(bytes.begin(), bytes.end(), data);
    buffer->Unlock();
    // A new memory buffer has a current length of 0, whatever its capacity, so without this the
    // sample would count as empty.
    buffer->SetCurrentLength(static_cast<DWORD>(bytes.size()));
    sample->AddBuffer(buffer.Get());
    sample->SetSampleTime(time);
    // Without a clean point the attribute stays absent rather than being set to false.
    if (cleanPoint) {
        sample->SetUINT32(MFSampleExtension_CleanPoint, TRUE);
    }
    return sample;
}

// A four-byte start code and one NAL unit. The type of 0x41 is 0x41 & 0x1F = 1, a slice of a
// non-IDR picture, so this counts as a delta frame.
const std::vector<uint8_t> kSlice = {0, 0, 0, 1, 0x41, 0x9a, 0x10, 0x20, 0x30};

LONGLONG sampleTime(const WriterRecord& record) {
    // Stays -1 when the sample has no time, which no test takes for a valid first time of 0.
    LONGLONG time = -1;
    record.sample->GetSampleTime(&time);
    return time;
}

// Runs the encoder on a simulated sink writer. A test encodes frames, reads the recorded writer
// calls, and plays the codec's part by delivering encoded samples, which reach the image callback
// on another thread. Hence the waits before images are read.
class H264EncoderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, MFStartup(MF_VERSION)); }
    void TearDown() override { MFShutdown(); }

    // Without the callback a test can see what happens to encoded samples that have no receiver.
    void init(int width = 320, int height = 240, bool withCallback = true) {
        const webrtc::VideoCodec settings = h264Settings(width, height);
        ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encoder.InitEncode(&settings, 1, 1200));
        if (withCallback) {
            encoder.RegisterEncodeCompleteCallback(&images);
        }
    }

    // Encodes the frame with this index (RTP timestamp rtpBase + index frames).
    int32_t encode(int index, bool keyFrame = false, int width = 320, int height = 240) {
        const std::vector<webrtc::FrameType> types{keyFrame ? webrtc::kVideoFrameKey : webrtc::kVideoFrameDelta};
        // The index sets both the timestamp and the picture. The sum is unsigned 32-bit and may
        // wrap, as RTP timestamps do.
        return encoder.Encode(makeFrame(width, height, rtpBase + index * kFrameTicks, index), nullptr, &types);
    }

    // Counts the calls made on the writer, including those that were told to fail.
    size_t written(size_t writer = 0) const { return simulation->records(writer, WriterCall::WriteSample).size(); }

    HRESULT deliver(LONGLONG time, const std::vector<uint8_t>& bytes = kSlice, size_t writer = 0) {
        return simulation->deliver(writer, 0, encodedSample(time, bytes).Get());
    }

    // Hands back an encoded sample for every frame time and waits until all have arrived.
    void deliverAndWait(const std::vector<LONGLONG>& times) {
        // Images pile up over the whole test, so the wait is for the old count plus the new
        // samples.
        const size_t before = images.count();
        for (LONGLONG time : times) {
            ASSERT_EQ(S_OK, deliver(time));
        }
        ASSERT_TRUE(images.waitFor(before + times.size()));
    }

    // The encoder is declared last and so destroyed first, while the callback, the log and the
    // simulation it may still use exist.
    compat::mediafoundation::sim::Scope simulation;
    LogCapture log;
    RecordingImageCallback images;
    // Read on each encode, so a test can move it before its first frame.
    uint32_t rtpBase = 900000;
    HLZCodec::MMFH264EncoderImpl encoder;
};

// Each bad setting must be refused with its own message, and the first fault in the fixed order
// codec, frame rate, size must win.
TEST_F(H264EncoderTest, InitEncodeRefusesBadSettingsInOrder) {
    struct Case {
        const char* name;
        webrtc::VideoCodecType type;
        uint32_t framerate;
        int width;
        int height;
        const char* message;
    };
    // The first two rows have further faults behind the one that is expected: VP8 comes with no
    // frame rate and no size, and the missing frame rate comes with no width.
    const Case cases[] = {
        {"not H.264 comes first", webrtc::kVideoCodecVP8, 0, 0, 0, "H264 UWP Encoder not registered as H264 codec"},
        {"no frame rate before no size", webrtc::kVideoCodecH264, 0, 0, 240,
         "H264 UWP Encoder has no framerate defined"},
        {"no width", webrtc::kVideoCodecH264, 30, 0, 240, "H264 UWP Encoder has no valid frame size defined"},
        {"no height", webrtc::kVideoCodecH264, 30, 320, 0, "H264 UWP Encoder has no valid frame size defined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so that messages of earlier cases are not counted.
        LogCapture lines;
        webrtc::VideoCodec settings = h264Settings(c.width, c.height, c.framerate);
        settings.codecType = c.type;
        EXPECT_EQ(WEBRTC_VIDEO_CODEC_ERR_PARAMETER, encoder.InitEncode(&settings, 1, 1200));
        // Exactly one line shows that checking stops at the first fault.
        EXPECT_EQ(1u, lines.linesWith("H264 UWP Encoder").size());
        EXPECT_TRUE(lines.contains(c.message));
    }
    EXPECT_EQ(WEBRTC_VIDEO_CODEC_ERR_PARAMETER, encoder.InitEncode(nullptr, 1, 1200));
    // None of the refusals may get as far as creating a writer, and encoding must then fail.
    EXPECT_EQ(0u, simulation->writerCount());
    EXPECT_EQ(WEBRTC_VIDEO_CODEC_ERROR, encode(0));
}

TEST_F(H264EncoderTest, BitRateFollowsFrameSizeAndFrameRateIsAlways30) {
    struct Case {
        int width;
        int height;
        UINT32 bitrate;
    };
    // The sizes lie on both sides of the limits: 1280x720 still gets 4 Mbit/s and one more column
    // moves it to 6, as 1921 columns move 1920x1080 from 6 to 10.
    const Case cases[] = {
        {1280, 720, 4000000},   {1281, 720, 6000000},   {1920, 1080, 6000000},
        {1921, 1080, 10000000}, {2560, 1440, 10000000}, {3840, 2160, 24000000},
    };
    // Each InitEncode on the same encoder creates a new writer, so i is also the number of the
    // writer to look at.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        LogCapture lines;
        // Asks for 60 frames per second on purpose; the media types below must still say 30. The
        // start and maximum bit rates in the settings do not show up either.
        const webrtc::VideoCodec settings = h264Settings(c.width, c.height, 60);
        ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encoder.InitEncode(&settings, 1, 1200));
        EXPECT_TRUE(lines.contains("InitEncode MMFH264EncoderImpl: target_bps [" + std::to_string(c.bitrate) + "]"));
        EXPECT_TRUE(lines.contains("InitEncodeMMFH264EncoderImpl: size  [" + std::to_string(c.width) + "x" +
                                   std::to_string(c.height) + "]"));

        const std::vector<WriterRecord> output = simulation->records(i, WriterCall::AddStream);
        const std::vector<WriterRecord> input = simulation->records(i, WriterCall::SetInputMediaType);
        ASSERT_EQ(1u, output.size());
        ASSERT_EQ(1u, input.size());
        UINT32 bitrate = 0;
        GUID outputFormat = GUID_NULL;
        GUID inputFormat = GUID_NULL;
        output[0].mediaType->GetUINT32(MF_MT_AVG_BITRATE, &bitrate);
        output[0].mediaType->GetGUID(MF_MT_SUBTYPE, &outputFormat);
        input[0].mediaType->GetGUID(MF_MT_SUBTYPE, &inputFormat);
        EXPECT_EQ(c.bitrate, bitrate);
        EXPECT_TRUE(outputFormat == MFVideoFormat_H264);
        EXPECT_TRUE(inputFormat == MFVideoFormat_NV12);
        // Output and input type must agree on size and rate, so both go through the same checks.
        for (IMFMediaType* type : {output[0].mediaType.Get(), input[0].mediaType.Get()}) {
            UINT32 width = 0, height = 0, numerator = 0, denominator = 0;
            MFGetAttributeSize(type, MF_MT_FRAME_SIZE, &width, &height);
            MFGetAttributeRatio(type, MF_MT_FRAME_RATE, &numerator, &denominator);
            EXPECT_EQ(static_cast<UINT32>(c.width), width);
            EXPECT_EQ(static_cast<UINT32>(c.height), height);
            EXPECT_EQ(30u, numerator);
            EXPECT_EQ(1u, denominator);
        }
        EXPECT_EQ(1u, simulation->records(i, WriterCall::BeginWriting).size());
    }
}

TEST_F(H264EncoderTest, FailedSetUpReturnsTheResultAndLeavesTheEncoderUninitialised) {
    // Fails the next BeginWriting and no later one, as the second InitEncode below succeeds.
    simulation->failCall(WriterCall::BeginWriting, 1, E_ACCESSDENIED);
    const webrtc::VideoCodec settings = h264Settings(320, 240);
    // The failing call's HRESULT comes back as it is, not turned into a WebRTC error code.
    EXPECT_EQ(E_ACCESSDENIED, encoder.InitEncode(&settings, 1, 1200));
    EXPECT_TRUE(log.contains("ERROR:sinkWriter_->BeginWriting()"));
    EXPECT_EQ(WEBRTC_VIDEO_CODEC_ERROR, encode(0));
    EXPECT_EQ(WEBRTC_VIDEO_CODEC_OK, encoder.SetRates(1000, 30)) << "a writer exists, though not writing";

    // The same after a set-up that worked: the failed one replaced it.
    ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encoder.InitEncode(&settings, 1, 1200));
    ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(0));
    simulation->failCall(WriterCall::BeginWriting, 1, E_ACCESSDENIED);
    EXPECT_EQ(E_ACCESSDENIED, encoder.InitEncode(&settings, 1, 1200));
    // The encoder must not go on with the writer that worked before the failed set-up.
    EXPECT_EQ(WEBRTC_VIDEO_CODEC_ERROR, encode(1));
    // Writer 0 failed, writer 1 worked and writer 2 failed again, so 2 is the one that must have
    // no samples.
    EXPECT_TRUE(simulation->records(2, WriterCall::WriteSample).empty());
}

TEST_F(H264EncoderTest, EncodedSampleBecomesAnImageWithTheFramesAttributes) {
    init();
    ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(0));
    const std::vector<WriterRecord> writes = simulation->records(0, WriterCall::WriteSample);
    ASSERT_EQ(1u, writes.size());
    // Sample times start at 0 with the first frame, whatever its RTP timestamp is.
    EXPECT_EQ(0, sampleTime(writes[0]));
    DWORD length = 0;
    writes[0].sample->GetTotalLength(&length);
    // NV12 takes one byte of luma per pixel and half a byte of chroma: 320 * 240 * 3 / 2 = 115200.
    EXPECT_EQ(320u * 240u * 3u / 2u, length);

    deliverAndWait({0});
    const RecordedImage image = images.images().at(0);
    EXPECT_EQ(rtpBase, image.rtpTimestamp);
    // With the base of 900000 the capture time is 10000 ms and the NTP time 1010000 ms. An encoded
    // sample carries neither, so both must come from the frame it was matched to.
    EXPECT_EQ(rtpBase / 90, image.captureTimeMs);
    EXPECT_EQ(1000000 + rtpBase / 90, image.ntpTimeMs);
    EXPECT_EQ(320u, image.width);
    EXPECT_EQ(240u, image.height);
    EXPECT_EQ(kSlice, image.bytes);
    EXPECT_EQ(webrtc::kVideoCodecH264, image.codecType);
    EXPECT_EQ(webrtc::H264PacketizationMode::NonInterleaved, image.packetizationMode);
}

// Fragments are offset and length of each NAL unit without its start code. The bytes of the image
// itself must stay untouched, delimiter included.
TEST_F(H264EncoderTest, NalUnitsBecomeFragmentsWithoutTheAccessUnitDelimiter) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool cleanPoint;
        std::vector<std::pair<size_t, size_t>> fragments;
        bool key;
    };
    // In the first row the delimiter 0x09 at offset 4 gets no fragment. The SPS starts at 10
    // behind a four-byte start code, the PPS at 19 and the IDR slice at 26 behind three-byte ones.
    // A frame is a key frame by its IDR slice or by the clean point mark, either being enough. The
    // last row still arrives as an image, only without fragments.
    const Case cases[] = {
        {"delimiter, SPS, PPS, IDR slice",
         {0, 0, 0,    1,    0x09, 0xf0, 0, 0, 0, 1,    0x67, 0x42, 0xc0, 0x1f, 0xaa, 0xbb, 0,
          0, 1, 0x68, 0xce, 0x3c, 0x80, 0, 0, 1, 0x65, 0x88, 0x84, 0x00, 0x11, 0x22, 0x33},
         false,
         {{10, 6}, {19, 4}, {26, 7}},
         true},
        {"one delta slice", kSlice, false, {{4, 5}}, false},
        {"clean point without an IDR slice", kSlice, true, {{4, 5}}, true},
        {"five bytes are not scanned", {0, 0, 1, 0x41, 0x00}, false, {}, false},
    };
    init();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(static_cast<int>(i)));
        // Frames are encoded one by one, and each sample carries the time of its own frame so that
        // it finds it.
        ASSERT_EQ(S_OK, simulation->deliver(0, 0, encodedSample(i * kFrameHns, c.bytes, c.cleanPoint).Get()));
        ASSERT_TRUE(images.waitFor(i + 1));
        const RecordedImage image = images.images().at(i);
        EXPECT_EQ(c.bytes, image.bytes);
        EXPECT_EQ(c.fragments, image.fragments);
        EXPECT_EQ(c.key ? webrtc::kVideoFrameKey : webrtc::kVideoFrameDelta, image.frameType);
        // The complete flag goes with the key frame flag here: a delta frame is reported as not
        // complete.
        EXPECT_EQ(c.key, image.complete);
    }
}

// Walks through the three outcomes of comparing a sample's time with the waiting frames: earlier
// than all, equal to one, later than all.
TEST_F(H264EncoderTest, EncodedSamplesAreMatchedToPendingFramesByTime) {
    init();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(i));
    }
    // Earlier than every waiting frame: takes the oldest frame's attributes and leaves it waiting.
    deliverAndWait({-kFrameHns});
    // The image has the attributes of frame 0, though the sample's time fits no frame.
    EXPECT_EQ(rtpBase, images.images().back().rtpTimestamp);
    // Returns OK although the frame is dropped. The write count on the next line is what tells the
    // difference.
    ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(3));
    EXPECT_EQ(3u, written()) << "three frames still wait";

    // Equal to the second frame: the first is dropped on the way, the second used and removed.
    deliverAndWait({kFrameHns});
    EXPECT_EQ(rtpBase + kFrameTicks, images.images().back().rtpTimestamp);
    ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(4));
    // Frame 3 never reached the writer, so frame 4 is the fourth write. Frames 2 and 4 are now
    // waiting.
    EXPECT_EQ(4u, written());

    // Later than every waiting frame: they are all dropped and nothing is delivered. The empty
    // sample behind it marks when the work queue has dealt with it.
    ASSERT_EQ(S_OK, deliver(100 * kFrameHns));
    ASSERT_EQ(S_OK, simulation->deliver(0, 0, encodedSample(101 * kFrameHns, {}).Get()));
    // A sample that yields no image leaves nothing to wait for in the callback, so the log line of
    // the marker is awaited instead.
    ASSERT_TRUE(log.waitFor("Got empty sample."));
    ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(5));
    deliverAndWait({5 * kFrameHns});
    // The third image belongs to frame 5, so the late sample produced none.
    EXPECT_EQ(3u, images.count());
    EXPECT_EQ(rtpBase + 5 * kFrameTicks, images.images().back().rtpTimestamp);
}

// At most three frames may wait inside the writer. A drop is not an error for the caller, and one
// returned sample makes room again.
TEST_F(H264EncoderTest, ThreeWaitingFramesMakeEncodeDropTheNext) {
    init();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(i));
    }
    EXPECT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(3));
    EXPECT_EQ(3u, written());
    deliverAndWait({0});
    EXPECT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(4));
    // Frame 3 is gone for good; frame 4 is the fourth write.
    EXPECT_EQ(4u, written());
}

TEST_F(H264EncoderTest, WithoutCallbackFramesStayPendingAndLaterFramesAreDropped) {
    init(320, 240, false);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(i));
        // The delivery itself succeeds, but with no callback the frame is not taken off the
        // waiting list, which is full after three rounds.
        ASSERT_EQ(S_OK, deliver(i * kFrameHns));
    }
    for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(i));
    }
    EXPECT_EQ(3u, written());
}

// The request must reach the codec even if its own frame does not, or it would be lost and the
// receiver would have to ask again.
TEST_F(H264EncoderTest, KeyFrameRequestIsPlacedEvenWhenTheFrameIsDropped) {
    init();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(i));
    }
    EXPECT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(3, true));
    EXPECT_EQ(3u, written());
    EXPECT_TRUE(log.contains("Key frame requested in H264 encoder."));
    const std::vector<WriterRecord> placed = simulation->records(0, WriterCall::PlaceEncodingParameters);
    // One record for four encoded frames: frames that ask for no key frame place no parameters.
    ASSERT_EQ(1u, placed.size());
    UINT32 forceKeyFrame = 0;
    EXPECT_EQ(S_OK, placed[0].parameters->GetUINT32(CODECAPI_AVEncVideoForceKeyFrame, &forceKeyFrame));
    EXPECT_EQ(1u, forceKeyFrame);
}

// Delivers a sample after each successful write, so the limit on waiting frames never stops a
// write and all 60 are made.
TEST_F(H264EncoderTest, EveryThirtiethWrittenFrameEndsASegmentWhenItsWriteSucceeded) {
    init();
    // The 30th write is that of frame 29, the one that would have ended the first segment.
    simulation->failCall(WriterCall::WriteSample, 30, E_FAIL);
    for (int i = 0; i < 60; ++i) {
        // Encode reports OK for the failed write too; the failure shows only in the log.
        ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(i));
        if (i != 29) {
            deliverAndWait({i * kFrameHns});
        }
        const size_t segments = simulation->records(0, WriterCall::NotifyEndOfSegment).size();
        // The failed 30th write ends no segment, and the end is not made up for by the 31st. The
        // next one comes with the 60th write, frame 59.
        EXPECT_EQ(i < 59 ? 0u : 1u, segments) << "after frame " << i;
    }
    EXPECT_EQ(60u, written());
    EXPECT_TRUE(log.contains("ERROR:sinkWriter_->WriteSample(streamIndex_, sample.Get())"));
}

TEST_F(H264EncoderTest, NewFrameSizeRecreatesTheWriterKeepingTheCallback) {
    init(320, 240);
    ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(0));
    ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(1));
    deliverAndWait({0, kFrameHns});

    // Only the frame has a new size; the test does not call InitEncode again.
    ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(2, false, 160, 120));
    EXPECT_TRUE(log.contains("Resolution changed to: 160x120"));
    ASSERT_EQ(2u, simulation->writerCount());
    // The old writer must be let go, not just replaced as the target.
    EXPECT_FALSE(simulation->writerAlive(0));
    const std::vector<WriterRecord> output = simulation->records(1, WriterCall::AddStream);
    ASSERT_EQ(1u, output.size());
    UINT32 width = 0, height = 0;
    MFGetAttributeSize(output[0].mediaType.Get(), MF_MT_FRAME_SIZE, &width, &height);
    EXPECT_EQ(160u, width);
    EXPECT_EQ(120u, height);

    const std::vector<WriterRecord> writes = simulation->records(1, WriterCall::WriteSample);
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ(0, sampleTime(writes[0])) << "sample times start again";
    // Delivered on writer 1 with time 0, the time its first sample was written with.
    ASSERT_EQ(S_OK, simulation->deliver(1, 0, encodedSample(0, kSlice).Get()));
    ASSERT_TRUE(images.waitFor(3));
    // An image arriving here shows that the callback carried over to the new writer without being
    // registered again.
    EXPECT_EQ(160u, images.images().back().width);
    EXPECT_EQ(rtpBase + 2 * kFrameTicks, images.images().back().rtpTimestamp);
}

TEST_F(H264EncoderTest, SampleTimesGoOnAcrossTheRtpTimestampWrap) {
    // Puts frame 1 just 100 ticks below the largest 32-bit value, so frame 2 wraps to 2899.
    rtpBase = 0xFFFFFFFFu - kFrameTicks - 100;
    init();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(i));
    }
    const std::vector<WriterRecord> writes = simulation->records(0, WriterCall::WriteSample);
    ASSERT_EQ(3u, writes.size());
    EXPECT_EQ(0, sampleTime(writes[0]));
    // The distance between samples must stay one frame. Plain subtraction of wrapped timestamps in
    // a wider type would give a large negative time for the third.
    EXPECT_EQ(kFrameHns, sampleTime(writes[1]));
    EXPECT_EQ(2 * kFrameHns, sampleTime(writes[2]))
        << "this frame's RTP timestamp wrapped to " << rtpBase + 2 * kFrameTicks;
    LONGLONG duration = 0;
    writes[2].sample->GetSampleDuration(&duration);
    EXPECT_EQ(kFrameHns, duration);

    // Matching goes by sample time, so the wrapped frame is found like any other, and the image
    // carries the timestamp as it wrapped.
    deliverAndWait({2 * kFrameHns});
    EXPECT_EQ(rtpBase + 2 * kFrameTicks, images.images().back().rtpTimestamp);
}

TEST_F(H264EncoderTest, SecondInitEncodeShutsTheOldMediaSinkDown) {
    init();
    // Three frames still inside the old writer, which will never hand them back.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(i));
    }
    const std::vector<WriterRecord> first = simulation->records(0, WriterCall::AddStream);
    ASSERT_EQ(1u, first.size());
    // Holding a reference keeps the stream sink alive after the writer is gone, so it can still be
    // asked whether it was shut down.
    ComPtr<IMFStreamSink> oldStreamSink = first[0].streamSink;
    DWORD identifier = 0;
    // The same call works now and must fail below, which pins the change on the second InitEncode.
    EXPECT_EQ(S_OK, oldStreamSink->GetIdentifier(&identifier));

    const webrtc::VideoCodec settings = h264Settings(640, 480);
    ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encoder.InitEncode(&settings, 1, 1200));
    EXPECT_EQ(MF_E_SHUTDOWN, oldStreamSink->GetIdentifier(&identifier));
    EXPECT_FALSE(simulation->writerAlive(0));
    EXPECT_TRUE(simulation->writerAlive(1));

    ASSERT_EQ(WEBRTC_VIDEO_CODEC_OK, encode(3, false, 640, 480));
    ASSERT_EQ(1u, written(1)) << "the old writer's frames no longer count as waiting";
    // Takes the time from the recorded sample, so the delivery matches whatever time the encoder
    // gave it.
    ASSERT_EQ(S_OK, deliver(sampleTime(simulation->records(1, WriterCall::WriteSample)[0]), kSlice, 1));
    ASSERT_TRUE(images.waitFor(1));
    // The image must carry the attributes of frame 3. A leftover frame from the old writer would
    // have given the older timestamp and a width of 320.
    EXPECT_EQ(rtpBase + 3 * kFrameTicks, images.images().back().rtpTimestamp);
    EXPECT_EQ(640u, images.images().back().width);
}

TEST_F(H264EncoderTest, ReleaseShutsTheSinkDownAndForgetsTheCallback) {
    init();
    // Taken before Release, with its own reference, so the sink can still be queried afterwards.
    const ComPtr<IMFStreamSink> streamSink = simulation->records(0, WriterCall::AddStream).at(0).streamSink;
    EXPECT_EQ(WEBRTC_VIDEO_CODEC_OK, encoder.Release());
    DWORD identifier = 0;
    EXPECT_EQ(MF_E_SHUTDOWN, streamSink->GetIdentifier(&identifier));
    EXPECT_FALSE(simulation->writerAlive(0));
    // After Release the encoder answers as it did before its first InitEncode, for frames as well
    // as for rates.
    EXPECT_EQ(WEBRTC_VIDEO_CODEC_ERROR, encode(0));
    EXPECT_EQ(WEBRTC_VIDEO_CODEC_UNINITIALIZED, encoder.SetRates(1000, 30));
}

TEST_F(H264EncoderTest, FixedAnswers) {
    // A frame rate of 0 is answered with OK even before set-up, while a real rate needs a writer.
    EXPECT_EQ(WEBRTC_VIDEO_CODEC_OK, encoder.SetRates(2500, 0));
    EXPECT_EQ(WEBRTC_VIDEO_CODEC_UNINITIALIZED, encoder.SetRates(2500, 30));
    EXPECT_TRUE(log.contains("MMFH264EncoderImpl::SetRates(2500kbit 30fps)"));
    init();
    EXPECT_EQ(WEBRTC_VIDEO_CODEC_OK, encoder.SetRates(2500, 30));
    EXPECT_EQ(WEBRTC_VIDEO_CODEC_OK, encoder.SetChannelParameters(10, 100));
    const webrtc::VideoEncoder::ScalingSettings scaling = encoder.GetScalingSettings();
    // The limits are optional, so the test stops here rather than read an empty value.
    ASSERT_TRUE(scaling.thresholds.has_value());
    // Quantiser limits for WebRTC's quality scaler: it may raise the resolution below the low one
    // and reduces it above the high one.
    EXPECT_EQ(24, scaling.thresholds->low);
    EXPECT_EQ(37, scaling.thresholds->high);
    EXPECT_STREQ("H264_MediaFoundation", encoder.ImplementationName());
    EXPECT_FALSE(encoder.SupportsNativeHandle());
}

}  // namespace
