/*
 * Finds the executable of the process that started this one: it walks a snapshot of the process
 * list to this process's own entry, then asks the system for the image path behind that entry's
 * parent id.
 */
#include "sender/app/upgrade_target.h"

#include "win32/kernel_object.h"
#include "win32/process.h"
#include "win32/toolhelp.h"

namespace {

constexpr DWORD kImagePathCharacters = 260;

}  // namespace

QString gWindowsUpgradeTarget;

QString parentProcessImagePath() {
    QString path;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return path;
    const DWORD self = GetCurrentProcessId();
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless dwSize holds the structure's size beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID != self)
            continue;
        HANDLE parent = OpenProcess(PROCESS_ALL_ACCESS, FALSE, entry.th32ParentProcessID);
        if (!parent)
            break;
        WCHAR buffer[kImagePathCharacters] = {};
        // Goes in as the buffer's capacity and comes back as the length written, without the
        // terminating null.
        DWORD size = kImagePathCharacters;
        if (QueryFullProcessImageNameW(parent, 0, buffer, &size))
            path = QString::fromWCharArray(buffer, static_cast<int>(size));
        CloseHandle(parent);
        break;
    }
    CloseHandle(snapshot);
    return path;
}
