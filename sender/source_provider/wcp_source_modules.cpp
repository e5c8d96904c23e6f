// The source's feature modules: the handlers of the modules that the receiver accepted at module
// setup, and the operations that reach the receiver through them.

#include <utility>

#include "library/collaboration_protocol/modules/moderation_module.h"
#include "library/collaboration_protocol/modules/remote_control_module.h"
#include "library/collaboration_protocol/modules/remote_streaming_module.h"
#include "library/collaboration_protocol/modules/streaming_module.h"
#include "sender/source_provider/provider_log.h"
#include "sender/source_provider/status_codes.h"
#include "sender/source_provider/wcp_moderation_handler.h"
#include "sender/source_provider/wcp_remote_control_handler.h"
#include "sender/source_provider/wcp_remote_streaming_handler.h"
#include "sender/source_provider/wcp_source.h"
#include "sender/source_provider/wcp_streaming_handler.h"

namespace wcpsourceprovider {

namespace wcp = wirelesscollaborationprotocol;

// Ties the engine's optional modules to handlers and routes requests through them. An add
// operation looks its module up in the engine, wraps it in a new handler and swaps that into the
// slot; a remove operation swaps in null. The streaming, remote streaming and remote control
// operations check their ids first, then go through callHandler, which finds the handler in the
// same slot. One mutex, mHandlerMutex, covers all the slots, so a swap waits for a running
// operation, and operations of different modules also wait for each other.
template <typename Module>
Module* WCPSource::findModule(const char* function, const char* name, const char* failure) {
    // The atomic is loaded once into a local, so the null test and the call below use the same
    // pointer even if mProtocol is cleared in between.
    wcp::Protocol* engine = mProtocol;
    wcp::Module* module = engine != nullptr ? engine->getOptionModule(name, wcp::Protocol::RoleClient) : nullptr;
    // dynamic_cast turns both a null module and a module of another type into null. A missing
    // engine, an unknown name and a wrong type therefore all end in the one failure below.
    auto* typed = dynamic_cast<Module*>(module);
    if (typed == nullptr) {
        // failure is the format string and needs exactly one %s, for the add operation's name.
        providerLog(ProviderLogLevel::Error, failure, function);
    }
    return typed;
}

// The only way the add and remove operations change a slot. It takes ownership of handler, which
// must be freshly made or null: passing the pointer already in the slot would store it and then
// delete it.
template <typename Handler>
void WCPSource::replaceHandler(Handler*& slot, Handler* handler) {
    // Declared outside the inner block so that the old pointer outlives the lock.
    Handler* previous;
    {
        std::lock_guard<std::mutex> lock(mHandlerMutex);
        // Taking the lock waits until a running operation has finished with the old handler. After
        // the exchange, later operations find the new handler or null, so nobody can reach the old
        // one through the slot.
        previous = std::exchange(slot, handler);
    }
    // Deleted with the mutex released, so the destructor neither holds up other operations nor
    // deadlocks if it leads back to one. An empty slot gives null here, and deleting null does
    // nothing.
    delete previous;
}

// When the module is not found the method returns before replaceHandler, so a handler from an
// earlier call stays in place.
int WCPSource::addOptionalModuleStreamingModuleHandler() {
    auto* module = findModule<wcp::StreamingModule>("addOptionalModuleStreamingModuleHandler", "Streaming",
                                                    "WCPSource::%s WCPStreamingHandler init fail\n");
    if (module == nullptr) {
        return kStatusCreationFailed;
    }
    // The new handler is constructed before replaceHandler takes the lock. On a repeated add, old
    // and new handler therefore exist side by side on the same module for a moment.
    replaceHandler(mStreamingHandler, new WCPStreamingHandler(this, module));
    return kStatusOk;
}

int WCPSource::addOptionalModuleRemoteStreamingModuleHandler() {
    // The type argument and the name must belong together: a name that yields another module type
    // fails the cast in findModule just like a missing module.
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
    // This fills the slot that callModerationHandler tests; until then the moderation operations
    // answer kStatusNotInitialised.
    replaceHandler(mModerationHandler, new WCPModerationHandler(this, module));
    return kStatusOk;
}

int WCPSource::removeOptionalModuleStreamingModuleHandler() {
    // The template argument has to be spelled out, because Handler cannot be deduced from nullptr
    // for a Handler* parameter. Removing twice is harmless: the second call exchanges null for
    // null and still returns kStatusOk.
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

// Logs and returns the status in one step, so that an operation can refuse with a single return
// statement.
int refuseId(const char* function, int id) {
    providerLog(ProviderLogLevel::Error, "WCPSource::%s invalid id %d\n", function, id);
    return kStatusInvalidArgument;
}

}  // namespace

// handler is a reference to the slot, not a copy of the pointer. It is read only after the lock is
// taken; passed by value, it would be read before the lock and could point to a handler deleted
// while this call waited.
template <typename Handler, typename Call>
int WCPSource::callHandler(const char* function, Handler* const& handler, const char* missing, Call&& call) {
    std::lock_guard<std::mutex> lock(mHandlerMutex);
    if (handler == nullptr) {
        providerLog(ProviderLogLevel::Error, missing, function);
        return kStatusNotInitialised;
    }
    // Runs under the lock, so call must not lead back into a module operation or replaceHandler on
    // this thread: std::mutex is not recursive.
    return call(*handler);
}

int WCPSource::openStreaming(int sessionId) {
    const ProviderScopeTrace scope("WCPSource", "openStreaming");
    // Checked before the lock and the handler, so openStreaming(0) gives kStatusInvalidArgument
    // even when there is no streaming handler.
    if (sessionId <= 0) {
        return refuseId("openStreaming", sessionId);
    }
    const int result = callHandler("openStreaming", mStreamingHandler, kStreamingNotInit,
                                   [&](WCPStreamingHandler& handler) { return handler.openStreaming(sessionId); });
    return result;
}

int WCPSource::startStreaming(int sessionId, bool focus, int position, int type) {
    const ProviderScopeTrace scope("WCPSource", "startStreaming");
    if (sessionId <= 0) {
        return refuseId("startStreaming", sessionId);
    }
    // Only the session id is checked here; focus, position and type go to the handler as given.
    const int result = callHandler(
        "startStreaming", mStreamingHandler, kStreamingNotSetup,
        [&](WCPStreamingHandler& handler) { return handler.startStreaming(sessionId, focus, position, type); });
    return result;
}

int WCPSource::stopStreaming(int sessionId) {
    const ProviderScopeTrace scope("WCPSource", "stopStreaming");
    if (sessionId <= 0) {
        return refuseId("stopStreaming", sessionId);
    }
    const int result = callHandler("stopStreaming", mStreamingHandler, kStreamingNotSetup,
                                   [&](WCPStreamingHandler& handler) { return handler.stopStreaming(sessionId); });
    return result;
}

int WCPSource::closeStreaming(int sessionId) {
    const ProviderScopeTrace scope("WCPSource", "closeStreaming");
    if (sessionId <= 0) {
        return refuseId("closeStreaming", sessionId);
    }
    const int result = callHandler("closeStreaming", mStreamingHandler, kStreamingNotInit,
                                   [&](WCPStreamingHandler& handler) { return handler.closeStreaming(sessionId); });
    return result;
}

int WCPSource::controlStreaming(int sessionId, int action, int focus, int position, int fileIndex) {
    const ProviderScopeTrace scope("WCPSource", "controlStreaming");
    if (sessionId <= 0) {
        return refuseId("controlStreaming", sessionId);
    }
    const int result =
        callHandler("controlStreaming", mStreamingHandler, kStreamingNotSetup, [&](WCPStreamingHandler& handler) {
            // A handler may still be in its slot when mConnected is already false, so its presence
            // alone is not enough. The status equals that of a missing handler; only the log text
            // tells the two apart. The lambda has no declared return type, so all its returns must
            // have the same type.
            if (!mConnected) {
                providerLog(ProviderLogLevel::Error, "WCPSource::%s streaming not start\n", "controlStreaming");
                return kStatusNotInitialised;
            }
            return handler.controlStreaming(sessionId, action, focus, position, fileIndex);
        });
    return result;
}

int WCPSource::setupStreaming(int sessionId, int type, std::string sdp, std::string ice) {
    const ProviderScopeTrace scope("WCPSource", "setupStreaming");
    if (sessionId <= 0) {
        return refuseId("setupStreaming", sessionId);
    }
    // The handler's own refusal is not returned.
    const int result =
        callHandler("setupStreaming", mStreamingHandler, kStreamingNotSetup, [&](WCPStreamingHandler& handler) {
            // Moving from the by-value parameters is fine because callHandler runs the lambda at
            // most once.
            handler.setupStreaming(sessionId, type, std::move(sdp), std::move(ice));
            return kStatusOk;
        });
    return result;
}

int WCPSource::openRemoteStreaming(int clientId) {
    const ProviderScopeTrace scope("WCPSource", "openRemoteStreaming");
    if (clientId <= 0) {
        return refuseId("openRemoteStreaming", clientId);
    }
    // The client id is the caller's argument, not mClientId.
    const int result = callHandler("openRemoteStreaming", mRemoteStreamingHandler, kRemoteStreamingNotInit,
                                   [&](WCPRemoteStreamingHandler& handler) { return handler.openStreaming(clientId); });
    return result;
}

int WCPSource::startRemoteStreaming(int clientId, int remoteId) {
    const ProviderScopeTrace scope("WCPSource", "startRemoteStreaming");
    if (clientId <= 0 || remoteId <= 0) {
        // Logs the first id that fails: for (0, 5) it is the client id 0, for (7, -2) the remote
        // id -2. If both are bad, only the client id is named.
        return refuseId("startRemoteStreaming", clientId <= 0 ? clientId : remoteId);
    }
    const int result =
        callHandler("startRemoteStreaming", mRemoteStreamingHandler, kRemoteStreamingNotSetup,
                    [&](WCPRemoteStreamingHandler& handler) { return handler.startStreaming(clientId, remoteId); });
    return result;
}

int WCPSource::stopRemoteStreaming(int clientId, int remoteId) {
    const ProviderScopeTrace scope("WCPSource", "stopRemoteStreaming");
    if (clientId <= 0 || remoteId <= 0) {
        return refuseId("stopRemoteStreaming", clientId <= 0 ? clientId : remoteId);
    }
    const int result =
        callHandler("stopRemoteStreaming", mRemoteStreamingHandler, kRemoteStreamingNotSetup,
                    [&](WCPRemoteStreamingHandler& handler) { return handler.stopStreaming(clientId, remoteId); });
    return result;
}

int WCPSource::closeRemoteStreaming(int clientId, int remoteId) {
    const ProviderScopeTrace scope("WCPSource", "closeRemoteStreaming");
    if (clientId <= 0 || remoteId <= 0) {
        return refuseId("closeRemoteStreaming", clientId <= 0 ? clientId : remoteId);
    }
    const int result =
        callHandler("closeRemoteStreaming", mRemoteStreamingHandler, kRemoteStreamingNotInit,
                    [&](WCPRemoteStreamingHandler& handler) { return handler.closeStreaming(clientId, remoteId); });
    return result;
}

int WCPSource::openRemoteControl(int sessionId) {
    const ProviderScopeTrace scope("WCPSource", "openRemoteControl");
    if (sessionId <= 0) {
        return refuseId("openRemoteControl", sessionId);
    }
    // Only the session id was checked; mClientId is read inside the lambda and goes along as it
    // is, -1 included.
    const int result =
        callHandler("openRemoteControl", mRemoteControlHandler, kRemoteControlNotInit,
                    [&](WCPRemoteControlHandler& handler) { return handler.openRemoteControl(mClientId, sessionId); });
    return result;
}

int WCPSource::setupRemoteControl(int sessionId, std::vector<int> subModules) {
    const ProviderScopeTrace scope("WCPSource", "setupRemoteControl");
    if (sessionId <= 0) {
        return refuseId("setupRemoteControl", sessionId);
    }
    // The handler's own refusal is not returned.
    const int result = callHandler("setupRemoteControl", mRemoteControlHandler, kRemoteControlNotInit,
                                   [&](WCPRemoteControlHandler& handler) {
                                       // The list is passed on unchecked, even when empty, and 0
                                       // comes back once a handler was there to take it.
                                       handler.setupRemoteControl(mClientId, sessionId, subModules);
                                       return kStatusOk;
                                   });
    return result;
}

int WCPSource::closeRemoteControl(int sessionId) {
    const ProviderScopeTrace scope("WCPSource", "closeRemoteControl");
    if (sessionId <= 0) {
        return refuseId("closeRemoteControl", sessionId);
    }
    // Unlike the setup operation, this returns the handler's own result. The handler stays in its
    // slot; only replaceHandler takes it out.
    const int result =
        callHandler("closeRemoteControl", mRemoteControlHandler, kRemoteControlNotInit,
                    [&](WCPRemoteControlHandler& handler) { return handler.closeRemoteControl(mClientId, sessionId); });
    return result;
}

}  // namespace wcpsourceprovider
