// Identifiers of windows and screens that the desktop capturers take.
#ifndef MODULES_DESKTOP_CAPTURE_DESKTOP_CAPTURE_TYPES_H_
#define MODULES_DESKTOP_CAPTURE_DESKTOP_CAPTURE_TYPES_H_

#include <cstdint>

namespace webrtc {

// The platform's window handle as a number.
typedef intptr_t WindowId;
const WindowId kNullWindowId = 0;

// Screens are numbered from 0 in the order the system lists its displays.
typedef intptr_t ScreenId;
// The whole virtual screen, every display at once.
const ScreenId kFullDesktopScreenId = -1;
const ScreenId kInvalidScreenId = -2;

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_DESKTOP_CAPTURE_TYPES_H_
