// The cursor monitor over the simulation: which shapes it reports, and where the cursor is.
#include "library/data_plane/webrtc/desktop_capturer/win32/win32_mouse_cursor_monitor.h"

#include "modules/desktop_capture/mouse_cursor.h"
#include "rtc_base/logging.h"
#include "win32/gdi.h"
#include "win32/simulation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace webrtc;
using compat::win32::PixelImage;
using compat::win32::sim::CursorSpec;

namespace {

// Keeps what the monitor reports, in order of arrival. Each cursor arrives as a raw pointer that
// the receiver owns, so it goes straight into a unique_ptr.
class Reports : public MouseCursorMonitor::Callback {
public:
    void OnMouseCursor(MouseCursor* cursor) override { shapes.emplace_back(cursor); }
    void OnMouseCursorPosition(const DesktopVector& position) override { positions.push_back(position); }
    std::vector<std::unique_ptr<MouseCursor>> shapes;
    std::vector<DesktopVector> positions;
};

// Joins the messages into one string, which lets a test search for text without knowing which
// message holds it.
class Lines : public rtc::LogSink {
public:
    void OnLogMessage(const std::string& message) override { text += message; }
    std::string text;
};

// The members are built in order and destroyed in reverse, so the monitor is created after the
// simulation is in place and goes before both it and the reports its callback pointer refers to.
class CursorMonitor : public ::testing::Test {
protected:
    void SetUp() override { monitor->Init(&reports, MouseCursorMonitor::SHAPE_AND_POSITION); }

    compat::win32::sim::Scope sim;
    Reports reports;
    std::unique_ptr<Win32MouseCursorMonitor> monitor = Win32MouseCursorMonitor::CreateForScreen();
};

}  // namespace

// Each step sets the cursor, captures once and looks at how many shapes were added. A capture with
// an unchanged cursor must add none.
TEST_F(CursorMonitor, ReportsAShapeOnlyWhenItChanges) {
    const HCURSOR arrow = sim->addCursorShape(PixelImage(12, 20, 0xFFFFFFFFu), POINT{1, 1});
    const HCURSOR beam = sim->addCursorShape(PixelImage(4, 16, 0xFF000000u), POINT{2, 8});
    struct Step {
        CursorSpec cursor;
        // Size of the shape reported at this step; -1: none.
        int reportedWidth;
    };
    // Width 0 stands for the empty shape of a cursor that is not showing. Hiding the beam reports
    // it once, and changing the handle while hidden adds nothing. Going from hidden to suppressed
    // reports an empty shape again, and showing the arrow afterwards reports its 12 pixels anew.
    const Step steps[] = {
        {{CURSOR_SHOWING, arrow, POINT{}}, 12},
        {{CURSOR_SHOWING, arrow, POINT{}}, -1},
        {{CURSOR_SHOWING, beam, POINT{}}, 4},
        {{0, beam, POINT{}}, 0},
        {{0, arrow, POINT{}}, -1},
        {{CURSOR_SUPPRESSED, arrow, POINT{}}, 0},
        {{CURSOR_SHOWING, arrow, POINT{}}, 12},
    };
    for (const Step& step : steps) {
        sim->setCursor(step.cursor);
        const std::size_t before = reports.shapes.size();
        monitor->Capture();
        if (step.reportedWidth < 0) {
            EXPECT_EQ(reports.shapes.size(), before);
            continue;
        }
        // Has to stop the test on failure, since back() on an empty list is undefined.
        ASSERT_EQ(reports.shapes.size(), before + 1);
        const MouseCursor& shape = *reports.shapes.back();
        EXPECT_EQ(shape.image()->size().width(), step.reportedWidth);
        if (step.reportedWidth == 0) {
            EXPECT_TRUE(shape.hotspot().is_zero());
        }
    }
    // The reports are arrow, beam, empty, empty, arrow, so index 1 is the beam with its own
    // hotspot.
    EXPECT_TRUE(reports.shapes[1]->hotspot().equals(DesktopVector(2, 8)));
}

TEST_F(CursorMonitor, AShapeThatCannotBeReadIsTriedAgain) {
    // A handle the simulation never gave out, so no shape can be read from it.
    const HCURSOR unknown = reinterpret_cast<HCURSOR>(std::uintptr_t{0x7777});
    sim->setCursor({CURSOR_SHOWING, unknown, POINT{}});
    monitor->Capture();
    monitor->Capture();
    EXPECT_TRUE(reports.shapes.empty());
    const HCURSOR arrow = sim->addCursorShape(PixelImage(3, 3, 0xFFFFFFFFu), POINT{0, 0});
    sim->setCursor({CURSOR_SHOWING, arrow, POINT{}});
    // The two failures must not leave the monitor stuck: a readable shape is still reported on the
    // next capture.
    monitor->Capture();
    EXPECT_EQ(reports.shapes.size(), 1u);
}

TEST_F(CursorMonitor, PositionIsMeasuredFromTheFirstDisplay) {
    // The origin is the top left corner of the first entry, (100, 50), so the cursor at (300, 250)
    // is reported as (300 - 100, 250 - 50) = (200, 200).
    sim->setDisplays({{RECT{100, 50, 1380, 770}, false}, {RECT{1380, 0, 3300, 1080}, true}});
    // The null cursor handle does not stop the position from being reported.
    sim->setCursor({CURSOR_SHOWING, nullptr, POINT{300, 250}});
    monitor->Capture();
    ASSERT_EQ(reports.positions.size(), 1u);
    EXPECT_TRUE(reports.positions[0].equals(DesktopVector(200, 200)));

    // With no display there is no origin to subtract, and the screen position comes through
    // unchanged.
    sim->setDisplays({});
    monitor->Capture();
    EXPECT_TRUE(reports.positions[1].equals(DesktopVector(300, 250)));
}

TEST_F(CursorMonitor, AFailedQueryIsLoggedAndReportsNothing) {
    Lines lines;
    rtc::LogMessage::AddLogToStream(&lines, rtc::LS_ERROR);
    // ERROR_ACCESS_DENIED has the value 5, which is the number the log line must end with.
    sim->setCursorInfoError(ERROR_ACCESS_DENIED);
    monitor->Capture();
    // The log keeps a bare pointer to the sink, so it must be removed before lines goes out of
    // scope.
    rtc::LogMessage::RemoveLogToStream(&lines);
    EXPECT_TRUE(reports.shapes.empty());
    EXPECT_TRUE(reports.positions.empty());
    EXPECT_NE(lines.text.find("Win32MouseCursorMonitor::Capture: Unable to get cursor info. Error = 5"),
              std::string::npos)
        << lines.text;
}

TEST_F(CursorMonitor, TheScreenContextIsTakenOnceAndGivenBack) {
    // SetUp has already called Init, so this count includes the context the monitor holds. Two
    // more calls must not raise it, and destroying the monitor must lower it by exactly one.
    const DWORD before = GetGuiResources(nullptr, GR_GDIOBJECTS);
    monitor->Init(&reports, MouseCursorMonitor::SHAPE_AND_POSITION);
    monitor->Init(&reports, MouseCursorMonitor::SHAPE_AND_POSITION);
    EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), before);
    monitor.reset();
    EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), before - 1);
}
