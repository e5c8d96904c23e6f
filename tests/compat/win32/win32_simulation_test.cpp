// The layer's own behaviour against the simulation: paths, handles, processes, GDI objects,
// run-time functions, version and input records.
#include "win32/backend.h"
#include "win32/gdi.h"
#include "win32/input.h"
#include "win32/kernel_object.h"
#include "win32/module.h"
#include "win32/pixels.h"
#include "win32/power.h"
#include "win32/process.h"
#include "win32/shell.h"
#include "win32/simulation.h"
#include "win32/toolhelp.h"
#include "win32/version.h"
#include "win32/window.h"

#include <gtest/gtest.h>

#include <cwchar>

using namespace compat::win32;

// The drive root set by one call stays in force for later conversions, so each row sets it first
// and the end of the test puts "/" back for the tests that follow.
TEST(Win32Paths, WindowsFormBecomesNative) {
    struct Case {
        const char* root;
        const char* windows;
        const char* native;
    } cases[] = {
        {"/", "C:\\harvelo-debug.txt", "/harvelo-debug.txt"},
        {"/tmp/root", "C:\\harvelo-debug.txt", "/tmp/root/harvelo-debug.txt"},
        {"/tmp/root/", "c:\\a\\b.txt", "/tmp/root/a/b.txt"},
        {"/", "C:", "/"},
        {"/", "/home/user\\.quorvane\\config.xml", "/home/user/.quorvane/config.xml"},
        {"/", "relative\\file", "relative/file"},
        {"/", "", ""},
    };
    for (const Case& c : cases) {
        // With root "/tmp/root/" the path "c:\a\b.txt" becomes "/tmp/root/a/b.txt": a small drive
        // letter counts too, and the closing slash of the root is not doubled. A path without a
        // drive letter only has its backslashes turned, so "relative\file" stays relative.
        setDriveRoot(c.root);
        EXPECT_EQ(toNativePath(c.windows), c.native) << c.windows << " under " << c.root;
    }
    setDriveRoot("/");
}

TEST(Win32Processes, SnapshotListsTheProcessTableAndHandlesClose) {
    sim::Scope simulation;
    simulation->addProcess({20, 1, L"editor.exe", L"C:\\apps\\editor.exe"});
    simulation->setCurrentProcessId(20);
    EXPECT_EQ(GetCurrentProcessId(), 20u);

    // The count is compared before and after, so handles held elsewhere do not disturb the check.
    const std::size_t handlesBefore = openHandleCount();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry{};
    // Toolhelp requires the caller to fill in the record size before the first call.
    entry.dwSize = sizeof(entry);
    std::vector<std::pair<DWORD, std::wstring>> seen;
    // The walk ends on FALSE both at the end of the table and on a failure. The last error tells
    // the two apart, so it is read before another call can change it.
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        seen.emplace_back(entry.th32ProcessID, entry.szExeFile);
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    // The simulation brings one process of its own, and the added one is listed after it.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].first, 20u);
    EXPECT_EQ(seen[1].second, L"editor.exe");
    EXPECT_TRUE(CloseHandle(snapshot));
    EXPECT_FALSE(CloseHandle(snapshot)) << "a closed handle stays closed";
    EXPECT_EQ(openHandleCount(), handlesBefore);

    // A failed open gives null, whereas a failed snapshot gives INVALID_HANDLE_VALUE, so the two
    // results need different checks.
    EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, 999), nullptr);
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, 20);
    ASSERT_NE(process, nullptr);
    wchar_t path[MAX_PATH];
    // The size goes in as the capacity in characters and comes out as the length. The path has 18
    // characters and a terminator, so 5 is too small; on success the size becomes 18, without the
    // terminator. It must be set again before the second call.
    DWORD size = 5;
    EXPECT_FALSE(QueryFullProcessImageNameW(process, 0, path, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    size = MAX_PATH;
    ASSERT_TRUE(QueryFullProcessImageNameW(process, 0, path, &size));
    EXPECT_EQ(std::wstring(path), L"C:\\apps\\editor.exe");
    EXPECT_EQ(size, std::wcslen(path));
    EXPECT_TRUE(CloseHandle(process));
}

TEST(Win32Gdi, RenderingAWindowHoldsNoObjectsAfterwards) {
    sim::Scope simulation;
    sim::WindowSpec spec;
    spec.title = L"Paint";
    // Left, top, right and bottom give a window 40 wide and 30 high, which is why the bitmap has
    // that size and its last pixel is (39, 29).
    spec.rect = {100, 50, 140, 80};
    spec.fill = 0xFF112233u;
    HWND window = simulation->addWindow(spec);

    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    WINDOWINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetWindowInfo(window, &info));
    EXPECT_EQ(info.rcWindow.right - info.rcWindow.left, 40);
    HDC windowContext = GetWindowDC(window);
    HDC memory = CreateCompatibleDC(windowContext);
    HBITMAP bitmap = CreateCompatibleBitmap(windowContext, 40, 30);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NE(SelectObject(memory, bitmap), nullptr);
    // The three new objects are the window's context, the memory context and the bitmap.
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before + 3);
    ASSERT_TRUE(PrintWindow(window, memory, PW_RENDERFULLCONTENT));
    auto pixels = bitmapPixels(bitmap);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->at(0, 0), 0xFF112233u);
    EXPECT_EQ(pixels->at(39, 29), 0xFF112233u);
    EXPECT_EQ(ReleaseDC(window, windowContext), 1);
    // The context goes before the bitmap, because GDI does not delete a bitmap that is still
    // selected into a context.
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before);

    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 10), nullptr);
    simulation->removeWindow(window);
    EXPECT_EQ(GetWindowDC(window), nullptr);
    EXPECT_FALSE(GetWindowInfo(window, &info));
}

