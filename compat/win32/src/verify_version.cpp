/*
 * Checks the system version against a caller's wishes, in the two steps of the Win32 API.
 * VerSetConditionMask packs a 3-bit comparison for each chosen field into a mask, and
 * VerifyVersionInfoW unpacks them and applies them to the version from the system backend. Both
 * find a field's place through conditionShift, so the two sides have to agree on it.
 */
#include "win32/verify_version.h"

#include "compat/win32/src/backends.h"

#include <tuple>

using namespace compat::win32;

namespace {

// The bit position of a field's 3-bit condition in the mask.
int conditionShift(DWORD type) {
    // Three bits for each step of the type bit above the lowest: type 0x8 is halved three times
    // and gives shift 9.
    int shift = 0;
    while (type > 1) {
        type >>= 1;
        shift += 3;
    }
    return shift;
}

BYTE conditionOf(ULONGLONG mask, DWORD type) {
    return static_cast<BYTE>((mask >> conditionShift(type)) & 0x7);
}

template <typename T>
bool holds(const T& actual, const T& wanted, BYTE condition) {
    switch (condition) {
    case VER_EQUAL: return actual == wanted;
    case VER_GREATER: return actual > wanted;
    case VER_GREATER_EQUAL: return actual >= wanted;
    case VER_LESS: return actual < wanted;
    case VER_LESS_EQUAL: return actual <= wanted;
    // A field whose condition was left at 0 in the mask ends here, so the check fails.
    default: return false;
    }
}

}  // namespace

ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition) {
    for (DWORD type = 1; type <= VER_PRODUCT_TYPE; type <<= 1) {
        if (typeMask & type) {
            const int shift = conditionShift(type);
            // The old condition is cleared first; setting a field twice would otherwise mix the
            // bits of both.
            conditionMask &= ~(ULONGLONG{0x7} << shift);
            conditionMask |= ULONGLONG{condition & 0x7u} << shift;
        }
    }
    return conditionMask;
}

BOOL VerifyVersionInfoW(OSVERSIONINFOEXW* info, DWORD typeMask, ULONGLONG conditionMask) {
    if (!info || typeMask == 0 || conditionMask == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const VersionRecord version = systemBackend().version();
    // Major, minor and service pack compare as one number with the first named field's condition.
    const DWORD versionFields = VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR | VER_SERVICEPACKMINOR;
    if (typeMask & versionFields) {
        DWORD first = VER_MAJORVERSION;
        for (DWORD type : {DWORD{VER_MAJORVERSION}, DWORD{VER_MINORVERSION}, DWORD{VER_SERVICEPACKMAJOR},
                           DWORD{VER_SERVICEPACKMINOR}}) {
            if (typeMask & type) {
                first = type;
                break;
            }
        }
        // Tuples compare from the left, so a later field counts only when the earlier ones are
        // equal. System 10.0 satisfies "at least 6.1" because 10 > 6 decides, although minor 0 is
        // below 1. Fields not named are 0 on both sides and have no effect.
        const auto actual = std::make_tuple(typeMask & VER_MAJORVERSION ? version.major : 0u,
                                            typeMask & VER_MINORVERSION ? version.minor : 0u, DWORD{0},
                                            DWORD{0});  // no service pack on either backend
        const auto wanted = std::make_tuple(typeMask & VER_MAJORVERSION ? info->dwMajorVersion : 0u,
                                            typeMask & VER_MINORVERSION ? info->dwMinorVersion : 0u,
                                            typeMask & VER_SERVICEPACKMAJOR ? DWORD{info->wServicePackMajor} : 0u,
                                            typeMask & VER_SERVICEPACKMINOR ? DWORD{info->wServicePackMinor} : 0u);
        if (!holds(actual, wanted, conditionOf(conditionMask, first))) {
            SetLastError(ERROR_OLD_WIN_VERSION);
            return FALSE;
        }
    }
    // The build has its own condition and is compared alone, so a higher major version doesn't
    // make up for a lower build.
    if ((typeMask & VER_BUILDNUMBER) &&
        !holds(version.build, info->dwBuildNumber, conditionOf(conditionMask, VER_BUILDNUMBER))) {
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    if ((typeMask & VER_PRODUCT_TYPE) &&
        !holds(BYTE{VER_NT_WORKSTATION}, info->wProductType, conditionOf(conditionMask, VER_PRODUCT_TYPE))) {
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    return TRUE;
}
