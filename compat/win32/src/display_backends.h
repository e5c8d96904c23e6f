// What the display, cursor and performance-counter areas ask of the backend beneath them
// (beside backends.h, which holds the other areas).
#pragma once

#include "win32/base.h"
#include "win32/cursor.h"

#include <optional>
#include <string>
#include <vector>

namespace compat::win32 {

struct DisplayRecord {
    std::wstring deviceName;
    std::wstring description;
    // Position and size on the virtual screen.
    RECT rect{0, 0, 0, 0};
    bool primary = false;
    DWORD bitsPerPixel = 32;
};

struct CursorRecord {
    DWORD flags = 0;
    HCURSOR shape = nullptr;
    POINT position{0, 0};
};

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    // In the order EnumDisplayDevicesW lists them.
    virtual std::vector<DisplayRecord> displays() = 0;
    // None when the cursor cannot be read; the last error is then set.
    virtual std::optional<CursorRecord> cursor() = 0;
    virtual std::optional<CursorImage> cursorImage(HCURSOR cursor) = 0;
};

class ClockBackend {
public:
    virtual ~ClockBackend() = default;
    virtual LONGLONG counter() = 0;
    virtual LONGLONG frequency() = 0;
};

DisplayBackend& displayBackend();
ClockBackend& clockBackend();

namespace linux_backend {
DisplayBackend& displays();
ClockBackend& clock();
}  // namespace linux_backend

namespace sim {
DisplayBackend& displays();
ClockBackend& clock();
// Called by Simulation::reset.
void resetDisplays();
}  // namespace sim

}  // namespace compat::win32
