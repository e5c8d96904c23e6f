// The capturer of the video track on a private Xvfb: the screen and one window, captured by
// the X11 backend, arrive as I420 frames that show what was drawn, with the cursor in them; a
// window being resized goes on arriving, and a server that goes away is reported at every step.
#include "library/data_plane/webrtc/desktop_capturer/win32/win32_desktop_capturer.h"

#include "tests/support/capture_test_support.h"

#include "rtc_base/logging.h"
#include "rtc_base/thread.h"
#include "tests/support/x11_test_display.h"
#include "win32/backend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

using namespace webrtc;
using capturetest::near;
using capturetest::rgbAt;

namespace {

const uint32_t kRed = 0xFF0000;
const uint32_t kBlue = 0x0000FF;
const uint32_t kGreen = 0x00FF00;
const uint32_t kYellow = 0xFFFF00;
const uint32_t kMagenta = 0xFF00FF;

// Gathers log output in one string. The mutex is needed because messages may come from the worker
// while the test thread reads.
class LogLines : public rtc::LogSink {
public:
    void OnLogMessage(const std::string& message) override {
        std::lock_guard<std::mutex> lock(mMutex);
        mText += message;
    }
    std::string text() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mText;
    }
    int count(const std::string& line) {
        // Searches a copy taken through text(), which locks by itself; holding the mutex here as
        // well would lock it twice.
        const std::string all = text();
        int found = 0;
        for (auto at = all.find(line); at != std::string::npos; at = all.find(line, at + 1))
            ++found;
        return found;
    }

private:
    std::mutex mMutex;
    std::string mText;
};

// Here the capturer runs its own loop on the worker, and the test thread changes the scene and
// waits for frames or reports to arrive. The base class provides the server and the scene.
class CapturerOnXvfb : public capturetest::XvfbSceneTest {
protected:
    CapturerOnXvfb() : XvfbSceneTest("1920x1080x24") {}

    void SetUp() override {
        XvfbSceneTest::SetUp();
        worker->Start();
    }

    void TearDown() override {
        // The order mirrors SetUp: the capturer goes while its thread still runs, the thread stops
        // next, and the display goes last.
        worker->Invoke<void>(RTC_FROM_HERE, [this] { capturer.reset(); });
        worker->Stop();
        XvfbSceneTest::TearDown();
    }

    // Makes and starts the capturer on the worker thread, as the video source does.
    void start(bool screen, unsigned long window) {
        worker->Invoke<void>(RTC_FROM_HERE, [&] {
            const DesktopCaptureOptions options = DesktopCaptureOptions::CreateDefault();
            auto inner = screen ? DesktopCapturer::CreateScreenCapturer(options)
                                : DesktopCapturer::CreateWindowCapturer(options);
            ASSERT_TRUE(inner);
            // A screen is selected on the inner capturer before it is handed over, while a window
            // is named by the id passed to the constructor.
            if (screen) {
                DesktopCapturer::SourceList screens;
                inner->GetSourceList(&screens);
                ASSERT_FALSE(screens.empty());
                inner->SelectSource(screens.front().id);
            }
            capturer = std::make_unique<Win32DesktopCapturer>(
                std::move(inner), options, [this] { ++closed; }, static_cast<int64_t>(window));
            capturer->AddOrUpdateSink(&sink, rtc::VideoSinkWants());
            capturer->Start(cricket::VideoFormat(1920, 1080, 31250000, cricket::FOURCC_I420));
        });
    }

    // The picture of a frame captured after now.
    rtc::scoped_refptr<I420Buffer> nextFrame() {
        // Waits for two more frames because the next one to arrive may have been captured before
        // the caller changed the scene; the one after it was started later.
        const std::size_t seen = sink.count();
        EXPECT_TRUE(sink.waitForFrames(seen + 2));
        return sink.last();
    }

    std::unique_ptr<rtc::Thread> worker = rtc::Thread::Create();
    capturetest::FrameSink sink;
    std::atomic<int> closed{0};
    std::unique_ptr<Win32DesktopCapturer> capturer;
};

}  // namespace

TEST_F(CapturerOnXvfb, TheScreenArrivesWithTheCursorDrawnIn) {
    scene->fillWindow(0, 0, 960, 1080, kRed, "left");
    scene->fillWindow(960, 0, 960, 1080, kBlue, "right");
    // 16 pixels square with the hotspot in its corner, so a pointer at (300, 400) covers 300 to
    // 315 by 400 to 415. The sample at (308, 408) is its middle, and (290, 400) lies just left of
    // it.
    scene->setCursor(16, kGreen, 0, 0);
    scene->movePointer(300, 400);
    start(true, 0);

    auto picture = nextFrame();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), 1920);
    ASSERT_EQ(picture->height(), 1080);
    EXPECT_TRUE(near(rgbAt(*picture, 100, 100), kRed));
    EXPECT_TRUE(near(rgbAt(*picture, 1500, 1000), kBlue));
    EXPECT_TRUE(near(rgbAt(*picture, 308, 408), kGreen)) << std::hex << rgbAt(*picture, 308, 408);
    EXPECT_TRUE(near(rgbAt(*picture, 290, 400), kRed));

    scene->movePointer(1500, 200);
    picture = nextFrame();
    EXPECT_TRUE(near(rgbAt(*picture, 1508, 208), kGreen));
    // The old cursor position must show the window again, so no cursor is left over from earlier
    // frames.
    EXPECT_TRUE(near(rgbAt(*picture, 308, 408), kRed));
    EXPECT_EQ(closed, 0);
}

