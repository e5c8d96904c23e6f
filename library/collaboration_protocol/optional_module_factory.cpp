/*
 * Keeps the list of optional module names and creates the module object that belongs to a name.
 * The list and the creation chain are separate, so a new module has to be added to both.
 */
#include "library/collaboration_protocol/optional_module_factory.h"

#include <algorithm>

#include "library/collaboration_protocol/modules/moderation_keys.h"
#include "library/collaboration_protocol/modules/moderation_module.h"
#include "library/collaboration_protocol/modules/remote_control_keys.h"
#include "library/collaboration_protocol/modules/remote_control_module.h"
#include "library/collaboration_protocol/modules/remote_streaming_keys.h"
#include "library/collaboration_protocol/modules/remote_streaming_module.h"
#include "library/collaboration_protocol/modules/streaming_keys.h"
#include "library/collaboration_protocol/modules/streaming_module.h"

namespace wirelesscollaborationprotocol {

// The list is built on the first call, which C++ makes thread-safe, and lives until the program
// ends, so callers may keep the reference.
const std::vector<std::string>& optionalModuleNames() {
    static const std::vector<std::string> names = {"Streaming", "RemoteControl", "RemoteStreaming", "Moderation"};
    return names;
}

// The comparison respects case: "Streaming" is found, "streaming" is not.
bool isOptionalModuleName(const std::string& name) {
    const auto& names = optionalModuleNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The caller owns the new module; platform and protocol are handed on as plain pointers.
std::unique_ptr<Module> makeOptionalModule(const std::string& name, Platform* platform, Protocol* protocol, int role) {
    if (name == StreamingText::ModuleName) {
        return std::make_unique<StreamingModule>(platform, protocol, role);
    }
    if (name == RemoteControlText::ModuleName) {
        return std::make_unique<RemoteControlModule>(platform, protocol, role);
    }
    if (name == RemoteStreamingText::ModuleName) {
        return std::make_unique<RemoteStreamingModule>(platform, protocol, role);
    }
    if (name == ModerationText::ModuleName) {
        return std::make_unique<ModerationModule>(platform, protocol, role);
    }
    // Callers must test for null before using the result.
    return nullptr;
}

}  // namespace wirelesscollaborationprotocol
