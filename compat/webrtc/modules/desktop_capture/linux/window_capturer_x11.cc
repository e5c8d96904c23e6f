/*
 * Captures one X window and reports the frame, or an error, to the callback given to Start.
 * CaptureFrame fetches the window's attributes and passes them to read(), which takes the pixels
 * from the window's Composite pixmap if it can and from the window itself otherwise. The
 * redirection that makes the pixmap available is set up at the first such read, kept between
 * frames and undone when another window is read or the capturer is destroyed. IsOccluded compares
 * top-level windows, since the selected window may be nested inside another.
 */
#include "modules/desktop_capture/linux/window_capturer_x11.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xcomposite.h>

#include <utility>

#include "modules/desktop_capture/win/window_capture_utils.h"
#include "rtc_base/timeutils.h"
#include "win32/window.h"

namespace webrtc {

WindowCapturerX11::WindowCapturerX11(rtc::scoped_refptr<SharedXDisplay> display)
    : mDisplay(std::move(display)), mReader(mDisplay) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    Display* d = mDisplay->display();
    // Naming a window's pixmap needs Composite 0.2: version 0.1 is turned down, 0.2 and 1.0 pass.
    mHasComposite = XCompositeQueryExtension(d, &eventBase, &errorBase) && XCompositeQueryVersion(d, &major, &minor) &&
                    (major > 0 || minor >= 2);
}

WindowCapturerX11::~WindowCapturerX11() {
    unredirect();
}

void WindowCapturerX11::Start(Callback* callback) {
    mCallback = callback;
}

// Keeps at most one window redirected. Repeated calls for the same window cost nothing, so read()
// can call this for every frame.
void WindowCapturerX11::redirect(XID window) {
    if (!mHasComposite || mRedirected == window) {
        return;
    }
    unredirect();
    // Automatic redirection: the server keeps the window's own image and still shows it as
    // before.
    XCompositeRedirectWindow(mDisplay->display(), window, CompositeRedirectAutomatic);
    mRedirected = window;
}

void WindowCapturerX11::unredirect() {
    if (mRedirected == 0) {
        return;
    }
    XCompositeUnredirectWindow(mDisplay->display(), mRedirected, CompositeRedirectAutomatic);
    // No reply is awaited here, so without the flush the request could stay in Xlib's buffer.
    XFlush(mDisplay->display());
    mRedirected = 0;
}

void WindowCapturerX11::CaptureFrame() {
    if (!mCallback) {
        return;
    }
    Display* display = mDisplay->display();
    std::unique_ptr<DesktopFrame> frame;
    // A window being resized, shown or hidden can change between the requests of one read: a
    // failed read is tried once more with the window as it is then.
    for (int attempt = 0; attempt < 2 && !frame; ++attempt) {
        XWindowAttributes attributes;
        // The attributes are fetched again for each attempt, so a window that vanished after a
        // failed first read ends as a permanent error, not a temporary one.
        if (mWindow == 0 || mDisplay->lost() || XGetWindowAttributes(display, mWindow, &attributes) == 0) {
            mCallback->OnCaptureResult(Result::ERROR_PERMANENT, nullptr);
            return;
        }
        frame = read(attributes);
    }
    if (!frame) {
        mCallback->OnCaptureResult(Result::ERROR_TEMPORARY, nullptr);
        return;
    }
    frame->set_capture_time_ms(rtc::TimeMillis());
    mCallback->OnCaptureResult(Result::SUCCESS, std::move(frame));
}

