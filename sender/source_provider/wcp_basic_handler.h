#pragma once

#include <string>

#include "library/collaboration_protocol/basic_module.h"

namespace wcpsourceprovider {

class WCPSource;

// Answers the engine's basic module for one connection: sets up the four feature modules after
// the module sync, binds those the receiver accepted through the source, and reports the
// configuration and the receiver's module requests to the source's callback. Made when
// "Basic.Connect" is accepted, deleted when the connection ends.
class WCPBasicHandler : public wirelesscollaborationprotocol::BasicModule::BasicModuleCallbackFunctionHandler {
public:
    // Registers itself as the module's handler.
    WCPBasicHandler(WCPSource* source, wirelesscollaborationprotocol::BasicModule* module);
    // Removes the source's feature bindings (remote control, remote streaming, streaming,
    // moderation) and unregisters itself from the module.
    ~WCPBasicHandler() override;

    WCPBasicHandler(const WCPBasicHandler&) = delete;
    WCPBasicHandler& operator=(const WCPBasicHandler&) = delete;

    // Type 0: "Basic.ConfigSync" for the features; any other type sends nothing.
    void configSyncToServer(int type);
    // Mode 0: "Basic.UpdateInfo" with the user's name; any other mode sends nothing.
    void updateInfoToServer(int clientId, int mode, std::string userName);

    // Server role only: they log.
    void moduleSyncRequest(wirelesscollaborationprotocol::BasicModuleSyncRequestParm* request) override;
    void moduleSetupRequest(wirelesscollaborationprotocol::BasicModuleSetupRequestParm* request) override;
    void configSyncRequest(wirelesscollaborationprotocol::BasicConfigSyncRequestParm* request) override;

    void moduleSyncResponse(wirelesscollaborationprotocol::BasicModuleSyncResponseParm* response) override;
    void moduleSetupResponse(wirelesscollaborationprotocol::BasicModuleSetupResponseParm* response) override;
    void configSyncResponse(wirelesscollaborationprotocol::BasicConfigSyncResponseParm* response) override;
    void requestModuleNotification(
        wirelesscollaborationprotocol::BasicRequestModuleNotificationParm* notification) override;
    // Log only.
    void updateInfoNotification(wirelesscollaborationprotocol::BasicUpdateInfoNotificationParm* notification) override;
    void optionalModulesConfiguration() override;
    void optionalModulesAdd() override;
    void optionalModulesRemove() override;

private:
    WCPSource* const mSource;
    wirelesscollaborationprotocol::BasicModule* const mModule;
};

}  // namespace wcpsourceprovider
