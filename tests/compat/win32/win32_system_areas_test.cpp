// The layer's events, waits, threads, COM basics, workstation version, key state, Avrt, system
// message texts, version check and UTF-8 conversion.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "win32/avrt.h"
#include "win32/com.h"
#include "win32/error_text.h"
#include "win32/keyboard_state.h"
#include "win32/library.h"
#include "win32/lmwksta.h"
#include "win32/module.h"
#include "win32/simulation.h"
#include "win32/synch.h"
#include "win32/text_conversion.h"
#include "win32/thread.h"
#include "win32/verify_version.h"

namespace {

using namespace std::chrono_literals;

// An automatic event lets one wait through and is then unsignalled again, while a manual one stays
// signalled until ResetEvent. A timeout of 0 turns each wait into a poll, so these checks do not
// block.
TEST(Win32Events, AutomaticAndManualReset) {
    HANDLE automatic = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(automatic && manual);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
    SetEvent(automatic);
    SetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);  // the wait reset it
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);  // stays until reset
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

    // The first signalled object of the list ends the wait.
    HANDLE both[2] = {manual, automatic};
    // The manual event was reset above, so only index 1 of the list can end the wait. That wait
    // also uses up the automatic event, which is why the next one runs into its timeout.
    SetEvent(automatic);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 100), WAIT_OBJECT_0 + 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 50), WAIT_TIMEOUT);
    // The bound lies 5 ms below the requested 50 ms, so a slightly coarse timer does not fail the
    // test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 45ms);

    // The layer refuses named events, and the caller sees null.
    EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, L"named"), nullptr);
    EXPECT_TRUE(CloseHandle(automatic));
    EXPECT_TRUE(CloseHandle(manual));
    // Waiting on a closed handle must report a failure at once and not look like a timeout, which
    // a caller might simply retry.
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(automatic));
}

// Shared between the test and its thread. The event has to exist before the thread starts, and the
// counter is atomic because one thread writes it and the other reads it.
struct ThreadArgument {
    HANDLE go;
    std::atomic<int> runs{0};
};

// Blocks until the test signals the event, so that the test can look at a thread that is certainly
// still running. The return value becomes the exit code.
DWORD threadBody(LPVOID parameter) {
    auto* argument = static_cast<ThreadArgument*>(parameter);
    WaitForSingleObject(argument->go, INFINITE);
    argument->runs.fetch_add(1);
    return 42;
}

TEST(Win32Threads, RunEndAndReportTheirExitCode) {
    ThreadArgument argument;
    // The event is manual because both the thread and the test wait on it. An automatic event
    // would be used up by whichever came first and leave the other waiting.
    argument.go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD id = 0;
    // The thread works on a local variable of this test, so it must have ended before the test
    // returns.
    HANDLE thread = CreateThread(nullptr, 0, threadBody, &argument, 0, &id);
    ASSERT_TRUE(thread);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_TIME_CRITICAL);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    // While the thread is blocked on the event its exit code reads STILL_ACTIVE. The code 42
    // becomes visible after the thread has ended, hence the wait before the second reading.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 20), WAIT_TIMEOUT);
    // An event and the thread in one wait: the event comes first here.
    HANDLE both[2] = {argument.go, thread};
    SetEvent(argument.go);
    // The thread may already have ended when this wait looks. With both objects signalled the
    // lowest index is reported, so the result is the same either way.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 1000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(argument.runs.load(), 1);
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_TRUE(CloseHandle(argument.go));
    // Creation flags of 4 are refused, so the body does not run with its null argument.
    EXPECT_EQ(CreateThread(nullptr, 0, threadBody, nullptr, 4, nullptr), nullptr);
}

TEST(Win32Workstation, ReportsTheLayersVersion) {
    compat::win32::sim::Scope simulation;
    for (DWORD major : {6u, 10u}) {
        simulation->setVersion(major, 3, 9600);
        // The call allocates the record and the caller owns it, so each round frees its buffer
        // with NetApiBufferFree.
        BYTE* buffer = nullptr;
        ASSERT_EQ(NetWkstaGetInfo(nullptr, 100, &buffer), NERR_Success);
        const auto* info = reinterpret_cast<const WKSTA_INFO_100*>(buffer);
        EXPECT_EQ(info->wki100_ver_major, major);
        EXPECT_EQ(info->wki100_ver_minor, 3u);
        EXPECT_EQ(info->wki100_platform_id, PLATFORM_ID_NT);
        EXPECT_EQ(NetApiBufferFree(buffer), NERR_Success);
    }
    BYTE* buffer = nullptr;
    // Only the failure codes are checked here: level 101 is not offered, and another machine's
    // name is not accepted.
    EXPECT_EQ(NetWkstaGetInfo(nullptr, 101, &buffer), ERROR_INVALID_LEVEL);
    wchar_t remote[] = L"\\\\server";
    EXPECT_EQ(NetWkstaGetInfo(remote, 100, &buffer), ERROR_INVALID_PARAMETER);
}

