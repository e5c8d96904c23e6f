/*
 * Creates the Win32 mouse, keyboard and touch controllers behind their platform interfaces; touch
 * alone depends on the Windows build.
 */
#include "sender/platform/input_controller_factory.h"

#include "sender/platform/win32/keyboard_controller_win32.h"
#include "sender/platform/win32/mouse_controller_win32.h"
#include "sender/platform/win32/touch_controller_win32.h"
#include "sender/platform/win32/windows_build.h"

namespace SenderPlatform {

namespace {
constexpr unsigned long kFirstBuildWithoutTouch = 8000;
}

std::unique_ptr<MouseController> MouseControllerFactory::createMouseController() {
    return std::make_unique<MouseControllerWin32>();
}

std::unique_ptr<KeyboardController> KeyboardControllerFactory::createKeyboardController() {
    return std::make_unique<KeyboardControllerWin32>();
}

std::unique_ptr<TouchController> TouchControllerFactory::createTouchController() {
    if (!isTouchInjectionSupported())
        return nullptr;
    // A controller returned here may still lack the injection functions, so callers ask its
    // isAvailable as well as testing for null.
    return std::make_unique<TouchControllerWin32>();
}

bool TouchControllerFactory::isTouchInjectionSupported() {
    // The comparison is strict: build 8000 answers false, 8001 true.
    return windowsBuildNumber() > kFirstBuildWithoutTouch;
}

}  // namespace SenderPlatform
