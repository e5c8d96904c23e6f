// The scripted screen and window capturers, over the Windows layer's simulation.
#include "modules/desktop_capture/desktop_capture_options.h"
#include "modules/desktop_capture/desktop_capturer.h"
#include "modules/desktop_capture/scripted/scripted_desktop.h"
#include "modules/desktop_capture/win/window_capture_utils.h"
#include "win32/simulation.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace webrtc;
using compat::win32::sim::Scope;
using compat::win32::sim::WindowSpec;

namespace {

// Keeps the results of a test in order but just the newest frame. The frame is owned here, so a
// reference to *last ends with the next capture, and a capture that delivers no frame leaves last
// null.
class Recorder : public DesktopCapturer::Callback {
public:
    void OnCaptureResult(DesktopCapturer::Result result, std::unique_ptr<DesktopFrame> frame) override {
        results.push_back(result);
        last = std::move(frame);
    }
    std::vector<DesktopCapturer::Result> results;
    std::unique_ptr<DesktopFrame> last;
};

// Copies the four bytes of one pixel out, which needs no alignment of the frame's rows. The
// position counts from the frame's top left corner and must lie inside the frame, as nothing here
// checks it.
uint32_t pixelAt(const DesktopFrame& frame, int x, int y) {
    uint32_t value = 0;
    std::memcpy(&value, frame.GetFrameDataAtPos(DesktopVector(x, y)), sizeof(value));
    return value;
}

// ScriptedDesktop is a single instance shared by the whole process, so pictures, padding or
// failures set by one test would reach the next without the resets on both sides. The tests create
// their capturers as locals, which go before the recorder and the simulation do.
class ScriptedCapture : public ::testing::Test {
protected:
    void SetUp() override { ScriptedDesktop::instance().reset(); }
    void TearDown() override { ScriptedDesktop::instance().reset(); }

    std::unique_ptr<DesktopCapturer> screen() {
        auto capturer = DesktopCapturer::CreateScreenCapturer(DesktopCaptureOptions::CreateDefault());
        // The capturer reports through this pointer without owning it, so the recorder has to
        // outlive the capturer.
        capturer->Start(&recorder);
        return capturer;
    }
    std::unique_ptr<DesktopCapturer> window(HWND handle) {
        auto capturer = DesktopCapturer::CreateWindowCapturer(DesktopCaptureOptions::CreateDefault());
        capturer->Start(&recorder);
        // A window's source id is its handle as a number. A refused selection is recorded as a
        // failure here, but the capturer is still returned.
        EXPECT_TRUE(capturer->SelectSource(reinterpret_cast<DesktopCapturer::SourceId>(handle)));
        return capturer;
    }

    Scope sim;
    Recorder recorder;
};

}  // namespace

TEST_F(ScriptedCapture, ScreenFramesFollowTheDisplaysPictureDpiAndPadding) {
    // Two displays side by side: the second begins at x = 1280 and is 120 rows shorter than the
    // first.
    sim->setDisplays({{RECT{0, 0, 1280, 720}, true}, {RECT{1280, 0, 1280 + 800, 600}, false}});
    // Gives each desktop position its own colour. The row takes the low 12 bits and the column the
    // bits above; with columns up to 2079 and rows up to 719 the two neither overlap nor reach the
    // top byte.
    ScriptedDesktop::instance().setPicture(
        [](int x, int y) { return static_cast<uint32_t>(0xFF000000u | (x << 12) | y); });
    ScriptedDesktop::instance().setDpi(DesktopVector(192, 192));
    ScriptedDesktop::instance().setRowPadding(64);
    auto capturer = screen();

    DesktopCapturer::SourceList screens;
    ASSERT_TRUE(capturer->GetSourceList(&screens));
    ASSERT_EQ(screens.size(), 2u);
    // A screen's id is its place in the display list, counted from 0.
    EXPECT_EQ(screens[1].id, 1);

    ASSERT_TRUE(capturer->SelectSource(1));
    capturer->CaptureFrame();
    ASSERT_EQ(recorder.results.back(), DesktopCapturer::Result::SUCCESS);
    const DesktopFrame& frame = *recorder.last;
    EXPECT_EQ(frame.size().width(), 800);
    EXPECT_EQ(frame.size().height(), 600);
    // The padding is part of the stride: 800 * 4 + 64 = 3264 bytes from one row to the next, of
    // which 3200 are pixels.
    EXPECT_EQ(frame.stride(), 800 * 4 + 64);
    // The frame starts at zero although its display starts at x = 1280 on the desktop.
    EXPECT_TRUE(frame.top_left().is_zero());
    EXPECT_TRUE(frame.dpi().equals(DesktopVector(192, 192)));
    // Column 5 of this frame is desktop column 1285 (0x505) and row 599 is 0x257, so the pixel is
    // 0xFF505257. Column 5 of the first display would give 0xFF005257, so the check also tells the
    // two displays apart.
    EXPECT_EQ(pixelAt(frame, 5, 599), 0xFF000000u | ((1280 + 5) << 12) | 599);

    // With two displays the ids are 0 and 1, so 2 is refused.
    EXPECT_FALSE(capturer->SelectSource(2));
    ASSERT_TRUE(capturer->SelectSource(kFullDesktopScreenId));
    capturer->CaptureFrame();
    // The full desktop is the rectangle around both displays: 1280 + 800 wide and as high as the
    // taller one. Reading through recorder.last matters here, because the frame that the reference
    // above named went with this capture.
    EXPECT_EQ(recorder.last->size().width(), 2080);
    EXPECT_EQ(recorder.last->size().height(), 720);
}

