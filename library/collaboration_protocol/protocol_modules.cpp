// The engine's optional modules, created by name once the peers agree on them.

#include "library/collaboration_protocol/optional_module_factory.h"
#include "library/collaboration_protocol/protocol.h"

namespace wirelesscollaborationprotocol {

// Both the name and the type are checked before a map is touched, and each refusal leaves the maps
// as they were. The maps are separate, so one name can have a client module and a server module at
// the same time.
void Protocol::createOptionalModule(std::string name, int type) {
    const ScopeTrace scope(mPlatform, "Protocol", "createOptionalModule");
    mPlatform->log(LogLevel::Verbose, "ModuleName:%s\n", name.c_str());
    // An unknown name is dropped without an error line; only the verbose line above shows it.
    if (!isOptionalModuleName(name)) {
        return;
    }
    // Without this check a type such as 2 would fall through to the server map below.
    if (type != 0 && type != 1) {
        mPlatform->log(LogLevel::Error, "Protocol::%s Unexpected role : (%d)\n", "createOptionalModule", type);
        return;
    }
    ModuleMap& modules = type == 0 ? mClientModules : mServerModules;
    if (modules.count(name) != 0) {
        // The application may hold the module already: keep it rather than leave it dangling.
        mPlatform->log(LogLevel::Warning, "Protocol::%s the %s module exists already and is kept\n",
                       "createOptionalModule", name.c_str());
        return;
    }
    std::unique_ptr<Module> module = makeOptionalModule(name, mPlatform, this, type == 0 ? RoleClient : RoleServer);
    // Tested before the map is written: a null entry would count as existing and block a later
    // attempt for the same name.
    if (!module) {
        mPlatform->log(LogLevel::Error, "Protocol::%s the %s module cannot be created\n", "createOptionalModule",
                       name.c_str());
        return;
    }
    modules[name] = std::move(module);
}

// The map keeps ownership: the pointer is only lent and dangles once destroyAllOptionalModules has
// run. A role that is neither constant returns null before anything is traced or logged.
Module* Protocol::getOptionModule(std::string name, int role) {
    if (role != RoleClient && role != RoleServer) {
        return nullptr;
    }
    const ScopeTrace scope(mPlatform, "Protocol", "getOptionModule");
    if (Module* module = findModule(role == RoleClient ? mClientModules : mServerModules, name)) {
        return module;
    }
    mPlatform->log(LogLevel::Warning,
                   role == RoleClient ? "Protocol::%s can't find the client module : %s\n"
                                      : "Protocol::%s can't find the server module : %s\n",
                   "getOptionModule", name.c_str());
    return nullptr;
}

// Client modules go before server modules. After reset the names remain with empty pointers until
// clear removes them.
void Protocol::destroyAllOptionalModules() {
    const ScopeTrace scope(mPlatform, "Protocol", "destroyAllOptionalModules");
    // One by one in name order, as the lines of their destructors are logged.
    for (auto& entry : mClientModules) {
        entry.second.reset();
    }
    mClientModules.clear();
    for (auto& entry : mServerModules) {
        entry.second.reset();
    }
    mServerModules.clear();
}

}  // namespace wirelesscollaborationprotocol
