// The simulation's displays, cursor and performance counter.
#include "win32/simulation.h"

#include "compat/win32/src/display_backends.h"

#include <map>
#include <mutex>

namespace compat::win32::sim {
namespace {

// The display backend, the clock and the Simulation setters all share this state and take its
// mutex for each access.
struct DisplayState {
    std::mutex mutex;
    std::vector<DisplaySpec> displays;
    std::map<HCURSOR, CursorImage> shapes;
    std::uintptr_t nextShape = 0x50000000;
    CursorSpec cursor;
    DWORD cursorError = ERROR_SUCCESS;
    LONGLONG counter = 0;
    LONGLONG frequency = 10000000;

    // The caller must hold the mutex, except while the state is being created. nextShape is not
    // reset, so cursor handles from before a reset are not given out again.
    void restoreDefaults() {
        displays = {DisplaySpec{}};
        shapes.clear();
        cursor = CursorSpec{};
        cursorError = ERROR_SUCCESS;
        counter = 0;
        frequency = 10000000;
    }
};

// The state is created on first use and never deleted, so it remains usable while other static
// objects are being destroyed.
DisplayState& state() {
    static DisplayState* s = [] {
        auto* created = new DisplayState;
        created->restoreDefaults();
        return created;
    }();
    return *s;
}

class SimDisplays : public DisplayBackend {
public:
    std::vector<DisplayRecord> displays() override {
        DisplayState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        std::vector<DisplayRecord> result;
        for (std::size_t i = 0; i < s.displays.size(); ++i) {
            DisplayRecord record;
            // Names count from 1 in list order, so index 0 becomes DISPLAY1.
            record.deviceName = L"\\\\.\\DISPLAY" + std::to_wstring(i + 1);
            record.description = L"Simulated display";
            record.rect = s.displays[i].rect;
            record.primary = s.displays[i].primary;
            result.push_back(record);
        }
        return result;
    }

    std::optional<CursorRecord> cursor() override {
        DisplayState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // A configured error replaces the cursor on every call until it is set back to
        // ERROR_SUCCESS or the simulation is reset.
        if (s.cursorError != ERROR_SUCCESS) {
            SetLastError(s.cursorError);
            return std::nullopt;
        }
        return CursorRecord{s.cursor.flags, s.cursor.shape, s.cursor.position};
    }

    // The image is returned as a copy, so it stays valid after the lock is released and the shapes
    // change.
    std::optional<CursorImage> cursorImage(HCURSOR cursor) override {
        DisplayState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.shapes.find(cursor);
        if (it == s.shapes.end())
            return std::nullopt;
        return it->second;
    }
};

// Time stands still unless a Simulation method moves it. At the default frequency, advancing by
// 5,000,000 ticks reads as half a second.
class SimClock : public ClockBackend {
public:
    LONGLONG counter() override {
        std::lock_guard<std::mutex> lock(state().mutex);
        return state().counter;
    }
    LONGLONG frequency() override {
        std::lock_guard<std::mutex> lock(state().mutex);
        return state().frequency;
    }
};

}  // namespace

DisplayBackend& displays() {
    static SimDisplays backend;
    return backend;
}

ClockBackend& clock() {
    static SimClock backend;
    return backend;
}

// The mutex is not recursive, so the caller must not already hold it.
void resetDisplays() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().restoreDefaults();
}

void Simulation::setDisplays(const std::vector<DisplaySpec>& displays) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().displays = displays;
}

HCURSOR Simulation::addCursorShape(const PixelImage& image, POINT hotspot) {
    DisplayState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The step comes before the use, so the first handle is 0x50000004 and the next 0x50000008.
    s.nextShape += 4;
    const HCURSOR handle = reinterpret_cast<HCURSOR>(s.nextShape);
    s.shapes[handle] = CursorImage{image, hotspot};
    return handle;
}

// The shape handle is not checked here. cursorImage finds a picture for it only if addCursorShape
// issued it since the last reset.
void Simulation::setCursor(const CursorSpec& cursor) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().cursor = cursor;
}

void Simulation::setCursorInfoError(DWORD error) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().cursorError = error;
}

void Simulation::setPerformanceCounter(LONGLONG counter, LONGLONG frequency) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().counter = counter;
    state().frequency = frequency;
}

void Simulation::advancePerformanceCounter(LONGLONG ticks) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().counter += ticks;
}

}  // namespace compat::win32::sim
