/*
 * Keeps the program to one running instance, holds the display and system awake between init and
 * deinit, and stores settings as attributes of one XML root element under the user's profile
 * folder. The constructor installs the log callback and throws when it finds another instance,
 * except in debug mode. init builds the settings path and sets mInitialized, without which
 * readConfig, writeConfigString and getHomeDirectory refuse to work. Each read or write loads the
 * file again into mConfigDocument; a write then changes one attribute and saves the whole
 * document.
 */
#include "sender/platform/win32/win32_system_controller.h"

#include "sender/platform/platform_log.h"
#include "sender/platform/win32/settings_file.h"
#include "win32/backend.h"
#include "win32/kernel_object.h"
#include "win32/power.h"
#include "win32/process.h"
#include "win32/shell.h"
#include "win32/toolhelp.h"
#include "win32/window.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace SenderSystem {

const wchar_t* const kProgramImageName = SENDER_PROGRAM_IMAGE_NAME;

namespace {

constexpr const char* kConfigFile = ".quorvane\\config.xml";
constexpr const char* kDebugMarkerFile = "C:\\harvelo-debug.txt";
constexpr const char* kRootElement = "HLZ";
constexpr const char* kRepeatedExecution = "Repeated Execution";

void logEnter(const char* operation) {
    platformLog("Win32SystemController::%s++", operation);
}
void logLeave(const char* operation) {
    platformLog("Win32SystemController::%s--", operation);
}
void logNotInitialized(const char* operation) {
    platformLog("Win32SystemController::%s ERROR - Not Initializ.\n", operation);
}

// Values of settings that hold secrets (an access key, a password) are never logged.
bool isSecretKey(const std::string& key) {
    // The search ignores case and matches inside words: "AccessKey" becomes "accesskey" and counts
    // as secret because it contains "key". The lambda takes unsigned char because std::tolower is
    // undefined for most negative values.
    std::string lower = key;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* word : {"key", "password", "secret", "token"}) {
        if (lower.find(word) != std::string::npos)
            return true;
    }
    return false;
}

// processId goes in and found comes out; found stays null when the process has no matching window.
struct WindowSearch {
    DWORD processId;
    HWND found;
};

// The first visible, unowned top-level window of the process.
BOOL findProcessWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != search->processId || !IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr)
        return TRUE;
    search->found = window;
    return FALSE;
}

// Returns the full path as UTF-8, or an empty string when the process cannot be opened or queried.
// The size passed in is the buffer's capacity; on success it becomes the number of characters
// without the terminator.
std::string imagePathOf(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId);
    if (!process)
        return std::string();
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    std::string text;
    if (QueryFullProcessImageNameW(process, 0, path, &size))
        text = QString::fromWCharArray(path, static_cast<int>(size)).toStdString();
    CloseHandle(process);
    return text;
}

}  // namespace

Win32SystemController::Win32SystemController(LogCallback logCallback) : mLogCallback(logCallback) {
    // Stored first, so that the messages of this constructor and of the instance check reach the
    // callback.
    gPlatformLogCallback.store(logCallback);
    logEnter("Win32SystemController");
    if (!isDebugMode())
        checkRepeatedExecution();
    logLeave("Win32SystemController");
}

Win32SystemController::~Win32SystemController() {
    logEnter("~Win32SystemController");
    mInitialized = false;
    mConfigDocument.reset();
    logLeave("~Win32SystemController");
}

// Compares the image names in a process snapshot, case included, with kProgramImageName.
// Candidates are collected first and judged after the loop, because the entry of this process,
// which names the parent to be exempted, may come after them in the list. Without a snapshot the
// check is skipped and the program starts.
void Win32SystemController::checkRepeatedExecution() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    const DWORD self = GetCurrentProcessId();
    bool parentKnown = false;
    DWORD parent = 0;
    std::vector<DWORD> others;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (std::wcscmp(entry.szExeFile, kProgramImageName) != 0)
            continue;
        if (entry.th32ProcessID == self) {
            parentKnown = true;
            parent = entry.th32ParentProcessID;
            std::printf("entry.th32ParentProcessID : %d %s\n", static_cast<int>(parent), imagePathOf(self).c_str());
        } else {
            others.push_back(entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);

    bool anotherInstance = false;
    for (DWORD id : others) {
        // A parent of the same name (an updater that restarts the program) is no second instance.
        if (parentKnown && id == parent)
            continue;
        anotherInstance = true;
        WindowSearch search{id, nullptr};
        EnumWindows(findProcessWindow, reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            continue;
        ShowWindow(search.found, SW_SHOWNORMAL);
        FLASHWINFO flash{};
        flash.cbSize = sizeof(flash);
        flash.hwnd = search.found;
        // Flashes the caption and the taskbar button until the window comes to the foreground; the
        // zero timeout selects the system's default blink rate.
        flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
        flash.uCount = 0;
        flash.dwTimeout = 0;
        FlashWindowEx(&flash);
    }
    if (anotherInstance) {
        // Thrown after the loop, so that the windows of all other instances have been handled. The
        // leave line is written here because the throw skips the one in the constructor.
        logLeave("Win32SystemController");
        throw std::string(kRepeatedExecution);
    }
}

void Win32SystemController::init() {
    logEnter("init");
    // ES_CONTINUOUS keeps the request in force until the next such call. It belongs to the calling
    // thread, so deinit has to run on the same thread to withdraw it.
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
    char profile[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, profile))) {
        platformLog("Win32SystemController::%s SHGetFolderPathA fail", "init");
        logLeave("init");
        return;
    }
    const int length = std::snprintf(mConfigPath, sizeof(mConfigPath), "%s\\%s", profile, kConfigFile);
    // snprintf returns the length it wanted to write, without the terminator. With a MAX_PATH of
    // 260, a path of 259 characters still fits and one of 260 would lose its last character.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof(mConfigPath)) {
        // A cut path would name another file: stay without settings instead.
        mConfigPath[0] = '\0';
        platformLog("Win32SystemController::%s config file path too long", "init");
        logLeave("init");
        return;
    }
    platformLog("Win32SystemController::%s config file path : %s", "init", mConfigPath);
    mInitialized = true;
    logLeave("init");
}