// Asks whether the simulated version is at most 6.0 without a service pack. The major number
// decides first: 5.1 passes although its minor number 1 is above 0, while 6.1 fails on the minor
// number and 10.0 on the major one.
TEST(Win32VersionCheck, ComparesWithTheLayersVersion) {
    compat::win32::sim::Scope simulation;
    const struct {
        DWORD major, minor;
        BOOL atMostVistaRtm;
    } cases[] = {{6, 0, TRUE}, {5, 1, TRUE}, {6, 1, FALSE}, {6, 3, FALSE}, {10, 0, FALSE}};
    for (const auto& c : cases) {
        simulation->setVersion(c.major, c.minor, 0);
        OSVERSIONINFOEXW info{};
        info.dwOSVersionInfoSize = sizeof(info);
        info.dwMajorVersion = 6;
        info.dwMinorVersion = 0;
        info.wProductType = VER_NT_WORKSTATION;
        ULONGLONG mask = 0;
        for (DWORD field : {VER_MAJORVERSION, VER_MINORVERSION, VER_SERVICEPACKMAJOR, VER_SERVICEPACKMINOR}) {
            // Each call returns the mask with one more field's condition added, so the result has
            // to be fed back in. The service pack fields are compared with the zeros that the
            // record was initialised with.
            mask = VerSetConditionMask(mask, field, VER_LESS_EQUAL);
        }
        mask = VerSetConditionMask(mask, VER_PRODUCT_TYPE, VER_EQUAL);
        const DWORD fields =
            VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR | VER_SERVICEPACKMINOR | VER_PRODUCT_TYPE;
        EXPECT_EQ(VerifyVersionInfoW(&info, fields, mask), c.atMostVistaRtm) << c.major << "." << c.minor;
    }
}

TEST(Win32KeyState, SimulatedPressesCountOnce) {
    compat::win32::sim::Scope simulation;
    // Key presses are cleared at both ends of the test, so that none leak in from an earlier test
    // or out to a later one.
    compat::win32::sim::resetKeyboard();
    EXPECT_EQ(GetAsyncKeyState('A'), 0);
    compat::win32::sim::pressKey('A');
    // Bit 0x8000 says that the key is down and bit 0x0001 that it was pressed since the last look.
    // Reading clears the low bit, so the second look gives 0x8000. The cast is needed because the
    // result is a signed 16-bit value, negative when the top bit is set.
    EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState('A')), 0x8001);
    EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState('A')), 0x8000);
    compat::win32::sim::releaseKey('A');
    EXPECT_EQ(GetAsyncKeyState('A'), 0);
    compat::win32::sim::pressKey('B');
    compat::win32::sim::releaseKey('B');
    EXPECT_EQ(GetAsyncKeyState('B'), 0x0001);  // pressed and released since the last look
    EXPECT_EQ(GetAsyncKeyState(0), 0);
    EXPECT_EQ(GetAsyncKeyState(300), 0);
    compat::win32::sim::resetKeyboard();
}

TEST(Win32Avrt, RegistersAThreadWithATaskClass) {
    HMODULE avrt = LoadLibraryW(L"Avrt.dll");
    ASSERT_TRUE(avrt);
    EXPECT_EQ(LoadLibraryW(L"Nothing.dll"), nullptr);
    // The functions are reached by name through the loaded library, so each pointer must be cast
    // to its exact signature and checked before it is called.
    auto setCharacteristics =
        reinterpret_cast<PAvSetMmThreadCharacteristicsA>(GetProcAddress(avrt, "AvSetMmThreadCharacteristicsA"));
    auto setPriority = reinterpret_cast<PAvSetMmThreadPriority>(GetProcAddress(avrt, "AvSetMmThreadPriority"));
    auto revert =
        reinterpret_cast<PAvRevertMmThreadCharacteristics>(GetProcAddress(avrt, "AvRevertMmThreadCharacteristics"));
    ASSERT_TRUE(setCharacteristics && setPriority && revert);
    EXPECT_EQ(GetProcAddress(avrt, "AvQuerySystemResponsiveness"), nullptr);
    // Zero on input asks for a new task group; its index comes back through the same variable.
    DWORD taskIndex = 0;
    HANDLE task = setCharacteristics("Pro Audio", &taskIndex);
    ASSERT_TRUE(task);
    EXPECT_NE(taskIndex, 0u);
    EXPECT_TRUE(setPriority(task, AVRT_PRIORITY_CRITICAL));
    EXPECT_TRUE(revert(task));
    // Reverting ends the task handle, so a second revert with it fails.
    EXPECT_FALSE(revert(task));
    EXPECT_EQ(setCharacteristics("No Such Class", &taskIndex), nullptr);
    EXPECT_TRUE(FreeLibrary(avrt));
}

TEST(Win32Com, ApartmentsAndUnknownClasses) {
    const CLSID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    void* object = nullptr;
    // This expects that no earlier test left COM initialised on this thread.
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_ALL, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    // S_OK and S_FALSE both count as an initialisation, the refused change of mode does not. Three
    // calls therefore need two CoUninitialize calls.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_ALL, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    CoUninitialize();
    CoUninitialize();
}

TEST(Win32Text, SystemMessagesAndUtf8) {
    wchar_t message[256];
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 0x88890003u,
                       MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), message, 256, nullptr);
    // The length leaves out the terminator. Checking it first keeps the pointer to the last two
    // characters inside the buffer and proves that there is text before the line break.
    ASSERT_GT(length, 2u);
    EXPECT_EQ(std::wstring(message + length - 2), L"\r\n");
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x12345678u, 0, message, 256, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);

    char utf8[8];
    // Each accented letter takes two bytes, the plain one takes one and the terminator one, since
    // a length of -1 includes it: 2 + 1 + 2 + 1 = 6. A null buffer of size 0 asks for the same
    // number without writing.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u00e9t\u00e9", -1, utf8, sizeof(utf8), nullptr, nullptr), 6);
    EXPECT_STREQ(utf8, "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u00e9t\u00e9", -1, nullptr, 0, nullptr, nullptr), 6);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"too long text", -1, utf8, sizeof(utf8), nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // Half of a surrogate pair has no UTF-8 form, and the conversion reports this instead of
    // putting in a replacement character.
    const wchar_t surrogate[] = {static_cast<wchar_t>(0xD800), 0};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, surrogate, -1, utf8, sizeof(utf8), nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

}  // namespace
