// The full-screen window detector with this platform's handler, over the simulation.
#include "modules/desktop_capture/full_screen_window_detector.h"
#include "modules/desktop_capture/win/window_capture_utils.h"
#include "win32/simulation.h"

#include <gtest/gtest.h>

using namespace webrtc;
using compat::win32::sim::Scope;
using compat::win32::sim::WindowSpec;

namespace {

// The id is the handle's own number, so an id that the detector returns can be compared with the
// handle that addWindow gave.
DesktopCapturer::SourceId idOf(HWND window) {
    return reinterpret_cast<DesktopCapturer::SourceId>(window);
}

WindowSpec windowOf(DWORD process, RECT rect, const wchar_t* title) {
    WindowSpec spec;
    spec.processId = process;
    spec.rect = rect;
    spec.title = title;
    return spec;
}

class Detector : public ::testing::Test {
protected:
    DesktopCapturer::SourceId find(DesktopCapturer::SourceId source) {
        auto list = [](DesktopCapturer::SourceList* windows) { return GetWindowList(kNone, windows); };
        // The first call after a change of source only notes the source.
        detector->UpdateWindowListIfNeeded(source, list);
        detector->UpdateWindowListIfNeeded(source, list);
        return detector->FindFullScreenWindow(source);
    }

    Scope sim;
    rtc::scoped_refptr<FullScreenWindowDetector> detector = FullScreenWindowDetector::CreateFullScreenWindowDetector();
};

}  // namespace

TEST_F(Detector, ASlideShowOfTheSameProcessInFrontStandsForTheWindow) {
    // Windows are added from front to back: the show is added before the editor and so lies in
    // front of it.
    const HWND show = sim->addWindow(windowOf(7, RECT{0, 0, 1920, 1080}, L"Slide show"));
    const HWND editor = sim->addWindow(windowOf(7, RECT{100, 100, 900, 700}, L"Presentation"));
    EXPECT_EQ(find(idOf(editor)), idOf(show));
    // Nothing stands for a screen.
    EXPECT_EQ(find(0), 0);
}

TEST_F(Detector, NothingStandsForTheWindowOtherwise) {
    struct Case {
        const char* name;
        DWORD showProcess;
        RECT showRect;
        bool showInFront;
    };
    // The shared pattern is a show of process 7 over 1920x1080 in front of an editor of process 7,
    // and a row departs from it in one point. The second row's show ends at row 1000 and leaves
    // the lowest 80 rows uncovered.
    const Case cases[] = {
        {"another process", 8, RECT{0, 0, 1920, 1080}, true},
        {"not covering the display", 7, RECT{0, 0, 1920, 1000}, true},
        {"behind the window", 7, RECT{0, 0, 1920, 1080}, false},
    };
    for (const Case& c : cases) {
        // Without the reset, the show and editor of the previous case would still be listed.
        sim->reset();
        HWND editor = nullptr;
        if (!c.showInFront)
            editor = sim->addWindow(windowOf(7, RECT{100, 100, 900, 700}, L"Presentation"));
        sim->addWindow(windowOf(c.showProcess, c.showRect, L"Slide show"));
        if (c.showInFront)
            editor = sim->addWindow(windowOf(7, RECT{100, 100, 900, 700}, L"Presentation"));
        // The detector carries state from call to call (it notes the source first), so a new one
        // keeps the previous case out of this result.
        detector = FullScreenWindowDetector::CreateFullScreenWindowDetector();
        EXPECT_EQ(find(idOf(editor)), 0) << c.name;
    }
}
