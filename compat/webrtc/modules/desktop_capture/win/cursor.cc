#include "modules/desktop_capture/win/cursor.h"

#include <cstring>

namespace webrtc {

MouseCursor* CreateMouseCursorFromHCursor(HDC, HCURSOR cursor) {
    auto shape = compat::win32::cursorImage(cursor);
    if (!shape || shape->image.width <= 0 || shape->image.height <= 0) {
        return nullptr;
    }
    const compat::win32::PixelImage& image = shape->image;
    auto* frame = new BasicDesktopFrame(DesktopSize(image.width, image.height));
    // 0xAARRGGBB in memory order is blue, green, red, alpha: the frame's own order.
    frame->CopyPixelsFrom(reinterpret_cast<const uint8_t*>(image.pixels.data()),
                          image.width * DesktopFrame::kBytesPerPixel, DesktopRect::MakeSize(frame->size()));
    return new MouseCursor(frame, DesktopVector(shape->hotspot.x, shape->hotspot.y));
}

}  // namespace webrtc
