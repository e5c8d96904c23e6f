/*
 * Runs an Xvfb server as a child process and offers a plain Xlib client for it. The server picks
 * its own display number and reports it through a pipe; the constructor turns that into the
 * display name with which clients connect. Xlib buffers requests, so the methods that create or
 * destroy windows end with XSync, and the server has processed them by the time they return. Apart
 * from connected and the destructor, the client's methods need an open display.
 */
#include "tests/support/x11_test_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

namespace testsupport {

// Returns once the server has reported its number, has gone, or 10 seconds have passed. The
// display name is set only if some digits arrived.
XvfbServer::XvfbServer(const std::string& screen) {
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    mPid = ::fork();
    if (mPid == 0) {
        ::close(fds[0]);
        // Sends the server's own messages to /dev/null so they do not mix with the test output.
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
        }
        // The pipe was made without close-on-exec, so its write end survives the exec and can be
        // named by number. Xvfb writes the free display it chose and a line break: "5" and a line
        // break become ":5".
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (mPid < 0) {
        ::close(fds[0]);
        return;
    }
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd poller{fds[0], POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // poll takes a negative time as no limit at all, so the time left is raised to at least 1
        // ms.
        if (::poll(&poller, 1, static_cast<int>(std::max<long>(1, left.count()))) <= 0)
            break;
        char c = 0;
        // The parent has closed its write end, so a server that exits early gives an end of file
        // here instead of a wait until the deadline.
        if (::read(fds[0], &c, 1) != 1)
            break;
        if (c == '\n')
            break;
        number.push_back(c);
    }
    ::close(fds[0]);
    if (!number.empty())
        mDisplayName = ":" + number;
}

XvfbServer::~XvfbServer() {
    stop();
}

void XvfbServer::stop() {
    // Makes a second call harmless, such as the destructor's after an explicit stop.
    if (mPid <= 0)
        return;
    const pid_t pid = mPid;
    // Cleared before the signal, so a pid that has been reaped, and may be reused by the system,
    // is not signalled again.
    mPid = -1;
    ::kill(pid, SIGTERM);
    // The server has 5 seconds to end after SIGTERM before it is killed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

struct X11Client::Impl {
    // Null when the connection could not be opened.
    Display* display = nullptr;
};

X11Client::X11Client(const std::string& displayName) : mImpl(std::make_unique<Impl>()) {
    mImpl->display = XOpenDisplay(displayName.c_str());
}

X11Client::~X11Client() {
    if (mImpl->display)
        XCloseDisplay(mImpl->display);
}

bool X11Client::connected() const {
    return mImpl->display != nullptr;
}

// Sets the properties before mapping, so whoever sees the window appear finds its title, class and
// icon in place. Only a mapped window that is not iconic is waited for.
unsigned long X11Client::createWindow(const TestWindowSpec& spec) {
    Display* d = mImpl->display;
    const int screen = DefaultScreen(d);
    XSetWindowAttributes attributes{};
    // The server fills the window with this pixel by itself when it is exposed, so no drawing code
    // is needed.
    attributes.background_pixel = spec.background;
    // Selected at creation, before the window is mapped; otherwise the Expose event awaited below
    // could be missed.
    attributes.event_mask = StructureNotifyMask | ExposureMask;
    const ::Window window = XCreateWindow(d, RootWindow(d, screen), spec.x, spec.y, static_cast<unsigned>(spec.width),
                                          static_cast<unsigned>(spec.height), 0, CopyFromParent, InputOutput,
                                          CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    XChangeProperty(d, window, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(spec.title.data()), static_cast<int>(spec.title.size()));
    XClassHint hint{};
    // XClassHint takes writable pointers, so they point at local copies that outlive the call.
    std::string className = spec.className;
    std::string instance = "test";
    hint.res_name = instance.data();
    hint.res_class = className.data();
    XSetClassHint(d, window, &hint);
    if (spec.processId != 0) {
        // Xlib reads items of format 32 as long, which is 8 bytes on 64-bit Linux, so a narrower
        // variable would be read past its end.
        const long pid = spec.processId;
        XChangeProperty(d, window, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    if (spec.iconSize > 0) {
        // The icon is width, height and then the pixels row by row, each in a long: size 2 with
        // four pixels gives six items.
        std::vector<long> data;
        data.push_back(spec.iconSize);
        data.push_back(spec.iconSize);
        for (std::uint32_t pixel : spec.icon)
            data.push_back(static_cast<long>(pixel));
        XChangeProperty(d, window, XInternAtom(d, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    }
    if (spec.transientFor != 0)
        XSetTransientForHint(d, window, spec.transientFor);
    if (spec.normalType) {
        const long type = static_cast<long>(XInternAtom(d, "_NET_WM_WINDOW_TYPE_NORMAL", False));
        XChangeProperty(d, window, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&type), 1);
    }
    if (spec.iconic) {
        // WM_STATE is normally written by a window manager; here the client writes it itself. The
        // second item is the icon window, 0 for none.
        const Atom wmState = XInternAtom(d, "WM_STATE", False);
        const long state[2] = {IconicState, 0};
        XChangeProperty(d, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(state),
                        2);
    }
    if (spec.mapped && !spec.iconic) {
        XMapWindow(d, window);
        // Expose tells that the window is on screen. After 5 seconds without it the method goes on
        // and still returns the window.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        XEvent event;
        while (std::chrono::steady_clock::now() < deadline) {
            // Does not block, sends buffered requests such as the mapping, and leaves events of
            // other types in the queue.
            if (XCheckTypedWindowEvent(d, window, Expose, &event))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    XSync(d, False);
    return window;
}

void X11Client::destroyWindow(unsigned long window) {
    XDestroyWindow(mImpl->display, window);
    XSync(mImpl->display, False);
}

bool X11Client::pointerPosition(int& x, int& y) {
    ::Window root = 0;
    ::Window child = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    // x and y are relative to the root window; the window-relative pair is dropped. The result is
    // false when the pointer is on another screen.
    return XQueryPointer(mImpl->display, DefaultRootWindow(mImpl->display), &root, &child, &x, &y, &windowX, &windowY,
                         &mask) != 0;
}

bool X11Client::keyDown(unsigned long keysym) {
    char keys[32] = {};
    XQueryKeymap(mImpl->display, keys);
    const KeyCode code = XKeysymToKeycode(mImpl->display, keysym);
    // The key map holds one bit per key code: code 38 is bit 6 of byte 4. Code 0 means that no key
    // produces the keysym, which counts as not pressed.
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

bool X11Client::buttonDown(int button) {
    ::Window root = 0;
    ::Window child = 0;
    int x = 0;
    int y = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(mImpl->display, DefaultRootWindow(mImpl->display), &root, &child, &x, &y, &windowX, &windowY, &mask);
    // The button masks are adjacent bits, so button 3 shifts Button1Mask by two and gives
    // Button3Mask. The mask covers buttons 1 to 5.
    return (mask & (Button1Mask << (button - 1))) != 0;
}

bool X11Client::urgent(unsigned long window) {
    // Null when the window has no such hints, which counts as not urgent; otherwise the result
    // belongs to the caller and is freed.
    XWMHints* hints = XGetWMHints(mImpl->display, window);
    const bool flag = hints && (hints->flags & XUrgencyHint) != 0;
    if (hints)
        XFree(hints);
    return flag;
}

bool X11Client::viewable(unsigned long window) {
    XWindowAttributes attributes;
    // attributes is filled only on success, hence the order of the tests. IsViewable also requires
    // that the window's ancestors are mapped.
    return XGetWindowAttributes(mImpl->display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

}  // namespace testsupport
