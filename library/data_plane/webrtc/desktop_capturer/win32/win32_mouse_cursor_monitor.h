// Reports the system cursor's shape when it changes and its position on the first display.
#pragma once

#include "modules/desktop_capture/mouse_cursor_monitor.h"
#include "win32/cursor.h"

#include <memory>

class Win32MouseCursorMonitor : public webrtc::MouseCursorMonitor {
public:
    static std::unique_ptr<Win32MouseCursorMonitor> CreateForScreen();
    ~Win32MouseCursorMonitor() override;

    void Init(Callback* callback, Mode mode) override;
    void Capture() override;

private:
    static std::unique_ptr<Win32MouseCursorMonitor> Create();
    Win32MouseCursorMonitor();

    Callback* mMonitorCallback = nullptr;
    Mode mMode = SHAPE_AND_POSITION;
    HDC mDesktopDc = nullptr;
    // The cursor state last reported.
    CURSORINFO mLastCursor{};
};
