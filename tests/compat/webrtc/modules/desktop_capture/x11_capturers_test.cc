// The X11 screen and window capturers against a private Xvfb.
#include "tests/support/capture_test_support.h"

#include "modules/desktop_capture/desktop_capture_options.h"
#include "modules/desktop_capture/desktop_capturer.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace webrtc;

namespace {

// Keeps just the latest result and frame. The capturer calls it through a raw pointer, and the
// frame's ownership passes to the recorder, from where a test can move it out to hold it.
class Recorder : public DesktopCapturer::Callback {
public:
    void OnCaptureResult(DesktopCapturer::Result result, std::unique_ptr<DesktopFrame> frame) override {
        last = result;
        // The parameter hides the member of the same name, hence this->.
        this->frame = std::move(frame);
    }
    // Starts as a value that is not SUCCESS, so a capture that never calls back cannot pass for a
    // good one.
    DesktopCapturer::Result last = DesktopCapturer::Result::MAX_VALUE;
    std::unique_ptr<DesktopFrame> frame;
};

// 0xRRGGBB of a frame pixel.
uint32_t rgbOf(const DesktopFrame& frame, int x, int y) {
    uint32_t value = 0;
    std::memcpy(&value, frame.GetFrameDataAtPos(DesktopVector(x, y)), sizeof(value));
    // The top byte carries no colour on a screen 24 bits deep, so it is cut off before comparing.
    return value & 0xFFFFFFu;
}

const uint32_t kRed = 0xFF0000;
const uint32_t kBlue = 0x0000FF;
const uint32_t kYellow = 0xFFFF00;
const uint32_t kMagenta = 0xFF00FF;

// Ties the capture options to the life of the private X server: the options are made once the base
// class has set up, and let go before it tears down.
class X11Capture : public capturetest::XvfbSceneTest {
protected:
    // Width, height and depth of the screen; the tests expect full-screen frames of 1280 by 720.
    X11Capture() : XvfbSceneTest("1280x720x24") {}
    void SetUp() override {
        XvfbSceneTest::SetUp();
        // The default options open the X display, so this has to follow the base class's SetUp.
        // The assertion after it stops a test that has no display.
        options = DesktopCaptureOptions::CreateDefault();
        ASSERT_TRUE(options.x_display());
    }
    void TearDown() override {
        // Assigning empty options drops the fixture's hold on the display connection while the
        // server is still there.
        options = DesktopCaptureOptions();
        XvfbSceneTest::TearDown();
    }

    DesktopCaptureOptions options;
    Recorder recorder;
};

}  // namespace

TEST_F(X11Capture, ScreenFramesShowWhatIsDrawn) {
    // The two windows fill the screen between them and meet between the columns 639 and 640.
    scene->fillWindow(0, 0, 640, 720, kRed, "left");
    scene->fillWindow(640, 0, 640, 720, kBlue, "right");
    auto capturer = DesktopCapturer::CreateScreenCapturer(options);
    ASSERT_TRUE(capturer);
    capturer->Start(&recorder);
    DesktopCapturer::SourceList screens;
    ASSERT_TRUE(capturer->GetSourceList(&screens));
    ASSERT_FALSE(screens.empty());
    ASSERT_TRUE(capturer->SelectSource(screens.front().id));

    // Twice: the second frame reuses the shared segment the first one left.
    for (int i = 0; i < 2; ++i) {
        capturer->CaptureFrame();
        ASSERT_EQ(recorder.last, DesktopCapturer::Result::SUCCESS);
        ASSERT_EQ(recorder.frame->size().width(), 1280);
        ASSERT_EQ(recorder.frame->size().height(), 720);
        EXPECT_EQ(rgbOf(*recorder.frame, 10, 700), kRed);
        // Columns 639 and 640 are the last red and the first blue one, so a picture shifted by a
        // single pixel fails here.
        EXPECT_EQ(rgbOf(*recorder.frame, 639, 0), kRed);
        EXPECT_EQ(rgbOf(*recorder.frame, 640, 0), kBlue);
        EXPECT_EQ(rgbOf(*recorder.frame, 1279, 719), kBlue);
    }
}

