#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "library/collaboration_protocol/basic_records.h"
#include "library/collaboration_protocol/channel_message.h"
#include "library/collaboration_protocol/jsonrpc/entity.h"
#include "library/collaboration_protocol/jsonrpc/id.h"
#include "library/collaboration_protocol/message_channel.h"
#include "library/collaboration_protocol/module.h"
#include "library/collaboration_protocol/platform.h"
#include "library/collaboration_protocol/platform_timer.h"
#include "library/collaboration_protocol/scope_trace.h"

namespace wirelesscollaborationprotocol {

class AuthenticationModule;
class BasicModule;
class StateMachine;

// The session object of one connection: sends what the modules write, keeps every request until
// its answer arrives, reads every received frame as JSON-RPC 2.0 and routes it to the module
// named by the method's prefix, keeps the link alive, watches it, and drives the session state
// machine. Role 0 is the receiver side, role 1 the sender side.
//
// Threads: received frames, the routing, the modules' handlers and the state machine's actions
// run on the thread that delivers frames; requests may be sent from any thread; the timers call
// in on the platform's timer thread. The pending-request list and the state machine each have a
// mutex; the request counter, the watchdog count, the timer ids and the channel are atomic.
class Protocol : public MessageChannelCallbackFunction, public PlatformTimer {
public:
    // The application's view of the session. The engine never deletes its handler. The state
    // machine calls it while it holds its mutex, so a handler never raises an event on the
    // same engine from inside a call.
    class ProtocolCallbackFunctionHandler {
    public:
        // The peer's first keep-alive has arrived.
        virtual void createChannel() = 0;
        // The session failed or ended.
        virtual void closeChannel() = 0;
        // Server role: a complete "Basic.Connect" / "Basic.Disconnect" request arrived.
        virtual void connectRequest(BasicConnectRequestParm* request) = 0;
        virtual void disconnectRequest(BasicDisconnectRequestParm* request) = 0;
        // Server role: 0 after a failed verification, 1 when the connection is accepted.
        virtual void verifyResult(int result) = 0;
        virtual bool isBlockedSender() = 0;
        virtual void createChannelReply() = 0;
        virtual void closeChannelReply() = 0;
        // Client role: the answer to "Basic.Connect", accepted or refused.
        virtual void connectReply(BasicConnectResponseParm* reply) = 0;
        // Client role: the answer to "Basic.Disconnect".
        virtual void disconnectReply(BasicDisconnectResponseParm* reply) = 0;
        // Just before an accepted connection (client) or a connect request (server) is reported.
        virtual void creatBasicModule() = 0;
        // Client role: just before the answer to "Basic.Disconnect" is reported.
        virtual void destroyBasicModule() = 0;
    };

    static constexpr int RoleServer = 0;
    static constexpr int RoleClient = 1;

    Protocol(Platform* platform, int role);
    ~Protocol() override;

    Protocol(const Protocol&) = delete;
    Protocol& operator=(const Protocol&) = delete;

    // Stores the handler unless it is null; set it before start. Always true.
    bool setCallbackFunctionHandler(ProtocolCallbackFunctionHandler* handler);
    // The library version.
    std::string getVersion();
    // Hands the event to the state machine; its result.
    bool setEvent(int event, std::shared_ptr<jsonrpcpp::Entity> message);
    // The next request id: 0, 1, 2, ... shared by every module of this engine.
    std::int32_t nextRequestId();

    // Starts the keep-alive timer (unless the interval is 0) and the 1000 ms watchdog, raises
    // Init, binds the channel and creates the Basic and Authentication modules. A time-out of 0
    // keeps 10000 ms. False for a null channel or a refused timer, with nothing running.
    bool start(MessageChannel* channel, std::int64_t keepaliveIntervalMs, std::int64_t keepaliveTimeoutMs,
               bool answerKeepAlive);
    // Deletes the Basic and Authentication modules and stops both timers. Later messages for
    // those modules are treated as addressed to an unknown module.
    bool stop();

