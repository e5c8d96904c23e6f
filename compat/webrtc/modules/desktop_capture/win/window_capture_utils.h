// Window helpers of the window capturers, over the Windows layer's window interfaces.
#ifndef MODULES_DESKTOP_CAPTURE_WIN_WINDOW_CAPTURE_UTILS_H_
#define MODULES_DESKTOP_CAPTURE_WIN_WINDOW_CAPTURE_UTILS_H_

#include "modules/desktop_capture/desktop_capturer.h"
#include "win32/window.h"

namespace webrtc {

enum GetWindowListFlags {
    kNone = 0x00,
    kIgnoreUntitled = 1 << 0,
    kIgnoreUnresponsive = 1 << 1,
    kIgnoreCurrentProcessWindows = 1 << 2,
};

// The top-level windows a user can see and choose, topmost first, each with its title: shown,
// not a tool window, not owned by another window unless it asks to be an application window,
// and none of whose extended styles is in ex_style_filters. False when the windows cannot be
// enumerated.
bool GetWindowList(int flags, DesktopCapturer::SourceList* windows, LONG ex_style_filters = 0);

class WindowCaptureHelperWin {
public:
    WindowCaptureHelperWin();
    ~WindowCaptureHelperWin();

    // Not minimised and not cloaked by the desktop window manager (a window on another
    // virtual desktop is cloaked).
    bool IsWindowVisibleOnCurrentDesktop(HWND hwnd);
    bool IsWindowCloaked(HWND hwnd);

private:
    WindowCaptureHelperWin(const WindowCaptureHelperWin&) = delete;
    WindowCaptureHelperWin& operator=(const WindowCaptureHelperWin&) = delete;
};

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_WIN_WINDOW_CAPTURE_UTILS_H_
