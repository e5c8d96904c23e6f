#include "collaboration_protocol/optional_module_factory.h"

#include <algorithm>

namespace wirelesscollaborationprotocol {

const std::vector<std::string>& optionalModuleNames() {
    static const std::vector<std::string> names = {"Streaming", "RemoteControl", "RemoteStreaming", "Moderation"};
    return names;
}

bool isOptionalModuleName(const std::string& name) {
    const auto& names = optionalModuleNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::unique_ptr<Module> makeOptionalModule(const std::string& name, Platform* platform, Protocol* protocol,
                                           int role) {
    // Each optional module class joins here under its name; a name without a class makes nothing.
    (void)name;
    (void)platform;
    (void)protocol;
    (void)role;
    return nullptr;
}

}  // namespace wirelesscollaborationprotocol