TEST_F(ScriptedCapture, ScriptedFailuresComeFirstThenFramesAgain) {
    auto capturer = screen();
    // Set after the capturer has started: the script is consulted at capture time, not at
    // creation.
    ScriptedDesktop::instance().failNextCaptures(2, DesktopCapturer::Result::ERROR_TEMPORARY);
    for (int i = 0; i < 3; ++i)
        capturer->CaptureFrame();
    EXPECT_EQ(recorder.results, (std::vector<DesktopCapturer::Result>{DesktopCapturer::Result::ERROR_TEMPORARY,
                                                                      DesktopCapturer::Result::ERROR_TEMPORARY,
                                                                      DesktopCapturer::Result::SUCCESS}));
    // Failed captures count as well: two failures and one success make 3.
    EXPECT_EQ(ScriptedDesktop::instance().captureCount(), 3);
}

TEST_F(ScriptedCapture, WindowFramesSitAtTheWindowAndEndWhenItCloses) {
    WindowSpec spec;
    spec.title = L"Editor";
    // RECT holds edges, not sizes: left, top, right, bottom. The sums spell out a window of 320 by
    // 240.
    spec.rect = RECT{100, 50, 100 + 320, 50 + 240};
    spec.fill = 0xFF336699u;
    const HWND handle = sim->addWindow(spec);
    auto capturer = window(handle);

    capturer->CaptureFrame();
    ASSERT_EQ(recorder.results.back(), DesktopCapturer::Result::SUCCESS);
    EXPECT_EQ(recorder.last->size().width(), 320);
    EXPECT_EQ(recorder.last->size().height(), 240);
    EXPECT_TRUE(recorder.last->top_left().equals(DesktopVector(100, 50)));
    // The last pixel of the last row, so the fill must reach the far corner.
    EXPECT_EQ(pixelAt(*recorder.last, 319, 239), 0xFF336699u);

    // A minimized window keeps its handle and still yields a frame, but one that is a single pixel
    // wide instead of 320.
    spec.minimized = true;
    sim->updateWindow(handle, spec);
    capturer->CaptureFrame();
    EXPECT_EQ(recorder.last->size().width(), 1);

    sim->removeWindow(handle);
    capturer->CaptureFrame();
    capturer->CaptureFrame();
    // Checked after the second capture on the removed window: the error has to persist, and it
    // comes without a frame.
    EXPECT_EQ(recorder.results.back(), DesktopCapturer::Result::ERROR_PERMANENT);
    EXPECT_FALSE(recorder.last);
}

TEST_F(ScriptedCapture, APointUnderAnotherWindowIsOccluded) {
    WindowSpec above;
    above.title = L"Above";
    above.rect = RECT{300, 0, 600, 300};
    WindowSpec captured;
    captured.title = L"Captured";
    captured.rect = RECT{0, 0, 400, 300};
    // Added first, so it lies in front. The two windows share the columns 300 to 399, and just
    // that strip of the captured one is covered.
    sim->addWindow(above);
    auto capturer = window(sim->addWindow(captured));

    // (100, 100) is in the captured window alone, (350, 100) is in both, and (900, 900) is in
    // neither, which counts as not occluded.
    EXPECT_FALSE(capturer->IsOccluded(DesktopVector(100, 100)));
    EXPECT_TRUE(capturer->IsOccluded(DesktopVector(350, 100)));
    EXPECT_FALSE(capturer->IsOccluded(DesktopVector(900, 900)));
}

TEST_F(ScriptedCapture, WindowListLeavesOutHiddenToolOwnedAndOwnWindows) {
    struct Case {
        const wchar_t* title;
        DWORD process;
        LONG exStyle;
        bool owned;
        bool visible;
        bool listed;
    };
    // The rows vary visibility, style, owner, process and title around a plain window.
    // WS_EX_APPWINDOW brings an owned window back into the list, and process 1 stands for the
    // calling process.
    const Case cases[] = {
        {L"plain", 5, 0, false, true, true},
        {L"hidden", 5, 0, false, false, false},
        {L"tool", 5, WS_EX_TOOLWINDOW, false, true, false},
        {L"owned", 5, 0, true, true, false},
        {L"owned app window", 5, WS_EX_APPWINDOW, true, true, true},
        {L"own process", 1, 0, false, true, false},
        {L"", 5, 0, false, true, true},
    };
    // Must exist before the loop, since the owned rows point to it. It appears in neither of the
    // expected lists.
    const HWND owner = sim->addWindow(WindowSpec{});
    std::vector<std::wstring> expected;
    for (const Case& c : cases) {
        WindowSpec spec;
        spec.title = c.title;
        spec.processId = c.process;
        spec.exStyle = c.exStyle;
        spec.owner = c.owned ? owner : nullptr;
        spec.visible = c.visible;
        sim->addWindow(spec);
    }
    DesktopCapturer::SourceList list;
    ASSERT_TRUE(GetWindowList(kIgnoreCurrentProcessWindows, &list));
    std::vector<std::string> titles;
    for (const auto& source : list)
        titles.push_back(source.title);
    // The titles come in the order in which the windows were added. The untitled window stays,
    // because this call does not ask for untitled ones to be left out.
    EXPECT_EQ(titles, (std::vector<std::string>{"plain", "owned app window", ""}));

    list.clear();
    // Compared with the first call, the untitled window goes and the window of the own process
    // comes back: 3 - 1 + 1 = 3.
    ASSERT_TRUE(GetWindowList(kIgnoreUntitled, &list));
    EXPECT_EQ(list.size(), 3u);  // plain, owned app window, own process
}
