#pragma once

namespace SenderPlatform {

// Mouse input injected as if from a local device. Coordinates are absolute, 0 to 65535 across
// the primary screen in each axis; buttons 0 left, 1 middle, 2 right. Each operation answers
// the number of events injected.
class MouseController {
public:
    virtual ~MouseController() = default;
    virtual int mouseDown(int button, int x, int y) = 0;
    virtual int mouseUp(int button, int x, int y) = 0;
    // The first argument is not used.
    virtual int mouseMove(int unused, int x, int y) = 0;
};

}  // namespace SenderPlatform
