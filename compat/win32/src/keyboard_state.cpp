/*
 * Reports whether a key is down and whether it was pressed since the previous query of that key.
 * The simulation records a press as it happens, so a tap between two queries is still seen. On
 * Linux the press is inferred from the state at the previous query, so such a tap goes unnoticed.
 * Each of the two states has its own mutex, so queries may come from several threads.
 */
#include "win32/keyboard_state.h"

#include "compat/win32/src/keyboard_backend.h"
#include "win32/backend.h"

#include <array>
#include <mutex>

using namespace compat::win32;

namespace {

constexpr int kKeys = 256;

// What the previous queries saw, per backend: a key that is down now and was not down at the
// previous query of that key counts as pressed since then.
struct KeyMemory {
    std::mutex mutex;
    std::array<bool, kKeys> downAtLastQuery{};
};

KeyMemory& memory() {
    static KeyMemory keys;
    return keys;
}

struct SimKeyboard {
    std::mutex mutex;
    std::array<bool, kKeys> down{};
    std::array<bool, kKeys> pressedSinceQuery{};
};

SimKeyboard& simKeyboard() {
    static SimKeyboard keyboard;
    return keyboard;
}

}  // namespace

SHORT GetAsyncKeyState(int virtualKey) {
    if (virtualKey <= 0 || virtualKey >= kKeys)
        return 0;
    bool down = false;
    bool pressed = false;
    if (currentBackend() == Backend::Simulation) {
        SimKeyboard& keyboard = simKeyboard();
        std::lock_guard<std::mutex> lock(keyboard.mutex);
        down = keyboard.down[virtualKey];
        pressed = keyboard.pressedSinceQuery[virtualKey];
        // Reading uses up the mark: a key still held reports only the down bit next time, until
        // pressKey is called again.
        keyboard.pressedSinceQuery[virtualKey] = false;
    } else {
        down = linux_backend::keyDown(virtualKey);
        KeyMemory& keys = memory();
        std::lock_guard<std::mutex> lock(keys.mutex);
        // A key found down in three queries in a row gives pressed as true, false, false; it must
        // be seen up once before it counts again.
        pressed = down && !keys.downAtLastQuery[virtualKey];
        keys.downAtLastQuery[virtualKey] = down;
    }
    // 0x8000 is the sign bit of a SHORT, so a held key reads as negative; held and newly pressed
    // gives 0x8001.
    return static_cast<SHORT>((down ? 0x8000 : 0) | (pressed ? 0x0001 : 0));
}

namespace compat::win32::sim {

void pressKey(int virtualKey) {
    if (virtualKey <= 0 || virtualKey >= kKeys)
        return;
    SimKeyboard& keyboard = simKeyboard();
    std::lock_guard<std::mutex> lock(keyboard.mutex);
    keyboard.down[virtualKey] = true;
    keyboard.pressedSinceQuery[virtualKey] = true;
}

void releaseKey(int virtualKey) {
    if (virtualKey <= 0 || virtualKey >= kKeys)
        return;
    SimKeyboard& keyboard = simKeyboard();
    std::lock_guard<std::mutex> lock(keyboard.mutex);
    // The pressed mark is left alone, so the next query still reports a tap that is already over.
    keyboard.down[virtualKey] = false;
}

void resetKeyboard() {
    SimKeyboard& keyboard = simKeyboard();
    std::lock_guard<std::mutex> lock(keyboard.mutex);
    keyboard.down.fill(false);
    keyboard.pressedSinceQuery.fill(false);
}

}  // namespace compat::win32::sim
