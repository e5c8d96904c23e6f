/*
 * Runs the client end of one connection: start probes the receiver, creates the engine and starts
 * the message channel, and stop takes them down again. A channel must be set before start. The
 * engine then calls back into this object as the session proceeds, which creates and deletes the
 * module handlers, stores the client id and informs the controller's callback. mStartMutex guards
 * the start and stop flags, mHandlerMutex the handler pointers that requests use. Teardown follows
 * a fixed order, because handlers point into the engine and the engine's timers point at the
 * channel.
 */
#include "sender/source_provider/wcp_source.h"

#include <memory>
#include <utility>

#include "library/collaboration_protocol/authentication_module.h"
#include "library/collaboration_protocol/basic_module.h"
#include "library/collaboration_protocol/state_machine.h"
#include "sender/source_provider/decimal_id.h"
#include "sender/source_provider/provider_log.h"
#include "sender/source_provider/status_codes.h"
#include "sender/source_provider/wcp_authentication_handler.h"
#include "sender/source_provider/wcp_basic_handler.h"
#include "sender/source_provider/wcp_message_channel.h"
#include "sender/source_provider/wcp_platform.h"
#include "sender/source_provider/wcp_source_callback.h"

namespace wcpsourceprovider {

namespace wcp = wirelesscollaborationprotocol;

namespace {

// The receiver's port for the probe, whatever port the WebSocket uses.
constexpr quint16 kProbePort = 3140;
// The longest the probe may hold up start; stop does not sit this out but cancels the probe.
constexpr int kProbeTimeoutMs = 3000;
constexpr int kKeepAliveIntervalMs = 3000;
// Leaves room for three keep-alive intervals: 3 x 3000 = 9000 ms, still below 10000.
constexpr int kLinkTimeoutMs = 10000;
// How long stop waits for a start in progress before it says so in the log.
constexpr std::uint32_t kStartWaitMs = 1000;
// Must divide kStartWaitMs, since awaitStart compares the sum with ==. 20 x 50 hits 1000 exactly;
// slices of 300 would go from 900 to 1200 and the log line would never come.
constexpr std::uint32_t kStartWaitSliceMs = 50;

}  // namespace

WCPSource::WCPSource(WCPPlatform* platform, std::string address, int port)
    : mPlatform(platform), mAddress(std::move(address)), mPort(port) {
    const ProviderScopeTrace scope("WCPSource", "WCPSource");
}

// Releases without waiting for a start, so no start may be running when the source is deleted;
// stop is the call that waits. After a stop, the channel and engine are already gone and there is
// nothing left to free.
WCPSource::~WCPSource() {
    const ProviderScopeTrace scope("WCPSource", "~WCPSource");
    release();
}

// The source takes ownership: a failed start deletes the channel and release hands it to
// deleteLater, so the caller must not delete it. A null is refused and leaves the present channel
// in place.
int WCPSource::setMessageChannel(WCPMessageChannel* channel) {
    if (channel == nullptr) {
        return kStatusInvalidArgument;
    }
    mChannel = channel;
    channel->setSource(this);
    return kStatusOk;
}

// Null is allowed and switches the reports off; each use copies the pointer to a local and tests
// that copy.
int WCPSource::setSourceCallbackFunctionHandler(WCPSourceCallbackFunctionHandler* callback) {
    mCallback = callback;
    return kStatusOk;
}

int WCPSource::start() {
    int code = kStatusOk;
    bool running = false;
    {
        // Ends before finishStart, so that the exit line is written while stop still waits.
        const ProviderScopeTrace scope("WCPSource", "start");
        code = beginStart();
        // Remembers whether this call claimed the start. A second call made during a running start
        // gets kStatusAlreadySet and must not reach finishStart, or it would clear the first one's
        // flag and let stop release the source under it.
        running = code == kStatusOk;
        if (running) {
            code = runStart();
        }
    }
    if (running) {
        // The last touch of this object: once stop sees the end, the source may be deleted.
        finishStart();
    }
    return code;
}

// Claims the start under the lock, so only one of two simultaneous calls wins. mStartRunning
// covers a start in progress, mProtocol one that has succeeded. A stopped source stays stopped, as
// mStopped is not reset here; after a failed start another attempt is allowed, but it needs a new
// channel.
int WCPSource::beginStart() {
    std::lock_guard<std::mutex> lock(mStartMutex);
    if (mStopped) {
        providerLog(ProviderLogLevel::Error, "WCPSource::%s the source was stopped\n", "start");
        return kStatusNotInitialised;
    }
    if (mStartRunning || mProtocol != nullptr) {
        providerLog(ProviderLogLevel::Error, "WCPSource::%s the source has started already\n", "start");
        return kStatusAlreadySet;
    }
    mStartRunning = true;
    return kStatusOk;
}

int WCPSource::runStart() {
    if (mChannel == nullptr) {
        providerLog(ProviderLogLevel::Error, "WCPSource::%s no message channel\n", "start");
        return kStatusNotInitialised;
    }
    int code = kStatusOk;
    const PortProbe::Result probe = probePort();
    // The cancel flag is asked even after a successful probe: stop may come just after the
    // connection was made, and the start must then end here instead of building an engine.
    if (probe != PortProbe::Result::Connected || mPortProbe.isCancelled()) {
        providerLog(ProviderLogLevel::Error, "WCPSource::%s port %d of %s %s\n", "start", int(kProbePort),
                    mAddress.c_str(),
                    probe == PortProbe::Result::Cancelled || probe == PortProbe::Result::Connected
                        ? "was not probed: the start was cancelled"
                        : "did not accept a connection");
        code = kStatusPortProbeFailed;
    } else {
        mEngine = std::make_unique<wcp::Protocol>(mPlatform, wcp::Protocol::RoleClient);
        wcp::Protocol* engine = mEngine.get();
        // Set before the engine starts, because createChannel and creatBasicModule reach the
        // engine through mProtocol and do not test it for null. The handler is registered before
        // the start for the same reason: no early call is missed.
        mProtocol = engine;
        providerLog(ProviderLogLevel::Info, "WCPSource::%s WCP Version : %s\n", "start", engine->getVersion().c_str());
        engine->setCallbackFunctionHandler(this);
        if (!engine->start(mChannel, kKeepAliveIntervalMs, kLinkTimeoutMs, false)) {
            providerLog(ProviderLogLevel::Error, "WCPSource::%s the protocol engine did not start\n", "start");
            code = kStatusCreationFailed;
        } else {
            // The link starts last, when the engine already runs on the channel. Its status
            // becomes the result of start.
            code = mChannel->start(mAddress, mPort);
        }
    }
    if (code == kStatusOk) {
        // Says that the link was started, not that the receiver accepted; disconnectSource needs
        // it to send anything.
        mConnected = true;
        return code;
    }
    if (mChannel != nullptr) {
        mChannel->stop();
        mChannel->detach();
    }
    // The engine's timers still point at the channel: they stop before it goes.
    mProtocol = nullptr;
    // The local takes the engine over and destroys it at the end of this block, so the engine is
    // gone before the channel is deleted below.
    if (std::unique_ptr<wcp::Protocol> engine = std::move(mEngine)) {
        engine->stop();
    }
    delete std::exchange(mChannel, nullptr);
    return code;
}

PortProbe::Result WCPSource::probePort() {
    const ProviderScopeTrace scope("WCPSource", "checkIPAddress");
    return mPortProbe.run(QString::fromStdString(mAddress), kProbePort, kProbeTimeoutMs);
}

// Notifies while still holding the lock. The waiter must take the same lock to see the cleared
// flag, so it cannot go on to release the source before notifyAll has returned.
void WCPSource::finishStart() {
    std::lock_guard<std::mutex> lock(mStartMutex);
    mStartRunning = false;
    mStartCondition.notifyAll();
}

// Must not be called from inside start on the same thread: the wait ends only when start does, and
// start would be waiting for this call.
int WCPSource::stop() {
    const ProviderScopeTrace scope("WCPSource", "stop");
    awaitStart();
    release();
    return kStatusOk;
}

void WCPSource::awaitStart() {
    {
        std::lock_guard<std::mutex> lock(mStartMutex);
        // Set in the same locked step that reads mStartRunning. A start either claimed the flag
        // before and is waited for, or comes later and is refused by beginStart.
        mStopped = true;
        if (!mStartRunning) {
            return;
        }
    }
    providerLog(ProviderLogLevel::Info, "WCPSource::%s a start is running: its port probe is cancelled\n", "stop");
    mPortProbe.cancel();
    // Once the probe is cancelled, start cannot block any more; the source must not be released
    // under it, so the wait ends only with start, whatever it takes.
    std::uint32_t waitedMs = 0;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mStartMutex);
            if (!mStartRunning) {
                return;
            }
        }
        // The wait is cut into slices because the flag is read outside it: a notification falling
        // between check and wait costs at most one slice. The count adds a full slice even after
        // an early wake, so it is an estimate, and the log line comes once.
        mStartCondition.waitFor(kStartWaitSliceMs);
        waitedMs += kStartWaitSliceMs;
        if (waitedMs == kStartWaitMs) {
            providerLog(ProviderLogLevel::Error, "WCPSource::%s the start has not ended after %u ms; still waiting\n",
                        "stop", static_cast<unsigned>(kStartWaitMs));
        }
    }
}

