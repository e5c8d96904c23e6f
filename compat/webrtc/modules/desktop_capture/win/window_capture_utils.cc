/*
 * Lists the windows that can be offered for capture and answers visibility questions about single
 * windows. GetWindowList packs its filters and the output list into a ListContext, and EnumWindows
 * passes that to addWindow for each top-level window. Windows are appended in enumeration order,
 * and entries already in the list are kept.
 */
#include "modules/desktop_capture/win/window_capture_utils.h"

#include <string>

#include "win32/dwm.h"
#include "win32/process.h"

namespace webrtc {
namespace {

// Applies to each window separately, so several hung windows add up their waits.
const UINT kResponsivenessTimeoutMs = 50;

struct ListContext {
    int flags;
    LONG exStyleFilters;
    DWORD currentProcess;
    DesktopCapturer::SourceList* list;
};

// Encodes each wchar_t as UTF-8, choosing one to four bytes by its value. For example 0xE9 takes
// the two-byte branch: 0xC0 | 3 gives 0xC3 and 0x80 | 0x29 gives 0xA9.
std::string narrow(const std::wstring& text) {
    std::string result;
    for (wchar_t c : text) {
        const auto code = static_cast<uint32_t>(c);
        if (code < 0x80) {
            result.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (code >> 6)));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            result.push_back(static_cast<char>(0xE0 | (code >> 12)));
            result.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | (code >> 18)));
            result.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return result;
}

// Rejected windows also return TRUE, because FALSE would end the enumeration and lose the windows
// after them.
BOOL addWindow(HWND window, LPARAM param) {
    auto* context = reinterpret_cast<ListContext*>(param);
    if (!IsWindowVisible(window)) {
        return TRUE;
    }
    const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
    if ((exStyle & context->exStyleFilters) != 0 || (exStyle & WS_EX_TOOLWINDOW) != 0) {
        return TRUE;
    }
    if (GetWindow(window, GW_OWNER) && (exStyle & WS_EX_APPWINDOW) == 0) {
        return TRUE;
    }
    if (context->flags & kIgnoreCurrentProcessWindows) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == context->currentProcess) {
            return TRUE;
        }
    }
    if (context->flags & kIgnoreUnresponsive) {
        DWORD_PTR result = 0;
        // WM_NULL asks nothing of the window, so this only tests whether its thread answers in
        // time.
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kResponsivenessTimeoutMs, &result)) {
            return TRUE;
        }
    }
    const int length = GetWindowTextLengthW(window);
    // The extra element holds the terminating null that GetWindowTextW writes. Resizing to the
    // returned count drops it, and also copes with a title that became shorter between the two
    // calls.
    std::wstring title(static_cast<size_t>(length) + 1, L'\0');
    title.resize(static_cast<size_t>(GetWindowTextW(window, &title[0], length + 1)));
    if ((context->flags & kIgnoreUntitled) && title.empty()) {
        return TRUE;
    }
    DesktopCapturer::Source source;
    source.id = reinterpret_cast<WindowId>(window);
    source.title = narrow(title);
    context->list->push_back(source);
    return TRUE;
}

}  // namespace

bool GetWindowList(int flags, DesktopCapturer::SourceList* windows, LONG ex_style_filters) {
    if (!windows) {
        return false;
    }
    // The context can live on the stack because EnumWindows makes its callbacks before it returns.
    ListContext context{flags, ex_style_filters, GetCurrentProcessId(), windows};
    return EnumWindows(addWindow, reinterpret_cast<LPARAM>(&context)) != FALSE;
}

WindowCaptureHelperWin::WindowCaptureHelperWin() = default;
WindowCaptureHelperWin::~WindowCaptureHelperWin() = default;

bool WindowCaptureHelperWin::IsWindowVisibleOnCurrentDesktop(HWND hwnd) {
    return !IsIconic(hwnd) && !IsWindowCloaked(hwnd);
}

// A failed query counts as not cloaked.
bool WindowCaptureHelperWin::IsWindowCloaked(HWND hwnd) {
    DWORD cloaked = 0;
    return SUCCEEDED(DwmGetWindowAttribute(hwnd, DWMWA_CLOAKED, &cloaked, sizeof(cloaked))) && cloaked != 0;
}

}  // namespace webrtc
