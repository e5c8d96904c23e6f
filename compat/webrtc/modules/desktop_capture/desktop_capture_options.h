// Options the desktop capturers and the cursor monitor are made with.
#ifndef MODULES_DESKTOP_CAPTURE_DESKTOP_CAPTURE_OPTIONS_H_
#define MODULES_DESKTOP_CAPTURE_DESKTOP_CAPTURE_OPTIONS_H_

#include "modules/desktop_capture/full_screen_window_detector.h"
#include "modules/desktop_capture/linux/shared_x_display.h"
#include "rtc_base/scoped_ref_ptr.h"

namespace webrtc {

class DesktopCaptureOptions {
public:
    // Empty options: no X connection and no full-screen window detector.
    DesktopCaptureOptions();
    DesktopCaptureOptions(const DesktopCaptureOptions& options);
    DesktopCaptureOptions(DesktopCaptureOptions&& options);
    ~DesktopCaptureOptions();
    DesktopCaptureOptions& operator=(const DesktopCaptureOptions& options);
    DesktopCaptureOptions& operator=(DesktopCaptureOptions&& options);

    // The options a capturer normally takes: a connection to the X server (when the Windows
    // layer runs its Linux backend and the server can be reached) and a full-screen window
    // detector.
    static DesktopCaptureOptions CreateDefault();

    const rtc::scoped_refptr<SharedXDisplay>& x_display() const { return mXDisplay; }
    void set_x_display(rtc::scoped_refptr<SharedXDisplay> x_display) { mXDisplay = x_display; }

    // Whether the screen capturer may use the graphics driver's desktop duplication. Here the
    // X server's shared-memory images are used either way.
    bool allow_directx_capturer() const { return mAllowDirectxCapturer; }
    void set_allow_directx_capturer(bool enabled) { mAllowDirectxCapturer = enabled; }

    const rtc::scoped_refptr<FullScreenWindowDetector>& full_screen_window_detector() const {
        return mFullScreenWindowDetector;
    }
    void set_full_screen_window_detector(rtc::scoped_refptr<FullScreenWindowDetector> detector) {
        mFullScreenWindowDetector = detector;
    }

private:
    rtc::scoped_refptr<SharedXDisplay> mXDisplay;
    rtc::scoped_refptr<FullScreenWindowDetector> mFullScreenWindowDetector;
    bool mAllowDirectxCapturer = false;
};

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_DESKTOP_CAPTURE_OPTIONS_H_
