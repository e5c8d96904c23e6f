// The session controller's objects, connect and disconnect, and the removal of finished sources.
#include "sender/session/session_controller.h"

#include <QGuiApplication>
#include <QScreen>

#include <chrono>
#include <utility>

#include "sender/session/session_controller_callback.h"
#include "sender/session/session_controller_state.h"
#include "sender/session/session_log.h"
#include "sender/source_provider/status_codes.h"
#include "sender/source_provider/wcp_platform.h"

namespace Sender {

namespace sp = wcpsourceprovider;

namespace {

constexpr int kConnectAttempts = 4;
// The wait follows each failed attempt, the fourth included, so four failures add up to 12 seconds
// of waiting on top of the starts themselves.
constexpr std::uint32_t kConnectRetryWaitMs = 3000;
constexpr int kTouchContacts = 5;
// How long a removal waits for the source to report its channel closed before it stops the
// source anyway (its stop waits for any report still being delivered).
constexpr std::chrono::milliseconds kChannelCloseWait{5000};
constexpr std::chrono::milliseconds kChannelClosePoll{1};
// How long "Basic.Disconnect" may go unanswered before the controller ends the link itself.
constexpr std::chrono::milliseconds kDisconnectAnswerWait{5000};

// Logs "SessionController::<function>++" and "--" around a scope.
class Trace {
public:
    explicit Trace(const char* function) : mFunction(function) { sessionLog("SessionController::%s++", mFunction); }
    ~Trace() { sessionLog("SessionController::%s--", mFunction); }
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

private:
    // Only the pointer is kept, so the text must outlive the scope; the string literals passed in
    // this file do.
    const char* const mFunction;
};

}  // namespace

SessionController::SessionController(QObject* parent) : QObject(parent), mState(std::make_unique<State>()) {
    Trace trace("SessionController");
    State& s = *mState;
    // Without a GUI application there is no screen to ask, and the four sizes keep the values that
    // State gave them.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect geometry = screen->geometry();
            const qreal ratio = screen->devicePixelRatio();
            s.mScreenWidth = geometry.width();
            s.mScreenHeight = geometry.height();
            // Qt reports the geometry in device independent pixels; multiplied by the ratio it
            // becomes physical pixels, with any fraction cut off. A width of 1280 at a ratio of
            // 1.5 gives 1920.
            s.mDestinationScreenWidth = static_cast<int32_t>(geometry.width() * ratio);
            s.mDestinationScreenHeight = static_cast<int32_t>(geometry.height() * ratio);
        }
    }
    sessionLog("SessionController destination screen width is %d", s.mDestinationScreenWidth);
    sessionLog("SessionController destination screen height is %d", s.mDestinationScreenHeight);

    s.mMouseController = s.mMouseControllerFactory.createMouseController();
    s.mKeyboardController = s.mKeyboardControllerFactory.createKeyboardController();
    if (s.mTouchControllerFactory.isTouchInjectionSupported()) {
        s.mTouchController = s.mTouchControllerFactory.createTouchController();
        // Support reported by the factory is not enough: the controller must also exist and say it
        // is available before contacts are set up.
        s.mTouchInjectionAvailable = s.mTouchController != nullptr && s.mTouchController->isAvailable();
        if (s.mTouchInjectionAvailable) {
            s.mTouchController->setupContacts(kTouchContacts);
        }
    }
}

SessionController::~SessionController() {
    // Whatever close has not released; close is idempotent.
    close();
}

SessionController::SessionControllerCallbackFunctionHandler* SessionController::upward() const {
    return mState->mCallBackFunctionHandler;
}

void SessionController::setCallbackFunctionHandler(SessionControllerCallbackFunctionHandler* handler) {
    mState->mCallBackFunctionHandler = handler;
}

sp::WCPSource* SessionController::currentSource() const {
    return mState->mWcpSource;
}

// The mutex stays locked for the whole call, which is what lets deleteSource wait for a user of
// the source to finish. The mutex is not recursive, so the callback must not call withSource again
// or take the source mutex in another way.
int32_t SessionController::withSource(const std::function<int(sp::WCPSource&)>& call) {
    std::lock_guard<std::mutex> lock(mState->mWcpSourceMutex);
    sp::WCPSource* source = mState->mWcpSource;
    if (source == nullptr) {
        return sp::kStatusNoSource;
    }
    return call(*source);
}

