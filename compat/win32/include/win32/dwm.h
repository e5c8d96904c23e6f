// The desktop window manager's window attributes.
#pragma once

#include "win32/base.h"

constexpr DWORD DWMWA_CLOAKED = 14;

HRESULT DwmGetWindowAttribute(HWND window, DWORD attribute, PVOID value, DWORD size);