TEST(Win32Runtime, TouchFunctionsVersionAndProfileFollowTheSimulation) {
    sim::Scope simulation;
    // The module name matches whatever its case.
    HMODULE user32 = GetModuleHandleW(L"user32.DLL");
    ASSERT_NE(user32, nullptr);
    EXPECT_EQ(GetModuleHandleW(L"kernel32.dll"), nullptr);
    EXPECT_NE(GetProcAddress(user32, "InjectTouchInput"), nullptr);
    EXPECT_EQ(GetProcAddress(user32, "NoSuchFunction"), nullptr);
    // The two flags switch the two functions separately, and the next lookup through the module
    // handle already held sees the change.
    simulation->setTouchInjectionAvailable(true, false);
    EXPECT_NE(GetProcAddress(user32, "InitializeTouchInjection"), nullptr);
    EXPECT_EQ(GetProcAddress(user32, "InjectTouchInput"), nullptr);

    simulation->setVersion(6, 2, 9200);
    // The major version sits in the low byte, the minor in the next and the build in the high
    // word: 6.2.9200 gives 0x23F00206.
    EXPECT_EQ(GetVersion(), 6u | (2u << 8) | (9200u << 16));
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    ASSERT_TRUE(GetVersionExW(&version));
    EXPECT_EQ(version.dwMinorVersion, 2u);

    char path[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_STREQ(path, "/home/sim");
    simulation->setProfileFolder(std::nullopt);
    EXPECT_TRUE(FAILED(SHGetFolderPathA(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, path)));

    // The call returns the state that was in force before it, so the new state has to be read from
    // the simulation.
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED), ES_CONTINUOUS);
    EXPECT_EQ(simulation->executionState(), ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
}

TEST(Win32Input, SendInputRecordsEveryEventInOrder) {
    sim::Scope simulation;
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dx = 100;
    inputs[0].mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    inputs[1].type = INPUT_KEYBOARD;
    inputs[1].ki.wVk = 'A';
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    EXPECT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
    EXPECT_EQ(SendInput(1, inputs, 3), 0u) << "a wrong record size injects nothing";
    auto sent = simulation->sentInputs();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].mi.dx, 100);
    EXPECT_EQ(sent[1].ki.wVk, 'A');

    struct {
        UINT key;
        UINT scan;
    } scans[] = {{'A', 0x1E}, {'0', 0x0B}, {VK_ESCAPE, 0x01}, {VK_F12, 0x58}, {VK_RMENU, 0x38}, {0xE8, 0}};
    // Keys map to scan codes without an extended prefix, so the right Alt key gives plain 0x38. A
    // key without a scan code, here 0xE8, gives 0.
    for (auto s : scans)
        EXPECT_EQ(MapVirtualKeyW(s.key, MAPVK_VK_TO_VSC), s.scan) << s.key;
}
