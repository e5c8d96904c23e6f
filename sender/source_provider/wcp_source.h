#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "library/collaboration_protocol/protocol.h"
#include "sender/session/condition.h"
#include "sender/source_provider/port_probe.h"

namespace wirelesscollaborationprotocol {
class ModerationModule;
class RemoteControlModule;
class RemoteStreamingModule;
class StreamingModule;
}  // namespace wirelesscollaborationprotocol

namespace wcpsourceprovider {

class WCPAuthenticationHandler;
class WCPBasicHandler;
class WCPMessageChannel;
class WCPModerationHandler;
class WCPRemoteControlHandler;
class WCPRemoteStreamingHandler;
class WCPStreamingHandler;
class WCPPlatform;
class WCPSourceProvider;

// One connection, or one connection attempt, to one receiver: probes the receiver's port, runs
// the protocol engine in the client role on its message channel, makes and deletes the module
// handlers as the engine's modules come and go, and offers the session controller one operation
// per protocol action. Every answer reaches the controller through WCPSourceCallbackFunctionHandler
// (wcp_source_callback.h).
//
// Threads: the source lives on the session thread, where its channel's socket lives; the engine's
// callbacks, the channel's reports and the handlers' answers all run there. start runs on the
// session thread; stop may run on any thread, also while start runs, but never from inside a
// callback of this source, and only once the source has reported its channel closed or has
// never connected. The login operations may be called from any thread.
class WCPSource : public wirelesscollaborationprotocol::Protocol::ProtocolCallbackFunctionHandler {
public:
    class WCPSourceCallbackFunctionHandler;

    WCPSource(WCPPlatform* platform, std::string address, int port);
    // Releases whatever stop has not released.
    virtual ~WCPSource();

    WCPSource(const WCPSource&) = delete;
    WCPSource& operator=(const WCPSource&) = delete;

    // Takes ownership of the channel and makes itself the channel's source; -32757 for null.
    int setMessageChannel(WCPMessageChannel* channel);
    int setSourceCallbackFunctionHandler(WCPSourceCallbackFunctionHandler* callback);
    WCPSourceCallbackFunctionHandler* sourceCallback() const { return mCallback; }
    void setSourceProvider(WCPSourceProvider* provider) { mProvider = provider; }
    WCPSourceProvider* sourceProvider() const { return mProvider; }

    // The login types this sender offers; set before start.
    void setAuthenticationTypeNoneSupport(bool supported) { mNoneSupported = supported; }
    void setAuthenticationTypePasswordSupport(bool supported) { mPasswordSupported = supported; }
    void setAuthenticationTypeTokenSupport(bool supported) { mTokenSupported = supported; }

    // Probes TCP port 3140 of the address (3000 ms), starts the engine in the client role
    // (keep-alive every 3000 ms, link lost after 10000 ms of silence) and opens the secure
    // WebSocket; once per source. 0; -32765 without a channel or after stop; -32764 when started
    // already; -32763 when the probe failed or was cancelled; -32766 when the engine could not be
    // made or started; the channel's code when it could not open. A failed start leaves no
    // engine and no channel.
    int start();
    // Ends a start in progress (its probe is cancelled and start is awaited), then stops and
    // releases the engine and the channel. Always 0.
    int stop();

    // "Authentication.Open" offering the login type "none".
    int startAuth();
    // "Authentication.Verify" with the login code; -32765 when the channel has closed.
    int setPassword(std::string code);
    // "Basic.Connect" with the platform's identity.
    int connectToSink();
    // "Basic.Disconnect" when connected; the answer ends the connection. Always 0.
    int disconnectSource();
    // Type 0: "Basic.ConfigSync"; -32765 before the connection was accepted.
    int configSync(int type);
    // Mode 0: "Basic.UpdateInfo" with the user's name; -32757 without a client id, -32765
    // before the connection was accepted.
    int updateInfo(int mode, std::string userName);

    // Make the handler of the engine's client-role module of that name once the receiver accepted
    // it in "Basic.ModuleSetup": 0, or -32766 when the engine has no such module. The remove
    // operations delete the handler; 0.
    int addOptionalModuleStreamingModuleHandler();
    int addOptionalModuleRemoteStreamingModuleHandler();
    int addOptionalModuleRemoteControlModuleHandler();
    int addOptionalModuleModerationModuleHandler();
    int removeOptionalModuleStreamingModuleHandler();
    int removeOptionalModuleRemoteStreamingModuleHandler();
    int removeOptionalModuleRemoteControlModuleHandler();
    int removeOptionalModuleModerationModuleHandler();

