#pragma once

#include "sender/platform/mouse_controller.h"

namespace SenderPlatform {

// Mouse input through SendInput, one absolute event per call.
class MouseControllerWin32 : public MouseController {
public:
    int mouseDown(int button, int x, int y) override;
    int mouseUp(int button, int x, int y) override;
    int mouseMove(int unused, int x, int y) override;
};

}  // namespace SenderPlatform
