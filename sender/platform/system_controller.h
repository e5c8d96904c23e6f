#pragma once

#include <string>

namespace SenderSystem {

// The system services: the settings file, the user's profile folder, the debug marker.
class SystemController {
public:
    virtual ~SystemController() = default;
    // Keeps the display awake and finds the settings file.
    virtual void init() = 0;
    virtual void deinit() = 0;
    // The setting's value, empty when absent.
    virtual std::string readConfig(const std::string& key) = 0;
    virtual bool writeConfigString(const std::string& key, const std::string& value) = 0;
    // The profile folder without a trailing separator, empty on failure.
    virtual std::string getHomeDirectory() = 0;
    virtual bool isDebugMode() = 0;
};

}  // namespace SenderSystem
