/*
 * Builds one INPUT record per call and injects it with SendInput; the button number selects the
 * flags, and nothing is remembered between calls.
 */
#include "sender/platform/win32/mouse_controller_win32.h"

#include "win32/input.h"

namespace SenderPlatform {
namespace {

// Answers 1 when the event was inserted and 0 when the system blocked it; callers pass this count
// on unchanged.
int sendMouse(DWORD flags, int x, int y) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = x;
    input.mi.dy = y;
    input.mi.mouseData = 0;
    input.mi.dwFlags = flags;
    return static_cast<int>(SendInput(1, &input, sizeof(INPUT)));
}

// A button outside 0 to 2 sends an event without flags, which moves and presses nothing.
DWORD buttonFlags(int button, DWORD left, DWORD middle, DWORD right) {
    // MOUSEEVENTF_ABSOLUTE makes the coordinates positions on the 0 to 65535 scale; without it
    // they would count as relative motion.
    switch (button) {
    case 0: return MOUSEEVENTF_ABSOLUTE | left;
    case 1: return MOUSEEVENTF_ABSOLUTE | middle;
    case 2: return MOUSEEVENTF_ABSOLUTE | right;
    default: return 0;
    }
}

}  // namespace

int MouseControllerWin32::mouseDown(int button, int x, int y) {
    return sendMouse(buttonFlags(button, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_RIGHTDOWN), x, y);
}

int MouseControllerWin32::mouseUp(int button, int x, int y) {
    return sendMouse(buttonFlags(button, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_MIDDLEUP, MOUSEEVENTF_RIGHTUP), x, y);
}

int MouseControllerWin32::mouseMove(int, int x, int y) {
    // Of the three operations, only this one sets MOUSEEVENTF_MOVE.
    return sendMouse(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, x, y);
}

}  // namespace SenderPlatform
