// A copy of an area of the root window in shared memory that the X server keeps up to date:
// at each read only what the Damage extension reports as drawn since the last read is copied
// (the whole area at the first read, after the area changed, or when the last frame handed out
// is still held). Needs the Damage and XFixes extensions and shared-memory pixmaps; include it
// from source files only.
#ifndef MODULES_DESKTOP_CAPTURE_LINUX_X_SCREEN_MIRROR_H_
#define MODULES_DESKTOP_CAPTURE_LINUX_X_SCREEN_MIRROR_H_

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <memory>

#include "modules/desktop_capture/desktop_frame.h"
#include "modules/desktop_capture/linux/shared_x_display.h"

namespace webrtc {

class XScreenMirror {
public:
    // Null when the server lacks what the mirror needs or the root window's pixels are not in
    // the frames' byte order.
    static std::unique_ptr<XScreenMirror> Create(rtc::scoped_refptr<SharedXDisplay> display);
    ~XScreenMirror();

    // The area of the root window as it is now, sharing the mirror's memory; null on failure.
    std::unique_ptr<DesktopFrame> read(const DesktopRect& rect);

    // Pixels copied by the server for the last read, for tests and measurements.
    int64_t lastCopiedPixels() const { return mLastCopiedPixels; }

private:
    struct Mirror;

    XScreenMirror(rtc::scoped_refptr<SharedXDisplay> display, int damageEventBase);
    std::shared_ptr<Mirror> makeMirror(const DesktopRect& rect);
    void copy(const DesktopRect& area);

    rtc::scoped_refptr<SharedXDisplay> mDisplay;
    int mDamageEventBase;
    Damage mDamage = 0;
    XID mRegion = 0;
    GC mGc = nullptr;
    std::shared_ptr<Mirror> mMirror;
    int64_t mLastCopiedPixels = 0;
};

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_LINUX_X_SCREEN_MIRROR_H_
