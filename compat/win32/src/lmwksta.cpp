/*
 * Answers a local workstation query with fixed names and the version from the system backend. The
 * result is a single heap block that the caller must return through NetApiBufferFree.
 */
#include "win32/lmwksta.h"

#include "compat/win32/src/backends.h"

#include <cstring>
#include <new>

using namespace compat::win32;

namespace {

// The record and its two texts live in one block, so that one free releases everything.
struct WkstaBlock {
    WKSTA_INFO_100 info;
    WCHAR computerName[64];
    WCHAR langroup[16];
};

}  // namespace

NET_API_STATUS NetWkstaGetInfo(LPWSTR serverName, DWORD level, BYTE** buffer) {
    if (!buffer || (serverName && serverName[0] != L'\0'))
        return ERROR_INVALID_PARAMETER;
    if (level != 100)
        return ERROR_INVALID_LEVEL;
    auto* block = new (std::nothrow) WkstaBlock{};
    if (!block)
        return ERROR_NOT_ENOUGH_MEMORY;
    const VersionRecord version = systemBackend().version();
    // The block starts zeroed, so copying at most 63 of 64 characters always leaves a terminator.
    std::wcsncpy(block->computerName, L"LOCALHOST", 63);
    std::wcsncpy(block->langroup, L"WORKGROUP", 15);
    block->info.wki100_platform_id = PLATFORM_ID_NT;
    // These pointers lead into the same block and become invalid when it is freed.
    block->info.wki100_computername = block->computerName;
    block->info.wki100_langroup = block->langroup;
    block->info.wki100_ver_major = version.major;
    block->info.wki100_ver_minor = version.minor;
    *buffer = reinterpret_cast<BYTE*>(block);
    return NERR_Success;
}

NET_API_STATUS NetApiBufferFree(LPVOID buffer) {
    delete static_cast<WkstaBlock*>(buffer);
    return NERR_Success;
}
