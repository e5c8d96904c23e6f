// GetAsyncKeyState: whether a virtual key is down now (bit 0x8000) and whether it went down
// since the previous query (bit 0x0001).
//
// Linux: the X server's keymap (XQueryKeymap), read at most once every few milliseconds and not
// at all while no display can be opened (then every key is up). Simulation: keys that tests press.
#pragma once

#include "win32/base.h"

SHORT GetAsyncKeyState(int virtualKey);

namespace compat::win32::sim {

// The simulation's keyboard: a press sets the key down and marks it pressed since the previous
// query; a release only sets it up. resetKeyboard lifts every key and forgets every press.
void pressKey(int virtualKey);
void releaseKey(int virtualKey);
void resetKeyboard();

}  // namespace compat::win32::sim
