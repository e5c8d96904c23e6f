#pragma once

namespace SenderPlatform {

// Keyboard input injected as if from a local device, by the receiver's (Android) key codes.
class KeyboardController {
public:
    virtual ~KeyboardController() = default;
    virtual void keyDown(int keyCode) = 0;
    virtual void keyUp(int keyCode) = 0;
};

}  // namespace SenderPlatform
