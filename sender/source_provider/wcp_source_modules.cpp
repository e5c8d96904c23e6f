// The source's binding of the feature modules that the receiver accepted at module setup.

#include "collaboration_protocol/modules/moderation_module.h"
#include "collaboration_protocol/modules/remote_control_module.h"
#include "collaboration_protocol/modules/remote_streaming_module.h"
#include "collaboration_protocol/modules/streaming_module.h"
#include "sender/source_provider/provider_log.h"
#include "sender/source_provider/status_codes.h"
#include "sender/source_provider/wcp_source.h"

namespace wcpsourceprovider {

namespace wcp = wirelesscollaborationprotocol;

template <typename Module>
int WCPSource::bindModule(const char* function, const char* name, Module*& binding, const char* failure) {
    wcp::Module* module = mProtocol != nullptr ? mProtocol->getOptionModule(name, wcp::Protocol::RoleClient) : nullptr;
    auto* typed = dynamic_cast<Module*>(module);
    if (typed == nullptr) {
        providerLog(2, failure, function);
        return kStatusCreationFailed;
    }
    binding = typed;
    return kStatusOk;
}

int WCPSource::addOptionalModuleStreamingModuleHandler() {
    return bindModule("addOptionalModuleStreamingModuleHandler",
                      "Streaming", mStreamingModule, "WCPSource::%s WCPStreamingHandler init fail\n");
}

int WCPSource::addOptionalModuleRemoteStreamingModuleHandler() {
    return bindModule("addOptionalModuleRemoteStreamingModuleHandler",
                      "RemoteStreaming", mRemoteStreamingModule, "WCPSource::%s WCPRemoteStreamingHandler init fail\n");
}

int WCPSource::addOptionalModuleRemoteControlModuleHandler() {
    return bindModule("addOptionalModuleRemoteControlModuleHandler",
                      "RemoteControl", mRemoteControlModule, "WCPSource::%s WCPRemoteControlHandler init fail\n");
}

int WCPSource::addOptionalModuleModerationModuleHandler() {
    return bindModule("addOptionalModuleModerationModuleHandler",
                      "Moderation", mModerationModule, "WCPSource::%s WCPModerationHandler init fail\n");
}

int WCPSource::removeOptionalModuleStreamingModuleHandler() {
    mStreamingModule = nullptr;
    return kStatusOk;
}

int WCPSource::removeOptionalModuleRemoteStreamingModuleHandler() {
    mRemoteStreamingModule = nullptr;
    return kStatusOk;
}

int WCPSource::removeOptionalModuleRemoteControlModuleHandler() {
    mRemoteControlModule = nullptr;
    return kStatusOk;
}

int WCPSource::removeOptionalModuleModerationModuleHandler() {
    mModerationModule = nullptr;
    return kStatusOk;
}

}  // namespace wcpsourceprovider
