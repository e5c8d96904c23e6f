/*
 * Keeps a shared-memory pixmap in step with an area of the root window, letting the server do the
 * copying. Create() checks that the server and its pixel format fit, and the constructor starts
 * damage tracking on the root window. Each read() collects the damage gathered so far, copies
 * either those parts or the whole area, waits for the server and returns a frame over the same
 * memory. The frame shares ownership of the mirror, and a mirror still held by a frame is replaced
 * instead of updated.
 */
#include "modules/desktop_capture/linux/x_screen_mirror.h"

#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>

#include <utility>

#include "modules/desktop_capture/linux/x_shm_segment.h"

namespace webrtc {

// The pixmap and the memory under it, owned jointly by XScreenMirror and the frames handed out. It
// holds the connection too, so a frame may outlive the XScreenMirror.
struct XScreenMirror::Mirror {
    rtc::scoped_refptr<SharedXDisplay> connection;
    DesktopRect rect;
    XShmSegmentInfo info{};
    Pixmap pixmap = 0;
    int stride = 0;

    ~Mirror() {
        Display* display = connection->display();
        if (pixmap) {
            // The pixmap lies in the segment's memory, so it goes before the segment is detached.
            XFreePixmap(display, pixmap);
        }
        DetachXShmSegment(display, &info);
    }
};

namespace {

// A frame over the mirror's memory that keeps the mirror.
class MirrorFrame : public DesktopFrame {
public:
    MirrorFrame(const DesktopSize& size, int stride, uint8_t* data, std::shared_ptr<void> mirror)
        : DesktopFrame(size, stride, data, nullptr), mMirror(std::move(mirror)) {}

private:
    // Held only for its lifetime. It also raises the use count by which read() sees that the frame
    // is still around.
    std::shared_ptr<void> mMirror;
};

}  // namespace

std::unique_ptr<XScreenMirror> XScreenMirror::Create(rtc::scoped_refptr<SharedXDisplay> display) {
    Display* d = display->display();
    int damageEvent = 0;
    int damageError = 0;
    int fixesEvent = 0;
    int fixesError = 0;
    int major = 0;
    int minor = 0;
    Bool sharedPixmaps = False;
    if (!XDamageQueryExtension(d, &damageEvent, &damageError) || !XFixesQueryExtension(d, &fixesEvent, &fixesError) ||
        !XShmQueryVersion(d, &major, &minor, &sharedPixmaps) || !sharedPixmaps || XShmPixmapFormat(d) != ZPixmap) {
        return nullptr;
    }
    const int screen = DefaultScreen(d);
    const Visual* visual = DefaultVisual(d, screen);
    // Frames lie directly over the pixmap with no conversion step, so the root window's pixels
    // must already be in the frames' layout.
    if (DefaultDepth(d, screen) != 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
        visual->blue_mask != 0xFF || ImageByteOrder(d) != LSBFirst) {
        return nullptr;
    }
    int formats = 0;
    bool thirtyTwoBits = false;
    XPixmapFormatValues* values = XListPixmapFormats(d, &formats);
    for (int i = 0; values && i < formats; ++i) {
        // Depth 24 alone does not settle the storage size: a server may pack such pixels into 24
        // bits. makeMirror() counts on 32 when it works out the stride.
        if (values[i].depth == 24 && values[i].bits_per_pixel == 32) {
            thirtyTwoBits = true;
        }
    }
    if (values) {
        XFree(values);
    }
    if (!thirtyTwoBits) {
        return nullptr;
    }
    return std::unique_ptr<XScreenMirror>(new XScreenMirror(std::move(display), damageEvent));
}

XScreenMirror::XScreenMirror(rtc::scoped_refptr<SharedXDisplay> display, int damageEventBase)
    : mDisplay(std::move(display)), mDamageEventBase(damageEventBase) {
    Display* d = mDisplay->display();
    const ::Window root = DefaultRootWindow(d);
    // Reports only when the damage goes from empty to not empty, so a busy screen does not queue a
    // notice for every drawing. The subtraction in read() empties it again.
    mDamage = XDamageCreate(d, root, XDamageReportNonEmpty);
    mRegion = XFixesCreateRegion(d, nullptr, 0);
    XGCValues values{};
    // The windows on the root window are part of what is copied.
    values.subwindow_mode = IncludeInferiors;
    mGc = XCreateGC(d, root, GCSubwindowMode, &values);
}

XScreenMirror::~XScreenMirror() {
    Display* d = mDisplay->display();
    mMirror.reset();
    XFreeGC(d, mGc);
    XFixesDestroyRegion(d, mRegion);
    XDamageDestroy(d, mDamage);
    XFlush(d);
}

// Builds a new mirror for the rectangle with its pixels not yet filled in: the caller must copy
// the whole area before using it. Null when the segment or the pixmap cannot be had.
std::shared_ptr<XScreenMirror::Mirror> XScreenMirror::makeMirror(const DesktopRect& rect) {
    Display* d = mDisplay->display();
    auto mirror = std::make_shared<Mirror>();
    mirror->connection = mDisplay;
    mirror->rect = rect;
    mirror->stride = rect.width() * DesktopFrame::kBytesPerPixel;
    if (!AttachXShmSegment(d, static_cast<size_t>(mirror->stride) * rect.height(), &mirror->info)) {
        return nullptr;
    }
    mirror->pixmap = XShmCreatePixmap(d, DefaultRootWindow(d), mirror->info.shmaddr, &mirror->info,
                                      static_cast<unsigned>(rect.width()), static_cast<unsigned>(rect.height()), 24);
    // The server may have refused the segment (a client in another IPC namespace): ask whether
    // the pixmap exists.
    ::Window root = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (!XGetGeometry(d, mirror->pixmap, &root, &x, &y, &width, &height, &border, &depth)) {
        // The id names nothing on the server, so it is cleared to keep the destructor from freeing
        // it.
        mirror->pixmap = 0;
        return nullptr;
    }
    return mirror;
}

// Copies an area given in root coordinates, which must lie inside the mirror's rectangle, to its
// place in the pixmap. For a mirror starting at x = 1920, an area at x = 2000 lands at x = 80. The
// request is only queued here; read() waits for it.
void XScreenMirror::copy(const DesktopRect& area) {
    const DesktopRect& rect = mMirror->rect;
    XCopyArea(mDisplay->display(), DefaultRootWindow(mDisplay->display()), mMirror->pixmap, mGc, area.left(),
              area.top(), static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()),
              area.left() - rect.left(), area.top() - rect.top());
    mLastCopiedPixels += static_cast<int64_t>(area.width()) * area.height();
}

