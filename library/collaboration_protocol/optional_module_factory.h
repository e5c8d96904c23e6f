#pragma once

#include <memory>
#include <string>
#include <vector>

#include "library/collaboration_protocol/module.h"

namespace wirelesscollaborationprotocol {

class Platform;
class Protocol;

// The optional modules that peers agree on at module setup, in the order of the module sync
// offer: "Streaming", "RemoteControl", "RemoteStreaming", "Moderation".
const std::vector<std::string>& optionalModuleNames();
bool isOptionalModuleName(const std::string& name);

// The one place that maps an optional module's name to its class. Makes the module for the
// engine role (1 the requesting side, 0 the answering side); null for a name that this library
// has no class for.
std::unique_ptr<Module> makeOptionalModule(const std::string& name, Platform* platform, Protocol* protocol, int role);

}  // namespace wirelesscollaborationprotocol
