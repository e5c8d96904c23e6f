// Reads a rectangle of a window or pixmap of the X server into a DesktopFrame, through the
// MIT shared-memory extension where the server allows it (the frame then lies in the shared
// segment, no copy), with a plain image request otherwise. A few segments are kept for reuse;
// one that a frame still holds is not written again. Include it from source files only: Xlib's
// macros would clash with other code.
#ifndef MODULES_DESKTOP_CAPTURE_LINUX_X_IMAGE_READER_H_
#define MODULES_DESKTOP_CAPTURE_LINUX_X_IMAGE_READER_H_

#include <X11/Xlib.h>

#include <memory>
#include <vector>

#include "modules/desktop_capture/desktop_frame.h"
#include "modules/desktop_capture/linux/shared_x_display.h"

namespace webrtc {

class XImageReader {
public:
    explicit XImageReader(rtc::scoped_refptr<SharedXDisplay> display);
    ~XImageReader();

    // rect lies inside the drawable, which has the given depth and visual. Null on failure.
    std::unique_ptr<DesktopFrame> read(XID drawable, const DesktopRect& rect, int depth, Visual* visual);

    // Whether the last successful read went through shared memory.
    bool usedSharedMemory() const { return mUsedSharedMemory; }

private:
    struct Segment;

    std::shared_ptr<Segment> freeSegment(const DesktopSize& size, int depth, Visual* visual);
    std::unique_ptr<DesktopFrame> readPlain(XID drawable, const DesktopRect& rect, Visual* visual);

    rtc::scoped_refptr<SharedXDisplay> mDisplay;
    bool mSharedMemoryUsable;
    bool mUsedSharedMemory = false;
    std::vector<std::shared_ptr<Segment>> mSegments;
};

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_LINUX_X_IMAGE_READER_H_
