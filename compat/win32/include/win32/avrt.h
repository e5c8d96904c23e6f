// The multimedia class scheduler of "Avrt.dll": a thread joins a task class ("Pro Audio", ...)
// and may raise its priority within it. Reached through LoadLibraryW and GetProcAddress, as
// the program resolves them at run time.
//
// Linux: the registration is recorded and answered with a task handle; the thread's scheduling
// is left as it is (see win32/thread.h).
#pragma once

#include "win32/base.h"

enum AVRT_PRIORITY {
    AVRT_PRIORITY_VERYLOW = -2,
    AVRT_PRIORITY_LOW,
    AVRT_PRIORITY_NORMAL,
    AVRT_PRIORITY_HIGH,
    AVRT_PRIORITY_CRITICAL
};

// The types of the three functions as GetProcAddress answers them.
using PAvRevertMmThreadCharacteristics = BOOL (*)(HANDLE avrtHandle);
using PAvSetMmThreadCharacteristicsA = HANDLE (*)(LPCSTR taskName, LPDWORD taskIndex);
using PAvSetMmThreadPriority = BOOL (*)(HANDLE avrtHandle, AVRT_PRIORITY priority);

namespace compat::win32 {

// The module handle LoadLibraryW answers for "Avrt.dll", and its functions by name (null for an
// unknown one).
HMODULE avrtModule();
FARPROC avrtFunction(LPCSTR name);

}  // namespace compat::win32
