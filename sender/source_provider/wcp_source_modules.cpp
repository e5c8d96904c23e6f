// The source's feature modules: the handlers of the modules that the receiver accepted at module
// setup, and the operations that reach the receiver through them.

#include <utility>

#include "collaboration_protocol/modules/moderation_module.h"
#include "collaboration_protocol/modules/remote_control_module.h"
#include "collaboration_protocol/modules/remote_streaming_module.h"
#include "collaboration_protocol/modules/streaming_module.h"
#include "sender/source_provider/provider_log.h"
#include "sender/source_provider/status_codes.h"
#include "sender/source_provider/wcp_moderation_handler.h"
#include "sender/source_provider/wcp_remote_control_handler.h"
#include "sender/source_provider/wcp_remote_streaming_handler.h"
#include "sender/source_provider/wcp_source.h"
#include "sender/source_provider/wcp_streaming_handler.h"

namespace wcpsourceprovider {

namespace wcp = wirelesscollaborationprotocol;

template <typename Module>
Module* WCPSource::findModule(const char* function, const char* name, const char* failure) {
    wcp::Protocol* engine = mProtocol;
    wcp::Module* module = engine != nullptr ? engine->getOptionModule(name, wcp::Protocol::RoleClient) : nullptr;
    auto* typed = dynamic_cast<Module*>(module);
    if (typed == nullptr) {
        providerLog(ProviderLogLevel::Error, failure, function);
    }
    return typed;
}

template <typename Handler>
void WCPSource::replaceHandler(Handler*& slot, Handler* handler) {
    Handler* previous;
    {
        std::lock_guard<std::mutex> lock(mHandlerMutex);
        previous = std::exchange(slot, handler);
    }
    delete previous;
}

int WCPSource::addOptionalModuleStreamingModuleHandler() {
    auto* module = findModule<wcp::StreamingModule>("addOptionalModuleStreamingModuleHandler", "Streaming",
                                                    "WCPSource::%s WCPStreamingHandler init fail\n");
    if (module == nullptr) {
        return kStatusCreationFailed;
    }
    replaceHandler(mStreamingHandler, new WCPStreamingHandler(this, module));
    return kStatusOk;
}

int WCPSource::addOptionalModuleRemoteStreamingModuleHandler() {
    auto* module =
        findModule<wcp::RemoteStreamingModule>("addOptionalModuleRemoteStreamingModuleHandler", "RemoteStreaming",
                                               "WCPSource::%s WCPRemoteStreamingHandler init fail\n");
    if (module == nullptr) {
        return kStatusCreationFailed;
    }
    replaceHandler(mRemoteStreamingHandler, new WCPRemoteStreamingHandler(this, module));
    return kStatusOk;
}

int WCPSource::addOptionalModuleRemoteControlModuleHandler() {
    auto* module = findModule<wcp::RemoteControlModule>("addOptionalModuleRemoteControlModuleHandler", "RemoteControl",
                                                        "WCPSource::%s WCPRemoteControlHandler init fail\n");
    if (module == nullptr) {
        return kStatusCreationFailed;
    }
    replaceHandler(mRemoteControlHandler, new WCPRemoteControlHandler(this, module));
    return kStatusOk;
}

int WCPSource::addOptionalModuleModerationModuleHandler() {
    auto* module = findModule<wcp::ModerationModule>("addOptionalModuleModerationModuleHandler", "Moderation",
                                                     "WCPSource::%s WCPModerationHandler init fail\n");
    if (module == nullptr) {
        return kStatusCreationFailed;
    }
    replaceHandler(mModerationHandler, new WCPModerationHandler(this, module));
    return kStatusOk;
}

int WCPSource::removeOptionalModuleStreamingModuleHandler() {
    replaceHandler<WCPStreamingHandler>(mStreamingHandler, nullptr);
    return kStatusOk;
}

int WCPSource::removeOptionalModuleRemoteStreamingModuleHandler() {
    replaceHandler<WCPRemoteStreamingHandler>(mRemoteStreamingHandler, nullptr);
    return kStatusOk;
}

int WCPSource::removeOptionalModuleRemoteControlModuleHandler() {
    replaceHandler<WCPRemoteControlHandler>(mRemoteControlHandler, nullptr);
    return kStatusOk;
}

int WCPSource::removeOptionalModuleModerationModuleHandler() {
    replaceHandler<WCPModerationHandler>(mModerationHandler, nullptr);
    return kStatusOk;
}

namespace {

constexpr const char* kStreamingNotInit = "WCPSource::%s streaming module not init\n";
constexpr const char* kStreamingNotSetup = "WCPSource::%s streaming module not setup\n";
constexpr const char* kRemoteStreamingNotInit = "WCPSource::%s remote streaming module not init\n";
constexpr const char* kRemoteStreamingNotSetup = "WCPSource::%s remote streaming module not setup\n";
constexpr const char* kRemoteControlNotInit = "WCPSource::%s remote control module not init\n";

int refuseId(const char* function, int id) {
    providerLog(ProviderLogLevel::Error, "WCPSource::%s invalid id %d\n", function, id);
    return kStatusInvalidArgument;
}

}  // namespace

template <typename Handler, typename Call>
int WCPSource::callHandler(const char* function, Handler* const& handler, const char* missing, Call&& call) {
    std::lock_guard<std::mutex> lock(mHandlerMutex);
    if (handler == nullptr) {
        providerLog(ProviderLogLevel::Error, missing, function);
        return kStatusNotInitialised;
    }
    return call(*handler);
}

int WCPSource::openStreaming(int sessionId) {
    trace("openStreaming", true);
    if (sessionId <= 0) {
        return refuseId("openStreaming", sessionId);
    }
    const int result = callHandler("openStreaming", mStreamingHandler, kStreamingNotInit,
                                   [&](WCPStreamingHandler& handler) { return handler.openStreaming(sessionId); });
    trace("openStreaming", false);
    return result;
}

int WCPSource::startStreaming(int sessionId, bool focus, int position, int type) {
    trace("startStreaming", true);
    if (sessionId <= 0) {
        return refuseId("startStreaming", sessionId);
    }
    const int result = callHandler("startStreaming", mStreamingHandler, kStreamingNotSetup, [&](WCPStreamingHandler& handler) {
        return handler.startStreaming(sessionId, focus, position, type);
    });
    trace("startStreaming", false);
    return result;
}

int WCPSource::stopStreaming(int sessionId) {
    trace("stopStreaming", true);
    if (sessionId <= 0) {
        return refuseId("stopStreaming", sessionId);
    }
    const int result = callHandler("stopStreaming", mStreamingHandler, kStreamingNotSetup,
                                   [&](WCPStreamingHandler& handler) { return handler.stopStreaming(sessionId); });
    trace("stopStreaming", false);
    return result;
}

int WCPSource::closeStreaming(int sessionId) {
    trace("closeStreaming", true);
    if (sessionId <= 0) {
        return refuseId("closeStreaming", sessionId);
    }
    const int result = callHandler("closeStreaming", mStreamingHandler, kStreamingNotInit,
                                   [&](WCPStreamingHandler& handler) { return handler.closeStreaming(sessionId); });
    trace("closeStreaming", false);
    return result;
}

int WCPSource::controlStreaming(int sessionId, int action, int focus, int position, int fileIndex) {
    trace("controlStreaming", true);
    if (sessionId <= 0) {
        return refuseId("controlStreaming", sessionId);
    }
    const int result =
        callHandler("controlStreaming", mStreamingHandler, kStreamingNotSetup, [&](WCPStreamingHandler& handler) {
            if (!mConnected) {
                providerLog(ProviderLogLevel::Error, "WCPSource::%s streaming not start\n", "controlStreaming");
                return kStatusNotInitialised;
            }
            return handler.controlStreaming(sessionId, action, focus, position, fileIndex);
        });
    trace("controlStreaming", false);
    return result;
}

int WCPSource::setupStreaming(int sessionId, int type, std::string sdp, std::string ice) {
    trace("setupStreaming", true);
    if (sessionId <= 0) {
        return refuseId("setupStreaming", sessionId);
    }
    // The handler's own refusal is not returned.
    const int result =
        callHandler("setupStreaming", mStreamingHandler, kStreamingNotSetup, [&](WCPStreamingHandler& handler) {
            handler.setupStreaming(sessionId, type, std::move(sdp), std::move(ice));
            return kStatusOk;
        });
    trace("setupStreaming", false);
    return result;
}

int WCPSource::openRemoteStreaming(int clientId) {
    trace("openRemoteStreaming", true);
    if (clientId <= 0) {
        return refuseId("openRemoteStreaming", clientId);
    }
    const int result =
        callHandler("openRemoteStreaming", mRemoteStreamingHandler, kRemoteStreamingNotInit,
                    [&](WCPRemoteStreamingHandler& handler) { return handler.openStreaming(clientId); });
    trace("openRemoteStreaming", false);
    return result;
}

int WCPSource::startRemoteStreaming(int clientId, int remoteId) {
    trace("startRemoteStreaming", true);
    if (clientId <= 0 || remoteId <= 0) {
        return refuseId("startRemoteStreaming", clientId <= 0 ? clientId : remoteId);
    }
    const int result =
        callHandler("startRemoteStreaming", mRemoteStreamingHandler, kRemoteStreamingNotSetup,
                    [&](WCPRemoteStreamingHandler& handler) { return handler.startStreaming(clientId, remoteId); });
    trace("startRemoteStreaming", false);
    return result;
}

int WCPSource::stopRemoteStreaming(int clientId, int remoteId) {
    trace("stopRemoteStreaming", true);
    if (clientId <= 0 || remoteId <= 0) {
        return refuseId("stopRemoteStreaming", clientId <= 0 ? clientId : remoteId);
    }
    const int result =
        callHandler("stopRemoteStreaming", mRemoteStreamingHandler, kRemoteStreamingNotSetup,
                    [&](WCPRemoteStreamingHandler& handler) { return handler.stopStreaming(clientId, remoteId); });
    trace("stopRemoteStreaming", false);
    return result;
}

int WCPSource::closeRemoteStreaming(int clientId, int remoteId) {
    trace("closeRemoteStreaming", true);
    if (clientId <= 0 || remoteId <= 0) {
        return refuseId("closeRemoteStreaming", clientId <= 0 ? clientId : remoteId);
    }
    const int result =
        callHandler("closeRemoteStreaming", mRemoteStreamingHandler, kRemoteStreamingNotInit,
                    [&](WCPRemoteStreamingHandler& handler) { return handler.closeStreaming(clientId, remoteId); });
    trace("closeRemoteStreaming", false);
    return result;
}

int WCPSource::openRemoteControl(int sessionId) {
    trace("openRemoteControl", true);
    if (sessionId <= 0) {
        return refuseId("openRemoteControl", sessionId);
    }
    const int result =
        callHandler("openRemoteControl", mRemoteControlHandler, kRemoteControlNotInit,
                    [&](WCPRemoteControlHandler& handler) { return handler.openRemoteControl(mClientId, sessionId); });
    trace("openRemoteControl", false);
    return result;
}

int WCPSource::setupRemoteControl(int sessionId, std::vector<int> subModules) {
    trace("setupRemoteControl", true);
    if (sessionId <= 0) {
        return refuseId("setupRemoteControl", sessionId);
    }
    // The handler's own refusal is not returned.
    const int result = callHandler("setupRemoteControl", mRemoteControlHandler, kRemoteControlNotInit,
                                   [&](WCPRemoteControlHandler& handler) {
                                       handler.setupRemoteControl(mClientId, sessionId, subModules);
                                       return kStatusOk;
                                   });
    trace("setupRemoteControl", false);
    return result;
}

int WCPSource::closeRemoteControl(int sessionId) {
    trace("closeRemoteControl", true);
    if (sessionId <= 0) {
        return refuseId("closeRemoteControl", sessionId);
    }
    const int result =
        callHandler("closeRemoteControl", mRemoteControlHandler, kRemoteControlNotInit,
                    [&](WCPRemoteControlHandler& handler) { return handler.closeRemoteControl(mClientId, sessionId); });
    trace("closeRemoteControl", false);
    return result;
}

}  // namespace wcpsourceprovider
