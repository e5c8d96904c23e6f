/*
 * Checks I420 plane layout and scaling, the reuse of pooled buffers, and how
 * cricket::VideoCapturer picks a format and serves its sinks. In the capturer tests a frame enters
 * through PushCapturer, the base class adapts it to what the sink asked for, and FrameSink keeps
 * the result. Delivery is complete when push returns, so the assertions follow without any
 * waiting. Pictures come from one helper that fills the planes with fixed values, which makes a
 * replaced or damaged picture easy to tell.
 */
#include <gtest/gtest.h>

#include <vector>

#include "api/video/i420_buffer.h"
#include "api/video/video_frame.h"
#include "common_video/include/i420_buffer_pool.h"
#include "media/base/videocapturer.h"

namespace {

class FrameSink : public rtc::VideoSinkInterface<webrtc::VideoFrame> {
public:
    // Copying a VideoFrame shares its pixel buffer by reference count, so keeping frames is cheap
    // and they stay valid after the callback.
    void OnFrame(const webrtc::VideoFrame& frame) override { frames.push_back(frame); }
    std::vector<webrtc::VideoFrame> frames;
};

// A capturer whose frames the test pushes.
class PushCapturer : public cricket::VideoCapturer {
public:
    PushCapturer() {
        // The third value is the frame interval in nanoseconds: 31250000 is 32 frames per second,
        // 33333333 about 30.
        SetSupportedFormats({cricket::VideoFormat(1366, 768, 31250000, cricket::FOURCC_I420),
                             cricket::VideoFormat(1920, 1080, 31250000, cricket::FOURCC_I420),
                             cricket::VideoFormat(640, 480, 33333333, cricket::FOURCC_MJPG)});
    }
    // Leaves the capture state alone: it returns CS_RUNNING, and StartCapturing in the base class
    // makes that the state IsRunning reads.
    cricket::CaptureState Start(const cricket::VideoFormat& format) override {
        SetCaptureFormat(&format);
        return cricket::CS_RUNNING;
    }
    void Stop() override { SetCaptureState(cricket::CS_STOPPED); }
    bool IsRunning() override { return capture_state() == cricket::CS_RUNNING; }
    bool IsScreencast() const override { return true; }
    // Listing I420 alone rules the MJPG format out of the selection.
    bool GetPreferredFourccs(std::vector<uint32_t>* fourccs) override {
        *fourccs = {cricket::FOURCC_I420};
        return true;
    }
    // Passes the frame's own size as the captured size, as nothing was scaled before this point.
    void push(const webrtc::VideoFrame& frame) { OnFrame(frame, frame.width(), frame.height()); }
};

rtc::scoped_refptr<webrtc::I420Buffer> grey(int width, int height) {
    rtc::scoped_refptr<webrtc::I420Buffer> buffer = webrtc::I420Buffer::Create(width, height);
    // Fills stride times height, so any row padding is set as well. The chroma planes use
    // ChromaHeight, which is also right for odd heights.
    memset(buffer->MutableDataY(), 200, buffer->StrideY() * height);
    memset(buffer->MutableDataU(), 100, buffer->StrideU() * buffer->ChromaHeight());
    memset(buffer->MutableDataV(), 100, buffer->StrideV() * buffer->ChromaHeight());
    return buffer;
}

TEST(I420BufferTest, OddSizesRoundTheChromaPlanesUp) {
    rtc::scoped_refptr<webrtc::I420Buffer> buffer = webrtc::I420Buffer::Create(5, 3);
    // Half of 5 by 3 rounded up is 3 by 2; rounding down would leave the last column and row
    // without colour.
    EXPECT_EQ(buffer->ChromaWidth(), 3);
    EXPECT_EQ(buffer->ChromaHeight(), 2);
    EXPECT_EQ(buffer->StrideU(), 3);
    // The planes lie back to back: 15 bytes of Y, then 6 of U, so V starts at byte 21.
    EXPECT_EQ(buffer->DataU(), buffer->DataY() + 5 * 3);
    EXPECT_EQ(buffer->DataV(), buffer->DataU() + 3 * 2);
}

TEST(I420BufferTest, ScaleFromKeepsTheContent) {
    rtc::scoped_refptr<webrtc::I420Buffer> source = grey(1366, 768);
    rtc::scoped_refptr<webrtc::I420Buffer> scaled = webrtc::I420Buffer::Create(1920, 1080);
    scaled->ScaleFrom(*source);
    // The index is row times stride plus column, here the centre of the picture; the next line
    // does the same in the half-size chroma plane. A uniform source must keep its value under any
    // interpolation.
    EXPECT_EQ(scaled->DataY()[1920 * 540 + 960], 200);
    EXPECT_EQ(scaled->DataU()[960 * 270 + 480], 100);
    webrtc::I420Buffer::SetBlack(scaled.get());
    // Black is luma 0 with both chroma planes at the neutral 128.
    EXPECT_EQ(scaled->DataY()[0], 0);
    EXPECT_EQ(scaled->DataV()[0], 128);
}

// The hot path takes its copies from a pool: a buffer returns once its users let go, a busy
// pool hands out nothing rather than growing, and a new size starts afresh.
TEST(I420BufferPoolTest, BuffersComeBackWhenReleasedAndThePoolIsBounded) {
    // The arguments are no zero-filling and at most two buffers.
    webrtc::I420BufferPool pool(false, 2);
    rtc::scoped_refptr<webrtc::I420Buffer> first = pool.CreateBuffer(64, 32);
    rtc::scoped_refptr<webrtc::I420Buffer> second = pool.CreateBuffer(64, 32);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_FALSE(pool.CreateBuffer(64, 32)) << "both buffers are still in use";
    webrtc::I420Buffer* const reused = first.get();
    first = nullptr;
    // The raw pointer is only compared, not dereferenced. The returned reference is a temporary,
    // so the buffer is free again after this statement.
    EXPECT_EQ(pool.CreateBuffer(64, 32).get(), reused);
    rtc::scoped_refptr<webrtc::I420Buffer> other = pool.CreateBuffer(32, 16);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->width(), 32);
    EXPECT_EQ(second->width(), 64) << "a buffer in use stays with its user";
}

