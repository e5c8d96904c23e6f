// The Windows version that the layer reports.
//
// The Linux backend reports 6.1, build 7601: it offers none of the facilities that came with
// later versions (touch injection, cloaked windows), so code that asks for them by version
// finds them absent. The simulation reports whatever the test sets.
#pragma once

#include "win32/base.h"

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};

// Major version in the low byte, minor in the next byte, build number in the high word.
DWORD GetVersion();
BOOL GetVersionExW(OSVERSIONINFOW* info);