std::unique_ptr<DesktopFrame> WindowCapturerX11::read(const XWindowAttributes& attributes) {
    // A window counts as viewable only when it and all its ancestors are mapped. Otherwise there
    // are no contents to read, and one opaque black pixel stands in for them.
    if (attributes.map_state != IsViewable) {
        std::unique_ptr<DesktopFrame> frame(new BasicDesktopFrame(DesktopSize(1, 1)));
        *reinterpret_cast<uint32_t*>(frame->data()) = 0xFF000000u;
        return frame;
    }
    Display* display = mDisplay->display();
    std::unique_ptr<DesktopFrame> frame;
    if (mHasComposite) {
        redirect(mWindow);
        const Pixmap pixmap = XCompositeNameWindowPixmap(display, mWindow);
        // The pixmap keeps the size the window had when it was named, which may already differ
        // from the attributes when the window is being resized: its own size is read.
        ::Window root = 0;
        int x = 0;
        int y = 0;
        unsigned int width = 0;
        unsigned int height = 0;
        unsigned int border = 0;
        unsigned int depth = 0;
        const int edge = attributes.border_width;
        if (XGetGeometry(display, pixmap, &root, &x, &y, &width, &height, &border, &depth) &&
            static_cast<int>(width) > 2 * edge && static_cast<int>(height) > 2 * edge) {
            // The pixmap includes the window's border, the frame does not. With a border of 2, a
            // pixmap 804 wide is read from x = 2 for 800 pixels. A pixmap with nothing inside its
            // border is skipped.
            const DesktopRect inPixmap = DesktopRect::MakeXYWH(edge, edge, static_cast<int>(width) - 2 * edge,
                                                               static_cast<int>(height) - 2 * edge);
            frame = mReader.read(pixmap, inPixmap, attributes.depth, attributes.visual);
        }
        // The frame has its own copy of the pixels by now, so the name can go. Each read names a
        // new pixmap, and keeping them would hold old window images in the server.
        XFreePixmap(display, pixmap);
    }
    // Taken without Composite and also when the pixmap could not be read.
    if (!frame) {
        frame = mReader.read(mWindow, DesktopRect::MakeWH(attributes.width, attributes.height), attributes.depth,
                             attributes.visual);
    }
    if (!frame) {
        return nullptr;
    }
    int x = 0;
    int y = 0;
    ::Window child = 0;
    // Turns the window's origin, inside its border, into root coordinates, which become the
    // frame's position.
    XTranslateCoordinates(display, mWindow, attributes.root, 0, 0, &x, &y, &child);
    frame->set_top_left(DesktopVector(x, y));
    return frame;
}

bool WindowCapturerX11::GetSourceList(SourceList* sources) {
    return GetWindowList(kIgnoreUntitled, sources);
}

bool WindowCapturerX11::SelectSource(SourceId id) {
    XWindowAttributes attributes;
    if (id == 0 || XGetWindowAttributes(mDisplay->display(), static_cast<XID>(id), &attributes) == 0) {
        return false;
    }
    // Only the id is stored. The redirection moves to the new window at its next read.
    mWindow = static_cast<XID>(id);
    return true;
}

bool WindowCapturerX11::FocusOnSelectedSource() {
    return ShowWindow(reinterpret_cast<HWND>(mWindow), SW_SHOWNORMAL) != FALSE;
}

// Climbs the window tree to the ancestor directly below the root, which under a reparenting window
// manager is the frame around the window. Returns 0 when a query fails, for instance because the
// window is gone.
XID WindowCapturerX11::topLevelOf(XID window) {
    Display* display = mDisplay->display();
    for (;;) {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
            return 0;
        }
        if (children) {
            XFree(children);
        }
        if (parent == root || parent == 0) {
            return window;
        }
        window = parent;
    }
}

// Asks the server which direct child of the root lies under the point. A point on the selected
// window's own title bar finds the same top-level window and so is not occluded; a point over the
// bare root is not occluded either.
bool WindowCapturerX11::IsOccluded(const DesktopVector& pos) {
    Display* display = mDisplay->display();
    const ::Window root = DefaultRootWindow(display);
    int x = 0;
    int y = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(display, root, root, pos.x(), pos.y(), &x, &y, &child) || child == 0) {
        return false;
    }
    return child != topLevelOf(mWindow);
}

}  // namespace webrtc