// Takes everything down in dependency order: the channel falls silent, the handlers go, the engine
// stops, and the channel itself is given up last. A repeated call finds null pointers and does no
// harm to what is already freed.
void WCPSource::release() {
    WCPMessageChannel* channel = mChannel;
    if (channel != nullptr) {
        // From here no received frame reaches the engine and nothing is sent.
        channel->stop();
        channel->detach();
    }
    // Cleared only now: a delivery that detach awaited may still have read it.
    mChannel = nullptr;
    // Before the engine, because a handler unregisters itself from its module when deleted, as the
    // remote-streaming handler does, and the modules belong to the engine.
    deleteHandlers();
    mProtocol = nullptr;
    if (std::unique_ptr<wcp::Protocol> engine = std::move(mEngine)) {
        const std::int32_t state = engine->getState();
        if (state != wcp::SessionState::ConnectionInit && state != wcp::SessionState::AuthenticationVerify) {
            // If this event leads the engine to call closeChannel, that method finds mChannel null
            // and returns, so a release reports no end to the callback.
            engine->setEvent(wcp::SessionEvent::Success, nullptr);
        }
        // Stops the timers and waits for one that runs, so that none reaches the channel later.
        engine->stop();
    }
    if (channel != nullptr) {
        channel->close();
        // Qt deletes the object once control is back in the event loop of the channel's thread, so
        // this is possible even from within one of the channel's own calls.
        channel->deleteLater();
    }
}

