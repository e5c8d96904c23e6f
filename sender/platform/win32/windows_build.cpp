/*
 * Takes the build number out of the packed GetVersion() value after testing its bit 31.
 */
#include "sender/platform/win32/windows_build.h"

#include "win32/version.h"

namespace SenderPlatform {

unsigned long windowsBuildNumber() {
    const DWORD version = GetVersion();
    if ((version & 0x80000000u) != 0)
        return 0;
    return HIWORD(version);
}

}  // namespace SenderPlatform
