// Displays, cursor and performance counter: the simulation and the X11 backend on Xvfb.
#include "tests/support/x11_fixture.h"

#include "win32/cursor.h"
#include "win32/display.h"
#include "win32/gdi.h"
#include "win32/performance_counter.h"
#include "win32/simulation.h"

#include <gtest/gtest.h>

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>

#include <string>

using namespace compat::win32;

namespace {

// The structure is zeroed and given its size first, because the call uses dmSize to tell which
// layout the caller has. Success goes to ok, so a test can check a failing lookup as well.
DEVMODEW currentMode(const wchar_t* device, BOOL* ok) {
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    *ok = EnumDisplaySettingsExW(device, ENUM_CURRENT_SETTINGS, &mode, 0);
    return mode;
}

}  // namespace

TEST(DisplaySimulation, DisplaysMetricsAndModesFollowTheTable) {
    sim::Scope scope;
    // The secondary display lies to the left of the primary, which gives negative coordinates. The
    // virtual screen spans both: 1920 - (-1280) = 3200 wide, and as high as the taller display,
    // 1080.
    scope->setDisplays({{RECT{-1280, 0, 0, 1024}, false}, {RECT{0, 0, 1920, 1080}, true}});
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1280);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);

    DISPLAY_DEVICEW device{};
    device.cb = sizeof(device);
    ASSERT_TRUE(EnumDisplayDevicesW(nullptr, 0, &device, 0));
    // Devices are listed in table order, so index 0 is the secondary display and lacks the primary
    // flag.
    EXPECT_EQ(device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE, 0u);
    BOOL ok = FALSE;
    DEVMODEW mode = currentMode(device.DeviceName, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(mode.dmPosition.x, -1280);
    EXPECT_EQ(mode.dmPelsWidth, 1280u);
    EXPECT_EQ(mode.dmPelsHeight, 1024u);

    // Index 2 is one past the last of two displays; this FALSE is what ends an enumeration loop.
    EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 2, &device, 0));
    currentMode(L"\\\\.\\DISPLAY9", &ok);
    EXPECT_FALSE(ok);
    // A null device name selects the primary display, hence 1920 and not the 1280 of the first
    // table entry.
    mode = currentMode(nullptr, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(mode.dmPelsWidth, 1920u);
    // Index 0 is valid, so this failure can only come from the wrong structure size.
    device.cb = 0;
    EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 0, &device, 0));
}

TEST(DisplaySimulation, CursorStateShapesAndFailures) {
    sim::Scope scope;
    // Width and height differ, and so do the hotspot's coordinates, so swapped axes would show.
    const HCURSOR arrow = scope->addCursorShape(PixelImage(8, 16, 0xFFFFFFFFu), POINT{1, 2});
    scope->setCursor({CURSOR_SHOWING, arrow, POINT{30, 40}});
    CURSORINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetCursorInfo(&info));
    EXPECT_EQ(info.flags, CURSOR_SHOWING);
    EXPECT_EQ(info.hCursor, arrow);
    EXPECT_EQ(info.ptScreenPos.x, 30);
    auto shape = cursorImage(arrow);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->image.height, 16);
    EXPECT_EQ(shape->hotspot.y, 2);
    // A handle that was not registered yields an empty result.
    EXPECT_FALSE(cursorImage(reinterpret_cast<HCURSOR>(std::uintptr_t{0x1234})));

    scope->setCursorInfoError(ERROR_ACCESS_DENIED);
    EXPECT_FALSE(GetCursorInfo(&info));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The forced error is cleared first, so that the next failure comes from the zero cbSize
    // alone.
    scope->setCursorInfoError(ERROR_SUCCESS);
    info.cbSize = 0;
    EXPECT_FALSE(GetCursorInfo(&info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(DisplaySimulation, PerformanceCounterMovesOnlyWhenTold) {
    sim::Scope scope;
    scope->setPerformanceCounter(1000, 3579545);
    scope->advancePerformanceCounter(5);
    LARGE_INTEGER counter{};
    LARGE_INTEGER frequency{};
    ASSERT_TRUE(QueryPerformanceCounter(&counter));
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    // 1000 plus the 5 ticks added: no real time gets into the simulated counter.
    EXPECT_EQ(counter.QuadPart, 1005);
    EXPECT_EQ(frequency.QuadPart, 3579545);
}

TEST(DisplaySimulation, ScreenDeviceContextIsReleased) {
    sim::Scope scope;
    // The count is compared with its value before GetDC, so objects that already exist do not
    // disturb the check.
    const DWORD before = GetGuiResources(nullptr, GR_GDIOBJECTS);
    HDC screen = GetDC(nullptr);
    ASSERT_TRUE(screen);
    EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), before + 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), before);
}

