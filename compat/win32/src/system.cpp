/*
 * Answers module, version, profile-folder, file and power queries, largely by handing them to the
 * input and system backends. GetModuleHandleW and GetProcAddress work as a pair: the first gives
 * out a marker handle, and the second compares against it to choose where a function is looked up.
 */
#include "win32/avrt.h"
#include "win32/module.h"
#include "win32/power.h"
#include "win32/shell.h"
#include "win32/version.h"

#include "compat/win32/src/backends.h"
#include "win32/backend.h"

#include <sys/stat.h>
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>

using namespace compat::win32;

namespace {

// Serves as a value for GetProcAddress to compare with; nothing here reads memory through it.
HMODULE const kUser32 = reinterpret_cast<HMODULE>(std::uintptr_t{0x7FFE0000});

}  // namespace

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (!moduleName)
        return nullptr;
    std::wstring name(moduleName);
    // Lower-cased so that the lookup ignores case, as module names do on Windows.
    std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return std::towlower(c); });
    if (name == L"user32.dll" || name == L"user32")
        return kUser32;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    FARPROC function = nullptr;
    if (module == kUser32 && procName)
        function = inputBackend().touchFunction(procName);
    else if (module == avrtModule())
        function = avrtFunction(procName);
    if (!function)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return function;
}

DWORD GetVersion() {
    const VersionRecord version = systemBackend().version();
    // Major goes in the lowest byte, minor in the next and the build in the upper half: 10.0 build
    // 19045 (0x4A65) gives 0x4A65000A.
    return (version.major & 0xFF) | ((version.minor & 0xFF) << 8) | ((version.build & 0xFFFF) << 16);
}

BOOL GetVersionExW(OSVERSIONINFOW* info) {
    // A larger record passes too, but only the base fields are filled.
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const VersionRecord version = systemBackend().version();
    info->dwMajorVersion = version.major;
    info->dwMinorVersion = version.minor;
    info->dwBuildNumber = version.build;
    info->dwPlatformId = 2;
    info->szCSDVersion[0] = L'\0';
    return TRUE;
}

HRESULT SHGetFolderPathA(HWND, int folder, HANDLE, DWORD, LPSTR path) {
    if (!path || folder != CSIDL_PROFILE)
        return E_INVALIDARG;
    auto profile = systemBackend().profileFolder();
    // A path of MAX_PATH characters would leave no room for the terminating NUL, which the copy
    // below includes.
    if (!profile || profile->empty() || profile->size() >= MAX_PATH)
        return E_FAIL;
    std::memcpy(path, profile->c_str(), profile->size() + 1);
    return S_OK;
}

BOOL PathFileExistsA(LPCSTR path) {
    if (!path)
        return FALSE;
    struct stat info {};
    return ::stat(toNativePath(path).c_str(), &info) == 0 ? TRUE : FALSE;
}

EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags) {
    return systemBackend().setExecutionState(flags);
}
