#pragma once

#include "sender/platform/keyboard_controller.h"

#include <map>

namespace SenderPlatform {

// Keyboard input through SendInput: the receiver's Android key codes mapped to virtual keys.
class KeyboardControllerWin32 : public KeyboardController {
public:
    KeyboardControllerWin32();
    void keyDown(int keyCode) override;
    void keyUp(int keyCode) override;

private:
    void sendKey(int keyCode, bool up);

    std::map<int, int> mKeyMap;
};

}  // namespace SenderPlatform
