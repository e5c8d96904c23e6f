// Shell folders and file tests. Paths given to these functions may be in the Windows form;
// the layer translates them (compat::win32::toNativePath).
#pragma once

#include "win32/base.h"

constexpr int CSIDL_PROFILE = 0x0028;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;

// CSIDL_PROFILE: the user's home folder in its native form, at most MAX_PATH characters with
// the NUL. Other folders are not known here and answer E_INVALIDARG.
HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, LPSTR path);
BOOL PathFileExistsA(LPCSTR path);