TEST_F(CapturerOnXvfb, AWindowArrivesScaledWithTheCursorWhereItIsNotCovered) {
    const unsigned long window = scene->fillWindow(200, 150, 640, 480, kYellow, "captured");
    // Placed over columns 600 to 839 of the captured window, down to row 449.
    scene->fillWindow(600, 150, 400, 300, kMagenta, "above");
    scene->setCursor(16, kGreen, 0, 0);
    scene->movePointer(300, 300);
    start(false, window);

    // 640 by 480 grows by 2.25 to 1440 by 1080.
    auto picture = nextFrame();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), 1440);
    ASSERT_EQ(picture->height(), 1080);
    EXPECT_TRUE(near(rgbAt(*picture, 20, 20), kYellow));
    // The pointer is at (100, 150) within the window. Scaled by 2.25 that is (225, 337.5), and
    // half of the 36 pixel cursor leads to its middle near (243, 355).
    EXPECT_TRUE(near(rgbAt(*picture, 243, 355), kGreen)) << std::hex << rgbAt(*picture, 243, 355);
    EXPECT_TRUE(near(rgbAt(*picture, 1143, 355), kYellow)) << "the covered part, from the window's own image";

    // Within the window x is now 500, so a cursor drawn there would have its middle at 500 * 2.25
    // + 18 = 1143, the column sampled below.
    scene->movePointer(700, 300);
    picture = nextFrame();
    EXPECT_TRUE(near(rgbAt(*picture, 1143, 355), kYellow)) << "no cursor over the window above";
    EXPECT_TRUE(near(rgbAt(*picture, 243, 355), kYellow));

    scene->destroyWindow(window);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The loop goes on after a failed capture, so a second report arrives without any call from
    // the test.
    while (closed < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(closed, 2) << "one report per failed step";
}

TEST_F(CapturerOnXvfb, AResizedWindowKeepsArrivingAtItsNewSize) {
    const unsigned long window = scene->fillWindow(200, 150, 640, 480, kYellow, "resized");
    start(false, window);
    auto picture = nextFrame();
    ASSERT_EQ(picture->width(), 1440);

    struct Case {
        int width, height, fittedWidth, fittedHeight;
    };
    // 960 by 270 is limited by its width and doubles to 1920 by 540. 1700 by 900 grows by 1.1294,
    // which gives 1016.47 rows, expected as 1016.
    const Case cases[] = {{960, 270, 1920, 540}, {320, 240, 1440, 1080}, {1700, 900, 1920, 1016}};
    for (const Case& c : cases) {
        scene->resizeWindow(window, c.width, c.height);
        picture = nextFrame();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width(), c.fittedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(picture->height(), c.fittedHeight) << c.width << "x" << c.height;
        // Four pixels from the lower right corner, so the area gained by growing must be filled as
        // well.
        EXPECT_TRUE(near(rgbAt(*picture, picture->width() - 4, picture->height() - 4), kYellow))
            << c.width << "x" << c.height;
    }
    // Resized again and again while it is being captured.
    for (int i = 0; i < 3000; ++i)
        scene->resizeWindow(window, 300 + (i * 37) % 900, 200 + (i * 53) % 700);
    // Widths from 300 to 1199 and heights from 200 to 899 have gone by; frames must still arrive,
    // and none of the changes may count as a closed window.
    nextFrame();
    EXPECT_EQ(closed, 0);
}

TEST_F(CapturerOnXvfb, TheXServerGoingAwayIsReportedAtEveryStepWithoutEndingTheProcess) {
    for (const bool screen : {true, false}) {
        SCOPED_TRACE(screen ? "screen" : "window");
        // A server of its own for each round, so that stopping it leaves the fixture's display
        // running. The name has to be set before start, which opens the capture on it.
        testsupport::XvfbServer other("640x480x24");
        ASSERT_TRUE(other.running());
        compat::win32::setX11DisplayName(other.displayName());
        {
            capturetest::X11Scene otherScene(other.displayName());
            const unsigned long window = otherScene.fillWindow(0, 0, 320, 240, kRed, "window");
            // The scene's connection closes at the end of this block, before the server stops;
            // without this call the captured window would go with it.
            otherScene.keepWindowsAfterClose();
            start(screen, screen ? 0 : window);
            ASSERT_TRUE(nextFrame());
        }
        LogLines lines;
        rtc::LogMessage::AddLogToStream(&lines, rtc::LS_ERROR);
        // closed still holds the reports of the previous round, so the three new ones are counted
        // from here.
        const int closedBefore = closed;
        other.stop();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (closed < closedBefore + 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(closed, closedBefore + 3);
        // The capturer is destroyed on its thread, and the Windows layer's connection, which
        // the cursor query found broken there, is closed from this one.
        worker->Invoke<void>(RTC_FROM_HERE, [this] { capturer.reset(); });
        // Must come before lines leaves its scope, since the logger holds a pointer to it.
        rtc::LogMessage::RemoveLogToStream(&lines);
        // At least three steps have failed by now, but the loss itself is logged a single time.
        EXPECT_EQ(lines.count("Lost the connection to the X server"), 1) << lines.text();
    }
}