// The compare-and-exchange succeeds for one caller only, however many threads try to end the same
// connection. That caller owns the source and must see to its deletion; the others get false and
// must leave it alone. A null source also gives false.
bool SessionController::takeSource(sp::WCPSource* source) {
    // Without the source mutex: the session thread's callbacks take sources away too.
    if (source == nullptr || !mState->mWcpSource.compare_exchange_strong(source, nullptr)) {
        return false;
    }
    { std::lock_guard<std::mutex> lock(mState->mEndMutex); }
    // The empty lock just before this closes a gap: a waiter in awaitDisconnectAnswer has either
    // not yet tested its condition and will see the source gone, or is already waiting and gets
    // this notification. Without it the wake-up could fall between test and wait and be lost.
    mState->mEndChanged.notify_all();
    return true;
}

// The source must already be taken out of mWcpSource; otherwise a new withSource call could pick
// it up after the barrier and use it while it is deleted. Must not run inside a withSource
// callback, as the barrier would then wait for its own thread.
void SessionController::deleteSource(sp::WCPSource* source) {
    if (source == nullptr) {
        return;
    }
    {
        // A caller on another thread that read the source under the mutex has finished with it.
        std::lock_guard<std::mutex> barrier(mState->mWcpSourceMutex);
    }
    // Waits for a start in progress and for a report being delivered; never under the source
    // mutex, whose holders never wait for the source's channel.
    source->stop();
    // The provider drops its reference before the delete, so that it is not left with a dangling
    // pointer.
    if (sp::WCPSourceProvider* provider = mState->mWcpSourceProvider.get()) {
        provider->forgetSource(source);
    }
    delete source;
}

// Each started flag is exchanged for false, so when close and a worker both get here, only one of
// them stops and closes a given data plane. Calling it with nothing started does nothing.
void SessionController::endDataPlanes() {
    State& s = *mState;
    CommonDataPlane::DataPlane* dataPlane = s.mDataSourceProvider.get();
    if (dataPlane == nullptr) {
        return;
    }
    if (s.mStreamingDataPlaneStarted.exchange(false)) {
        dataPlane->stop();
        dataPlane->close();
    }
    if (s.mModerationDataPlaneStarted.exchange(false)) {
        dataPlane->stop();
        dataPlane->close();
        s.mModeratorPeerConnectionReady = false;
    }
}

void SessionController::resetStreamState(bool remoteControlToo) {
    State& s = *mState;
    s.mSessionState = false;
    s.mStreamingAudioState = false;
    s.mStreamingAudioControlEnabled = true;
    s.mFullScreen = false;
    if (remoteControlToo) {
        s.mRemoteControlOpened = false;
    }
}

// Clears the ids, role, moderation and remote-control values. An id of -1 counts as none:
// disconnect tests for values of 1 and above. The stream flags are not touched here, which is why
// the removal paths also call resetStreamState.
void SessionController::resetConnectionState() {
    State& s = *mState;
    s.mSessionId = -1;
    s.mClientId = -1;
    s.mRemoteId = -1;
    s.mRole = 3;
    s.mModerationOpen = false;
    s.mModerationPasswordLength = -1;
    s.mRequestModerator = false;
    resetModerationState();
    s.mStreamingType = 0;
    s.mRemoteControlOpened = false;
    s.mRemoteControlSourceScreenWidth = 0;
    s.mRemoteControlSourceScreenHight = 0;
}

// The thread object stays in the list after its work has ended and is joined in close. The work
// may therefore use this controller, but must not call close itself, since a thread cannot join
// itself.
void SessionController::startWorker(std::function<void()> work) {
    State& s = *mState;
    std::lock_guard<std::mutex> lock(s.mWorkersMutex);
    s.mWorkers.emplace_back(std::move(work));
}

// The provider becomes a member only after it opened; on failure the local one is destroyed, its
// code is returned and no data plane is made. Clearing mClosing lets connect run again after an
// earlier close.
int32_t SessionController::open() {
    Trace trace("open");
    State& s = *mState;
    s.mClosing = false;
    auto provider = std::make_unique<sp::WCPSourceProvider>();
    provider->setSourceProviderCallbackFunctionHandler(this);
    const int opened = provider->open();
    if (opened != sp::kStatusOk) {
        sessionLog("SessionController::open wcp source provider open fail");
        return opened;
    }
    s.mWcpSourceProvider = std::move(provider);
    auto dataPlane = std::make_unique<CommonDataPlane::DataPlane>(&sessionLogCallback);
    dataPlane->registercallback(this);
    dataPlane->init();
    s.mDataSourceProvider = std::move(dataPlane);
    return sp::kStatusOk;
}

