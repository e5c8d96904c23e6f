// A cursor shape: its picture (premultiplied colours, the fourth byte alpha) and its hotspot.
#ifndef MODULES_DESKTOP_CAPTURE_MOUSE_CURSOR_H_
#define MODULES_DESKTOP_CAPTURE_MOUSE_CURSOR_H_

#include <memory>

#include "modules/desktop_capture/desktop_frame.h"
#include "modules/desktop_capture/desktop_geometry.h"

namespace webrtc {

class MouseCursor {
public:
    MouseCursor();
    // Takes ownership of image.
    MouseCursor(DesktopFrame* image, const DesktopVector& hotspot);
    ~MouseCursor();

    static MouseCursor* CopyOf(const MouseCursor& cursor);

    void set_image(DesktopFrame* image) { mImage.reset(image); }
    const DesktopFrame* image() const { return mImage.get(); }

    void set_hotspot(const DesktopVector& hotspot) { mHotspot = hotspot; }
    const DesktopVector& hotspot() const { return mHotspot; }

private:
    MouseCursor(const MouseCursor&) = delete;
    MouseCursor& operator=(const MouseCursor&) = delete;

    std::unique_ptr<DesktopFrame> mImage;
    DesktopVector mHotspot;
};

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_MOUSE_CURSOR_H_
