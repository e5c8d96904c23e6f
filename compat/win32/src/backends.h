// What each area of the layer asks of the backend beneath it. The API functions of an area
// call the backend that compat::win32::currentBackend() names through these interfaces; the
// Linux backend lives in src/linux/, the simulation in src/sim/.
#pragma once

#include "win32/base.h"
#include "win32/input.h"
#include "win32/pixels.h"
#include "win32/power.h"
#include "win32/window.h"

#include <optional>
#include <string>
#include <vector>

namespace compat::win32 {

class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    // Top-level windows, topmost first.
    virtual std::vector<HWND> topLevelWindows() = 0;
    // Called after the enumeration callback for a window has returned.
    virtual void enumerated(HWND) {}
    virtual bool exists(HWND window) = 0;
    // 0 when unknown.
    virtual DWORD processId(HWND window) = 0;
    virtual bool isVisible(HWND window) = 0;
    virtual bool isIconic(HWND window) = 0;
    virtual std::optional<std::wstring> title(HWND window) = 0;
    virtual std::optional<std::wstring> className(HWND window) = 0;
    virtual HWND owner(HWND window) = 0;
    virtual LONG exStyle(HWND window) = 0;
    virtual bool answers(HWND window, UINT timeoutMs) = 0;
    // Icons stay owned by the layer (they belong to the window).
    virtual HICON bigIcon(HWND window) = 0;
    virtual HICON classIcon(HWND window) = 0;
    virtual std::optional<RECT> rect(HWND window) = 0;
    // Draws the window's current picture with its top-left corner at (0, 0) of target.
    virtual bool render(HWND window, PixelImage& target) = 0;
    virtual bool show(HWND window, int command) = 0;
    virtual bool flash(const FLASHWINFO& info) = 0;
    // None when the attribute cannot be read.
    virtual std::optional<bool> cloaked(HWND window) = 0;
};

struct ProcessRecord {
    DWORD id = 0;
    DWORD parentId = 0;
    std::wstring exeFile;
};

class ProcessBackend {
public:
    virtual ~ProcessBackend() = default;
    virtual DWORD currentProcessId() = 0;
    virtual std::vector<ProcessRecord> processes() = 0;
    virtual bool exists(DWORD id) = 0;
    virtual std::optional<std::wstring> imagePath(DWORD id) = 0;
};

class InputBackend {
public:
    virtual ~InputBackend() = default;
    virtual bool sendMouse(const MOUSEINPUT& input) = 0;
    virtual bool sendKeyboard(const KEYBDINPUT& input) = 0;
    // The touch-injection functions of User32, null when absent.
    virtual FARPROC touchFunction(const std::string& name) = 0;
};

struct VersionRecord {
    DWORD major = 0;
    DWORD minor = 0;
    DWORD build = 0;
};

class SystemBackend {
public:
    virtual ~SystemBackend() = default;
    virtual VersionRecord version() = 0;
    virtual std::optional<std::string> profileFolder() = 0;
    // Answers the replaced state, 0 on failure.
    virtual EXECUTION_STATE setExecutionState(EXECUTION_STATE flags) = 0;
};

WindowBackend& windowBackend();
ProcessBackend& processBackend();
InputBackend& inputBackend();
SystemBackend& systemBackend();

namespace linux_backend {
WindowBackend& windows();
ProcessBackend& processes();
InputBackend& input();
SystemBackend& system();
}  // namespace linux_backend

namespace sim {
WindowBackend& windows();
ProcessBackend& processes();
InputBackend& input();
SystemBackend& system();
}  // namespace sim

}  // namespace compat::win32
