/*
 * Stateless factories whose controllers belong to the caller; only the touch controller can come
 * back null.
 */
#pragma once

#include "sender/platform/keyboard_controller.h"
#include "sender/platform/mouse_controller.h"
#include "sender/platform/touch_controller.h"

#include <memory>

namespace SenderPlatform {

class MouseControllerFactory {
public:
    std::unique_ptr<MouseController> createMouseController();
};

class KeyboardControllerFactory {
public:
    std::unique_ptr<KeyboardController> createKeyboardController();
};

class TouchControllerFactory {
public:
    // None below Windows build 8001, which has no touch injection.
    std::unique_ptr<TouchController> createTouchController();
    // Looks at the Windows build alone, the same test by which createTouchController decides.
    bool isTouchInjectionSupported();
};

}  // namespace SenderPlatform
