// The capturer of the video track over the scripted desktop: the fit to 1920 by 1080, rows read
// by their stride, the cursor, the frame-rate adaptation and the windows-closed report.
#include "library/data_plane/webrtc/desktop_capturer/win32/win32_desktop_capturer.h"

#include "tests/support/capture_test_support.h"

#include "modules/desktop_capture/scripted/scripted_desktop.h"
#include "rtc_base/thread.h"
#include "win32/simulation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace webrtc;
using capturetest::rgbAt;
using compat::win32::PixelImage;
using compat::win32::sim::CursorSpec;
using compat::win32::sim::WindowSpec;

namespace {

// Pixels as the scripted desktop takes them, with the alpha byte on top; the colours that rgbAt
// results are compared with leave that byte out.
const uint32_t kRed = 0xFFFF0000u;
const uint32_t kBlue = 0xFF0000FFu;
const uint32_t kBlack = 0xFF000000u;

// Both edges are inclusive: an 8 pixel wide cursor at x = 100 gives left 100 and right 107.
struct Box {
    int left, top, right, bottom;
    bool operator==(const Box& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

// The smallest box around the bright pixels (luma above 200), inclusive; none when there is none.
std::optional<Box> brightBox(const I420BufferInterface& picture) {
    std::optional<Box> box;
    for (int y = 0; y < picture.height(); ++y) {
        const uint8_t* row = picture.DataY() + y * picture.StrideY();
        for (int x = 0; x < picture.width(); ++x) {
            if (row[x] <= 200)
                continue;
            // The first bright pixel opens the box as a single pixel, and the min and max below
            // then stretch it over the later ones.
            if (!box)
                box = Box{x, y, x, y};
            box->left = std::min(box->left, x);
            box->top = std::min(box->top, y);
            box->right = std::max(box->right, x);
            box->bottom = std::max(box->bottom, y);
        }
    }
    return box;
}

// Keeps the capturer on the worker thread, where it is made, stepped and destroyed, while the test
// body stays on its own thread. Invoke returns after the work is done, so the results of a step
// can be checked right after it. The frames in the sink and the count in closed add up over a
// whole test, even when it makes several capturers.
class Capturer : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptedDesktop::instance().reset();
        worker->Start();
    }

    void TearDown() override {
        // Has to come before Stop: the capturer is destroyed on the worker, which must still be
        // running to take the call.
        onWorker([this] { capturer.reset(); });
        worker->Stop();
        ScriptedDesktop::instance().reset();
    }

    template <typename Work>
    void onWorker(Work work) {
        worker->Invoke<void>(RTC_FROM_HERE, work);
    }

    void make(bool screen, int64_t sourceId) {
        onWorker([&] {
            const DesktopCaptureOptions options = DesktopCaptureOptions::CreateDefault();
            auto inner = screen ? DesktopCapturer::CreateScreenCapturer(options)
                                : DesktopCapturer::CreateWindowCapturer(options);
            // A second make in the same test replaces the capturer here, so the old one is also
            // destroyed on the worker.
            capturer = std::make_unique<Win32DesktopCapturer>(
                std::move(inner), options, [this] { ++closed; }, sourceId);
            capturer->AddOrUpdateSink(&sink, rtc::VideoSinkWants());
        });
    }
    void makeScreen() { make(true, 0); }
    void makeWindow(HWND window) { make(false, static_cast<int64_t>(reinterpret_cast<std::intptr_t>(window))); }

    // Starts the capturer and stops it at once: one frame, and no loop left behind.
    void startStopped() {
        onWorker([this] {
            capturer->Start(cricket::VideoFormat(1920, 1080, 31250000, cricket::FOURCC_I420));
            capturer->Stop();
        });
    }

    // Calls CaptureFrame directly on a capturer that startStopped has already stopped, so the test
    // decides how many captures happen and what changes between them.
    void step(int count = 1) {
        onWorker([&] {
            for (int i = 0; i < count; ++i)
                capturer->CaptureFrame();
        });
    }

    // Members are destroyed from the last to the first, so the sink, the counter and the
    // simulation outlive the capturer that uses them. The counter is atomic because the worker
    // raises it and the test thread reads it.
    compat::win32::sim::Scope sim;
    std::unique_ptr<rtc::Thread> worker = rtc::Thread::Create();
    capturetest::FrameSink sink;
    std::atomic<int> closed{0};
    std::unique_ptr<Win32DesktopCapturer> capturer;
};

}  // namespace

