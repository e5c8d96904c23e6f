#include "collaboration_protocol/modules/optional_module.h"

#include "collaboration_protocol/platform.h"
#include "collaboration_protocol/protocol.h"

namespace wirelesscollaborationprotocol {

OptionalModule::OptionalModule(const std::string& name, const char* className, Platform* platform,
                               Protocol* protocol)
    : Module(name, platform, protocol), mClassName(className) {}

void OptionalModule::enter(const char* function) const {
    platform->log(LogLevel::Verbose, "%s::%s++\n", mClassName, function);
}

void OptionalModule::leave(const char* function) const {
    platform->log(LogLevel::Verbose, "%s::%s--\n", mClassName, function);
}

bool OptionalModule::engineIsClient() const {
    return protocol->getRole() == Protocol::RoleClient;
}

bool OptionalModule::sendClientRequest(const char* function, const std::string& method,
                                       const jsonrpcpp::Json& params) {
    if (!sendRequest(protocol->nextRequestId(), method, params)) {
        return false;
    }
    leave(function);
    return true;
}

}  // namespace wirelesscollaborationprotocol
