/*
 * Draws frames into one reused I420 buffer and passes them to the sinks through
 * VideoCapturer::OnFrame. Start delivers the first frame itself; each frame then posts the message
 * that leads to the next, and OnMessage carries the chain on while the state is running. Stop
 * changes the state and clears the pending messages.
 */
#include "media/base/testpatterncapturer.h"

#include <cstring>

#include "rtc_base/logging.h"
#include "rtc_base/timeutils.h"

namespace cricket {

TestPatternCapturer::TestPatternCapturer(int width, int height, int fps)
    : mWidth(width), mHeight(height), mIntervalMs(1000 / (fps > 0 ? fps : 30)) {
    SetSupportedFormats({VideoFormat(width, height, VideoFormat::FpsToInterval(fps), FOURCC_I420)});
}

TestPatternCapturer::~TestPatternCapturer() = default;

// The format is only recorded; size and pace come from the constructor.
CaptureState TestPatternCapturer::Start(const VideoFormat& format) {
    mThread = rtc::Thread::Current();
    if (!mThread) {
        RTC_LOG(LS_ERROR) << "TestPatternCapturer must be started on an rtc::Thread";
        return CS_FAILED;
    }
    SetCaptureFormat(&format);
    SetCaptureState(CS_RUNNING);
    // Set before the first frame, because captureFrame adds the interval to it.
    mNextFrameMs = rtc::TimeMillis();
    captureFrame();
    return CS_RUNNING;
}

void TestPatternCapturer::Stop() {
    SetCaptureFormat(nullptr);
    SetCaptureState(CS_STOPPED);
    if (mThread) {
        mThread->Clear(this);
    }
}

bool TestPatternCapturer::IsRunning() {
    return capture_state() == CS_RUNNING;
}

bool TestPatternCapturer::GetPreferredFourccs(std::vector<uint32_t>* fourccs) {
    *fourccs = {FOURCC_I420};
    return true;
}

void TestPatternCapturer::OnMessage(rtc::Message* msg) {
    if (msg->message_id == 0 && IsRunning()) {
        captureFrame();
    }
}

void TestPatternCapturer::captureFrame() {
    if (!mBuffer) {
        mBuffer = webrtc::I420Buffer::Create(mWidth, mHeight);
    }
    // Grey background with a bright bar that moves one step per frame, so that every frame
    // differs from the one before.
    std::memset(mBuffer->MutableDataY(), 96, mBuffer->StrideY() * mHeight);
    std::memset(mBuffer->MutableDataU(), 128, mBuffer->StrideU() * mBuffer->ChromaHeight());
    std::memset(mBuffer->MutableDataV(), 160, mBuffer->StrideV() * mBuffer->ChromaHeight());
    // At width 1280 the bar is 80 wide and barX runs from 0 to 1192 in steps of 8, so the bar
    // stays inside the row and starts over after 150 frames.
    const int barWidth = mWidth / 16;
    const int barX = (mFrames * 8) % (mWidth - barWidth);
    for (int y = 0; y < mHeight; ++y) {
        std::memset(mBuffer->MutableDataY() + y * mBuffer->StrideY() + barX, 235, barWidth);
    }
    const int64_t nowUs = rtc::TimeMicros();
    webrtc::VideoFrame frame(mBuffer, webrtc::kVideoRotation_0, nowUs);
    // RTP video time counts 90 ticks per millisecond; the cast lets it wrap at 32 bits.
    frame.set_timestamp(static_cast<uint32_t>(nowUs / 1000 * 90));
    OnFrame(frame, mWidth, mHeight);
    ++mFrames;

    mNextFrameMs += mIntervalMs;
    // Deadlines advance by a fixed interval, so drawing time does not add up: at 33 ms, a frame
    // that took 4 ms is followed by a wait of 29.
    const int64_t delay = mNextFrameMs - rtc::TimeMillis();
    if (delay < -mIntervalMs) {
        mNextFrameMs = rtc::TimeMillis();  // fell behind: start again from now
    }
    mThread->PostDelayed(RTC_FROM_HERE, static_cast<int>(delay > 0 ? delay : 0), this, 0);
}

}  // namespace cricket
