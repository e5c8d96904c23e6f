/*
 * Answers whether a key, given by its Windows virtual-key code, is held down. The code becomes a
 * keysym, the keysym a keycode of the server, and the keycode picks one bit of a keymap shared by
 * all callers. The keymap is read again once it is too old; after a failed read, queries answer
 * false until the retry delay has passed. The snapshot's mutex is held while the connection's is
 * taken, so work running under the connection's lock must not call keyDown.
 */
#include "compat/win32/src/keyboard_backend.h"

#include "compat/win32/src/linux/x11_connection.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <array>
#include <chrono>
#include <mutex>

namespace compat::win32::linux_backend {
namespace {

// A keymap read serves the queries of the next few milliseconds (a caller may ask for a hundred
// keys at once); without a display, the next attempt waits a second.
constexpr auto kSnapshotLife = std::chrono::milliseconds(5);
constexpr auto kRetryAfterFailure = std::chrono::seconds(1);

// Letters map to the lower-case keysyms, so 0x43 gives XK_a + 2, which is XK_c. The range 0x70 to
// 0x87 covers XK_F1 to XK_F24. NoSymbol makes keyDown answer false without asking the server.
KeySym keySymOf(int vk) {
    if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A))
        return vk >= 0x41 ? static_cast<KeySym>(XK_a + (vk - 0x41)) : static_cast<KeySym>(XK_0 + (vk - 0x30));
    if (vk >= 0x60 && vk <= 0x69)
        return static_cast<KeySym>(XK_KP_0 + (vk - 0x60));
    if (vk >= 0x70 && vk <= 0x87)
        return static_cast<KeySym>(XK_F1 + (vk - 0x70));
    switch (vk) {
    case 0x08: return XK_BackSpace;
    case 0x09: return XK_Tab;
    case 0x0D: return XK_Return;
    case 0x10: return XK_Shift_L;
    case 0x11: return XK_Control_L;
    case 0x12: return XK_Alt_L;
    case 0x1B: return XK_Escape;
    case 0x20: return XK_space;
    case 0x21: return XK_Prior;
    case 0x22: return XK_Next;
    case 0x23: return XK_End;
    case 0x24: return XK_Home;
    case 0x25: return XK_Left;
    case 0x26: return XK_Up;
    case 0x27: return XK_Right;
    case 0x28: return XK_Down;
    case 0x2C: return XK_Print;
    case 0x2D: return XK_Insert;
    case 0x2E: return XK_Delete;
    case 0x6A: return XK_KP_Multiply;
    case 0x6B: return XK_KP_Add;
    case 0x6D: return XK_KP_Subtract;
    case 0x6E: return XK_KP_Decimal;
    case 0x6F: return XK_KP_Divide;
    case 0x90: return XK_Num_Lock;
    default: return NoSymbol;
    }
}

struct Snapshot {
    std::mutex mutex;
    std::chrono::steady_clock::time_point takenAt{};
    std::chrono::steady_clock::time_point failedAt{};
    bool failed = false;
    std::array<char, 32> keymap{};
};

Snapshot& snapshot() {
    static Snapshot keys;
    return keys;
}

}  // namespace

bool keyDown(int virtualKey) {
    const KeySym symbol = keySymOf(virtualKey);
    if (symbol == NoSymbol)
        return false;
    Snapshot& keys = snapshot();
    std::lock_guard<std::mutex> lock(keys.mutex);
    const auto now = std::chrono::steady_clock::now();
    if (keys.failed && now - keys.failedAt < kRetryAfterFailure)
        return false;
    // The failed flag forces a new read once the retry delay is over, whatever the age of the
    // keymap.
    if (keys.failed || now - keys.takenAt >= kSnapshotLife) {
        std::array<char, 32> keymap{};
        Display* display = X11Connection::instance().with<Display*>(
            [&keymap](Display* open) {
                XQueryKeymap(open, keymap.data());
                return open;
            },
            nullptr);
        keys.failed = display == nullptr;
        keys.failedAt = now;
        keys.takenAt = now;
        keys.keymap = keymap;
        if (keys.failed)
            return false;
    }
    const KeyCode code =
        X11Connection::instance().with<KeyCode>([symbol](Display* open) { return XKeysymToKeycode(open, symbol); }, 0);
    // Each byte holds eight keycodes, lowest bit first: keycode 38 is bit 6 of byte 4. Code 0
    // means that the keyboard has no such key or that the display was lost since the keymap was
    // read.
    return code != 0 && (keys.keymap[code / 8] & (1 << (code % 8))) != 0;
}

}  // namespace compat::win32::linux_backend
