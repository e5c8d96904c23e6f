// Tool Help snapshots of the running processes.
#pragma once

#include "win32/base.h"

constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002;

struct PROCESSENTRY32W {
    DWORD dwSize;
    DWORD th32ProcessID;
    DWORD th32ParentProcessID;
    // The executable's file name without its folder.
    WCHAR szExeFile[MAX_PATH];
};

// A snapshot of the processes at this moment; INVALID_HANDLE_VALUE on failure. Close it with
// CloseHandle.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry);
BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry);
