// NetWkstaGetInfo: the workstation's platform and Windows version (information level 100 only).
// The version is the one the layer reports everywhere (win32/version.h).
#pragma once

#include "win32/base.h"

using NET_API_STATUS = DWORD;
constexpr NET_API_STATUS NERR_Success = 0;
constexpr NET_API_STATUS ERROR_INVALID_LEVEL = 124;

constexpr DWORD PLATFORM_ID_NT = 500;

struct WKSTA_INFO_100 {
    DWORD wki100_platform_id;
    LPWSTR wki100_computername;
    LPWSTR wki100_langroup;
    DWORD wki100_ver_major;
    DWORD wki100_ver_minor;
};
using LPWKSTA_INFO_100 = WKSTA_INFO_100*;

// serverName null: the local computer (any other is refused with ERROR_INVALID_PARAMETER).
// The buffer is freed with NetApiBufferFree.
NET_API_STATUS NetWkstaGetInfo(LPWSTR serverName, DWORD level, BYTE** buffer);
NET_API_STATUS NetApiBufferFree(LPVOID buffer);
