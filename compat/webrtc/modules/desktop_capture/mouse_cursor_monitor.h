// Reports the cursor's shape and position, each time Capture is called.
#ifndef MODULES_DESKTOP_CAPTURE_MOUSE_CURSOR_MONITOR_H_
#define MODULES_DESKTOP_CAPTURE_MOUSE_CURSOR_MONITOR_H_

#include "modules/desktop_capture/desktop_geometry.h"

namespace webrtc {

class MouseCursor;

class MouseCursorMonitor {
public:
    // Where the cursor is relative to the monitored window (the older position report).
    enum CursorState { INSIDE, OUTSIDE };

    enum Mode {
        // Only the cursor's shape is reported.
        SHAPE_ONLY,
        // The shape and the position.
        SHAPE_AND_POSITION,
    };

    class Callback {
    public:
        // A new shape; the callback takes ownership.
        virtual void OnMouseCursor(MouseCursor* cursor) = 0;
        // The position on the screen.
        virtual void OnMouseCursorPosition(const DesktopVector&) {}
        // The older form of the position report.
        virtual void OnMouseCursorPosition(CursorState, const DesktopVector&) {}

    protected:
        virtual ~Callback() {}
    };

    virtual ~MouseCursorMonitor() {}

    virtual void Init(Callback* callback, Mode mode) = 0;
    // Reports, through the callback and before it returns, a shape that changed and (with
    // SHAPE_AND_POSITION) the position.
    virtual void Capture() = 0;
};

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_MOUSE_CURSOR_MONITOR_H_
