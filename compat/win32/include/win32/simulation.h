// The simulation backend: the windows, processes, input devices and system facts that the
// layer's interfaces report while compat::win32::Backend::Simulation is selected. Tests fill
// its tables and read what the code under test did. Thread-safe.
#pragma once

#include "win32/backend.h"
#include "win32/base.h"
#include "win32/cursor.h"
#include "win32/input.h"
#include "win32/pixels.h"
#include "win32/power.h"
#include "win32/simulation_scope.h"
#include "win32/touch.h"
#include "win32/window.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace compat::win32::sim {

struct WindowSpec {
    DWORD processId = 1;
    std::wstring title;
    std::wstring className = L"SimWindow";
    HWND owner = nullptr;
    LONG exStyle = 0;
    bool visible = true;
    // Does not answer messages (SendMessageTimeoutW with SMTO_ABORTIFHUNG fails at once).
    bool hung = false;
    // DwmGetWindowAttribute(DWMWA_CLOAKED) reports it cloaked.
    bool cloaked = false;
    bool minimized = false;
    RECT rect{0, 0, 640, 480};
    // What PrintWindow renders: the whole window in this colour (0xAARRGGBB).
    std::uint32_t fill = 0xFF808080u;
    // What WM_GETICON with ICON_BIG answers and the class icon; the window does not own them.
    HICON bigIcon = nullptr;
    HICON classIcon = nullptr;
    // Removed from the table as soon as the EnumWindows callback for it has returned.
    bool closesDuringEnumeration = false;
};

struct DisplaySpec {
    // Position and size on the virtual screen.
    RECT rect{0, 0, 1920, 1080};
    bool primary = true;
};

// What GetCursorInfo answers.
struct CursorSpec {
    DWORD flags = CURSOR_SHOWING;
    HCURSOR shape = nullptr;
    POINT position{0, 0};
};

struct ProcessSpec {
    DWORD id = 0;
    DWORD parentId = 0;
    std::wstring exeFile;
    std::wstring imagePath;
};

// A call that asked for a user's attention.
struct WindowCall {
    enum class Kind { Show, Flash } kind;
    HWND window;
    // ShowWindow's command, or FlashWindowEx's flags.
    DWORD value;
    // FlashWindowEx's count and time-out.
    UINT count = 0;
    DWORD timeout = 0;
};

struct TouchInitialization {
    UINT32 maxCount;
    DWORD feedbackMode;
};

class Simulation {
public:
    static Simulation& instance();

    // Empties every table and restores the defaults: no windows, one process (id 1, parent 0,
    // "simulated.exe") that is the current one, version 10.0 build 19045, touch injection
    // present, profile folder "/home/sim", nothing recorded; one primary display of 1920 by
    // 1080 at (0, 0), a showing cursor at (0, 0) without a shape, the performance counter at 0
    // with a frequency of 10 MHz.
    void reset();

    // Windows are enumerated in the order they were added (the first is topmost).
    HWND addWindow(const WindowSpec& spec);
    void removeWindow(HWND window);
    void updateWindow(HWND window, const WindowSpec& spec);
    std::optional<WindowSpec> window(HWND window) const;

    void addProcess(const ProcessSpec& spec);
    void removeProcess(DWORD id);
    void setCurrentProcessId(DWORD id);

    void setVersion(DWORD major, DWORD minor, DWORD build);
    void setTouchInjectionAvailable(bool initialize, bool inject);
    // None: SHGetFolderPathA fails.
    void setProfileFolder(std::optional<std::string> folder);

    // Displays in the order EnumDisplayDevicesW lists them.
    void setDisplays(const std::vector<DisplaySpec>& displays);
    // A new cursor shape (premultiplied 0xAARRGGBB) and its hotspot.
    HCURSOR addCursorShape(const PixelImage& image, POINT hotspot);
    void setCursor(const CursorSpec& cursor);
    // GetCursorInfo fails with the error (ERROR_SUCCESS: it succeeds again).
    void setCursorInfoError(DWORD error);
    // The performance counter stands still until it is set or advanced.
    void setPerformanceCounter(LONGLONG counter, LONGLONG frequency);
    void advancePerformanceCounter(LONGLONG ticks);

    std::vector<INPUT> sentInputs() const;
    std::vector<TouchInitialization> touchInitializations() const;
    std::vector<std::vector<POINTER_TOUCH_INFO>> touchInjections() const;
    std::vector<WindowCall> windowCalls() const;
    EXECUTION_STATE executionState() const;
    void clearRecords();

private:
    Simulation() = default;
};

// Selects the simulation for the life of the scope, starting from a reset one; restores the
// Linux backend and resets the simulation at its end.
using Scope = SelectedSimulationScope<Simulation, Backend, Backend::Simulation, Backend::Linux>;

}  // namespace compat::win32::sim
