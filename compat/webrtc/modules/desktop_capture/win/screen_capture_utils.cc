/*
 * Lists the displays and finds their rectangles on the virtual screen. A screen's id is its
 * display device index, so an id from GetScreenList can go straight to GetScreenRect as long as
 * the set of displays does not change.
 */
#include "modules/desktop_capture/win/screen_capture_utils.h"

#include <string>

#include "win32/display.h"

namespace webrtc {

bool GetScreenList(DesktopCapturer::SourceList* screens) {
    if (!screens) {
        return false;
    }
    DISPLAY_DEVICEW device{};
    device.cb = sizeof(device);
    // Ends at the first index that has no device.
    for (DWORD index = 0; EnumDisplayDevicesW(nullptr, index, &device, 0); ++index) {
        std::string name;
        for (const wchar_t* c = device.DeviceName; *c; ++c) {
            name.push_back(static_cast<char>(*c));
        }
        screens->push_back(DesktopCapturer::Source{static_cast<DesktopCapturer::SourceId>(index), name});
    }
    return true;
}

bool GetScreenRect(ScreenId screen, DesktopRect* rect) {
    // Must precede the negative check below, as this id is itself negative.
    if (screen == kFullDesktopScreenId) {
        *rect = DesktopRect::MakeXYWH(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                                      GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
        return true;
    }
    DISPLAY_DEVICEW device{};
    device.cb = sizeof(device);
    // A negative id would turn into a huge unsigned index in the cast.
    if (screen < 0 || !EnumDisplayDevicesW(nullptr, static_cast<DWORD>(screen), &device, 0)) {
        return false;
    }
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    if (!EnumDisplaySettingsExW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode, 0)) {
        return false;
    }
    *rect = DesktopRect::MakeXYWH(mode.dmPosition.x, mode.dmPosition.y, static_cast<int32_t>(mode.dmPelsWidth),
                                  static_cast<int32_t>(mode.dmPelsHeight));
    return true;
}

// This is (0, 0) unless a display lies left of or above the primary one, which makes a coordinate
// negative.
DesktopVector GetFullscreenOrigin() {
    return DesktopVector(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN));
}

}  // namespace webrtc
