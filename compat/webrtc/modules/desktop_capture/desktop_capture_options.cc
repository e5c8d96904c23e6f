/*
 * Builds the option set handed to the capturers. The copies and moves are defaulted, so copied
 * options share the same display connection and detector through their reference-counted pointers.
 */
#include "modules/desktop_capture/desktop_capture_options.h"

#include "win32/backend.h"

namespace webrtc {

DesktopCaptureOptions::DesktopCaptureOptions() = default;
DesktopCaptureOptions::DesktopCaptureOptions(const DesktopCaptureOptions& options) = default;
DesktopCaptureOptions::DesktopCaptureOptions(DesktopCaptureOptions&& options) = default;
DesktopCaptureOptions::~DesktopCaptureOptions() = default;
DesktopCaptureOptions& DesktopCaptureOptions::operator=(const DesktopCaptureOptions& options) = default;
DesktopCaptureOptions& DesktopCaptureOptions::operator=(DesktopCaptureOptions&& options) = default;

DesktopCaptureOptions DesktopCaptureOptions::CreateDefault() {
    DesktopCaptureOptions result;
    // On other backends x_display stays null, and the X11 branches of the capturer factories then
    // return null.
    if (compat::win32::currentBackend() == compat::win32::Backend::Linux) {
        result.set_x_display(SharedXDisplay::CreateDefault());
    }
    result.set_full_screen_window_detector(FullScreenWindowDetector::CreateFullScreenWindowDetector());
    return result;
}

}  // namespace webrtc
