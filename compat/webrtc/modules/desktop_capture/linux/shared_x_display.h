// One connection to the X server, shared by the capturers made with the same options.
// Protocol errors on it (a window that vanished during a request) are ignored; callers judge
// their requests by the replies. When the server goes away the connection is marked lost and
// every later request on it fails at once: the process goes on.
#ifndef MODULES_DESKTOP_CAPTURE_LINUX_SHARED_X_DISPLAY_H_
#define MODULES_DESKTOP_CAPTURE_LINUX_SHARED_X_DISPLAY_H_

#include <atomic>
#include <string>

#include "rtc_base/refcount.h"
#include "rtc_base/scoped_ref_ptr.h"

typedef struct _XDisplay Display;

namespace webrtc {

class SharedXDisplay : public rtc::RefCountInterface {
public:
    // Null when the display cannot be opened; an empty name means $DISPLAY.
    static rtc::scoped_refptr<SharedXDisplay> Create(const std::string& display_name);
    // The display the Windows layer's Linux backend uses.
    static rtc::scoped_refptr<SharedXDisplay> CreateDefault();

    Display* display() const { return mDisplay; }
    // Whether the connection to the server broke (the server ended or the link failed).
    bool lost() const { return mLost.load(); }

protected:
    explicit SharedXDisplay(Display* display);
    ~SharedXDisplay() override;

private:
    static void onConnectionLost(Display* display, void* self);

    Display* const mDisplay;
    std::atomic<bool> mLost{false};
};

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_LINUX_SHARED_X_DISPLAY_H_
