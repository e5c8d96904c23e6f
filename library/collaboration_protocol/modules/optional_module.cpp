/*
 * Implements the helpers that the optional modules inherit for tracing, role checks and sending.
 * Each goes through the platform or protocol pointer of the base class, so both must be valid
 * whenever a helper runs. Outgoing messages are built as JSON here and handed to the base class's
 * send functions, whose result is returned unchanged.
 */
#include "library/collaboration_protocol/modules/optional_module.h"

#include "library/collaboration_protocol/platform.h"
#include "library/collaboration_protocol/protocol.h"

namespace wirelesscollaborationprotocol {

// Keeps the className pointer without copying the text, so it must outlive the module, as a string
// literal does.
OptionalModule::OptionalModule(const std::string& name, const char* className, Platform* platform, Protocol* protocol)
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

bool OptionalModule::sendSetupNotification(const SetupTexts& texts, const std::string* typeText,
                                           const char* unknownType, int type, int clientId, int sessionId,
                                           std::string sdp, std::string ice) {
    // Must come before the parameters are built, since typeText is dereferenced there. A refused
    // type sends nothing.
    if (typeText == nullptr) {
        platform->log(LogLevel::Error, "%s::%s %s, type = %d\n", mClassName, "setupNotify", unknownType, type);
        return false;
    }
    // The numeric ids travel as decimal texts, so a clientId of 12 is sent as "12".
    const jsonrpcpp::Json params = {{texts.clientId, std::to_string(clientId)},
                                    {texts.sessionId, std::to_string(sessionId)},
                                    {texts.sdp, std::move(sdp)},
                                    {texts.ice, std::move(ice)},
                                    {texts.type, *typeText}};
    return sendNotification(texts.method, params);
}

}  // namespace wirelesscollaborationprotocol
