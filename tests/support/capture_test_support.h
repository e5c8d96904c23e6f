// Helpers of the capture tests: a video sink that keeps copies of the frames it receives, the
// colour of an I420 picture at a point, and an X scene (windows of one colour each and an ARGB
// cursor) drawn with a plain X client on a test's own Xvfb.
#pragma once

#include "api/video/i420_buffer.h"
#include "api/video/video_frame.h"
#include "api/video/video_sink_interface.h"
#include "tests/support/x11_test_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace capturetest {

class FrameSink : public rtc::VideoSinkInterface<webrtc::VideoFrame> {
public:
    void OnFrame(const webrtc::VideoFrame& frame) override;

    // Waits at most timeout for the number of frames received to reach count.
    bool waitForFrames(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    std::size_t count() const;
    // A copy of the last picture received.
    rtc::scoped_refptr<webrtc::I420Buffer> last() const;

private:
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::size_t mCount = 0;
    rtc::scoped_refptr<webrtc::I420Buffer> mLast;
};

// The colour at (x, y) as 0xRRGGBB, converted back from I420.
std::uint32_t rgbAt(const webrtc::I420BufferInterface& picture, int x, int y);
// Whether two colours differ by at most tolerance in each channel.
bool near(std::uint32_t a, std::uint32_t b, int tolerance = 12);

class X11Scene {
public:
    explicit X11Scene(const std::string& displayName);
    ~X11Scene();
    X11Scene(const X11Scene&) = delete;
    X11Scene& operator=(const X11Scene&) = delete;

    bool connected() const;
    // A shown top-level window of one colour (0xRRGGBB) with a title; waits until it is drawn.
    unsigned long fillWindow(int x, int y, int width, int height, std::uint32_t rgb, const std::string& title);
    void destroyWindow(unsigned long window);
    // The windows made here stay on the server after this client is gone.
    void keepWindowsAfterClose();
    // Gives the window a new size; returns once the server has drawn it.
    void resizeWindow(unsigned long window, int width, int height);
    // Paints the whole window anew in another colour; returns once the server has drawn it.
    void repaint(unsigned long window, std::uint32_t rgb);
    // An ARGB cursor of one opaque colour on every window made here and on the root window.
    void setCursor(int size, std::uint32_t rgb, int hotX, int hotY);
    void movePointer(int x, int y);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

// A test with its own Xvfb of the given screen ("1280x720x24"), the Windows layer and the
// capture pointed at it, and a scene to draw on it.
class XvfbSceneTest : public ::testing::Test {
protected:
    explicit XvfbSceneTest(const std::string& screen) : server(screen) {}
    void SetUp() override;
    void TearDown() override;

    testsupport::XvfbServer server;
    std::unique_ptr<X11Scene> scene;
};

}  // namespace capturetest
