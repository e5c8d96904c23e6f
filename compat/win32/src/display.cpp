/*
 * Answers display, cursor and performance-counter queries from the backend that is current at the
 * moment of the call, simulation or Linux. Nothing is cached here: each display query fetches a
 * fresh list of records and works from that copy, so two calls in a row can see different layouts.
 * Structures that carry a size field are checked against it before anything is written to them.
 */
#include "win32/display.h"
#include "win32/cursor.h"
#include "win32/performance_counter.h"

#include "compat/win32/src/display_backends.h"
#include "win32/backend.h"

#include <algorithm>
#include <cwchar>

using namespace compat::win32;

namespace compat::win32 {

DisplayBackend& displayBackend() {
    return currentBackend() == Backend::Simulation ? sim::displays() : linux_backend::displays();
}

ClockBackend& clockBackend() {
    return currentBackend() == Backend::Simulation ? sim::clock() : linux_backend::clock();
}

std::optional<CursorImage> cursorImage(HCURSOR cursor) {
    return displayBackend().cursorImage(cursor);
}

}  // namespace compat::win32

namespace {

template <std::size_t N>
void copyName(WCHAR (&target)[N], const std::wstring& source) {
    // Leaves room for the terminator: with N = 32, a name of 40 characters keeps its first 31.
    const std::size_t count = std::min(source.size(), N - 1);
    std::wmemcpy(target, source.data(), count);
    target[count] = L'\0';
}

// Falls back to the first display when none is marked primary, so the result is empty only for an
// empty list.
std::optional<DisplayRecord> primaryDisplay(const std::vector<DisplayRecord>& displays) {
    auto it = std::find_if(displays.begin(), displays.end(), [](const DisplayRecord& d) { return d.primary; });
    if (it != displays.end())
        return *it;
    if (!displays.empty())
        return displays.front();
    return std::nullopt;
}

}  // namespace

int GetSystemMetrics(int index) {
    const std::vector<DisplayRecord> displays = displayBackend().displays();
    if (index == SM_CMONITORS)
        return static_cast<int>(displays.size());
    if (displays.empty())
        return 0;
    if (index == SM_CXSCREEN || index == SM_CYSCREEN) {
        // The dereference relies on the check for an empty list above.
        const RECT rect = primaryDisplay(displays)->rect;
        return index == SM_CXSCREEN ? rect.right - rect.left : rect.bottom - rect.top;
    }
    // Grows a bounding box from the first display, not from zeros, since a layout that does not
    // touch the origin would otherwise be stretched to it. Displays spanning 0 to 1920 and -1280
    // to 0 give left = -1280 and right = 1920, so the virtual width is 3200.
    RECT all = displays.front().rect;
    for (const DisplayRecord& d : displays) {
        all.left = std::min(all.left, d.rect.left);
        all.top = std::min(all.top, d.rect.top);
        all.right = std::max(all.right, d.rect.right);
        all.bottom = std::max(all.bottom, d.rect.bottom);
    }
    switch (index) {
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return all.right - all.left;
    case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
    default: return 0;
    }
}

BOOL EnumDisplayDevicesW(LPCWSTR device, DWORD deviceIndex, DISPLAY_DEVICEW* displayDevice, DWORD) {
    // Displays are listed by index only; asking for the monitors of a named device fails as a bad
    // parameter, and cb must match exactly.
    if (device || !displayDevice || displayDevice->cb != sizeof(DISPLAY_DEVICEW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<DisplayRecord> displays = displayBackend().displays();
    // Running past the end is how a caller's loop over the indexes finishes, so the last error is
    // left as it was.
    if (deviceIndex >= displays.size())
        return FALSE;
    const DisplayRecord& d = displays[deviceIndex];
    copyName(displayDevice->DeviceName, d.deviceName);
    copyName(displayDevice->DeviceString, d.description);
    copyName(displayDevice->DeviceID, d.deviceName);
    copyName(displayDevice->DeviceKey, d.deviceName);
    displayDevice->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (d.primary ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
    return TRUE;
}

BOOL EnumDisplaySettingsExW(LPCWSTR deviceName, DWORD modeNum, DEVMODEW* devMode, DWORD) {
    // A dmSize larger than the structure is accepted, unlike cb in EnumDisplayDevicesW. The
    // current mode is the only one served; stepping through modes by number is refused.
    if (!devMode || devMode->dmSize < sizeof(DEVMODEW) || modeNum != ENUM_CURRENT_SETTINGS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<DisplayRecord> displays = displayBackend().displays();
    std::optional<DisplayRecord> found;
    // A null name selects the primary display, or the first one if none is marked.
    if (!deviceName) {
        found = primaryDisplay(displays);
    } else {
        auto it = std::find_if(displays.begin(), displays.end(),
                               [deviceName](const DisplayRecord& d) { return d.deviceName == deviceName; });
        if (it != displays.end())
            found = *it;
    }
    if (!found) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    copyName(devMode->dmDeviceName, found->deviceName);
    devMode->dmFields = DM_POSITION | DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    // The position can be negative for a display to the left of or above the origin.
    devMode->dmPosition = POINTL{found->rect.left, found->rect.top};
    devMode->dmDisplayOrientation = 0;
    devMode->dmBitsPerPel = found->bitsPerPixel;
    devMode->dmPelsWidth = static_cast<DWORD>(found->rect.right - found->rect.left);
    devMode->dmPelsHeight = static_cast<DWORD>(found->rect.bottom - found->rect.top);
    devMode->dmDisplayFlags = 0;
    devMode->dmDisplayFrequency = 0;
    return TRUE;
}

BOOL GetCursorInfo(CURSORINFO* info) {
    if (!info || info->cbSize != sizeof(CURSORINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // An empty result returns without SetLastError because the backend has already set the reason,
    // which must not be overwritten.
    auto cursor = displayBackend().cursor();
    if (!cursor)
        return FALSE;
    info->flags = cursor->flags;
    info->hCursor = cursor->shape;
    info->ptScreenPos = cursor->position;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count)
        return FALSE;
    count->QuadPart = clockBackend().counter();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency)
        return FALSE;
    // Counter and frequency come from the same clock backend, so a difference of counts divided by
    // this value is in seconds, provided the backend is not switched in between.
    frequency->QuadPart = clockBackend().frequency();
    return TRUE;
}
