/*
 * Offers the multimedia task functions without opening a library file. LoadLibraryW answers a
 * fixed handle, and avrtFunction turns a function's name into its address. A caller registers a
 * task to get a handle, may set a priority through it, and ends by reverting it, which closes the
 * handle. The priority is only stored in the task object; no thread's scheduling is changed here.
 */
#include "win32/avrt.h"

#include "win32/kernel_object.h"
#include "win32/library.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwctype>
#include <memory>
#include <string>

using namespace compat::win32;

namespace {

// A marker that is only compared and handed out; nothing here reads through it.
HMODULE const kAvrt = reinterpret_cast<HMODULE>(std::uintptr_t{0x7FFD0000});
// Loads not yet matched by FreeLibrary, which succeeds only while this is above zero.
std::atomic<int> gAvrtLoads{0};

class MmTask : public KernelObject {
public:
    explicit MmTask(std::string name) : taskName(std::move(name)) {}
    const std::string taskName;
    std::atomic<int> priority{AVRT_PRIORITY_NORMAL};
};

const char* const kTaskNames[] = {"Audio",    "Capture",   "Distribution",  "Games",
                                  "Playback", "Pro Audio", "Window Manager"};

HANDLE avSetMmThreadCharacteristicsA(LPCSTR taskName, LPDWORD taskIndex) {
    if (!taskName || !taskIndex) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The comparison is exact, case included: "Pro Audio" is accepted, "pro audio" is refused.
    const bool known = std::any_of(std::begin(kTaskNames), std::end(kTaskNames),
                                   [taskName](const char* name) { return std::strcmp(name, taskName) == 0; });
    if (!known) {
        SetLastError(1552);  // ERROR_INVALID_TASK_NAME
        return nullptr;
    }
    static std::atomic<DWORD> nextIndex{1};
    // An index of 0 asks for a new one: the first such call receives 1, the next 2. Any other
    // value is kept, which lets a caller reuse the index it got earlier.
    if (*taskIndex == 0)
        *taskIndex = nextIndex.fetch_add(1);
    return makeHandle(std::make_shared<MmTask>(taskName));
}

BOOL avSetMmThreadPriority(HANDLE avrtHandle, AVRT_PRIORITY priority) {
    auto task = objectAs<MmTask>(avrtHandle);
    if (!task || priority < AVRT_PRIORITY_VERYLOW || priority > AVRT_PRIORITY_CRITICAL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    task->priority.store(priority);
    return TRUE;
}

BOOL avRevertMmThreadCharacteristics(HANDLE avrtHandle) {
    // Checked before closing, so that a handle without a task behind it is refused and not closed.
    if (!objectAs<MmTask>(avrtHandle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(avrtHandle);
}

}  // namespace

namespace compat::win32 {

HMODULE avrtModule() {
    return kAvrt;
}

FARPROC avrtFunction(LPCSTR name) {
    if (!name)
        return nullptr;
    if (std::strcmp(name, "AvSetMmThreadCharacteristicsA") == 0)
        return reinterpret_cast<FARPROC>(&avSetMmThreadCharacteristicsA);
    if (std::strcmp(name, "AvSetMmThreadPriority") == 0)
        return reinterpret_cast<FARPROC>(&avSetMmThreadPriority);
    if (std::strcmp(name, "AvRevertMmThreadCharacteristics") == 0)
        return reinterpret_cast<FARPROC>(&avRevertMmThreadCharacteristics);
    return nullptr;
}

}  // namespace compat::win32

HMODULE LoadLibraryW(LPCWSTR fileName) {
    if (fileName) {
        std::wstring name(fileName);
        std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return std::towlower(c); });
        // The name is in lower case by now, so "AVRT.DLL" matches; a name with a folder in front
        // does not.
        if (name == L"avrt.dll" || name == L"avrt") {
            gAvrtLoads.fetch_add(1);
            return kAvrt;
        }
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
    if (module == kAvrt && gAvrtLoads.load() > 0) {
        gAvrtLoads.fetch_sub(1);
        return TRUE;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
