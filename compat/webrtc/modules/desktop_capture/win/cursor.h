// A cursor handle of the Windows layer as a MouseCursor.
#ifndef MODULES_DESKTOP_CAPTURE_WIN_CURSOR_H_
#define MODULES_DESKTOP_CAPTURE_WIN_CURSOR_H_

#include "modules/desktop_capture/mouse_cursor.h"
#include "win32/cursor.h"

namespace webrtc {

// A new cursor with the shape's pixels and hotspot; null when the handle has no shape.
MouseCursor* CreateMouseCursorFromHCursor(HDC dc, HCURSOR cursor);

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_WIN_CURSOR_H_
