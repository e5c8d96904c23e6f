/*
 * Leads the sender through the basic module's exchange on one connection, where each answer
 * triggers the next step. A sync response makes it ask for the sender's own modules, and the setup
 * response then makes the source add a handler for each module name it recognises. Successful
 * additions, configuration results and the receiver's module requests go to the source's callback.
 * The source and the module are plain pointers that may be null, so each method checks the ones it
 * uses. The remaining overrides only trace the call.
 */
#include "sender/source_provider/wcp_basic_handler.h"

#include <vector>

#include "sender/source_provider/decimal_id.h"
#include "sender/source_provider/provider_log.h"
#include "sender/source_provider/status_codes.h"
#include "sender/source_provider/wcp_source.h"
#include "sender/source_provider/wcp_source_callback.h"

namespace wcpsourceprovider {

namespace wcp = wirelesscollaborationprotocol;

namespace {

// The modules this sender sets up, in this order, each version "1.0" in the client role.
const std::vector<wcp::ModuleSetupInfo>& senderModules() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The names must match those tested in moduleSetupResponse, or a module would be
    // set up without getting a handler.
    static const std::vector<wcp::ModuleSetupInfo> modules = {
        {"Streaming", "1.0", {wcp::BasicModuleRoleClient}},
        {"RemoteStreaming", "1.0", {wcp::BasicModuleRoleClient}},
        {"RemoteControl", "1.0", {wcp::BasicModuleRoleClient}},
        {"Moderation", "1.0", {wcp::BasicModuleRoleClient}},
    };
    return modules;
}

}  // namespace

WCPBasicHandler::WCPBasicHandler(WCPSource* source, wcp::BasicModule* module) : mSource(source), mModule(module) {
    const ProviderScopeTrace scope("WCPBasicHandler", "WCPBasicHandler");
    // From here on the module holds a pointer to this object, which the destructor has to take
    // back.
    if (mModule != nullptr) {
        mModule->setModuleFunctionHandler(this);
    }
}

WCPBasicHandler::~WCPBasicHandler() {
    const ProviderScopeTrace scope("WCPBasicHandler", "~WCPBasicHandler");
    // The removals run whether or not a matching module was ever added, and before this handler
    // leaves the basic module.
    if (mSource != nullptr) {
        mSource->removeOptionalModuleRemoteControlModuleHandler();
        mSource->removeOptionalModuleRemoteStreamingModuleHandler();
        mSource->removeOptionalModuleStreamingModuleHandler();
        mSource->removeOptionalModuleModerationModuleHandler();
    }
    // The registration is cleared only while it still names this object, so destroying an older
    // handler does not wipe out one registered after it.
    if (mModule != nullptr && mModule->getModuleFunctionHandler() == this) {
        mModule->setModuleFunctionHandler(nullptr);
    }
}

void WCPBasicHandler::configSyncToServer(int type) {
    const ProviderScopeTrace scope("WCPBasicHandler", "configSyncToServer");
    if (type == wcp::BasicConfigTypeFeature && mModule != nullptr) {
        // The id starts at 0 and is dropped after the call: configSyncResponse does not match an
        // answer to a request.
        int requestId = 0;
        mModule->configSync(requestId, type);
    }
}

void WCPBasicHandler::updateInfoToServer(int clientId, int mode, std::string userName) {
    const ProviderScopeTrace scope("WCPBasicHandler", "updateInfoToServer");
    if (mode == wcp::BasicUpdateInfoUserName && mModule != nullptr) {
        wcp::BasicUpdateInfoNotificationParm record;
        // The record carries the id as decimal text, so 7 becomes "7"; requestModuleNotification
        // makes the opposite conversion.
        record.clientId = std::to_string(clientId);
        record.infoType = wcp::BasicUpdateInfoUserName;
        record.userName = std::move(userName);
        mModule->updateInfoNotify(record);
    }
}

void WCPBasicHandler::moduleSyncRequest(wcp::BasicModuleSyncRequestParm*) {
    const ProviderScopeTrace scope("WCPBasicHandler", "moduleSyncRequest");
}

void WCPBasicHandler::moduleSetupRequest(wcp::BasicModuleSetupRequestParm*) {
    const ProviderScopeTrace scope("WCPBasicHandler", "moduleSetupRequest");
}

void WCPBasicHandler::configSyncRequest(wcp::BasicConfigSyncRequestParm*) {
    const ProviderScopeTrace scope("WCPBasicHandler", "configSyncRequest");
}

