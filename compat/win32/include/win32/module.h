// Loaded modules and functions looked up at run time.
#pragma once

#include "win32/base.h"

// Only "User32.dll" (any case) is known; other names answer null.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
// Null when the module does not offer the function here.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
