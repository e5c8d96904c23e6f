/*
 * Helpers for screen capture tests on X11. X11Scene draws windows, a cursor and pointer moves over
 * a display connection of its own, and FrameSink keeps the latest captured frame and wakes a
 * waiting test. rgbAt() and near() then compare a pixel of that frame with the colour that was
 * drawn. XvfbSceneTest joins the scene to a virtual X server for each test. The drawing calls end
 * with XSync(), so the server has handled them before the test goes on.
 */
#include "tests/support/capture_test_support.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <libyuv/convert_argb.h>

#include "win32/backend.h"

#include <cstdlib>
#include <thread>

namespace capturetest {

void FrameSink::OnFrame(const webrtc::VideoFrame& frame) {
    // The capturer draws the next frame into the same buffer: keep a copy.
    auto copy = webrtc::I420Buffer::Copy(*frame.video_frame_buffer()->GetI420());
    // The lock is taken after the copy, so a waiting reader is held up only for the count and the
    // pointer.
    std::lock_guard<std::mutex> lock(mMutex);
    ++mCount;
    mLast = copy;
    mChanged.notify_all();
}

// Counts from the sink's creation, not from this call: to wait for a new frame, pass count() + 1.
// Gives false on timeout.
bool FrameSink::waitForFrames(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, timeout, [&] { return mCount >= count; });
}

std::size_t FrameSink::count() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mCount;
}

// Null before the first frame. A later frame replaces the pointer and not the pixels, so a
// returned picture stays unchanged.
rtc::scoped_refptr<webrtc::I420Buffer> FrameSink::last() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mLast;
}

std::uint32_t rgbAt(const webrtc::I420BufferInterface& picture, int x, int y) {
    std::uint8_t argb[4] = {};
    // I420 stores one colour sample for each 2x2 block: pixel (5,3) uses sample (2,1), shared with
    // (4,2), (5,2) and (4,3). Near a colour edge the result is therefore a mix.
    const int cx = x / 2;
    const int cy = y / 2;
    libyuv::I420ToARGB(picture.DataY() + y * picture.StrideY() + x, picture.StrideY(),
                       picture.DataU() + cy * picture.StrideU() + cx, picture.StrideU(),
                       picture.DataV() + cy * picture.StrideV() + cx, picture.StrideV(), argb, 4, 1, 1);
    // libyuv's ARGB lies in memory as blue, green, red, alpha, so index 2 is red and the result
    // reads 0xRRGGBB.
    return (static_cast<std::uint32_t>(argb[2]) << 16) | (static_cast<std::uint32_t>(argb[1]) << 8) | argb[0];
}

// The tolerance holds for each channel by itself: 0xFF0000 and 0xFA0205 differ by 5, 2 and 5, so
// they are near at 5 but not at 4.
bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance)
            return false;
    }
    return true;
}

struct X11Scene::Impl {
    Display* display = nullptr;
    std::vector<::Window> windows;
    Cursor cursor = 0;
};

// A failed connection leaves the display null without an error, so connected() must be checked
// before any drawing call.
X11Scene::X11Scene(const std::string& displayName) : mImpl(std::make_unique<Impl>()) {
    mImpl->display = XOpenDisplay(displayName.c_str());
}

X11Scene::~X11Scene() {
    if (!mImpl->display)
        return;
    if (mImpl->cursor)
        XFreeCursor(mImpl->display, mImpl->cursor);
    XCloseDisplay(mImpl->display);
}

bool X11Scene::connected() const {
    return mImpl->display != nullptr;
}

// Returns once the window has been exposed, or after 5 seconds even if it has not.
unsigned long X11Scene::fillWindow(int x, int y, int width, int height, std::uint32_t rgb, const std::string& title) {
    Display* d = mImpl->display;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = rgb;
    attributes.override_redirect = False;
    attributes.event_mask = ExposureMask;
    const ::Window window =
        XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XStoreName(d, window, title.c_str());
    if (mImpl->cursor)
        XDefineCursor(d, window, mImpl->cursor);
    XMapRaised(d, window);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    XEvent event;
    // The check also flushes pending requests when it finds no event, so the map request gets to
    // the server. Without ExposureMask above, no Expose event would come.
    while (std::chrono::steady_clock::now() < deadline && !XCheckTypedWindowEvent(d, window, Expose, &event))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    XSync(d, False);
    mImpl->windows.push_back(window);
    return window;
}

void X11Scene::destroyWindow(unsigned long window) {
    XDestroyWindow(mImpl->display, window);
    XSync(mImpl->display, False);
}

// Closing a connection normally destroys its windows; with RetainPermanent they stay on the
// server.
void X11Scene::keepWindowsAfterClose() {
    XSetCloseDownMode(mImpl->display, RetainPermanent);
    XSync(mImpl->display, False);
}

void X11Scene::resizeWindow(unsigned long window, int width, int height) {
    XResizeWindow(mImpl->display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(mImpl->display, False);
}

void X11Scene::repaint(unsigned long window, std::uint32_t rgb) {
    // A new background does not change what is on screen until the window is cleared.
    XSetWindowBackground(mImpl->display, window, rgb);
    XClearWindow(mImpl->display, window);
    XSync(mImpl->display, False);
}

void X11Scene::setCursor(int size, std::uint32_t rgb, int hotX, int hotY) {
    Display* d = mImpl->display;
    XcursorImage* image = XcursorImageCreate(size, size);
    image->xhot = static_cast<XcursorDim>(hotX);
    image->yhot = static_cast<XcursorDim>(hotY);
    // Xcursor pixels carry alpha in the top byte, and 0xFF makes the square opaque.
    for (int i = 0; i < size * size; ++i)
        image->pixels[i] = 0xFF000000u | rgb;
    const Cursor cursor = XcursorImageLoadCursor(d, image);
    XcursorImageDestroy(image);
    XDefineCursor(d, DefaultRootWindow(d), cursor);
    for (::Window window : mImpl->windows)
        XDefineCursor(d, window, cursor);
    // The old cursor is freed only after the root and the windows have the new one, which is kept
    // for windows made later.
    if (mImpl->cursor)
        XFreeCursor(d, mImpl->cursor);
    mImpl->cursor = cursor;
    XSync(d, False);
}

void X11Scene::movePointer(int x, int y) {
    // With the root as destination, x and y are absolute screen positions.
    XWarpPointer(mImpl->display, None, DefaultRootWindow(mImpl->display), 0, 0, 0, 0, x, y);
    XSync(mImpl->display, False);
}

// If an assertion here fails, the test body is skipped but TearDown() still runs, where resetting
// an empty scene does nothing.
void XvfbSceneTest::SetUp() {
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    compat::win32::setX11DisplayName(server.displayName());
    scene = std::make_unique<X11Scene>(server.displayName());
    ASSERT_TRUE(scene->connected());
}

void XvfbSceneTest::TearDown() {
    scene.reset();
    // Closes the layer's connection before the server goes.
    compat::win32::setX11DisplayName("");
}

}  // namespace capturetest
