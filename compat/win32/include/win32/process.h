// Processes: this process, opening another one, its image path.
#pragma once

#include "win32/base.h"

constexpr DWORD PROCESS_ALL_ACCESS = 0x1FFFFF;
constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;

DWORD GetCurrentProcessId();
// A pseudo handle for this process; it needs no CloseHandle.
HANDLE GetCurrentProcess();
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
// The full path of the process's executable, in its native form. size holds the buffer's
// length in characters and receives the path's length without the terminating NUL.
BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, LPWSTR exeName, PDWORD size);
