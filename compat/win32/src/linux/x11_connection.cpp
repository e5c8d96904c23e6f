#include "compat/win32/src/linux/x11_connection.h"

#include "win32/backend.h"

#include <atomic>
#include <mutex>

namespace compat::win32::linux_backend {
namespace {

std::atomic<Display*> gTrappedDisplay{nullptr};
std::atomic<Display*> gLostDisplay{nullptr};
std::atomic<int> gErrors{0};
XIOErrorHandler gPreviousIoHandler = nullptr;

// Errors of our requests (a window that vanished meanwhile) are counted, never fatal.
int countError(Display* display, XErrorEvent*) {
    if (display == gTrappedDisplay.load())
        gErrors.fetch_add(1);
    return 0;
}

// Xlib's own handler ends the process when the server goes away. For our connection this one
// returns instead, and the connection's exit handler marks it lost: every request on it then
// fails at once.
int surviveLostServer(Display* display) {
    if (display == gTrappedDisplay.load())
        return 0;
    return gPreviousIoHandler ? gPreviousIoHandler(display) : 0;
}

void markLost(Display* display, void*) {
    gLostDisplay.store(display);
    // Xlib keeps the display locked for the thread that met the error, as if the process were
    // ending: released here, so that other threads can still close it.
    XUnlockDisplay(display);
}

}  // namespace

X11Connection& X11Connection::instance() {
    static X11Connection connection;
    return connection;
}

Display* X11Connection::openLocked() {
    if (mDisplay)
        return mDisplay == gLostDisplay.load() ? nullptr : mDisplay;
    mDisplay = XOpenDisplay(mName.empty() ? nullptr : mName.c_str());
    if (mDisplay) {
        gTrappedDisplay.store(mDisplay);
        XSetErrorHandler(countError);
        static std::once_flag installed;
        std::call_once(installed, [] { gPreviousIoHandler = XSetIOErrorHandler(surviveLostServer); });
        XSetIOErrorExitHandler(mDisplay, markLost, nullptr);
    }
    return mDisplay;
}

void X11Connection::setDisplayName(const std::string& name) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mDisplay) {
        XCloseDisplay(mDisplay);
        gTrappedDisplay.store(nullptr);
        gLostDisplay.store(nullptr);
        mDisplay = nullptr;
    }
    mName = name;
}

std::string X11Connection::displayName() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mName;
}

int X11Connection::takeErrors(Display* display) {
    XSync(display, False);
    return gErrors.exchange(0);
}

}  // namespace compat::win32::linux_backend

namespace compat::win32 {

void setX11DisplayName(const std::string& name) {
    linux_backend::X11Connection::instance().setDisplayName(name);
}

std::string x11DisplayName() {
    return linux_backend::X11Connection::instance().displayName();
}

}  // namespace compat::win32