int32_t SessionController::close() {
    Trace trace("close");
    State& s = *mState;
    // Set before the connect mutex is taken below. A connect that has not yet registered as
    // running then refuses to start, and one that has registered is waited for.
    s.mClosing = true;
    s.mStopConnect = true;
    s.mConnectCondition.notifyAll();
    {
        // Waits until connect has returned, as it uses the provider and may still publish a
        // source. Called from the thread that is running connect, this would never end.
        std::unique_lock<std::mutex> lock(s.mConnectMutex);
        s.mConnectEnded.wait(lock, [&] { return !s.mConnectRunning; });
    }
    // A source left over: nothing may call back into a controller that is going.
    sp::WCPSource* source = s.mWcpSource;
    if (takeSource(source)) {
        deleteSource(source);
        resetConnectionState();
    }
    { std::lock_guard<std::mutex> lock(s.mEndMutex); }
    s.mEndChanged.notify_all();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(s.mWorkersMutex);
        // The list is swapped out so that the joins happen without the workers mutex.
        workers.swap(s.mWorkers);
    }
    // Joined before the data plane and provider are released, because the workers use both through
    // deleteSource and endDataPlanes. A removal still waiting for its channel can hold this up for
    // about five seconds, plus the time of the source's stop.
    for (std::thread& worker : workers) {
        worker.join();
    }
    if (CommonDataPlane::DataPlane* dataPlane = s.mDataSourceProvider.get()) {
        endDataPlanes();
        if (s.mSessionState) {
            resetStreamState(true);
        }
        dataPlane->registercallback(nullptr);
        dataPlane->deinit();
        s.mDataSourceProvider.reset();
    }
    if (sp::WCPSourceProvider* provider = s.mWcpSourceProvider.get()) {
        provider->close();
        s.mWcpSourceProvider.reset();
    }
    return sp::kStatusOk;
}

int32_t SessionController::setUsername(std::string name) {
    Trace trace("setUsername");
    State& s = *mState;
    {
        // The block ends before withSource below, which locks this same mutex.
        std::lock_guard<std::mutex> lock(s.mWcpSourceMutex);
        s.mUsername = name;
    }
    // The result of updateInfo is dropped: having no current connection is not an error, and the
    // name is stored all the same.
    if (sp::WCPSourceProvider* provider = s.mWcpSourceProvider.get()) {
        if (sp::WCPPlatform* platform = provider->platform()) {
            platform->setUserName(name);
        }
        // The current source, under the mutex: a source that is being removed is not reached.
        withSource([&](sp::WCPSource& source) { return source.updateInfo(0, name); });
    }
    sessionLog("SessionController::setUsername update Username:%s", name.c_str());
    return sp::kStatusOk;
}