void WCPBasicHandler::moduleSyncResponse(wcp::BasicModuleSyncResponseParm* response) {
    const char* const function = "moduleSyncResponse";
    const ProviderScopeTrace scope("WCPBasicHandler", function);
    if (response != nullptr) {
        // The receiver's list is only logged; nothing in it is kept or compared with
        // senderModules().
        for (const wcp::ModuleInfo& module : response->modules) {
            providerLog(ProviderLogLevel::Debug, "WCPBasicHandler::%s sender support module begin\n", function);
            providerLog(ProviderLogLevel::Debug, "WCPBasicHandler::%s module name = %s\n", function,
                        module.name.c_str());
            providerLog(ProviderLogLevel::Debug, "WCPBasicHandler::%s support version ... \n", function);
            for (const std::string& version : module.versions) {
                providerLog(ProviderLogLevel::Debug, "WCPBasicHandler::%s version = %s \n", function, version.c_str());
            }
            providerLog(ProviderLogLevel::Debug, "WCPBasicHandler::%s support type ... \n", function);
            for (const std::int32_t type : module.types) {
                // Any non-zero type is shown as server, so an unexpected value such as 5 would be
                // too.
                providerLog(ProviderLogLevel::Debug, "WCPBasicHandler::%s typs = %s \n", function,
                            type != 0 ? "server" : "client");
            }
            providerLog(ProviderLogLevel::Debug, "WCPBasicHandler::%s sender support module end\n", function);
        }
    }
    // The sender sets up its own four modules whatever the receiver listed.
    if (mModule != nullptr) {
        // This also runs for a null response, because the null check above covers only the
        // logging. The answer is handled in moduleSetupResponse.
        mModule->setup(senderModules());
    }
}

void WCPBasicHandler::moduleSetupResponse(wcp::BasicModuleSetupResponseParm* response) {
    const ProviderScopeTrace scope("WCPBasicHandler", "moduleSetupResponse");
    if (response == nullptr || mSource == nullptr) {
        return;
    }
    // Entries are handled one by one in the order received. Names must match exactly, including
    // case; an unknown name is skipped, and a failed addition does not stop the entries after it.
    for (const wcp::ModuleSetupInfo& module : response->modules) {
        WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
        if (module.name == "Streaming") {
            // The addition stands first in the condition so that it happens even without a
            // callback. With the operands swapped, a missing callback would leave the module
            // without its handler.
            if (mSource->addOptionalModuleStreamingModuleHandler() == kStatusOk && callback != nullptr) {
                callback->streamingModuleSetupOk();
            }
        } else if (module.name == "RemoteStreaming") {
            if (mSource->addOptionalModuleRemoteStreamingModuleHandler() == kStatusOk && callback != nullptr) {
                callback->remoteStreamingModuleSetupOk();
            }
        } else if (module.name == "RemoteControl") {
            // The status is not looked at here and the callback is not told, unlike for the other
            // three modules.
            mSource->addOptionalModuleRemoteControlModuleHandler();
        } else if (module.name == "Moderation") {
            if (mSource->addOptionalModuleModerationModuleHandler() == kStatusOk && callback != nullptr) {
                callback->moderationModuleSetupOk();
            }
        }
    }
}

void WCPBasicHandler::configSyncResponse(wcp::BasicConfigSyncResponseParm* response) {
    const ProviderScopeTrace scope("WCPBasicHandler", "configSyncResponse");
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource != nullptr ? mSource->sourceCallback() : nullptr;
    if (response != nullptr && callback != nullptr) {
        callback->configSyncResult(response->features);
    }
}

void WCPBasicHandler::requestModuleNotification(wcp::BasicRequestModuleNotificationParm* notification) {
    const char* const function = "requestModuleNotification";
    const ProviderScopeTrace scope("WCPBasicHandler", function);
    if (notification == nullptr) {
        return;
    }
    const int action = notification->action;
    // The test takes Open and Stop as the two ends of one unbroken range of actions. Anything
    // outside it is logged and dropped before the client id is read.
    if (action < wcp::BasicRequestModuleOpen || action > wcp::BasicRequestModuleStop) {
        providerLog(ProviderLogLevel::Error, "WCPBasicHandler::%s not support this module action %d\n", function,
                    action);
        return;
    }
    // Text that is not a number gives no value, and the notification is dropped instead of being
    // passed on with an invented id.
    const std::optional<int> clientId = parseDecimalId(notification->clientId);
    if (!clientId) {
        providerLog(ProviderLogLevel::Error, "WCPBasicHandler::%s the ClientID is not a number: %s\n", function,
                    notification->clientId.c_str());
        return;
    }
    if (WCPSource::WCPSourceCallbackFunctionHandler* callback =
            mSource != nullptr ? mSource->sourceCallback() : nullptr) {
        // The module name is handed over as it came and is not compared with senderModules(); only
        // the action and the id have been checked by now.
        callback->requestModuleAction(*clientId, notification->moduleName, action);
    }
}

void WCPBasicHandler::updateInfoNotification(wcp::BasicUpdateInfoNotificationParm*) {
    const ProviderScopeTrace scope("WCPBasicHandler", "updateInfoNotification");
}

void WCPBasicHandler::optionalModulesConfiguration() {
    const ProviderScopeTrace scope("WCPBasicHandler", "optionalModulesConfiguration");
}

void WCPBasicHandler::optionalModulesAdd() {
    const ProviderScopeTrace scope("WCPBasicHandler", "optionalModulesAdd");
}

void WCPBasicHandler::optionalModulesRemove() {
    const ProviderScopeTrace scope("WCPBasicHandler", "optionalModulesRemove");
}

}  // namespace wcpsourceprovider
