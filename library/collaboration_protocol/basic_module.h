#pragma once

#include <memory>
#include <vector>

#include "library/collaboration_protocol/basic_records.h"
#include "library/collaboration_protocol/module.h"

namespace wirelesscollaborationprotocol {

// The module "Basic": module negotiation ("Basic.ModuleSync", "Basic.ModuleSetup"), feature
// configuration ("Basic.ConfigSync"), the notifications "Basic.RequestModule" and
// "Basic.UpdateInfo", and the answers to "Basic.Connect" and "Basic.Disconnect", which become
// state-machine events. The server side parses the Basic requests and answers only with errors.
class BasicModule : public Module {
public:
    class BasicModuleCallbackFunctionHandler {
    public:
        virtual ~BasicModuleCallbackFunctionHandler() = default;
        // Server role.
        virtual void moduleSyncRequest(BasicModuleSyncRequestParm* request) = 0;
        virtual void moduleSetupRequest(BasicModuleSetupRequestParm* request) = 0;
        virtual void configSyncRequest(BasicConfigSyncRequestParm* request) = 0;
        // Client role.
        virtual void moduleSyncResponse(BasicModuleSyncResponseParm* response) = 0;
        virtual void moduleSetupResponse(BasicModuleSetupResponseParm* response) = 0;
        virtual void configSyncResponse(BasicConfigSyncResponseParm* response) = 0;
        // Both roles.
        virtual void requestModuleNotification(BasicRequestModuleNotificationParm* notification) = 0;
        virtual void updateInfoNotification(BasicUpdateInfoNotificationParm* notification) = 0;
        // Never called by the library.
        virtual void optionalModulesConfiguration() = 0;
        virtual void optionalModulesAdd() = 0;
        virtual void optionalModulesRemove() = 0;
    };

    BasicModule(Platform* platform, Protocol* protocol);
    ~BasicModule() override;

    // Client role: each returns true when the message went to the engine.
    // "Basic.ConfigSync"; writes the request id into the record.
    bool configSync(BasicConfigSyncRequestParm* request);
    bool configSync(int& requestId, int configType);
    // "Basic.ModuleSync" offering the four optional modules.
    bool sync();
    // Writes the request id into the record, creates the listed optional modules and sends
    // "Basic.ModuleSetup".
    bool setup(BasicModuleSetupRequestParm* request);
    bool setup(const std::vector<ModuleSetupInfo>& modules);
    // The notification "Basic.UpdateInfo" (info type 0 only).
    bool updateInfoNotify(BasicUpdateInfoNotificationParm* notification);
    bool updateInfoNotify(const BasicUpdateInfoNotificationParm& notification);

    // Both roles: creates the optional modules that a module setup names.
    void setupOptionalModule(BasicModuleSetupRequestParm* request);

    // Replaces the handler (null too). Whoever deletes a handler first replaces it here.
    void setModuleFunctionHandler(BasicModuleCallbackFunctionHandler* handler);
    BasicModuleCallbackFunctionHandler* getModuleFunctionHandler() const { return mHandler; }

    bool jsonRequestMessageHandler(std::shared_ptr<jsonrpcpp::Request> request) override;
    bool jsonResponseMessageHandler(std::shared_ptr<jsonrpcpp::Response> response,
                                    std::shared_ptr<jsonrpcpp::Request> request) override;
    bool jsonNotificationMessageHandler(std::shared_ptr<jsonrpcpp::Notification> notification) override;

private:
    bool handleConnectResponse(const std::shared_ptr<jsonrpcpp::Response>& response);
    void handleModuleSyncResponse(const jsonrpcpp::Response& response);
    void handleModuleSetupResponse(const jsonrpcpp::Response& response);
    void handleConfigSyncResponse(const jsonrpcpp::Response& response);
    bool handleRequestModule(const jsonrpcpp::Notification& notification);
    bool handleUpdateInfo(const jsonrpcpp::Notification& notification);
    void handleConnectRequest(const jsonrpcpp::Request& request);
    void handleDisconnectRequest(const jsonrpcpp::Request& request);
    void handleModuleSyncRequest(const jsonrpcpp::Request& request);
    void handleModuleSetupRequest(const jsonrpcpp::Request& request);
    bool handleConfigSyncRequest(const jsonrpcpp::Request& request);
    std::vector<ModuleInfo> readModuleInfos(const jsonrpcpp::Json& modules, const char* function) const;
    std::vector<ModuleSetupInfo> readModuleSetupInfos(const jsonrpcpp::Json& modules, const char* function) const;
    std::vector<std::int32_t> readModuleTypes(const jsonrpcpp::Json& types, const char* function) const;
    bool isClient() const;
    // The entry line now, the exit line when the result goes out of scope.
    ScopeTrace trace(const char* function) const;

    std::shared_ptr<BasicConfigSyncRequestParm> mConfigSyncInProgress;
    BasicModuleCallbackFunctionHandler* mHandler;
};

}  // namespace wirelesscollaborationprotocol