std::unique_ptr<DesktopFrame> XScreenMirror::read(const DesktopRect& rect) {
    if (rect.is_empty()) {
        return nullptr;
    }
    Display* d = mDisplay->display();
    // The notices themselves carry nothing the region does not: drop them.
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
    }
    // Moves the damage so far into mRegion and clears it. This must come before the copies:
    // something drawn while they run is then reported at the next read, whereas clearing
    // afterwards could lose it.
    XDamageSubtract(d, mDamage, None, mRegion);

    mLastCopiedPixels = 0;
    // A count above one means that a frame still holds the mirror. Updating it would change that
    // frame's pixels, so a new mirror is made and copied in full.
    const bool whole = !mMirror || !mMirror->rect.equals(rect) || mMirror.use_count() > 1;
    if (whole) {
        mMirror = makeMirror(rect);
        if (!mMirror) {
            return nullptr;
        }
        copy(rect);
    } else {
        int count = 0;
        XRectangle* parts = XFixesFetchRegion(d, mRegion, &count);
        for (int i = 0; parts && i < count; ++i) {
            DesktopRect part = DesktopRect::MakeXYWH(parts[i].x, parts[i].y, parts[i].width, parts[i].height);
            // Damage is tracked for the whole root window, the mirror may cover less. With a
            // mirror starting at x = 1920, a part from 1900 to 1940 is cut to 1920 to 1940, and
            // one wholly outside is skipped.
            part.IntersectWith(rect);
            if (!part.is_empty()) {
                copy(part);
            }
        }
        if (parts) {
            XFree(parts);
        }
    }
    // The copies are done once the server has answered.
    XSync(d, False);
    return std::unique_ptr<DesktopFrame>(
        new MirrorFrame(rect.size(), mMirror->stride, reinterpret_cast<uint8_t*>(mMirror->info.shmaddr), mMirror));
}

}  // namespace webrtc