// Takes the pointers out under the lock and deletes after it. A setPassword or configSync in
// progress finishes first, and a later one finds null. A destructor that needs the lock can take
// it; the mutex is not recursive, so deleting inside would deadlock there.
void WCPSource::deleteHandlers() {
    WCPAuthenticationHandler* authentication;
    WCPBasicHandler* basic;
    {
        std::lock_guard<std::mutex> lock(mHandlerMutex);
        authentication = std::exchange(mAuthenticationHandler, nullptr);
        basic = std::exchange(mBasicHandler, nullptr);
    }
    delete authentication;
    // The basic handler takes the feature handlers with it; these find nothing left then.
    delete basic;
    removeOptionalModuleStreamingModuleHandler();
    removeOptionalModuleRemoteStreamingModuleHandler();
    removeOptionalModuleRemoteControlModuleHandler();
    removeOptionalModuleModerationModuleHandler();
}

int WCPSource::startAuth() {
    const ProviderScopeTrace scope("WCPSource", "startAuth");
    wcp::Protocol* engine = mProtocol;
    if (engine == nullptr || engine->getAuthenticationModule() == nullptr) {
        providerLog(ProviderLogLevel::Error, "WCPSource::%s the protocol engine is not running\n", "startAuth");
        return kStatusNotInitialised;
    }
    // Opens the exchange without a password. The code follows through setPassword, once
    // createChannel has made the authentication handler.
    engine->getAuthenticationModule()->open(wcp::LoginTypeNone);
    return kStatusOk;
}

int WCPSource::setPassword(std::string code) {
    const ProviderScopeTrace scope("WCPSource", "setPassword");
    // Held during the call as well, so that deleteHandlers cannot delete the handler while it is
    // in use. configSync and updateInfo do the same.
    std::lock_guard<std::mutex> lock(mHandlerMutex);
    if (mAuthenticationHandler == nullptr) {
        providerLog(ProviderLogLevel::Error, "WCPSource::%s authentication module not init\n", "setPassword");
        return kStatusNotInitialised;
    }
    mAuthenticationHandler->setPasswordToServer(std::move(code));
    return kStatusOk;
}

int WCPSource::connectToSink() {
    const ProviderScopeTrace scope("WCPSource", "connectToSink");
    wcp::Protocol* engine = mProtocol;
    if (engine == nullptr) {
        providerLog(ProviderLogLevel::Error, "WCPSource::%s the protocol engine is not running\n", "connectToSink");
        return kStatusNotInitialised;
    }
    // Only asks; the receiver's decision comes back in connectReply.
    engine->connect();
    return kStatusOk;
}

