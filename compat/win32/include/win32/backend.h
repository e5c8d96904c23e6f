// The run-time choice of what stands beneath the Windows interfaces of this layer.
//
// Linux: the real backend (X11 and its extensions, /proc, $HOME, the file system).
// Simulation: tables that tests fill and read (see win32/simulation.h).
// The choice is process-wide and may change at any time; every call of the layer reads it anew.
// The program never changes it; tests do, usually through compat::win32::sim::Scope.
#pragma once

#include <string>

namespace compat::win32 {

enum class Backend { Linux, Simulation };

void selectBackend(Backend backend);
Backend currentBackend();

// Windows-form paths ("C:\dir\file", "dir\file") become native ones: every backslash becomes
// "/", and a leading "C:" (any case) is replaced by the drive root. Other drive letters have
// no meaning here and map to the same root. A path without a drive is only re-slashed.
std::string toNativePath(const std::string& windowsPath);
// The folder that stands for drive C:, "/" unless a test moves it. No trailing "/" needed.
void setDriveRoot(const std::string& folder);
std::string driveRoot();

// The X display the Linux backend opens; empty means $DISPLAY. A change closes the open
// connection, the next call opens the new display. Other layers that open their own
// connection to the X server (screen capture) open the same display.
void setX11DisplayName(const std::string& name);
std::string x11DisplayName();

}  // namespace compat::win32
