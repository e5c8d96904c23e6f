// Modules loaded at run time. Only "Avrt.dll" (any case) is known; other names answer null with
// ERROR_FILE_NOT_FOUND. GetProcAddress (win32/module.h) finds the module's functions.
#pragma once

#include "win32/base.h"

HMODULE LoadLibraryW(LPCWSTR fileName);
BOOL FreeLibrary(HMODULE module);