TEST_F(X11Capture, LaterFramesShowWhatChangedAndAHeldFrameStaysAsItWas) {
    const unsigned long left = scene->fillWindow(0, 0, 640, 720, kRed, "left");
    scene->fillWindow(640, 0, 640, 720, kBlue, "right");
    auto capturer = DesktopCapturer::CreateScreenCapturer(options);
    capturer->Start(&recorder);
    capturer->CaptureFrame();
    ASSERT_EQ(recorder.last, DesktopCapturer::Result::SUCCESS);

    // Covers the columns and rows 100 to 149: (120, 120) is inside, and (99, 120) is the last
    // column left of it.
    scene->fillWindow(100, 100, 50, 50, kYellow, "small");
    capturer->CaptureFrame();
    ASSERT_EQ(recorder.last, DesktopCapturer::Result::SUCCESS);
    EXPECT_EQ(rgbOf(*recorder.frame, 120, 120), kYellow);
    EXPECT_EQ(rgbOf(*recorder.frame, 99, 120), kRed);
    // Takes the frame out of the recorder, so the next result cannot free it. The capturer now has
    // to draw into memory other than this frame's.
    std::unique_ptr<DesktopFrame> held = std::move(recorder.frame);

    // The small window lies on top of the left one and must stay yellow while the window beneath
    // turns magenta.
    scene->repaint(left, kMagenta);
    capturer->CaptureFrame();
    ASSERT_EQ(recorder.last, DesktopCapturer::Result::SUCCESS);
    EXPECT_EQ(rgbOf(*recorder.frame, 10, 10), kMagenta);
    EXPECT_EQ(rgbOf(*recorder.frame, 120, 120), kYellow);
    EXPECT_EQ(rgbOf(*held, 10, 10), kRed) << "a frame still held is not written";
    // Let go before the last capture, which therefore runs without the extra frame in use.
    held.reset();

    scene->repaint(left, kBlue);
    capturer->CaptureFrame();
    EXPECT_EQ(rgbOf(*recorder.frame, 10, 10), kBlue);
    // The far corner of the left window: the whole repainted area has to arrive, not just the part
    // around (10, 10).
    EXPECT_EQ(rgbOf(*recorder.frame, 639, 719), kBlue);
}

TEST_F(X11Capture, AWindowIsCapturedFromItsOwnImageEvenWhereItIsCovered) {
    const unsigned long captured = scene->fillWindow(100, 100, 400, 300, kYellow, "captured");
    // Added later and therefore on top, the reverse of the order in the Windows simulation. It
    // spans columns 300 to 599 and rows 150 to 349, so it hides part of the captured window.
    scene->fillWindow(300, 150, 300, 200, kMagenta, "above");
    auto capturer = DesktopCapturer::CreateWindowCapturer(options);
    ASSERT_TRUE(capturer);
    capturer->Start(&recorder);
    ASSERT_TRUE(capturer->SelectSource(static_cast<DesktopCapturer::SourceId>(captured)));

    capturer->CaptureFrame();
    ASSERT_EQ(recorder.last, DesktopCapturer::Result::SUCCESS);
    const DesktopFrame& frame = *recorder.frame;
    ASSERT_EQ(frame.size().width(), 400);
    ASSERT_EQ(frame.size().height(), 300);
    EXPECT_TRUE(frame.top_left().equals(DesktopVector(100, 100)));
    EXPECT_EQ(rgbOf(frame, 0, 0), kYellow);
    // Frame position (250, 100) is desktop position (350, 200), as the window starts at (100,
    // 100). That point lies under the magenta window, yet the window's own yellow is expected.
    EXPECT_EQ(rgbOf(frame, 250, 100), kYellow) << "the covered part";
    EXPECT_EQ(rgbOf(frame, 399, 299), kYellow);

    // IsOccluded takes desktop positions, not frame positions: (150, 150) is open, and (350, 200)
    // is the covered point read above.
    EXPECT_FALSE(capturer->IsOccluded(DesktopVector(150, 150)));
    EXPECT_TRUE(capturer->IsOccluded(DesktopVector(350, 200)));
}

TEST_F(X11Capture, AClosedWindowFailsForGood) {
    const unsigned long window = scene->fillWindow(0, 0, 200, 100, kYellow, "closing");
    auto capturer = DesktopCapturer::CreateWindowCapturer(options);
    capturer->Start(&recorder);
    ASSERT_TRUE(capturer->SelectSource(static_cast<DesktopCapturer::SourceId>(window)));
    capturer->CaptureFrame();
    // A first good capture shows that the source was valid, so the later error comes from the
    // closing.
    ASSERT_EQ(recorder.last, DesktopCapturer::Result::SUCCESS);

    scene->destroyWindow(window);
    capturer->CaptureFrame();
    EXPECT_EQ(recorder.last, DesktopCapturer::Result::ERROR_PERMANENT);
    // The failure replaces the earlier good frame with null.
    EXPECT_FALSE(recorder.frame);
}
