/*
 * Chooses the capturer for the running backend and supplies the defaults for the optional parts of
 * the interface. Both factories decide in the same order: scripted capturers for the simulation,
 * null without an X connection, otherwise the X11 capturer sharing that connection.
 */
#include "modules/desktop_capture/desktop_capturer.h"

#include "modules/desktop_capture/desktop_capture_options.h"
#include "modules/desktop_capture/linux/screen_capturer_x11.h"
#include "modules/desktop_capture/linux/window_capturer_x11.h"
#include "modules/desktop_capture/scripted/scripted_capturers.h"
#include "win32/backend.h"

namespace webrtc {

DesktopCapturer::~DesktopCapturer() = default;

void DesktopCapturer::SetSharedMemoryFactory(std::unique_ptr<SharedMemoryFactory>) {}

void DesktopCapturer::SetExcludedWindow(WindowId) {}

// Reports success but leaves the list as the caller passed it, so a capturer with sources to offer
// has to override this.
bool DesktopCapturer::GetSourceList(SourceList*) {
    return true;
}

bool DesktopCapturer::SelectSource(SourceId) {
    return false;
}

bool DesktopCapturer::FocusOnSelectedSource() {
    return false;
}

bool DesktopCapturer::IsOccluded(const DesktopVector&) {
    return false;
}

std::unique_ptr<DesktopCapturer> DesktopCapturer::CreateScreenCapturer(const DesktopCaptureOptions& options) {
    // Tested before the X connection, because default options carry one only on the Linux backend
    // and the simulation works without it.
    if (compat::win32::currentBackend() == compat::win32::Backend::Simulation) {
        return std::unique_ptr<DesktopCapturer>(new ScriptedScreenCapturer());
    }
    if (!options.x_display()) {
        return nullptr;
    }
    return std::unique_ptr<DesktopCapturer>(new ScreenCapturerX11(options.x_display()));
}

std::unique_ptr<DesktopCapturer> DesktopCapturer::CreateWindowCapturer(const DesktopCaptureOptions& options) {
    if (compat::win32::currentBackend() == compat::win32::Backend::Simulation) {
        return std::unique_ptr<DesktopCapturer>(new ScriptedWindowCapturer());
    }
    if (!options.x_display()) {
        return nullptr;
    }
    return std::unique_ptr<DesktopCapturer>(new WindowCapturerX11(options.x_display()));
}

}  // namespace webrtc