int WCPSource::disconnectSource() {
    const ProviderScopeTrace scope("WCPSource", "disconnectSource");
    wcp::Protocol* engine = mProtocol;
    // Clearing mConnected makes a second call do nothing, so the request goes out once per start.
    // Either way the result is kStatusOk; the receiver's answer arrives in disconnectReply.
    if (engine != nullptr && mConnected) {
        engine->disconnect(mClientId);
        mConnected = false;
    }
    return kStatusOk;
}

int WCPSource::configSync(int type) {
    const ProviderScopeTrace scope("WCPSource", "configSync");
    std::lock_guard<std::mutex> lock(mHandlerMutex);
    if (mBasicHandler == nullptr) {
        providerLog(ProviderLogLevel::Error, "WCPSource::%s basic module not init\n", "configSync");
        return kStatusNotInitialised;
    }
    mBasicHandler->configSyncToServer(type);
    return kStatusOk;
}

int WCPSource::updateInfo(int mode, std::string userName) {
    const ProviderScopeTrace scope("WCPSource", "updateInfo");
    // Tested before the handler, so a call that is too early in both respects returns
    // kStatusInvalidArgument, not kStatusNotInitialised.
    if (mClientId <= 0) {
        providerLog(ProviderLogLevel::Error, "WCPSource::%s no client id yet\n", "updateInfo");
        return kStatusInvalidArgument;
    }
    std::lock_guard<std::mutex> lock(mHandlerMutex);
    if (mBasicHandler == nullptr) {
        providerLog(ProviderLogLevel::Error, "WCPSource::%s basic module not init\n", "updateInfo");
        return kStatusNotInitialised;
    }
    mBasicHandler->updateInfoToServer(mClientId, mode, std::move(userName));
    return kStatusOk;
}

void WCPSource::createChannel() {
    const ProviderScopeTrace scope("WCPSource", "createChannel");
    {
        std::lock_guard<std::mutex> lock(mHandlerMutex);
        delete mAuthenticationHandler;
        wcp::Protocol* engine = mProtocol;
        mAuthenticationHandler = new WCPAuthenticationHandler(this, engine->getAuthenticationModule());
        // The new handler knows nothing of the supported login types, so they are copied from the
        // source each time, before the controller hears of the channel and can start the login.
        mAuthenticationHandler->setSupportAuthTypeNone(mNoneSupported);
        mAuthenticationHandler->setSupportAuthTypePassword(mPasswordSupported);
        mAuthenticationHandler->setSupportAuthTypeToken(mTokenSupported);
    }
    // Called after the lock is released, so the controller may call setPassword straight from
    // channelEstablished; that takes the same mutex.
    if (WCPSourceCallbackFunctionHandler* callback = mCallback) {
        callback->channelEstablished();
    }
}

// Called by the engine at the end of a session. It silences and closes the channel and deletes the
// handlers, but keeps the engine, which is still running this call, and the channel object;
// release frees both later.
void WCPSource::closeChannel() {
    const ProviderScopeTrace scope("WCPSource", "closeChannel");
    WCPMessageChannel* channel = mChannel;
    if (channel == nullptr || !channel->isChannelEnabled()) {
        providerLog(ProviderLogLevel::Debug, "WCPSource::%s The channel is not enabled.\n", "closeChannel");
        return;
    }
    channel->stop();
    channel->close();
    deleteHandlers();
    if (WCPSourceCallbackFunctionHandler* callback = mCallback) {
        callback->channelDisestablished();
    }
    mChannelClosed = true;
    reportEngineEnd();
}

void WCPSource::reportEngineEnd() {
    // When the channel reported the end itself, or the receiver answered the disconnect, the end
    // has been reported already and this does nothing.
    WCPMessageChannel* channel = mChannel;
    // The claim is shared with disconnectReply: whoever gets it first makes the one
    // disconnectResult call, and the others stay quiet.
    if (channel == nullptr || !channel->claimLinkEndReport()) {
        return;
    }
    providerLog(ProviderLogLevel::Info, "WCPSource::%s the session ended without the link ending; reported now\n",
                "closeChannel");
    if (WCPSourceCallbackFunctionHandler* callback = mCallback) {
        callback->disconnectResult(false);
    }
}

// This end creates the engine with RoleClient and sends its own requests through connectToSink and
// disconnectSource, so the incoming ones are only traced.
void WCPSource::connectRequest(wcp::BasicConnectRequestParm*) {
    const ProviderScopeTrace scope("WCPSource", "connectRequest");
}