    // The module operations. Each first refuses an id of 0 or less with -32757, then answers
    // -32765 when the receiver did not accept the module on this connection (or the connection
    // has ended), and otherwise hands the request to the module's handler. They may be called
    // from any thread; the handler cannot be deleted while one of them runs.
    int openStreaming(int sessionId);
    int startStreaming(int sessionId, bool focus, int position, int type);
    int stopStreaming(int sessionId);
    int closeStreaming(int sessionId);
    // -32765 also after disconnectSource.
    int controlStreaming(int sessionId, int action, int focus, int position, int fileIndex);
    int setupStreaming(int sessionId, int type, std::string sdp, std::string ice);
    int openRemoteStreaming(int clientId);
    int startRemoteStreaming(int clientId, int remoteId);
    int stopRemoteStreaming(int clientId, int remoteId);
    int closeRemoteStreaming(int clientId, int remoteId);
    int openRemoteControl(int sessionId);
    int setupRemoteControl(int sessionId, std::vector<int> subModules);
    int closeRemoteControl(int sessionId);
    // Moderation: no id checks; the source's client id goes with each request.
    int openModeration();
    int startModeration();
    int listSyncModeration();
    int controlModeration(int presenterId, int sessionId, int action, int focus, int position, int permission);
    int roleChangeModeration(int loginType, std::string password, std::string verification, int role);
    int passwordChangeModeration(int loginType, std::string password, std::string newPassword);
    int setupModeration(int sessionId, int type, std::string sdp, std::string ice);

    // Started and not yet disconnected by disconnectSource.
    bool isConnected() const { return mConnected; }
    // closeChannel has run: the handlers are gone and the controller may stop the source.
    bool isChannelClosed() const { return mChannelClosed; }
    // The receiver's ClientID for this sender; -1 until "Basic.Connect" is accepted.
    int clientId() const { return mClientId; }
    const std::string& address() const { return mAddress; }
    int port() const { return mPort; }

    // Protocol::ProtocolCallbackFunctionHandler
    void createChannel() override;
    void closeChannel() override;
    void connectRequest(wirelesscollaborationprotocol::BasicConnectRequestParm* request) override;
    void disconnectRequest(wirelesscollaborationprotocol::BasicDisconnectRequestParm* request) override;
    void verifyResult(int result) override;
    bool isBlockedSender() override;
    void createChannelReply() override;
    void closeChannelReply() override;
    void connectReply(wirelesscollaborationprotocol::BasicConnectResponseParm* reply) override;
    void disconnectReply(wirelesscollaborationprotocol::BasicDisconnectResponseParm* reply) override;
    void creatBasicModule() override;
    void destroyBasicModule() override;

private:
    // Marks a start as running: 0, or the refusal of a stopped or started source.
    int beginStart();
    int runStart();
    // The probe of the receiver's port, traced as "checkIPAddress".
    PortProbe::Result probePort();
    void finishStart();
    void awaitStart();
    // Stops the engine and the channel and releases them with the handlers, in an order that
    // keeps the engine's timers and the socket's signals away from released objects.
    void release();
    void deleteHandlers();
    template <typename Module>
    Module* findModule(const char* function, const char* name, const char* failure);
    template <typename Handler>
    void replaceHandler(Handler*& slot, Handler* handler);
    // Under the handler lock: -32765 with the missing-handler message when the handler is absent,
    // else the call's result.
    template <typename Handler, typename Call>
    int callHandler(const char* function, Handler* const& handler, const char* missing, Call&& call);
    // callHandler for the moderation handler, whose operations live in a file of their own.
    int callModerationHandler(const char* function, const char* missing,
                              const std::function<int(WCPModerationHandler&)>& call);
    // The end of the link that the engine itself caused (a refusal, a failed login, a protocol
    // failure) is reported at once, as if the link had failed.
    void reportEngineEnd();

    std::atomic<bool> mConnected{false};
    WCPPlatform* const mPlatform;
    // The engine, made by start and released by start's failure or by release. These never
    // overlap (stop awaits start before it releases), so the owner itself needs no lock.
    std::unique_ptr<wirelesscollaborationprotocol::Protocol> mEngine;
    // The engine while it may be used: set by start, cleared before the engine is released, and
    // read by the login and module operations on other threads.
    std::atomic<wirelesscollaborationprotocol::Protocol*> mProtocol{nullptr};
    WCPMessageChannel* mChannel = nullptr;
    WCPSourceProvider* mProvider = nullptr;
    std::atomic<WCPSourceCallbackFunctionHandler*> mCallback{nullptr};
    const std::string mAddress;
    const int mPort;
    std::atomic<int> mClientId{-1};

    // The handlers; guarded by mHandlerMutex because the login and module operations come from
    // other threads while the channel's end deletes them on the session thread. An operation
    // holds the mutex while it uses its handler.
    std::mutex mHandlerMutex;
    WCPAuthenticationHandler* mAuthenticationHandler = nullptr;
    WCPBasicHandler* mBasicHandler = nullptr;
    WCPStreamingHandler* mStreamingHandler = nullptr;
    WCPRemoteStreamingHandler* mRemoteStreamingHandler = nullptr;
    WCPRemoteControlHandler* mRemoteControlHandler = nullptr;
    WCPModerationHandler* mModerationHandler = nullptr;

    bool mNoneSupported = true;
    bool mPasswordSupported = false;
    bool mTokenSupported = false;
    std::atomic<bool> mChannelClosed{false};
    PortProbe mPortProbe;

    // start and stop meet here: mStartRunning and mStopped are guarded by mStartMutex, and start
    // notifies the condition while it holds the mutex, so that stop may return (and the source
    // be deleted) as soon as it sees that start has ended.
    std::mutex mStartMutex;
    bool mStartRunning = false;
    bool mStopped = false;
    Common::Condition mStartCondition;
};

}  // namespace wcpsourceprovider
