// The Linux backend against a real X server (Xvfb) and the real /proc.
#include "tests/support/x11_fixture.h"

#include "win32/backend.h"
#include "win32/gdi.h"
#include "win32/input.h"
#include "win32/kernel_object.h"
#include "win32/pixels.h"
#include "win32/power.h"
#include "win32/process.h"
#include "win32/shell.h"
#include "win32/toolhelp.h"
#include "win32/window.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <unistd.h>
#include <algorithm>
#include <climits>

using namespace compat::win32;

namespace {

// The backend's window handle is the X window id itself, so a test can turn the id it gets from
// its client into a handle without a lookup.
HWND hwndOf(unsigned long window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

// Callback for EnumWindows: the parameter carries the address of the caller's vector, and
// returning TRUE keeps the enumeration going to the end.
BOOL collect(HWND window, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

// Holds up to 255 characters and the terminator; a longer title would come back cut.
std::wstring textOf(HWND window) {
    wchar_t text[256];
    GetWindowTextW(window, text, 256);
    return text;
}

using X11Backend = testsupport::XvfbTest;

}  // namespace

TEST_F(X11Backend, WindowsAreListedWithTheirAttributesTopmostFirst) {
    testsupport::TestWindowSpec first;
    first.title = "Grüße - Editor";
    first.className = "Editor";
    first.processId = 4321;
    first.iconSize = 2;
    // The four pixels are stored row by row, so index 3 is the one read back as (1, 1) below. Its
    // alpha of 0x80 shows that transparency survives.
    first.icon = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80FFFFFFu};
    const unsigned long editor = mClient->createWindow(first);
    testsupport::TestWindowSpec second;
    second.title = "Dialog";
    // The dialog names the editor as its owner, so the editor has to be created first. The order
    // of creation also gives the stacking order that is checked below.
    second.transientFor = editor;
    second.normalType = true;
    const unsigned long dialog = mClient->createWindow(second);
    testsupport::TestWindowSpec third;
    third.title = "Minimised";
    third.iconic = true;
    const unsigned long minimised = mClient->createWindow(third);

    std::vector<HWND> windows;
    ASSERT_TRUE(EnumWindows(collect, reinterpret_cast<LPARAM>(&windows)));
    // A window that is not in the list gets the position windows.size(), which is why the next
    // check against the size proves that the editor was found.
    auto position = [&windows](unsigned long w) {
        return std::find(windows.begin(), windows.end(), hwndOf(w)) - windows.begin();
    };
    ASSERT_LT(position(editor), static_cast<long>(windows.size()));
    EXPECT_LT(position(dialog), position(editor)) << "the later window is on top";

    EXPECT_EQ(textOf(hwndOf(editor)), L"Grüße - Editor");
    // The length counts characters, not bytes: 5 + 3 + 6 = 14, while the same title takes 16 bytes
    // in UTF-8.
    EXPECT_EQ(GetWindowTextLengthW(hwndOf(editor)), 14);
    wchar_t className[64];
    GetClassNameW(hwndOf(editor), className, 64);
    EXPECT_EQ(std::wstring(className), L"Editor");
    DWORD pid = 0;
    GetWindowThreadProcessId(hwndOf(editor), &pid);
    EXPECT_EQ(pid, 4321u);
    EXPECT_TRUE(IsWindowVisible(hwndOf(editor)));
    EXPECT_FALSE(IsIconic(hwndOf(editor)));
    EXPECT_EQ(GetWindow(hwndOf(editor), GW_OWNER), nullptr);
    EXPECT_EQ(GetWindow(hwndOf(dialog), GW_OWNER), hwndOf(editor));
    // The window's normal type, set on top of its being transient, is what shows up as the
    // application-window style.
    EXPECT_TRUE(GetWindowLongW(hwndOf(dialog), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_TRUE(IsIconic(hwndOf(minimised)));
    EXPECT_TRUE(IsWindowVisible(hwndOf(minimised))) << "a minimised window still counts as shown";

    DWORD_PTR answer = 0;
    // The answer to WM_GETICON is an icon handle passed as an integer, so it is cast back before
    // its pixels are read.
    ASSERT_TRUE(SendMessageTimeoutW(hwndOf(editor), WM_GETICON, ICON_BIG, 0, SMTO_ABORTIFHUNG, 50, &answer));
    auto icon = iconPixels(reinterpret_cast<HICON>(answer));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 2);
    EXPECT_EQ(icon->at(1, 1), 0x80FFFFFFu);

    // The handle's value lives on after the window is gone. Calls with it must then give false or
    // zero and not bring down the X connection.
    mClient->destroyWindow(dialog);
    EXPECT_FALSE(IsWindow(hwndOf(dialog)));
    EXPECT_EQ(GetWindowTextLengthW(hwndOf(dialog)), 0);
    EXPECT_FALSE(SendMessageTimeoutW(hwndOf(dialog), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 50, &answer));
}

TEST_F(X11Backend, PrintWindowCopiesTheWindowsPicture) {
    testsupport::TestWindowSpec spec;
    spec.title = "Green";
    // The background is given without alpha. The copy must come back opaque, so 0x00C000 is read
    // as 0xFF00C000.
    spec.background = 0x00C000;
    spec.x = 30;
    spec.y = 40;
    spec.width = 64;
    spec.height = 48;
    const unsigned long window = mClient->createWindow(spec);

    WINDOWINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetWindowInfo(hwndOf(window), &info));
    EXPECT_EQ(info.rcWindow.left, 30);
    EXPECT_EQ(info.rcWindow.bottom - info.rcWindow.top, 48);
    HDC windowContext = GetWindowDC(hwndOf(window));
    HDC memory = CreateCompatibleDC(windowContext);
    HBITMAP bitmap = CreateCompatibleBitmap(windowContext, 64, 48);
    // PrintWindow draws into whatever bitmap the context holds, so the selection has to come
    // before it.
    SelectObject(memory, bitmap);
    ASSERT_TRUE(PrintWindow(hwndOf(window), memory, PW_RENDERFULLCONTENT));
    auto pixels = bitmapPixels(bitmap);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->at(0, 0), 0xFF00C000u);
    // For 64 by 48 pixels this is the last one. Together with (0, 0) it shows that the copy
    // reaches both opposite corners.
    EXPECT_EQ(pixels->at(63, 47), 0xFF00C000u);
    ReleaseDC(hwndOf(window), windowContext);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

TEST_F(X11Backend, AttentionRequestsShowAndMarkTheWindow) {
    testsupport::TestWindowSpec spec;
    spec.title = "Hidden";
    spec.mapped = false;
    const unsigned long window = mClient->createWindow(spec);
    EXPECT_FALSE(mClient->viewable(window));
    EXPECT_TRUE(ShowWindow(hwndOf(window), SW_SHOWNORMAL));
    // The server maps the window in its own time, so the state is polled for and not read once.
    EXPECT_TRUE(eventually([&] { return mClient->viewable(window); }));

    FLASHWINFO flash{sizeof(FLASHWINFO), hwndOf(window), FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
    EXPECT_TRUE(FlashWindowEx(&flash));
    // This is read once without polling, so the request must have taken effect by the time
    // FlashWindowEx returns.
    EXPECT_TRUE(mClient->urgent(window));
}

TEST_F(X11Backend, InjectedInputMovesThePointerAndPressesKeys) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute positions run over 65536 steps per axis, whatever the screen size. On a screen of
    // 1024 by 768 this gives 32768 * 1024 / 65536 = 512 and 16384 * 768 / 65536 = 192.
    input.mi.dx = 32768;
    input.mi.dy = 16384;
    input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    ASSERT_EQ(SendInput(1, &input, sizeof(INPUT)), 1u);
    int x = 0;
    int y = 0;
    EXPECT_TRUE(eventually([&] { return mClient->pointerPosition(x, y) && x == 512 && y == 192; })) << x << "," << y;

    // The same record is reused without the move flag, so its position fields no longer matter. X
    // numbers the right button 3.
    input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_RIGHTDOWN;
    ASSERT_EQ(SendInput(1, &input, sizeof(INPUT)), 1u);
    EXPECT_TRUE(eventually([&] { return mClient->buttonDown(3); }));
    input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_RIGHTUP;
    ASSERT_EQ(SendInput(1, &input, sizeof(INPUT)), 1u);
    EXPECT_TRUE(eventually([&] { return !mClient->buttonDown(3); }));

    INPUT key{};
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = VK_LSHIFT;
    ASSERT_EQ(SendInput(1, &key, sizeof(INPUT)), 1u);
    EXPECT_TRUE(eventually([&] { return mClient->keyDown(XK_Shift_L); }));
    // Each press is followed by its release, because the X server would otherwise keep the key
    // down for whatever runs next.
    key.ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(1, &key, sizeof(INPUT)), 1u);
    EXPECT_TRUE(eventually([&] { return !mClient->keyDown(XK_Shift_L); }));
}