TEST_F(Capturer, FramesAreFittedTo1920By1080) {
    struct Case {
        int width, height, fittedWidth, fittedHeight;
    };
    // The smaller of 1920 / width and 1080 / height sets the scale. For 2560 by 1600 that is
    // min(0.75, 0.675), which gives 1728 by 1080. The expected sizes are all even: 1001 by 500
    // works out at 959.04 rows and is expected as 960, and a width of 1 shrunk to 0.36 still comes
    // out as 2.
    const Case cases[] = {
        {1920, 1080, 1920, 1080}, {1366, 768, 1920, 1080}, {2560, 1600, 1728, 1080}, {800, 600, 1440, 1080},
        {3840, 2160, 1920, 1080}, {1001, 500, 1920, 960},  {1, 3000, 2, 1080},
    };
    makeScreen();
    startStopped();
    for (const Case& c : cases) {
        // The display changes under a running test with the same capturer, so its fit has to be
        // worked out anew for the next frame.
        sim->setDisplays({{RECT{0, 0, c.width, c.height}, true}});
        const std::size_t before = sink.count();
        step();
        ASSERT_EQ(sink.count(), before + 1) << c.width << "x" << c.height;
        EXPECT_EQ(sink.last()->width(), c.fittedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(sink.last()->height(), c.fittedHeight) << c.width << "x" << c.height;
    }
}

TEST_F(Capturer, ScaledFramesKeepTheirPicture) {
    sim->setDisplays({{RECT{0, 0, 2560, 1600}, true}});
    // The colours meet at x = 1280, which the scale of 0.675 moves to 864 in the frame. The
    // samples at 100 and 1600 lie well to either side, and 1079 is the last row.
    ScriptedDesktop::instance().setPicture([](int x, int) { return x < 1280 ? kRed : kBlue; });
    makeScreen();
    startStopped();
    ASSERT_EQ(sink.count(), 1u);
    EXPECT_TRUE(capturetest::near(rgbAt(*sink.last(), 100, 500), 0xFF0000));
    EXPECT_TRUE(capturetest::near(rgbAt(*sink.last(), 1600, 1079), 0x0000FF));
}

TEST_F(Capturer, PaddedRowsAreReadByTheirStride) {
    struct Case {
        int width, height, padding;
    };
    const Case cases[] = {{1920, 1080, 64}, {1366, 768, 4}};
    // Vertical bands, 100 pixels wide, red and blue in turn. A reader that took the width for the
    // row length would land further off on each row, which would move the bands sideways.
    ScriptedDesktop::instance().setPicture([](int x, int) { return x % 200 < 100 ? kRed : kBlue; });
    makeScreen();
    startStopped();
    for (const Case& c : cases) {
        sim->setDisplays({{RECT{0, 0, c.width, c.height}, true}});
        ScriptedDesktop::instance().setRowPadding(c.padding);
        step();
        const auto picture = sink.last();
        const double scale = picture->width() / static_cast<double>(c.width);
        // Every band sits where it is drawn on every row: nothing drifts from row to row.
        int wrong = 0;
        for (int y = 2; y < picture->height(); y += 50) {
            // Starts at 50 to sample the middle of each band and leaves out a last band that is
            // cut short. For 1366 the centres run from 50 to 1250, and the first is looked up at
            // 50 * 1.4056, column 70.
            for (int band = 50; band + 50 < c.width; band += 100) {
                const uint32_t expected = band % 200 < 100 ? 0xFF0000 : 0x0000FF;
                if (!capturetest::near(rgbAt(*picture, static_cast<int>(band * scale), y), expected))
                    ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << c.width << "x" << c.height << " padded by " << c.padding;
    }
}

TEST_F(Capturer, EmptyFramesAreDroppedWithoutAReport) {
    WindowSpec spec;
    spec.title = L"Shrunk";
    // Left equals right and top equals bottom, so the window exists but has no area.
    spec.rect = RECT{10, 10, 10, 10};
    const HWND window = sim->addWindow(spec);
    makeWindow(window);
    startStopped();
    // With the capture made by the start, three attempts have now produced neither a frame nor a
    // closed report.
    step(2);
    EXPECT_EQ(sink.count(), 0u);
    EXPECT_EQ(closed, 0);

    // The same window now has 320 by 240 pixels and delivers again without a restart; a scale of
    // 4.5 makes it 1440 by 1080.
    spec.rect = RECT{10, 10, 330, 250};
    sim->updateWindow(window, spec);
    step();
    ASSERT_EQ(sink.count(), 1u);
    EXPECT_EQ(sink.last()->width(), 1440);
}

TEST_F(Capturer, AnEmptyScreenIsDroppedToo) {
    // One zero side is enough for a drop, so width and height are also tried separately. The
    // counts are never reset between the rounds and must stay at zero throughout.
    for (const RECT rect : {RECT{0, 0, 0, 0}, RECT{0, 0, 0, 1080}, RECT{0, 0, 1920, 0}}) {
        sim->setDisplays({{rect, true}});
        makeScreen();
        startStopped();
        step();
        EXPECT_EQ(sink.count(), 0u);
        EXPECT_EQ(closed, 0);
    }
}

TEST_F(Capturer, TheCaptureDelayAdaptsToTheRateOverEachWindow) {
    struct Case {
        const char* name;
        int frames;
        int64_t elapsedNs;
        int32_t delay;
        bool adapted;
    };
    // The delay is 31 ms as long as no window has been evaluated. 60 frames in 2.001 s are 29.985
    // fps, just short of 30, and already lower it to 30; 30 and 33 fps leave it at 31, and 40 fps
    // raises it to 32. The two window cases differ by one nanosecond: counted in whole
    // milliseconds, 2000 is too short and 2001 is enough.
    const Case cases[] = {
        {"20 fps", 40, 2001000000, 20, true},
        {"4 fps", 8, 2001000000, 5, true},
        {"40 fps", 80, 2001000000, 32, true},
        {"30 fps", 90, 3000000000, 31, true},
        {"33 fps", 99, 3000000000, 31, true},
        {"window too short", 60, 2000999999, 31, false},
        {"window just long enough", 60, 2001000000, 30, true},
    };
    for (const Case& c : cases) {
        // At a frequency of 10^9 one tick is one nanosecond, so elapsedNs can be added to the
        // counter as it stands.
        sim->setPerformanceCounter(0, 1000000000);
        makeScreen();
        sim->setDisplays({{RECT{0, 0, 64, 36}, true}});
        startStopped();
        // These are globals that outlive the capturer of the previous case. They are zeroed after
        // the start, so the count begins with the first step below.
        gCaptureFrameCount = 0;
        gCaptureWindowStartNs = 0;
        // All frames but the last are taken at time 0; the last one comes after the clock has
        // moved and closes the window. For "20 fps" that is 39 frames, then 2.001 s, then the
        // 40th.
        step(c.frames - 1);
        sim->advancePerformanceCounter(c.elapsedNs);
        step();
        EXPECT_EQ(capturer->captureDelayMs(), c.delay) << c.name;
        // An evaluated window starts over with a count of 0 at the current time; one that is too
        // short keeps both its frames and its start.
        EXPECT_EQ(gCaptureFrameCount, c.adapted ? 0 : c.frames) << c.name;
        EXPECT_EQ(gCaptureWindowStartNs, c.adapted ? c.elapsedNs : 0) << c.name;
    }
}

TEST_F(Capturer, TheSmallestDelayStaysWhenTheRateIsStillLow) {
    sim->setPerformanceCounter(0, 1000000000);
    sim->setDisplays({{RECT{0, 0, 64, 36}, true}});
    makeScreen();
    startStopped();
    gCaptureFrameCount = 0;
    // Each round is 4 frames in 2.001 s, about 2 fps. Such a rate keeps asking for a shorter
    // delay, but the delay must not go below 5 ms.
    for (int window = 1; window <= 3; ++window) {
        step(3);
        sim->advancePerformanceCounter(2001000000);
        step();
    }
    EXPECT_EQ(capturer->captureDelayMs(), 5);
}

TEST_F(Capturer, TheClockIsReadFromThePerformanceCounterWithoutOverflow) {
    // 100000.5 s at 3.579545 MHz: the count times 10^9 would not fit 64 bits.
    sim->setPerformanceCounter(3579545LL * 100000 + 1789772, 3579545);
    sim->setDisplays({{RECT{0, 0, 64, 36}, true}});
    makeScreen();
    startStopped();
    // The 100000 whole seconds carry over exactly. The remaining 1789772 ticks are half a tick
    // short of half a second, 499999860.3 ns, cut to 499999860.
    EXPECT_EQ(gCaptureWindowStartNs, 100000LL * 1000000000 + 499999860);
}

TEST_F(Capturer, TheCursorIsDrawnWhereItIsUnlessOutsideOrHidden) {
    struct Case {
        const char* name;
        CursorSpec cursor;
        DesktopVector dpi;
        std::optional<Box> drawn;
    };
    const HCURSOR square = sim->addCursorShape(PixelImage(8, 8, 0xFFFFFFFFu), POINT{0, 0});
    // The cursor keeps its 8 by 8 pixels and only its position follows the DPI. 192 is twice 96,
    // so 100 becomes 200, while 144, or two axes that differ, leave it at 100. In "half outside"
    // columns 1916 to 1919 remain of the eight.
    const Case cases[] = {
        {"inside", {CURSOR_SHOWING, square, POINT{100, 100}}, DesktopVector(), Box{100, 100, 107, 107}},
        {"outside", {CURSOR_SHOWING, square, POINT{1925, 100}}, DesktopVector(), std::nullopt},
        {"half outside", {CURSOR_SHOWING, square, POINT{1916, 500}}, DesktopVector(), Box{1916, 500, 1919, 507}},
        {"200 %", {CURSOR_SHOWING, square, POINT{100, 100}}, DesktopVector(192, 192), Box{200, 200, 207, 207}},
        {"150 %", {CURSOR_SHOWING, square, POINT{100, 100}}, DesktopVector(144, 144), Box{100, 100, 107, 107}},
        {"uneven DPI", {CURSOR_SHOWING, square, POINT{100, 100}}, DesktopVector(192, 96), Box{100, 100, 107, 107}},
        {"hidden", {0, square, POINT{100, 100}}, DesktopVector(), std::nullopt},
    };
    // On a black picture the white cursor is the only thing brightBox can find.
    ScriptedDesktop::instance().setPicture([](int, int) { return kBlack; });
    makeScreen();
    startStopped();
    for (const Case& c : cases) {
        sim->setCursor(c.cursor);
        ScriptedDesktop::instance().setDpi(c.dpi);
        step();
        ASSERT_TRUE(sink.last());
        EXPECT_EQ(brightBox(*sink.last()), c.drawn) << c.name;
    }
}

TEST_F(Capturer, TheCursorOverAWindowAboveTheCapturedOneIsNotDrawn) {
    const HCURSOR square = sim->addCursorShape(PixelImage(8, 8, 0xFFFFFFFFu), POINT{0, 0});
    WindowSpec above;
    above.title = L"Above";
    above.rect = RECT{1000, 0, 1920, 1080};
    WindowSpec captured;
    captured.title = L"Captured";
    captured.rect = RECT{0, 0, 1920, 1080};
    captured.fill = kBlack;
    // The window added first lies on top of the one added later, so the order of these two calls
    // makes "Above" the covering window.
    sim->addWindow(above);
    makeWindow(sim->addWindow(captured));
    startStopped();

    // x = 1200 lies inside both windows, so the upper one hides the cursor; x = 100 further down
    // lies in the captured window alone.
    sim->setCursor({CURSOR_SHOWING, square, POINT{1200, 100}});
    step();
    ASSERT_EQ(sink.count(), 2u);
    EXPECT_FALSE(brightBox(*sink.last()));
    sim->setCursor({CURSOR_SHOWING, square, POINT{100, 100}});
    step();
    EXPECT_EQ(brightBox(*sink.last()), (Box{100, 100, 107, 107}));
}

TEST_F(Capturer, EveryFailedStepReportsTheWindowsClosedOnce) {
    WindowSpec spec;
    spec.title = L"Document";
    const HWND window = sim->addWindow(spec);
    makeWindow(window);
    startStopped();
    ASSERT_EQ(sink.count(), 1u);
    sim->removeWindow(window);
    // Three failed steps give three reports, one for each, and no further frame.
    step(3);
    EXPECT_EQ(closed, 3);
    EXPECT_EQ(sink.count(), 1u);

    ScriptedDesktop::instance().reset();
    makeScreen();
    // The start uses up the first failure and the first step the second, which takes closed from 3
    // to 5. The second step succeeds and brings the other frame.
    ScriptedDesktop::instance().failNextCaptures(2, DesktopCapturer::Result::ERROR_TEMPORARY);
    startStopped();
    step(2);
    EXPECT_EQ(closed, 5);
    EXPECT_EQ(sink.count(), 2u);
}

TEST_F(Capturer, ASlideShowOfTheCapturedWindowIsFollowedWhileItIsShown) {
    WindowSpec show;
    show.title = L"Slide show";
    // The same process id as the editor below, which together with its full-screen size lets this
    // window pass as the editor's slide show.
    show.processId = 7;
    show.rect = RECT{0, 0, 1920, 1080};
    show.fill = kRed;
    WindowSpec editor;
    editor.title = L"Presentation";
    editor.processId = 7;
    editor.rect = RECT{0, 0, 800, 600};
    editor.fill = kBlue;
    const HWND showWindow = sim->addWindow(show);
    makeWindow(sim->addWindow(editor));

    // The first step notes the source, the next one finds its slide show.
    startStopped();
    step();
    ASSERT_EQ(sink.count(), 2u);
    EXPECT_EQ(sink.last()->width(), 1920);
    EXPECT_TRUE(capturetest::near(rgbAt(*sink.last(), 10, 10), 0xFF0000));

    sim->removeWindow(showWindow);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // The way back to the editor may take several steps, so stepping goes on until its 800 by 600
    // arrives as 1440 by 1080. The deadline keeps a failure from hanging the test; the colour
    // check then reports it.
    while (sink.last()->width() != 1440 && std::chrono::steady_clock::now() < deadline)
        step();
    EXPECT_TRUE(capturetest::near(rgbAt(*sink.last(), 10, 10), 0x0000FF));
}

TEST_F(Capturer, TheSendersOwnFullScreenWindowIsNotFollowed) {
    WindowSpec own;
    own.title = L"Sender";
    own.processId = 1;
    own.rect = RECT{0, 0, 1920, 1080};
    WindowSpec editor;
    editor.title = L"Editor";
    editor.processId = 1;
    editor.rect = RECT{0, 0, 800, 600};
    sim->addWindow(own);
    makeWindow(sim->addWindow(editor));
    startStopped();
    // With the start this makes three captures, one more than the test above needs to find a slide
    // show. A width of 1440 is the editor's; the full-screen window would give 1920.
    step(2);
    EXPECT_EQ(sink.last()->width(), 1440);
}

TEST_F(Capturer, RunsItsOwnLoopUntilStoppedAndRestartsWithOneLoop) {
    sim->setDisplays({{RECT{0, 0, 64, 36}, true}});
    makeScreen();
    onWorker([this] {
        EXPECT_EQ(capturer->Start(cricket::VideoFormat(1920, 1080, 31250000, cricket::FOURCC_I420)),
                  cricket::CS_RUNNING);
    });
    EXPECT_TRUE(sink.waitForFrames(4));
    // Stop, restart and the size check share one piece of work, so the worker cannot run a pending
    // step between them. A count of 1 shows that the first loop's step is not left in the queue
    // beside the new one.
    onWorker([this] {
        capturer->Stop();
        EXPECT_FALSE(capturer->IsRunning());
        capturer->Start(cricket::VideoFormat(1920, 1080, 31250000, cricket::FOURCC_I420));
        // One pending step: the one the restart posted.
        EXPECT_EQ(worker->size(), 1u);
        capturer->Stop();
    });
    // Taken after the last Stop, so a frame from the step that is still queued would show up as a
    // higher count below.
    const std::size_t stopped = sink.count();
    // The step still pending finds the capturer stopped and posts nothing more.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (worker->size() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(worker->size(), 0u);
    EXPECT_EQ(sink.count(), stopped);
}

TEST_F(Capturer, DescribesItselfAsAScreencastWithItsFormats) {
    sim->setDisplays({{RECT{0, 0, 2560, 1440}, true}});
    makeScreen();
    EXPECT_TRUE(capturer->IsScreencast());
    const auto* formats = capturer->GetSupportedFormats();
    ASSERT_EQ(formats->size(), 3u);
    EXPECT_EQ((*formats)[0].width, 1366);
    EXPECT_EQ((*formats)[1].height, 1080);
    // The last format follows the display, here 2560 wide, and its interval of 31250000 ns is 32
    // frames a second.
    EXPECT_EQ((*formats)[2].width, 2560);
    EXPECT_EQ((*formats)[2].interval, 31250000);
    cricket::VideoFormat best;
    ASSERT_TRUE(capturer->GetBestCaptureFormat(cricket::VideoFormat(1920, 1080, 33333333, cricket::FOURCC_ANY), &best));
    EXPECT_EQ(best.width, 1920);
}
