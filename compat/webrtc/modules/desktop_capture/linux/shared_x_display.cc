#include "modules/desktop_capture/linux/shared_x_display.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "rtc_base/logging.h"
#include "rtc_base/refcountedobject.h"
#include "win32/backend.h"

namespace webrtc {
namespace {

// The error handlers are process-wide: errors of our connections are ignored, those of any
// other connection go on to the handlers that were there before.
std::mutex gDisplaysMutex;
std::vector<Display*> gDisplays;
XErrorHandler gPreviousHandler = nullptr;
XIOErrorHandler gPreviousIoHandler = nullptr;

bool isOwnDisplay(Display* display) {
    std::lock_guard<std::mutex> lock(gDisplaysMutex);
    return std::find(gDisplays.begin(), gDisplays.end(), display) != gDisplays.end();
}

int ignoreOwnErrors(Display* display, XErrorEvent* event) {
    if (isOwnDisplay(display)) {
        return 0;
    }
    return gPreviousHandler ? gPreviousHandler(display, event) : 0;
}

// Xlib's own handler ends the process when a connection breaks. For our connections this one
// returns instead, and the connection's exit handler marks it lost.
int survivingOwnConnections(Display* display) {
    if (isOwnDisplay(display)) {
        return 0;
    }
    return gPreviousIoHandler ? gPreviousIoHandler(display) : 0;
}

void registerDisplay(Display* display) {
    static std::once_flag installed;
    std::call_once(installed, [] {
        gPreviousHandler = XSetErrorHandler(ignoreOwnErrors);
        gPreviousIoHandler = XSetIOErrorHandler(survivingOwnConnections);
    });
    std::lock_guard<std::mutex> lock(gDisplaysMutex);
    gDisplays.push_back(display);
}

void unregisterDisplay(Display* display) {
    std::lock_guard<std::mutex> lock(gDisplaysMutex);
    gDisplays.erase(std::remove(gDisplays.begin(), gDisplays.end(), display), gDisplays.end());
}

}  // namespace

SharedXDisplay::SharedXDisplay(Display* display) : mDisplay(display) {
    registerDisplay(display);
    XSetIOErrorExitHandler(display, onConnectionLost, this);
}

void SharedXDisplay::onConnectionLost(Display* display, void* self) {
    // Xlib keeps the display locked for the thread that met the error, as if the process were
    // ending: released here, so that other threads can still close it.
    XUnlockDisplay(display);
    auto* shared = static_cast<SharedXDisplay*>(self);
    if (!shared->mLost.exchange(true)) {
        RTC_LOG(LS_ERROR) << "Lost the connection to the X server " << DisplayString(display)
                          << "; nothing more is captured from it";
    }
}

SharedXDisplay::~SharedXDisplay() {
    XCloseDisplay(mDisplay);
    unregisterDisplay(mDisplay);
}

rtc::scoped_refptr<SharedXDisplay> SharedXDisplay::Create(const std::string& display_name) {
    Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
    if (!display) {
        RTC_LOG(LS_ERROR) << "Unable to open the X display " << display_name;
        return nullptr;
    }
    return new rtc::RefCountedObject<SharedXDisplay>(display);
}

rtc::scoped_refptr<SharedXDisplay> SharedXDisplay::CreateDefault() {
    return Create(compat::win32::x11DisplayName());
}

}  // namespace webrtc
