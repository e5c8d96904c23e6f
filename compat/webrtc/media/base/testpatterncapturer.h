// A capturer that draws a moving test pattern: it feeds a video track where no screen can be
// captured. Frames are made on the thread that starts it, paced by delayed messages.
#ifndef MEDIA_BASE_TESTPATTERNCAPTURER_H_
#define MEDIA_BASE_TESTPATTERNCAPTURER_H_

#include <cstdint>

#include "api/video/i420_buffer.h"
#include "media/base/videocapturer.h"
#include "rtc_base/messagehandler.h"
#include "rtc_base/thread.h"

namespace cricket {

class TestPatternCapturer : public VideoCapturer, public rtc::MessageHandler {
public:
    // The pattern's size and frame rate (the one supported format).
    TestPatternCapturer(int width = 1280, int height = 720, int fps = 30);
    ~TestPatternCapturer() override;

    CaptureState Start(const VideoFormat& format) override;
    void Stop() override;
    bool IsRunning() override;
    bool IsScreencast() const override { return true; }
    bool GetPreferredFourccs(std::vector<uint32_t>* fourccs) override;
    void OnMessage(rtc::Message* msg) override;

    int framesDelivered() const { return mFrames; }

private:
    void captureFrame();

    const int mWidth;
    const int mHeight;
    const int mIntervalMs;
    rtc::Thread* mThread = nullptr;
    rtc::scoped_refptr<webrtc::I420Buffer> mBuffer;
    int64_t mNextFrameMs = 0;
    int mFrames = 0;
};

}  // namespace cricket

#endif  // MEDIA_BASE_TESTPATTERNCAPTURER_H_