int32_t SessionController::connect(std::string address, int32_t port) {
    Trace trace("connect");
    State& s = *mState;
    sp::WCPSourceProvider* provider = s.mWcpSourceProvider.get();
    if (provider == nullptr) {
        sessionLog("SessionController::connect source provider didn't init");
        return sp::kStatusNotInitialised;
    }
    if (currentSource() != nullptr) {
        sessionLog("SessionController::connect a connection exists; disconnect it first");
        return sp::kStatusFailure;
    }
    {
        // The test of mClosing and the setting of mConnectRunning share one lock with the wait in
        // close, so close cannot slip between them and release the provider under a running
        // connect.
        std::lock_guard<std::mutex> lock(s.mConnectMutex);
        if (s.mClosing) {
            return sp::kStatusNotInitialised;
        }
        s.mConnectRunning = true;
    }
    // Clears the running flag on every way out of the function, early returns included; a return
    // that left it set would block close for good.
    struct ConnectEnd {
        State& state;
        ~ConnectEnd() {
            {
                std::lock_guard<std::mutex> lock(state.mConnectMutex);
                state.mConnectRunning = false;
            }
            state.mConnectEnded.notify_all();
        }
    } connectEnd{s};

    {
        std::lock_guard<std::mutex> lock(s.mWcpSourceMutex);
        s.mTargetIp = address;
    }
    s.mStopConnect.exchange(false);
    for (int attempt = 1; attempt <= kConnectAttempts; ++attempt) {
        s.mPasswordRequired = false;
        sp::WCPSource* source = provider->createSource(address, port);
        if (source == nullptr) {
            sessionLog("SessionController::connect source provider create source fail");
            return sp::kStatusFailure;
        }
        source->setSourceCallbackFunctionHandler(this);
        source->setAuthenticationTypeNoneSupport(true);
        source->setAuthenticationTypePasswordSupport(true);
        source->setAuthenticationTypeTokenSupport(false);
        {
            // Published before the start, not after it: disconnect must be able to take and stop a
            // source whose start is in progress, and channelEstablished looks the source up
            // through currentSource.
            std::lock_guard<std::mutex> lock(s.mWcpSourceMutex);
            s.mWcpSource = source;
        }
        sessionLog("SessionController::connect attempt %d to %s:%d", attempt, address.c_str(), static_cast<int>(port));
        // Without the mutex: disconnect may stop a start in progress.
        const int started = s.mStopConnect ? sp::kStatusFailure : source->start();
        if (started == sp::kStatusOk) {
            return sp::kStatusOk;
        }
        // False means another thread, such as disconnect, took the source during the start and
        // deletes it; deleting it here too would free it twice.
        if (takeSource(source)) {
            deleteSource(source);
        }
        // A loop ended by request counts as success, so the caller does not show a connection
        // error for the user's own disconnect.
        if (s.mStopConnect) {
            return sp::kStatusOk;
        }
        // Ends early when disconnect or close notifies the condition, hence the second look at
        // mStopConnect straight after it.
        s.mConnectCondition.waitFor(kConnectRetryWaitMs);
        if (s.mStopConnect) {
            return sp::kStatusOk;
        }
    }
    sessionLog("SessionController::connect source start fail");
    return sp::kStatusFailure;
}

int32_t SessionController::disconnect() {
    Trace trace("disconnect");
    State& s = *mState;
    // The flag is set before the notification, so that a connect loop woken from its wait finds it
    // set.
    s.mStopConnect.exchange(true);
    s.mConnectCondition.notifyAll();
    if (s.mWcpSourceProvider == nullptr || currentSource() == nullptr) {
        return sp::kStatusNoSource;
    }
    // Without a client id of 1 or more, nothing is sent to the receiver: the source is taken,
    // stopped and deleted on this thread, and the end is reported at once as orderly.
    if (s.mClientId < 1) {
        sp::WCPSource* source;
        {
            std::lock_guard<std::mutex> lock(s.mWcpSourceMutex);
            // Takes whatever source is current now, since the connect loop may have replaced the
            // one seen by the check above.
            source = s.mWcpSource.exchange(nullptr);
        }
        if (source == nullptr) {
            return sp::kStatusNoSource;
        }
        { std::lock_guard<std::mutex> lock(s.mEndMutex); }
        s.mEndChanged.notify_all();
        deleteSource(source);
        resetConnectionState();
        if (SessionControllerCallbackFunctionHandler* handler = upward()) {
            handler->sessionDisconnectResult(true);
        }
    } else {
        // The remote view goes first. If closing it fails, the function returns with the source
        // still current, so disconnect can be called again.
        if (s.mRemoteId >= 1) {
            const int32_t closed = closeRemoteView();
            if (closed != sp::kStatusOk) {
                sessionLog(
                    "SessionController::disconnect Error! close remoteview stream fail, client id = %d, "
                    "remote id = %d",
                    static_cast<int>(s.mClientId), static_cast<int>(s.mRemoteId));
                return sp::kStatusFailure;
            }
        }
        // While a stream runs, this call only asks for the stream to stop; it sends no disconnect
        // message and starts no time-out. A failed stop request is logged and does not change the
        // result.
        if (s.mSessionState) {
            const int32_t sessionId = s.mSessionId;
            if (withSource([&](sp::WCPSource& source) { return source.stopStreaming(sessionId); }) != sp::kStatusOk) {
                sessionLog("SessionController::disconnect Error! stop source fail, session id = %d",
                           static_cast<int>(sessionId));
            }
        } else {
            sp::WCPSource* source = nullptr;
            const int32_t sent = withSource([&](sp::WCPSource& current) {
                // Noted under the mutex, so the time-out watches exactly the source that got the
                // request and not one published later.
                source = &current;
                return current.disconnectSource();
            });
            if (sent != sp::kStatusOk) {
                sessionLog("SessionController::disconnect source disconnect fail");
                return sp::kStatusFailure;
            }
            awaitDisconnectAnswer(source);
        }
    }
    {
        std::lock_guard<std::mutex> lock(s.mWcpSourceMutex);
        s.mTargetIp.clear();
    }
    s.mPasswordRequired = false;
    return sp::kStatusOk;
}

