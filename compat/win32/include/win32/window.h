// Top-level windows: enumeration, their attributes, messages, icons and attention requests.
#pragma once

#include "win32/base.h"

using WNDENUMPROC = BOOL (*)(HWND window, LPARAM param);

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_GETICON = 0x007F;
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;
constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

constexpr UINT GW_OWNER = 4;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GCLP_HICON = -14;
constexpr LONG WS_EX_TOOLWINDOW = 0x00000080;
constexpr LONG WS_EX_APPWINDOW = 0x00040000;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;

constexpr DWORD FLASHW_STOP = 0;
constexpr DWORD FLASHW_CAPTION = 0x00000001;
constexpr DWORD FLASHW_TRAY = 0x00000002;
constexpr DWORD FLASHW_ALL = FLASHW_CAPTION | FLASHW_TRAY;
constexpr DWORD FLASHW_TIMER = 0x00000004;
constexpr DWORD FLASHW_TIMERNOFG = 0x0000000C;

struct FLASHWINFO {
    UINT cbSize;
    HWND hwnd;
    DWORD dwFlags;
    UINT uCount;
    DWORD dwTimeout;
};

struct WINDOWINFO {
    DWORD cbSize;
    // The window's rectangle in screen coordinates, its frame included.
    RECT rcWindow;
    RECT rcClient;
    DWORD dwStyle;
    DWORD dwExStyle;
};

// Calls proc for every top-level window, topmost first, until it answers FALSE.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
int GetWindowTextLengthW(HWND window);
// Copies at most maxCount - 1 characters and a NUL; answers the number copied.
int GetWindowTextW(HWND window, LPWSTR text, int maxCount);
int GetClassNameW(HWND window, LPWSTR className, int maxCount);
HWND GetWindow(HWND window, UINT command);
LONG GetWindowLongW(HWND window, int index);
ULONG_PTR GetClassLongPtrW(HWND window, int index);
BOOL GetWindowInfo(HWND window, WINDOWINFO* info);
// Answers 0 when the window does not answer within timeoutMs (or does not exist).
LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result);
BOOL ShowWindow(HWND window, int command);
BOOL FlashWindowEx(const FLASHWINFO* info);
BOOL DestroyIcon(HICON icon);
