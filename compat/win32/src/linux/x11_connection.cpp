#include "x11_connection.h"

#include "win32/backend.h"

#include <atomic>

namespace compat::win32::linux_backend {
namespace {

std::atomic<Display*> gTrappedDisplay{nullptr};
std::atomic<int> gErrors{0};

// Errors of our requests (a window that vanished meanwhile) are counted, never fatal.
int countError(Display* display, XErrorEvent*)
{
    if (display == gTrappedDisplay.load())
        gErrors.fetch_add(1);
    return 0;
}

} // namespace

X11Connection& X11Connection::instance()
{
    static X11Connection connection;
    return connection;
}

Display* X11Connection::openLocked()
{
    if (mDisplay)
        return mDisplay;
    mDisplay = XOpenDisplay(mName.empty() ? nullptr : mName.c_str());
    if (mDisplay) {
        gTrappedDisplay.store(mDisplay);
        XSetErrorHandler(countError);
    }
    return mDisplay;
}

void X11Connection::setDisplayName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mDisplay) {
        gTrappedDisplay.store(nullptr);
        XCloseDisplay(mDisplay);
        mDisplay = nullptr;
    }
    mName = name;
}

std::string X11Connection::displayName()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mName;
}

int X11Connection::takeErrors(Display* display)
{
    XSync(display, False);
    return gErrors.exchange(0);
}

} // namespace compat::win32::linux_backend

namespace compat::win32 {

void setX11DisplayName(const std::string& name)
{
    linux_backend::X11Connection::instance().setDisplayName(name);
}

std::string x11DisplayName() { return linux_backend::X11Connection::instance().displayName(); }

} // namespace compat::win32