void Win32SystemController::deinit() {
    logEnter("deinit");
    SetThreadExecutionState(ES_CONTINUOUS);
    mConfigDocument.reset();
    mInitialized = false;
    logLeave("deinit");
}

bool Win32SystemController::loadConfig() {
    const std::string path = compat::win32::toNativePath(mConfigPath);
    std::string error;
    // Missing and Malformed go on to the code after the switch, which writes an empty root. A
    // damaged file gets there only once its backup exists, so its contents are not overwritten
    // without a copy.
    switch (loadSettingsFile(mConfigDocument, path)) {
    case SettingsLoad::Loaded: return true;
    case SettingsLoad::Unreadable:
        platformLog("Win32SystemController::%s cannot read %s, left as it is", "loadConfig", path.c_str());
        return false;
    case SettingsLoad::Malformed:
        if (!keepSettingsBackup(path, error)) {
            platformLog("Win32SystemController::%s %s is damaged and cannot be set aside: %s", "loadConfig",
                        path.c_str(), error.c_str());
            return false;
        }
        platformLog("Win32SystemController::%s %s was damaged, kept as %s.bak", "loadConfig", path.c_str(),
                    path.c_str());
        break;
    case SettingsLoad::Missing: break;
    }
    mConfigDocument.reset();
    mConfigDocument.append_child(kRootElement);
    saveConfig();
    return true;
}

bool Win32SystemController::saveConfig() {
    const std::string path = compat::win32::toNativePath(mConfigPath);
    std::string error;
    if (saveSettingsFile(mConfigDocument, path, error))
        return true;
    platformLog("Win32SystemController::%s cannot save %s: %s", "saveConfig", path.c_str(), error.c_str());
    return false;
}

std::string Win32SystemController::readConfig(const std::string& key) {
    logEnter("readConfig");
    if (!mInitialized) {
        logNotInitialized("readConfig");
        return std::string();
    }
    std::string value;
    // pugixml gives null objects for a missing root or attribute, and their value is an empty
    // string, so an absent key reads the same as an empty value.
    if (loadConfig())
        value = mConfigDocument.child(kRootElement).attribute(key.c_str()).value();
    logLeave("readConfig");
    return value;
}

bool Win32SystemController::writeConfigString(const std::string& key, const std::string& value) {
    logEnter("writeConfigString");
    if (!mInitialized) {
        logNotInitialized("writeConfigString");
        return false;
    }
    platformLog("Win32SystemController::%s key = %s, value = %s", "writeConfigString", key.c_str(),
                isSecretKey(key) ? "****" : value.c_str());
    // Loading first keeps the other attributes, since saveConfig writes the whole document.
    if (!loadConfig()) {
        logLeave("writeConfigString");
        return false;
    }
    pugi::xml_node root = mConfigDocument.child(kRootElement);
    // A well-formed file may have another root. Appending to the null node would change nothing,
    // and the save would then pass for success.
    if (!root) {
        platformLog("Win32SystemController::%s the settings file has no %s root, not written", "writeConfigString",
                    kRootElement);
        logLeave("writeConfigString");
        return false;
    }
    pugi::xml_attribute attribute = root.attribute(key.c_str());
    // An existing attribute is reused, so that writing a key again does not add it twice.
    if (!attribute)
        attribute = root.append_attribute(key.c_str());
    attribute.set_value(value.c_str());
    const bool saved = saveConfig();
    logLeave("writeConfigString");
    return saved;
}

std::string Win32SystemController::getHomeDirectory() {
    logEnter("getHomeDirectory");
    if (!mInitialized) {
        logNotInitialized("getHomeDirectory");
        return std::string();
    }
    char profile[MAX_PATH] = {};
    std::string home;
    if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, profile)))
        home = profile;
    else
        platformLog("Win32SystemController::%s SHGetFolderPathA fail", "getHomeDirectory");
    logLeave("getHomeDirectory");
    return home;
}

bool Win32SystemController::isDebugMode() {
    // Existence alone decides: the content is not read, and a folder of that name counts too. The
    // constructor asks this before the instance check, so the marker lets several instances run
    // side by side.
    return PathFileExistsA(kDebugMarkerFile) != FALSE;
}

}  // namespace SenderSystem
