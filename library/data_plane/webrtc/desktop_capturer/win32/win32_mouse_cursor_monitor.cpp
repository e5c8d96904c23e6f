/*
 * Polls the system cursor and passes what it finds to a callback. Init has to come before Capture,
 * because it sets the callback, the mode and the screen device context used to turn a cursor
 * handle into an image. Capture compares the cursor with mLastCursor, reports the shape on a
 * difference and then, in SHAPE_AND_POSITION mode, the position whether or not it moved.
 */
#include "library/data_plane/webrtc/desktop_capturer/win32/win32_mouse_cursor_monitor.h"

#include "modules/desktop_capture/desktop_frame.h"
#include "modules/desktop_capture/mouse_cursor.h"
#include "modules/desktop_capture/win/cursor.h"
#include "rtc_base/logging.h"
#include "win32/display.h"
#include "win32/gdi.h"

namespace {

// The top-left corner of the first display device, (0, 0) when it cannot be read.
webrtc::DesktopVector firstDisplayOrigin() {
    DISPLAY_DEVICEW device{};
    // Windows requires the structure's size to be set before the call; dmSize below is set for the
    // same reason.
    device.cb = sizeof(device);
    if (!EnumDisplayDevicesW(nullptr, 0, &device, 0)) {
        return webrtc::DesktopVector();
    }
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    if (!EnumDisplaySettingsExW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode, 0)) {
        return webrtc::DesktopVector();
    }
    return webrtc::DesktopVector(mode.dmPosition.x, mode.dmPosition.y);
}

}  // namespace

std::unique_ptr<Win32MouseCursorMonitor> Win32MouseCursorMonitor::CreateForScreen() {
    RTC_LOG(LS_INFO) << "CreateForScreen"
                     << "++";
    std::unique_ptr<Win32MouseCursorMonitor> monitor = Create();
    RTC_LOG(LS_INFO) << "CreateForScreen"
                     << "--";
    return monitor;
}

std::unique_ptr<Win32MouseCursorMonitor> Win32MouseCursorMonitor::Create() {
    RTC_LOG(LS_INFO) << "Create"
                     << "++";
    std::unique_ptr<Win32MouseCursorMonitor> monitor(new Win32MouseCursorMonitor());
    RTC_LOG(LS_INFO) << "Create"
                     << "--";
    return monitor;
}

Win32MouseCursorMonitor::Win32MouseCursorMonitor() {
    RTC_LOG(LS_INFO) << "Win32MouseCursorMonitor"
                     << "++";
    RTC_LOG(LS_INFO) << "Win32MouseCursorMonitor"
                     << "--";
}

Win32MouseCursorMonitor::~Win32MouseCursorMonitor() {
    RTC_LOG(LS_INFO) << "~Win32MouseCursorMonitor"
                     << "++";
    if (mDesktopDc) {
        ReleaseDC(nullptr, mDesktopDc);
    }
    RTC_LOG(LS_INFO) << "~Win32MouseCursorMonitor"
                     << "--";
}

void Win32MouseCursorMonitor::Init(Callback* callback, Mode mode) {
    RTC_LOG(LS_INFO) << "Init";
    mMonitorCallback = callback;
    mMode = mode;
    // Initialised again when the capture starts: the context taken first is kept.
    if (!mDesktopDc) {
        mDesktopDc = GetDC(nullptr);
    }
}

void Win32MouseCursorMonitor::Capture() {
    if (!mMonitorCallback) {
        return;
    }
    CURSORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetCursorInfo(&info)) {
        RTC_LOG(LS_ERROR) << "Win32MouseCursorMonitor::Capture"
                          << ": "
                          << "Unable to get cursor info. Error = " << GetLastError();
        return;
    }

    // mLastCursor starts zeroed, so a cursor hidden at the first capture counts as unchanged and
    // no shape is reported. Handles are compared just while the cursor is showing.
    const bool shapeChanged =
        info.flags != mLastCursor.flags || (info.flags == CURSOR_SHOWING && info.hCursor != mLastCursor.hCursor);
    if (shapeChanged) {
        if (info.flags == 0 || info.flags == CURSOR_SUPPRESSED) {
            mLastCursor = info;
            // A hidden or suppressed cursor is reported as a 0 by 0 image, which leaves nothing to
            // draw. The callback takes ownership of the raw pointer.
            mMonitorCallback->OnMouseCursor(new webrtc::MouseCursor(
                new webrtc::BasicDesktopFrame(webrtc::DesktopSize(0, 0)), webrtc::DesktopVector(0, 0)));
        } else if (webrtc::MouseCursor* cursor = webrtc::CreateMouseCursorFromHCursor(mDesktopDc, info.hCursor)) {
            // Recorded on success alone: if no image could be made, the next capture sees the same
            // difference and tries again.
            mLastCursor = info;
            mMonitorCallback->OnMouseCursor(cursor);
        }
    }

    if (mMode == SHAPE_AND_POSITION) {
        // With the first display's corner at (-1920, 0), a cursor at (-1820, 50) is reported at
        // (100, 50). The corner is read anew here, so a changed display layout is followed.
        const webrtc::DesktopVector origin = firstDisplayOrigin();
        mMonitorCallback->OnMouseCursorPosition(
            webrtc::DesktopVector(info.ptScreenPos.x - origin.x(), info.ptScreenPos.y - origin.y()));
    }
}