// Races the receiver's answer against a time-out. The pointer is only compared until takeSource
// succeeds, because by then another thread may have deleted the source.
void SessionController::awaitDisconnectAnswer(sp::WCPSource* source) {
    startWorker([this, source] {
        State& s = *mState;
        {
            std::unique_lock<std::mutex> lock(s.mEndMutex);
            s.mEndChanged.wait_for(lock, kDisconnectAnswerWait,
                                   [&] { return s.mClosing || s.mWcpSource.load() != source; });
        }
        // On closing, close cleans up and nothing is reported here. If the source is already gone,
        // whoever took it reports the end, so the handler does not hear of it twice.
        if (s.mClosing || !takeSource(source)) {
            return;
        }
        sessionLog("SessionController::disconnect no answer and no close within %lld ms: the link is closed here",
                   static_cast<long long>(kDisconnectAnswerWait.count()));
        s.mClientId = -1;
        deleteSource(source);
        resetConnectionState();
        endDataPlanes();
        resetStreamState(true);
        if (SessionControllerCallbackFunctionHandler* handler = upward()) {
            handler->sessionDisconnectResult(true);
        }
    });
}

void SessionController::disconnectResult(bool orderly) {
    Trace trace("disconnectResult");
    State& s = *mState;
    sp::WCPSource* source = currentSource();
    if (!takeSource(source)) {
        // The source was taken away already (disconnect, the disconnect's time-out, close): the
        // one who took it reports the end.
        sessionLog("SessionController::disconnectResult the connection's end is reported elsewhere");
        return;
    }
    // The slot hands the source to providerRemoveSource. Both that method and the fallback below
    // empty it by exchange, so the source gets one removal worker, whichever comes first.
    s.mSourceToRemove = source;
    if (sp::WCPSourceProvider* provider = s.mWcpSourceProvider.get()) {
        provider->destroySource();
    }
    if (sp::WCPSource* left = s.mSourceToRemove.exchange(nullptr)) {
        // No provider to ask: removed all the same.
        removeSourceWhenClosed(left);
    }
    s.mClientId = -1;
    // The removal goes on in its worker, so this report can reach the handler before the source is
    // stopped and deleted.
    if (SessionControllerCallbackFunctionHandler* handler = upward()) {
        handler->sessionDisconnectResult(orderly);
    }
}

void SessionController::providerAddSource() {
    sessionLog("SessionController::providerAddSource");
}

void SessionController::providerRemoveSource() {
    Trace trace("providerRemoveSource");
    if (sp::WCPSource* source = mState->mSourceToRemove.exchange(nullptr)) {
        removeSourceWhenClosed(source);
    }
}

void SessionController::removeSourceWhenClosed(sp::WCPSource* source) {
    // Done on a new thread because the source's stop waits for a report still being delivered;
    // stopping it from within such a report would wait for itself.
    startWorker([this, source] {
        Trace trace("providerRemoveSource thread");
        // The steady clock keeps the five seconds right even if the system time is changed
        // meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + kChannelCloseWait;
        while (!source->isChannelClosed() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
            std::this_thread::sleep_for(kChannelClosePoll);
        }
        if (!source->isChannelClosed()) {
            sessionLog("SessionController::providerRemoveSource the channel did not report closed; stopped anyway");
        }
        deleteSource(source);
        // Only after the source is stopped and deleted, so it can no longer deliver messages while
        // the data plane is taken down.
        endDataPlanes();
        if (mState->mSessionState) {
            resetStreamState(true);
        }
    });
}

void SessionController::channelEstablished() {
    Trace trace("channelEstablished");
    if (sp::WCPSource* source = currentSource()) {
        source->startAuth();
    }
}

void SessionController::channelDisestablished() {
    Trace trace("channelDisestablished");
    // Clears the connection's values only; the source stays current until disconnectResult,
    // disconnect or close takes it.
    resetConnectionState();
}

}  // namespace Sender
