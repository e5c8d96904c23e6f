/*
 * Turns Android key codes into Windows virtual keys and injects them with SendInput. The
 * constructor fills the map once, the regular ranges by arithmetic and the rest one by one;
 * afterwards sendKey only reads it. keyDown and keyUp differ just in the flag they pass, and no
 * record of held keys is kept, so the caller must pair each press with a release.
 */
#include "sender/platform/win32/keyboard_controller_win32.h"

#include "win32/input.h"

namespace SenderPlatform {
namespace {

// Android key codes.
enum AndroidKey : int {
    KEYCODE_0 = 7,
    KEYCODE_9 = 16,
    KEYCODE_DPAD_UP = 19,
    KEYCODE_DPAD_DOWN = 20,
    KEYCODE_DPAD_LEFT = 21,
    KEYCODE_DPAD_RIGHT = 22,
    KEYCODE_A = 29,
    KEYCODE_Z = 54,
    KEYCODE_COMMA = 55,
    KEYCODE_PERIOD = 56,
    KEYCODE_ALT_LEFT = 57,
    KEYCODE_ALT_RIGHT = 58,
    KEYCODE_SHIFT_LEFT = 59,
    KEYCODE_SHIFT_RIGHT = 60,
    KEYCODE_TAB = 61,
    KEYCODE_SPACE = 62,
    KEYCODE_ENTER = 66,
    KEYCODE_DEL = 67,
    KEYCODE_GRAVE = 68,
    KEYCODE_MINUS = 69,
    KEYCODE_EQUALS = 70,
    KEYCODE_LEFT_BRACKET = 71,
    KEYCODE_RIGHT_BRACKET = 72,
    KEYCODE_BACKSLASH = 73,
    KEYCODE_SEMICOLON = 74,
    KEYCODE_APOSTROPHE = 75,
    KEYCODE_SLASH = 76,
    KEYCODE_MENU = 82,
    KEYCODE_PAGE_UP = 92,
    KEYCODE_PAGE_DOWN = 93,
    KEYCODE_ESCAPE = 111,
    KEYCODE_FORWARD_DEL = 112,
    KEYCODE_CTRL_LEFT = 113,
    KEYCODE_CTRL_RIGHT = 114,
    KEYCODE_CAPS_LOCK = 115,
    KEYCODE_SCROLL_LOCK = 116,
    KEYCODE_SYSRQ = 120,
    KEYCODE_BREAK = 121,
    KEYCODE_MOVE_HOME = 122,
    KEYCODE_MOVE_END = 123,
    KEYCODE_INSERT = 124,
    KEYCODE_F1 = 131,
    KEYCODE_F12 = 142,
    KEYCODE_NUM_LOCK = 143,
    KEYCODE_NUMPAD_0 = 144,
    KEYCODE_NUMPAD_9 = 153,
    KEYCODE_NUMPAD_DIVIDE = 154,
    KEYCODE_NUMPAD_MULTIPLY = 155,
    KEYCODE_NUMPAD_SUBTRACT = 156,
    KEYCODE_NUMPAD_ADD = 157,
    KEYCODE_NUMPAD_DOT = 158,
    KEYCODE_NUMPAD_ENTER = 160,
};

}  // namespace

KeyboardControllerWin32::KeyboardControllerWin32() {
    // Virtual keys for digits and letters equal their ASCII codes, and both systems number them
    // without gaps, so an offset is enough: code 10 gives '0' + 3, the key '3'.
    for (int code = KEYCODE_0; code <= KEYCODE_9; ++code)
        mKeyMap[code] = '0' + (code - KEYCODE_0);
    // Upper case names the key, not the character typed: code 31 gives 'C', which types a small c
    // unless Shift or Caps Lock is in effect.
    for (int code = KEYCODE_A; code <= KEYCODE_Z; ++code)
        mKeyMap[code] = 'A' + (code - KEYCODE_A);
    // The numeric pad's digits type the main row's digits.
    for (int code = KEYCODE_NUMPAD_0; code <= KEYCODE_NUMPAD_9; ++code)
        mKeyMap[code] = '0' + (code - KEYCODE_NUMPAD_0);
    // Both ranges are contiguous: code 133 gives VK_F1 + 2, which is VK_F3.
    for (int code = KEYCODE_F1; code <= KEYCODE_F12; ++code)
        mKeyMap[code] = VK_F1 + (code - KEYCODE_F1);

    mKeyMap[KEYCODE_NUM_LOCK] = VK_NUMLOCK;
    mKeyMap[KEYCODE_NUMPAD_DIVIDE] = VK_DIVIDE;
    mKeyMap[KEYCODE_NUMPAD_MULTIPLY] = VK_MULTIPLY;
    mKeyMap[KEYCODE_NUMPAD_SUBTRACT] = VK_SUBTRACT;
    mKeyMap[KEYCODE_NUMPAD_ADD] = VK_ADD;
    mKeyMap[KEYCODE_NUMPAD_DOT] = VK_DECIMAL;
    // Shares VK_RETURN with the main Enter key, so the two codes inject the same event.
    mKeyMap[KEYCODE_NUMPAD_ENTER] = VK_RETURN;
    mKeyMap[KEYCODE_ESCAPE] = VK_ESCAPE;
    mKeyMap[KEYCODE_TAB] = VK_TAB;
    mKeyMap[KEYCODE_CAPS_LOCK] = VK_CAPITAL;
    // Modifiers map to the sided virtual keys, which keeps left and right apart, as with Alt and
    // AltGr.
    mKeyMap[KEYCODE_ALT_LEFT] = VK_LMENU;
    mKeyMap[KEYCODE_ALT_RIGHT] = VK_RMENU;
    mKeyMap[KEYCODE_SHIFT_LEFT] = VK_LSHIFT;
    mKeyMap[KEYCODE_CTRL_LEFT] = VK_LCONTROL;
    mKeyMap[KEYCODE_SHIFT_RIGHT] = VK_RSHIFT;
    mKeyMap[KEYCODE_CTRL_RIGHT] = VK_RCONTROL;
    mKeyMap[KEYCODE_ENTER] = VK_RETURN;
    // Android's DEL is the backspace key; the key that deletes forward is KEYCODE_FORWARD_DEL,
    // mapped to VK_DELETE below.
    mKeyMap[KEYCODE_DEL] = VK_BACK;
    // The VK_OEM numbers stand for these punctuation marks on a US layout; under another layout
    // the same key may type a different character.
    mKeyMap[KEYCODE_BACKSLASH] = VK_OEM_5;
    mKeyMap[KEYCODE_SLASH] = VK_OEM_2;
    mKeyMap[KEYCODE_GRAVE] = VK_OEM_3;
    mKeyMap[KEYCODE_MINUS] = VK_OEM_MINUS;
    // VK_OEM_PLUS is the key that carries both '=' and '+', so the unshifted press types '='.
    mKeyMap[KEYCODE_EQUALS] = VK_OEM_PLUS;
    mKeyMap[KEYCODE_LEFT_BRACKET] = VK_OEM_4;
    mKeyMap[KEYCODE_RIGHT_BRACKET] = VK_OEM_6;
    mKeyMap[KEYCODE_SEMICOLON] = VK_OEM_1;
    mKeyMap[KEYCODE_APOSTROPHE] = VK_OEM_7;
    mKeyMap[KEYCODE_COMMA] = VK_OEM_COMMA;
    mKeyMap[KEYCODE_PERIOD] = VK_OEM_PERIOD;
    mKeyMap[KEYCODE_MENU] = VK_APPS;
    mKeyMap[KEYCODE_SYSRQ] = VK_SNAPSHOT;
    mKeyMap[KEYCODE_SCROLL_LOCK] = VK_SCROLL;
    mKeyMap[KEYCODE_BREAK] = VK_PAUSE;
    mKeyMap[KEYCODE_INSERT] = VK_INSERT;
    mKeyMap[KEYCODE_FORWARD_DEL] = VK_DELETE;
    mKeyMap[KEYCODE_MOVE_HOME] = VK_HOME;
    mKeyMap[KEYCODE_MOVE_END] = VK_END;
    mKeyMap[KEYCODE_PAGE_UP] = VK_PRIOR;
    mKeyMap[KEYCODE_PAGE_DOWN] = VK_NEXT;
    mKeyMap[KEYCODE_SPACE] = VK_SPACE;
    mKeyMap[KEYCODE_DPAD_UP] = VK_UP;
    mKeyMap[KEYCODE_DPAD_DOWN] = VK_DOWN;
    mKeyMap[KEYCODE_DPAD_LEFT] = VK_LEFT;
    mKeyMap[KEYCODE_DPAD_RIGHT] = VK_RIGHT;
}

void KeyboardControllerWin32::keyDown(int keyCode) {
    sendKey(keyCode, false);
}

void KeyboardControllerWin32::keyUp(int keyCode) {
    sendKey(keyCode, true);
}

void KeyboardControllerWin32::sendKey(int keyCode, bool up) {
    // Looked up with find because operator[] would add an entry of 0 for an unknown code; a code
    // without a mapping is ignored, both down and up.
    auto found = mKeyMap.find(keyCode);
    if (found == mKeyMap.end())
        return;
    const WORD virtualKey = static_cast<WORD>(found->second);
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    // Without KEYEVENTF_SCANCODE the virtual key decides what is pressed; the scan code goes along
    // for programs that read it from the message.
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.time = 0;
    // No flag means a press, as there is no separate key-down flag.
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof(INPUT));
}

}  // namespace SenderPlatform
