/*
 * Holds a cursor's image and hotspot, and makes deep copies.
 */
#include "modules/desktop_capture/mouse_cursor.h"

namespace webrtc {

MouseCursor::MouseCursor() = default;

MouseCursor::MouseCursor(DesktopFrame* image, const DesktopVector& hotspot) : mImage(image), mHotspot(hotspot) {}

MouseCursor::~MouseCursor() = default;

// The caller owns the result. Without an image the hotspot is not copied either.
MouseCursor* MouseCursor::CopyOf(const MouseCursor& cursor) {
    return cursor.image() ? new MouseCursor(BasicDesktopFrame::CopyOf(*cursor.image()), cursor.hotspot())
                          : new MouseCursor();
}

}  // namespace webrtc