void WCPSource::disconnectRequest(wcp::BasicDisconnectRequestParm*) {
    const ProviderScopeTrace scope("WCPSource", "disconnectRequest");
}

void WCPSource::verifyResult(int) {
    const ProviderScopeTrace scope("WCPSource", "verifyResult");
}

bool WCPSource::isBlockedSender() {
    return false;
}

void WCPSource::createChannelReply() {
    const ProviderScopeTrace scope("WCPSource", "createChannelReply");
}

void WCPSource::closeChannelReply() {
    const ProviderScopeTrace scope("WCPSource", "closeChannelReply");
}

// Has three outcomes: a refusal and an unreadable id both reach the controller as
// connectResult(false, -1, name), while an accepted "42" is stored as 42 and reported, and the
// basic module is then synchronised.
void WCPSource::connectReply(wcp::BasicConnectResponseParm* reply) {
    const ProviderScopeTrace scope("WCPSource", "connectReply");
    if (reply == nullptr) {
        return;
    }
    providerLog(ProviderLogLevel::Debug, "WCPSource::%s isAccept = %s\n", "connectReply",
                reply->isAccept ? "true" : "false");
    WCPSourceCallbackFunctionHandler* callback = mCallback;
    if (!reply->isAccept) {
        if (callback != nullptr) {
            callback->connectResult(false, -1, reply->receiverName);
        }
        return;
    }
    const std::optional<int> clientId = parseDecimalId(reply->clientId);
    if (!clientId) {
        // A connection without a usable id cannot go on; the controller sees a refusal.
        providerLog(ProviderLogLevel::Error, "WCPSource::%s the receiver's ClientID is not a number: %s\n",
                    "connectReply", reply->clientId.c_str());
        if (callback != nullptr) {
            callback->connectResult(false, -1, reply->receiverName);
        }
        // The engine takes the answer as an acceptance; it is ended as a failed link instead, once
        // the answer has been handled.
        if (WCPMessageChannel* channel = mChannel) {
            channel->postEngineFailure();
        }
        return;
    }
    // Stored before the callback, so that the controller can already use requests that test the
    // stored id, such as updateInfo, from inside connectResult.
    mClientId = *clientId;
    if (callback != nullptr) {
        callback->connectResult(true, *clientId, reply->receiverName);
    }
    wcp::Protocol* engine = mProtocol;
    if (wcp::BasicModule* basic = engine != nullptr ? engine->getBasicModule() : nullptr) {
        basic->sync();
    }
}

void WCPSource::disconnectReply(wcp::BasicDisconnectResponseParm* reply) {
    const ProviderScopeTrace scope("WCPSource", "disconnectReply");
    WCPSourceCallbackFunctionHandler* callback = mCallback;
    if (callback != nullptr && reply != nullptr) {
        // The answer is the end's report; the channel's close that follows reports nothing more.
        WCPMessageChannel* channel = mChannel;
        // Reached only with both a callback and an answer, so the claim is not spent on a report
        // nobody receives. Without a channel there is nothing to claim and the answer is reported
        // directly.
        if (channel == nullptr || channel->claimLinkEndReport()) {
            callback->disconnectResult(reply->ok);
        }
    }
}

// Replaces the basic handler in three steps: take out the old one, delete it, then build and
// publish the new one. The two never exist together, and in between configSync and updateInfo find
// null and return kStatusNotInitialised. Deletion and construction run outside the lock, as in
// deleteHandlers.
void WCPSource::creatBasicModule() {
    const ProviderScopeTrace scope("WCPSource", "creatBasicModule");
    WCPBasicHandler* previous;
    {
        std::lock_guard<std::mutex> lock(mHandlerMutex);
        previous = std::exchange(mBasicHandler, nullptr);
    }
    delete previous;
    wcp::Protocol* engine = mProtocol;
    auto* handler = new WCPBasicHandler(this, engine->getBasicModule());
    {
        std::lock_guard<std::mutex> lock(mHandlerMutex);
        mBasicHandler = handler;
    }
}

void WCPSource::destroyBasicModule() {
    const ProviderScopeTrace scope("WCPSource", "destroyBasicModule");
    WCPBasicHandler* handler;
    {
        std::lock_guard<std::mutex> lock(mHandlerMutex);
        // The exchange decides who deletes: if deleteHandlers got here first, this yields null and
        // the delete below does nothing.
        handler = std::exchange(mBasicHandler, nullptr);
    }
    delete handler;
}

}  // namespace wcpsourceprovider