    // Role 1 only: sends "Basic.Connect" with the platform's identity.
    bool connect();
    // Role 1 only: sends "Basic.Disconnect" for the client id.
    bool disconnect(int clientId);

    // Makes the optional module of that name: type 0 acts on the requesting side (role 1),
    // type 1 on the answering side (role 0).
    void createOptionalModule(std::string name, int type);
    // Role 1 searches the client-side modules, role 0 the server-side ones; null when missing.
    Module* getOptionModule(std::string name, int role);
    void destroyAllOptionalModules();

    // The module name of a method: the text before its first ".".
    static std::string getModuleName(const std::string& method);

    int getRole() const { return mRole; }
    Platform* getPlatform() const { return mPlatform; }
    ProtocolCallbackFunctionHandler* getCallbackFunctionHandler() const { return mCallbackHandler; }
    BasicModule* getBasicModule() const { return mBasicModule.get(); }
    AuthenticationModule* getAuthenticationModule() const { return mAuthenticationModule.get(); }
    // The state machine's current state (SessionState).
    std::int32_t getState() const;
    // Requests sent and not yet answered.
    std::size_t pendingRequestCount();
    // Milliseconds of silence counted by the watchdog.
    std::uint64_t keepaliveCheckCount() const { return mKeepaliveCheckCount; }

    // MessageChannelCallbackFunction
    bool onMessageSend(ChannelMessage* message) override;
    bool onMessageReceive(ChannelMessage* message) override;
    bool onChannelConnect() override;
    bool onChannelDisconnect() override;
    bool onChannelReadError() override;
    bool onSendKeepAlive() override;
    bool onSendKeepAliveMessageStr() override;
    bool onReadKeepAlive() override;

    // PlatformTimer
    void timerCallback(std::int64_t timerId) override;

    // The session state machine; its mState is the current state.
    std::unique_ptr<StateMachine> mStateMachine;

private:
    void dispatch(const std::shared_ptr<jsonrpcpp::Entity>& entity);
    bool handleRequestMessage(std::shared_ptr<jsonrpcpp::Entity> entity);
    bool handleResponseMessage(std::shared_ptr<jsonrpcpp::Entity> entity);
    bool handleNotificationMessage(std::shared_ptr<jsonrpcpp::Entity> entity);
    void handleKeepAlive();
    // The Authentication or Basic module of that name while it exists.
    Module* coreModule(const std::string& moduleName) const;
    using ModuleMap = std::map<std::string, std::unique_ptr<Module>>;
    static Module* findModule(const ModuleMap& modules, const std::string& moduleName);
    // Takes the oldest pending request with that integer id out of the list; empty when none
    // matches (always for a null or string id).
    std::unique_ptr<ChannelMessage> takePendingRequest(const jsonrpcpp::Id& id, bool& listWasEmpty);
    static std::optional<std::int32_t> pendingRequestId(const ChannelMessage& pending);
    bool sendRequest(const std::string& method, const jsonrpcpp::Json& params, const char* function);
    void sendAnswer(const jsonrpcpp::Entity& answer);
    void sendKeepAliveMessage();
    void stopWatchdog();
    void stopKeepAliveTimer();

    const std::int32_t mRole;
    std::atomic<MessageChannel*> mChannel;
    Platform* const mPlatform;
    std::unique_ptr<BasicModule> mBasicModule;
    std::unique_ptr<AuthenticationModule> mAuthenticationModule;
    ModuleMap mClientModules;
    ModuleMap mServerModules;
    ProtocolCallbackFunctionHandler* mCallbackHandler;
    std::atomic<std::int64_t> mConnectionWDTimerId;
    std::atomic<std::int64_t> mKeepaliveCheckTimerId;
    std::atomic<std::uint64_t> mKeepaliveCheckCount;
    std::uint64_t mKeepaliveTimeout;
    bool mFirstKeepaliveReceived;
    std::atomic<std::int32_t> mRequestId;
    std::list<std::unique_ptr<ChannelMessage>> mWaitResponseList;
    std::mutex mWaitResponseListMutex;
    bool mAnswerKeepalive;
};

}  // namespace wirelesscollaborationprotocol
