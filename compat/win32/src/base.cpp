/*
 * Keeps one last-error value per thread, so a failure recorded on one thread is never seen on
 * another, and compares GUIDs field by field.
 */
#include "win32/base.h"

#include <cstring>

namespace {
thread_local DWORD tLastError = ERROR_SUCCESS;
}

bool IsEqualGUID(REFGUID a, REFGUID b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof(a.Data4)) == 0;
}

DWORD GetLastError() {
    return tLastError;
}

void SetLastError(DWORD error) {
    tLastError = error;
}