TEST_F(X11Backend, KeepAwakeUsesTheScreenSaverExtension) {
    EXPECT_NE(SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED), 0u);
    // Each call returns the state before it, so this one both ends keep-awake and shows what the
    // first call had set.
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS), ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
    // No server is expected under such a high display number, so opening the display fails. The
    // result 0 means failure here, not an earlier state.
    setX11DisplayName(":" + std::to_string(INT_MAX));
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED), 0u) << "no display, no keep-awake";
}

TEST(LinuxProcesses, ThisProcessAndItsParentAreFoundInProc) {
    char self[PATH_MAX] = {};
    // readlink writes no terminator. The zeroed buffer and the one byte held back make sure that
    // there is one.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    const std::string selfPath = self;
    const std::string selfName = selfPath.substr(selfPath.rfind('/') + 1);

    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(::getpid()));
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    // The checks in the loop run only for this process's own entry. Without the flag the test
    // would pass if that entry were absent.
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID != GetCurrentProcessId())
            continue;
        found = true;
        EXPECT_EQ(entry.th32ParentProcessID, static_cast<DWORD>(::getppid()));
        // The name is widened byte by byte, which matches the layer's text only while the
        // executable's name is plain ASCII.
        EXPECT_EQ(entry.szExeFile, std::wstring(selfName.begin(), selfName.end()));
    }
    CloseHandle(snapshot);
    EXPECT_TRUE(found);

    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetCurrentProcessId());
    ASSERT_NE(process, nullptr);
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    ASSERT_TRUE(QueryFullProcessImageNameW(process, 0, path, &size));
    EXPECT_EQ(std::wstring(path), std::wstring(selfPath.begin(), selfPath.end()));
    CloseHandle(process);

    char home[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, home), S_OK);
    // The profile folder is expected to be the HOME of the environment, so the test needs that
    // variable to be set.
    EXPECT_STREQ(home, std::getenv("HOME"));
}
