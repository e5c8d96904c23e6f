// The Linux backend's view of the keyboard for GetAsyncKeyState.
#pragma once

namespace compat::win32::linux_backend {

// Whether the key is down in the X server's keymap; false without a display or for a virtual
// key that has no key symbol here.
bool keyDown(int virtualKey);

}  // namespace compat::win32::linux_backend
