#pragma once

#include "sender/platform/log_callback.h"
#include "sender/platform/system_controller.h"
#include "win32/base.h"

#include <pugixml.hpp>

#include <string>

namespace SenderSystem {

// The name of the program's executable as the process list shows it.
extern const wchar_t* const kProgramImageName;

class Win32SystemController : public SystemController {
public:
    // Throws the std::string "Repeated Execution" when another instance of the program runs,
    // unless the debug marker file exists.
    explicit Win32SystemController(LogCallback logCallback);
    ~Win32SystemController() override;

    void init() override;
    void deinit() override;
    std::string readConfig(const std::string& key) override;
    bool writeConfigString(const std::string& key, const std::string& value) override;
    std::string getHomeDirectory() override;
    bool isDebugMode() override;

private:
    void checkRepeatedExecution();
    // Loads the settings file into the document. A missing file, or one that is not well
    // formed (kept aside as a backup), is replaced by one with an empty root. Answers false
    // when the file exists but cannot be read; then nothing is replaced.
    bool loadConfig();
    bool saveConfig();

    LogCallback mLogCallback;
    bool mInitialized = false;
    char mConfigPath[MAX_PATH] = {};
    pugi::xml_document mConfigDocument;
};

}  // namespace SenderSystem
