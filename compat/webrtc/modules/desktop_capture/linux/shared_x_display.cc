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

// The error handler is process-wide: errors of our connections are ignored, those of any
// other connection go on to the handler that was there before.
std::mutex gDisplaysMutex;
std::vector<Display*> gDisplays;
XErrorHandler gPreviousHandler = nullptr;

int ignoreOwnErrors(Display* display, XErrorEvent* event)
{
    {
        std::lock_guard<std::mutex> lock(gDisplaysMutex);
        if (std::find(gDisplays.begin(), gDisplays.end(), display) != gDisplays.end()) {
            return 0;
        }
    }
    return gPreviousHandler ? gPreviousHandler(display, event) : 0;
}

void registerDisplay(Display* display)
{
    static std::once_flag installed;
    std::call_once(installed, [] { gPreviousHandler = XSetErrorHandler(ignoreOwnErrors); });
    std::lock_guard<std::mutex> lock(gDisplaysMutex);
    gDisplays.push_back(display);
}

void unregisterDisplay(Display* display)
{
    std::lock_guard<std::mutex> lock(gDisplaysMutex);
    gDisplays.erase(std::remove(gDisplays.begin(), gDisplays.end(), display), gDisplays.end());
}

}  // namespace

SharedXDisplay::SharedXDisplay(Display* display) : mDisplay(display) { registerDisplay(display); }

SharedXDisplay::~SharedXDisplay()
{
    XCloseDisplay(mDisplay);
    unregisterDisplay(mDisplay);
}

rtc::scoped_refptr<SharedXDisplay> SharedXDisplay::Create(const std::string& display_name)
{
    Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
    if (!display) {
        RTC_LOG(LS_ERROR) << "Unable to open the X display " << display_name;
        return nullptr;
    }
    return new rtc::RefCountedObject<SharedXDisplay>(display);
}

rtc::scoped_refptr<SharedXDisplay> SharedXDisplay::CreateDefault()
{
    return Create(compat::win32::x11DisplayName());
}

}  // namespace webrtc
