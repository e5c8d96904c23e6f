// The screens of the virtual screen, as the Windows layer lists its displays.
#ifndef MODULES_DESKTOP_CAPTURE_WIN_SCREEN_CAPTURE_UTILS_H_
#define MODULES_DESKTOP_CAPTURE_WIN_SCREEN_CAPTURE_UTILS_H_

#include "modules/desktop_capture/desktop_capturer.h"
#include "modules/desktop_capture/desktop_geometry.h"

namespace webrtc {

// Screens 0, 1, ... in the order of the display devices, titled with the device names.
bool GetScreenList(DesktopCapturer::SourceList* screens);

// The screen's rectangle on the virtual screen (kFullDesktopScreenId: the whole of it); false
// for a screen that does not exist.
bool GetScreenRect(ScreenId screen, DesktopRect* rect);

// The top-left corner of the virtual screen, where window positions are measured from.
DesktopVector GetFullscreenOrigin();

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_WIN_SCREEN_CAPTURE_UTILS_H_