TEST(VideoCapturerTest, BestFormatIsTheClosestPreferredOne) {
    PushCapturer capturer;
    cricket::VideoFormat best;
    // Asks for 30 frames per second while the I420 formats offer 32, so the rate need not match
    // exactly.
    ASSERT_TRUE(capturer.GetBestCaptureFormat(
        cricket::VideoFormat(1920, 1080, cricket::VideoFormat::FpsToInterval(30), cricket::FOURCC_I420), &best));
    EXPECT_EQ(best.width, 1920);
    EXPECT_EQ(best.height, 1080);
    // 640x480 is closer, but MJPG is not a preferred FOURCC.
    ASSERT_TRUE(capturer.GetBestCaptureFormat(
        cricket::VideoFormat(640, 480, cricket::VideoFormat::FpsToInterval(30), cricket::FOURCC_I420), &best));
    // Of the two I420 formats left, 1366x768 is nearer to 640x480 than 1920x1080.
    EXPECT_EQ(best.width, 1366);
    EXPECT_TRUE(capturer.StartCapturing(best));
    EXPECT_TRUE(capturer.IsRunning());
    EXPECT_EQ(capturer.GetCaptureFormat()->width, 1366);
}

TEST(VideoCapturerTest, FramesReachSinksAndBlackFramesReachSinksThatAskForThem) {
    PushCapturer capturer;
    FrameSink plain;
    FrameSink blackOnly;
    rtc::VideoSinkWants wants;
    capturer.AddOrUpdateSink(&plain, wants);
    // Changing wants now does not affect the sink added above, which still gets the real picture.
    wants.black_frames = true;
    capturer.AddOrUpdateSink(&blackOnly, wants);

    webrtc::VideoFrame frame(grey(64, 48), 9000, 100, webrtc::kVideoRotation_0);
    capturer.push(frame);
    ASSERT_EQ(plain.frames.size(), 1u);
    ASSERT_EQ(blackOnly.frames.size(), 1u);
    EXPECT_EQ(plain.frames[0].video_frame_buffer()->GetI420()->DataY()[0], 200);
    // The black frame replaces just the pixels: size and timestamp still match the pushed frame.
    EXPECT_EQ(blackOnly.frames[0].video_frame_buffer()->GetI420()->DataY()[0], 0);
    EXPECT_EQ(blackOnly.frames[0].timestamp(), 9000u);
    EXPECT_EQ(blackOnly.frames[0].width(), 64);

    int width = 0;
    int height = 0;
    EXPECT_TRUE(capturer.GetInputSize(&width, &height));
    EXPECT_EQ(width, 64);

    capturer.RemoveSink(&plain);
    capturer.push(frame);
    EXPECT_EQ(plain.frames.size(), 1u);
    EXPECT_EQ(blackOnly.frames.size(), 2u);
}

TEST(VideoCapturerTest, RotationIsAppliedForSinksThatWantItApplied) {
    PushCapturer capturer;
    FrameSink sink;
    rtc::VideoSinkWants wants;
    wants.rotation_applied = true;
    capturer.AddOrUpdateSink(&sink, wants);
    capturer.push(webrtc::VideoFrame(grey(64, 48), webrtc::kVideoRotation_90, 0));
    ASSERT_EQ(sink.frames.size(), 1u);
    // A quarter turn swaps 64x48 to 48x64. The rotation is then reported as 0, so a receiver that
    // honours it does not turn the picture a second time.
    EXPECT_EQ(sink.frames[0].width(), 48);
    EXPECT_EQ(sink.frames[0].height(), 64);
    EXPECT_EQ(sink.frames[0].rotation(), webrtc::kVideoRotation_0);
}

}  // namespace