TEST(LinuxClock, PerformanceCounterIsMonotonicNanoseconds) {
    LARGE_INTEGER first{};
    LARGE_INTEGER second{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&first);
    QueryPerformanceCounter(&second);
    QueryPerformanceFrequency(&frequency);
    // A frequency of one billion makes a tick one nanosecond. Two quick reads may return the same
    // value, so the next check allows equality.
    EXPECT_EQ(frequency.QuadPart, 1000000000);
    EXPECT_GE(second.QuadPart, first.QuadPart);
}

namespace {

// The tests below rely on the fixture's screen being 1024x768.
class X11Displays : public testsupport::XvfbTest {};

}  // namespace

TEST_F(X11Displays, TheScreenIsOneDisplayAtTheOrigin) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    DISPLAY_DEVICEW device{};
    device.cb = sizeof(device);
    ASSERT_TRUE(EnumDisplayDevicesW(nullptr, 0, &device, 0));
    EXPECT_NE(device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE, 0u);
    BOOL ok = FALSE;
    const DEVMODEW mode = currentMode(device.DeviceName, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(mode.dmPosition.x, 0);
    EXPECT_EQ(mode.dmPosition.y, 0);
    EXPECT_EQ(mode.dmPelsWidth, 1024u);
}

TEST_F(X11Displays, CursorPositionAndShapeComeFromTheServer) {
    // A connection of the test's own, through which it acts as an ordinary X client setting the
    // cursor.
    Display* display = XOpenDisplay(mServer.displayName().c_str());
    ASSERT_TRUE(display);
    XcursorImage* image = XcursorImageCreate(12, 12);
    image->xhot = 3;
    image->yhot = 4;
    // 12 by 12 pixels make 144. Xcursor pixels are ARGB with premultiplied alpha; these are
    // opaque, so the colour reads back unchanged.
    for (int i = 0; i < 144; ++i)
        image->pixels[i] = 0xFF00FF00u;
    const Cursor green = XcursorImageLoadCursor(display, image);
    // The loaded cursor lives in the server, so the client-side image can go.
    XcursorImageDestroy(image);
    XDefineCursor(display, DefaultRootWindow(display), green);
    // With None as the source window, the move is to (321, 123) in the root window, wherever the
    // pointer was.
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 321, 123);
    // Waits until the server has handled the requests; without it the query below could still see
    // the old cursor or position.
    XSync(display, False);

    CURSORINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetCursorInfo(&info));
    EXPECT_EQ(info.flags, CURSOR_SHOWING);
    // The position is that of the hotspot, not of the image's corner, which would be at (318,
    // 119).
    EXPECT_EQ(info.ptScreenPos.x, 321);
    EXPECT_EQ(info.ptScreenPos.y, 123);
    auto shape = cursorImage(info.hCursor);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->image.width, 12);
    EXPECT_EQ(shape->hotspot.x, 3);
    EXPECT_EQ(shape->hotspot.y, 4);
    EXPECT_EQ(shape->image.at(5, 5), 0xFF00FF00u);

    // The same shape keeps its handle.
    CURSORINFO again{};
    again.cbSize = sizeof(again);
    ASSERT_TRUE(GetCursorInfo(&again));
    EXPECT_EQ(again.hCursor, info.hCursor);
    XFreeCursor(display, green);
    XCloseDisplay(display);
}
