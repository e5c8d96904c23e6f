/*
 * Serves the Win32 window queries and a few window actions from the window backend, turning its
 * optional results into the return values and error codes that callers expect. Most calls are
 * thin; the text calls share copyText, which handles truncation and missing windows. Indexes,
 * commands and attributes other than the supported ones are turned away before the backend is
 * asked.
 */
#include "win32/window.h"

#include "compat/win32/src/backends.h"
#include "win32/dwm.h"

#include <algorithm>
#include <cstring>

using namespace compat::win32;

namespace {

int copyText(const std::optional<std::wstring>& source, LPWSTR target, int maxCount) {
    if (!target || maxCount <= 0)
        return 0;
    if (!source) {
        target[0] = L'\0';
        return 0;
    }
    // maxCount includes the terminator: a title of 7 characters with maxCount 5 is cut to 4, and 4
    // is returned.
    const int count = std::min<int>(static_cast<int>(source->size()), maxCount - 1);
    std::wmemcpy(target, source->data(), static_cast<std::size_t>(count));
    target[count] = L'\0';
    return count;
}

}  // namespace

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
    if (!proc)
        return FALSE;
    WindowBackend& backend = windowBackend();
    for (HWND window : backend.topLevelWindows()) {
        const BOOL goOn = proc(window, param);
        // Reported after the callback has returned, and also for the window at which the callback
        // stops the enumeration.
        backend.enumerated(window);
        if (!goOn)
            return FALSE;
    }
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
    WindowBackend& backend = windowBackend();
    const bool exists = backend.exists(window);
    if (processId)
        *processId = exists ? backend.processId(window) : 0;
    // Threads of other processes are not told apart here: the process id stands for them.
    return exists ? 1 : 0;
}

BOOL IsWindow(HWND window) {
    return windowBackend().exists(window) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    return windowBackend().isVisible(window) ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
    return windowBackend().isIconic(window) ? TRUE : FALSE;
}

int GetWindowTextLengthW(HWND window) {
    auto title = windowBackend().title(window);
    // A missing title and an empty one both give 0.
    return title ? static_cast<int>(title->size()) : 0;
}

int GetWindowTextW(HWND window, LPWSTR text, int maxCount) {
    return copyText(windowBackend().title(window), text, maxCount);
}

int GetClassNameW(HWND window, LPWSTR className, int maxCount) {
    return copyText(windowBackend().className(window), className, maxCount);
}

HWND GetWindow(HWND window, UINT command) {
    if (command != GW_OWNER)
        return nullptr;
    return windowBackend().owner(window);
}

LONG GetWindowLongW(HWND window, int index) {
    if (index != GWL_EXSTYLE)
        return 0;
    return windowBackend().exStyle(window);
}

ULONG_PTR GetClassLongPtrW(HWND window, int index) {
    if (index != GCLP_HICON)
        return 0;
    return reinterpret_cast<ULONG_PTR>(windowBackend().classIcon(window));
}

BOOL GetWindowInfo(HWND window, WINDOWINFO* info) {
    if (!info)
        return FALSE;
    WindowBackend& backend = windowBackend();
    auto rect = backend.rect(window);
    if (!rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The window rectangle also stands in for the client area, so borders and title bar are not
    // subtracted, and the style is reported as 0.
    info->rcWindow = *rect;
    info->rcClient = *rect;
    info->dwStyle = 0;
    info->dwExStyle = static_cast<DWORD>(backend.exStyle(window));
    return TRUE;
}

LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM, UINT, UINT timeoutMs, DWORD_PTR* result) {
    WindowBackend& backend = windowBackend();
    // Cleared before any check, so that a failed call or an unhandled message leaves 0 rather than
    // an old value.
    if (result)
        *result = 0;
    // The message itself isn't passed on; the backend is only asked whether the window answers
    // within the timeout.
    if (!backend.answers(window, timeoutMs)) {
        // Tells a window that hangs from one that no longer exists.
        SetLastError(backend.exists(window) ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Only the big icon yields a result. Any other message to an answering window succeeds with
    // result 0.
    if (message == WM_GETICON && wParam == ICON_BIG && result)
        *result = reinterpret_cast<DWORD_PTR>(backend.bigIcon(window));
    return 1;
}

BOOL ShowWindow(HWND window, int command) {
    return windowBackend().show(window, command) ? TRUE : FALSE;
}

BOOL FlashWindowEx(const FLASHWINFO* info) {
    if (!info)
        return FALSE;
    return windowBackend().flash(*info) ? TRUE : FALSE;
}

HRESULT DwmGetWindowAttribute(HWND window, DWORD attribute, PVOID value, DWORD size) {
    // The value is written as a DWORD, so a smaller buffer is refused; a larger one has only its
    // first DWORD set.
    if (attribute != DWMWA_CLOAKED || !value || size < sizeof(DWORD))
        return E_INVALIDARG;
    auto cloaked = windowBackend().cloaked(window);
    // No value means that the backend couldn't tell, which is kept apart from a window that is not
    // cloaked.
    if (!cloaked)
        return E_FAIL;
    *static_cast<DWORD*>(value) = *cloaked ? 1 : 0;
    return S_OK;
}
