// Mouse and keyboard input through the XTest extension. Touch injection has no counterpart
// here: its functions are reported absent.
#include "compat/win32/src/backends.h"
#include "compat/win32/src/linux/x11_connection.h"
#include "win32/input.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <map>

namespace compat::win32::linux_backend {
namespace {

// The X keysym of each virtual key the layer knows.
const std::map<WORD, KeySym>& keysyms() {
    // The lambda builds the table once, on first use, and it stays constant afterwards. Since each
    // call returns the same map, an iterator from one call can be compared with end() from
    // another, as sendKeyboard does.
    static const std::map<WORD, KeySym> table = [] {
        std::map<WORD, KeySym> keys = {
            {VK_BACK, XK_BackSpace},
            {VK_TAB, XK_Tab},
            {VK_RETURN, XK_Return},
            {VK_SHIFT, XK_Shift_L},
            {VK_CONTROL, XK_Control_L},
            {VK_MENU, XK_Alt_L},
            {VK_PAUSE, XK_Pause},
            {VK_CAPITAL, XK_Caps_Lock},
            {VK_ESCAPE, XK_Escape},
            {VK_SPACE, XK_space},
            {VK_PRIOR, XK_Prior},
            {VK_NEXT, XK_Next},
            {VK_END, XK_End},
            {VK_HOME, XK_Home},
            {VK_LEFT, XK_Left},
            {VK_UP, XK_Up},
            {VK_RIGHT, XK_Right},
            {VK_DOWN, XK_Down},
            {VK_SNAPSHOT, XK_Print},
            {VK_INSERT, XK_Insert},
            {VK_DELETE, XK_Delete},
            {VK_APPS, XK_Menu},
            {VK_MULTIPLY, XK_KP_Multiply},
            {VK_ADD, XK_KP_Add},
            {VK_SUBTRACT, XK_KP_Subtract},
            {VK_DECIMAL, XK_KP_Decimal},
            {VK_DIVIDE, XK_KP_Divide},
            {VK_NUMLOCK, XK_Num_Lock},
            {VK_SCROLL, XK_Scroll_Lock},
            {VK_LSHIFT, XK_Shift_L},
            {VK_RSHIFT, XK_Shift_R},
            {VK_LCONTROL, XK_Control_L},
            {VK_RCONTROL, XK_Control_R},
            {VK_LMENU, XK_Alt_L},
            {VK_RMENU, XK_Alt_R},
            {VK_OEM_1, XK_semicolon},
            {VK_OEM_PLUS, XK_equal},
            {VK_OEM_COMMA, XK_comma},
            {VK_OEM_MINUS, XK_minus},
            {VK_OEM_PERIOD, XK_period},
            {VK_OEM_2, XK_slash},
            {VK_OEM_3, XK_grave},
            {VK_OEM_4, XK_bracketleft},
            {VK_OEM_5, XK_backslash},
            {VK_OEM_6, XK_bracketright},
            {VK_OEM_7, XK_apostrophe},
        };
        // Digits run consecutively in both sets, so an offset is enough: i = 3 maps '3' to XK_3.
        for (WORD i = 0; i < 10; ++i)
            keys[static_cast<WORD>('0' + i)] = XK_0 + i;
        // Letters map to the lowercase keysyms, for example 'C' to XK_c. No Shift is added here,
        // so a capital needs its own VK_SHIFT input around the letter.
        for (WORD i = 0; i < 26; ++i)
            keys[static_cast<WORD>('A' + i)] = XK_a + i;
        // This covers F1 to F12. A key outside the table makes sendKeyboard return false.
        for (WORD i = 0; i < 12; ++i)
            keys[static_cast<WORD>(VK_F1 + i)] = XK_F1 + i;
        return keys;
    }();
    return table;
}

// The call requires all four output arguments, but only its yes or no answer matters here.
bool hasXTest(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) != 0;
}

class XTestInput : public InputBackend {
public:
    // Motion is issued before the buttons, so an input that carries both clicks at the new
    // position.
    bool sendMouse(const MOUSEINPUT& input) override {
        return X11Connection::instance().with<bool>(
            [&input](Display* d) {
                if (!hasXTest(d))
                    return false;
                const int screen = DefaultScreen(d);
                if ((input.dwFlags & MOUSEEVENTF_MOVE) != 0) {
                    int x = input.dx;
                    int y = input.dy;
                    // Absolute coordinates are clamped and then scaled. On a screen 1920 wide,
                    // 32768 gives 960 and 65535 gives 1919, the last pixel; dividing by 65536
                    // keeps the result below the width. The product is widened first because it
                    // can exceed 32 bits on a screen wider than 32768.
                    if ((input.dwFlags & MOUSEEVENTF_ABSOLUTE) != 0) {
                        // 0 to 65535 spans the primary screen.
                        x = static_cast<int>(
                            (static_cast<long long>(std::clamp<LONG>(input.dx, 0, 65535)) * DisplayWidth(d, screen)) /
                            65536);
                        y = static_cast<int>(
                            (static_cast<long long>(std::clamp<LONG>(input.dy, 0, 65535)) * DisplayHeight(d, screen)) /
                            65536);
                        XTestFakeMotionEvent(d, screen, x, y, CurrentTime);
                    } else {
                        // Here dx and dy are offsets from the present pointer position and are
                        // passed on unscaled.
                        XTestFakeRelativeMotionEvent(d, x, y, CurrentTime);
                    }
                }
                // X numbers the left, middle and right buttons 1, 2 and 3. Each press stands
                // before its release, so an input with both LEFTDOWN and LEFTUP becomes a full
                // click in the right order.
                const struct {
                    DWORD flag;
                    unsigned int button;
                    bool press;
                } buttons[] = {
                    {MOUSEEVENTF_LEFTDOWN, 1, true},   {MOUSEEVENTF_LEFTUP, 1, false},
                    {MOUSEEVENTF_MIDDLEDOWN, 2, true}, {MOUSEEVENTF_MIDDLEUP, 2, false},
                    {MOUSEEVENTF_RIGHTDOWN, 3, true},  {MOUSEEVENTF_RIGHTUP, 3, false},
                };
                for (const auto& b : buttons) {
                    if ((input.dwFlags & b.flag) != 0)
                        XTestFakeButtonEvent(d, b.button, b.press ? True : False, CurrentTime);
                }
                // Xlib queues requests and reports server errors separately, so success is judged
                // by takeErrors once all the events have been issued.
                return X11Connection::instance().takeErrors(d) == 0;
            },
            false);
    }

    // The virtual key is looked up before the connection is used, so an unknown key fails without
    // any X traffic.
    bool sendKeyboard(const KEYBDINPUT& input) override {
        auto keysym = keysyms().find(input.wVk);
        if (keysym == keysyms().end())
            return false;
        const KeySym symbol = keysym->second;
        return X11Connection::instance().with<bool>(
            [&input, symbol](Display* d) {
                if (!hasXTest(d))
                    return false;
                // The keycode depends on the server's current keyboard mapping, so it is looked up
                // for each event. Zero means that no key carries the symbol.
                const KeyCode code = XKeysymToKeycode(d, symbol);
                if (code == 0)
                    return false;
                // One call sends one half of a keystroke: a press unless KEYEVENTF_KEYUP is set.
                // The caller has to send the release as a second input.
                XTestFakeKeyEvent(d, code, (input.dwFlags & KEYEVENTF_KEYUP) != 0 ? False : True, CurrentTime);
                return X11Connection::instance().takeErrors(d) == 0;
            },
            false);
    }

    FARPROC touchFunction(const std::string&) override { return nullptr; }
};

}  // namespace

InputBackend& input() {
    static XTestInput backend;
    return backend;
}

}  // namespace compat::win32::linux_backend
