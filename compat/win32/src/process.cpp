/*
 * Answers questions about processes with facts taken from the process backend. OpenProcess and
 * CreateToolhelp32Snapshot wrap objects in handles, and later calls get them back by type through
 * objectAs. A snapshot copies the process list once and keeps its own read position, so a walk is
 * not disturbed by processes that start or end meanwhile.
 */
#include "win32/process.h"
#include "win32/kernel_object.h"
#include "win32/toolhelp.h"

#include "compat/win32/src/backends.h"

#include <algorithm>
#include <cstring>

using namespace compat::win32;

namespace {

struct ProcessObject : KernelObject {
    DWORD id = 0;
};

struct SnapshotObject : KernelObject {
    std::vector<ProcessRecord> entries;
    std::size_t next = 0;
};

// The pseudo handle of this process, as GetCurrentProcess answers it.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

BOOL fillEntry(HANDLE snapshot, PROCESSENTRY32W* entry, bool first) {
    auto object = objectAs<SnapshotObject>(snapshot);
    // The caller must set dwSize before the call; a smaller value is refused before anything is
    // written.
    if (!object || !entry || entry->dwSize < sizeof(PROCESSENTRY32W)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Rewinding lets the same snapshot be walked again from the start.
    if (first)
        object->next = 0;
    if (object->next >= object->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    const ProcessRecord& record = object->entries[object->next++];
    entry->th32ProcessID = record.id;
    entry->th32ParentProcessID = record.parentId;
    // At most MAX_PATH - 1 characters are copied, which keeps room for the terminator; longer
    // names are cut.
    const std::size_t count = std::min<std::size_t>(record.exeFile.size(), MAX_PATH - 1);
    std::wmemcpy(entry->szExeFile, record.exeFile.data(), count);
    entry->szExeFile[count] = L'\0';
    return TRUE;
}

}  // namespace

DWORD GetCurrentProcessId() {
    return processBackend().currentProcessId();
}

HANDLE GetCurrentProcess() {
    return kCurrentProcess;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
    // Existence is checked only on opening. The handle stores just the id, so a later query can
    // still fail.
    if (!processBackend().exists(processId)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_shared<ProcessObject>();
    object->id = processId;
    return makeHandle(std::move(object));
}

BOOL QueryFullProcessImageNameW(HANDLE process, DWORD, LPWSTR exeName, PDWORD size) {
    if (!exeName || !size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD id = 0;
    // The pseudo handle has no ProcessObject behind it, so it is recognised before the lookup.
    if (process == kCurrentProcess) {
        id = processBackend().currentProcessId();
    } else if (auto object = objectAs<ProcessObject>(process)) {
        id = object->id;
    } else {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto path = processBackend().imagePath(id);
    if (!path) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // On entry the size includes the terminator, on success it does not: a path of 10 characters
    // needs 11 and reports 10.
    if (path->size() + 1 > *size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::wmemcpy(exeName, path->data(), path->size());
    exeName[path->size()] = L'\0';
    *size = static_cast<DWORD>(path->size());
    return TRUE;
}

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    if ((flags & TH32CS_SNAPPROCESS) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto snapshot = std::make_shared<SnapshotObject>();
    snapshot->entries = processBackend().processes();
    return makeHandle(std::move(snapshot));
}

BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry) {
    return fillEntry(snapshot, entry, true);
}

BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry) {
    return fillEntry(snapshot, entry, false);
}
