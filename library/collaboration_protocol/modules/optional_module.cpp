#include "library/collaboration_protocol/modules/optional_module.h"

#include "library/collaboration_protocol/platform.h"
#include "library/collaboration_protocol/protocol.h"

namespace wirelesscollaborationprotocol {

OptionalModule::OptionalModule(const std::string& name, const char* className, Platform* platform,
                               Protocol* protocol)
    : Module(name, platform, protocol), mClassName(className) {}

ScopeTrace OptionalModule::trace(const char* function) const {
    return ScopeTrace(platform, mClassName, function);
}

bool OptionalModule::engineIsClient() const {
    return protocol->getRole() == Protocol::RoleClient;
}

bool OptionalModule::sendClientRequest(const std::string& method, const jsonrpcpp::Json& params) {
    return sendRequest(protocol->nextRequestId(), method, params);
}

}  // namespace wirelesscollaborationprotocol
