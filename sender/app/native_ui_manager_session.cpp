// Connection, login, streaming and remote view: QML's requests down to the session controller,
// and its reports back up as signals.
#include "sender/app/method_trace.h"
#include "sender/app/native_ui_manager.h"

#include <QDebug>
#include <QMetaObject>

namespace {

constexpr const char* kClassName = "NativeUiManager::";
constexpr int32_t kReceiverPort = 3140;
// How long a mute or unmute waits for sessionAudioStateNotify before audioTimeoutTask reports it
// as failed.
constexpr int kAudioTimeoutMs = 10000;
constexpr int32_t kStatusSuccess = 0;
constexpr int32_t kStatusFailure = -32768;
// This and the next constant are compared with mUiState, so they must keep the numbers the UI
// stores there.
constexpr int kStateConnecting = 3;
constexpr int kStateWaitStartStreaming = 6;
// The receiver's factory name, shown as no name at all.
constexpr const char* kAnonymousReceiverName = "Vantry Receiver";

}  // namespace

namespace Sender {

void NativeUiManager::setTargetAddress(const QString& address) {
    std::lock_guard<std::mutex> lock(mTargetAddressMutex);
    mTargetAddressCache = address;
}

QString NativeUiManager::targetAddress() {
    std::lock_guard<std::mutex> lock(mTargetAddressMutex);
    return mTargetAddressCache;
}

// Reads and clears under one lock, so two callers cannot both take the same address; the second
// gets an empty string.
QString NativeUiManager::takeTargetAddress() {
    std::lock_guard<std::mutex> lock(mTargetAddressMutex);
    QString address = mTargetAddressCache;
    mTargetAddressCache.clear();
    return address;
}

// Runs the controller's blocking connect on a worker and handles its failure there. A successful
// call emits nothing here: the UI then hears of the connection through sessionConnectResult. The
// kind decides what is cleaned up: the cached address after success, the Wi-Fi link after failure.
void NativeUiManager::startConnectWorker(ConnectKind kind, QString address) {
    // Reset before the worker starts, so that an answer arriving quickly is not wiped out by a
    // late reset.
    mConnectReported = false;
    const bool started = startWorker([this, kind, address](SessionController* controller) {
        // The call by name below matches methods by the spelling of their types, so these names
        // are made known to Qt first. Registering them again on a later worker changes nothing.
        qRegisterMetaType<int32_t>("int32_t");
        qRegisterMetaType<std::string>("std::string");
        int32_t status = kStatusFailure;
        // Blocks this worker, never the GUI thread, through all of the controller's attempts.
        const bool called = QMetaObject::invokeMethod(
            controller, "connect", Qt::BlockingQueuedConnection, Q_RETURN_ARG(int32_t, status),
            Q_ARG(std::string, address.toStdString()), Q_ARG(int32_t, kReceiverPort));
        // Both tests are needed: called says that the method was found and run, status says what
        // it returned.
        if (called && status == kStatusSuccess) {
            // A connection made to the cached target uses that address up, while one made to an
            // address given by the caller leaves the cache as it was.
            if (kind != ConnectKind::Address)
                setTargetAddress(QString());
            return;
        }
        qDebug().noquote() << kClassName << "operator ()"
                           << "Connect fail";
        // The failure is reported only while the UI still shows the connecting state; a UI that
        // has moved on gets no late connectResult.
        if (mUiState == kStateConnecting)
            emit connectResult(false, false, 0);
        // Only a Wifi attempt gives up the Wi-Fi link when it fails; the other kinds leave the
        // network alone.
        if (kind == ConnectKind::Wifi && mWifiManager)
            mWifiManager->disconnect();
    });
    if (!started)
        qDebug().noquote() << kClassName << "connect"
                           << "no session controller: the connection is not started";
}

void NativeUiManager::connectByIP(QString address) {
    MethodTrace trace(kClassName, "connectByIP");
    startConnectWorker(ConnectKind::Address, address);
}

// Copies the cached address instead of taking it, so a failed attempt can be repeated with the
// same target. The worker clears the cache once the connection succeeds.
void NativeUiManager::connectToTargetWorker() {
    MethodTrace trace(kClassName, "connectToTargetWorker");
    const QString address = targetAddress();
    qDebug().noquote() << "mTargetAddressCache = " << address;
    startConnectWorker(ConnectKind::Target, address);
}

// Ends the connection from a worker. When the controller accepts the call nothing is emitted here,
// and disconnectResult comes from sessionDisconnectResult; each failure path below emits
// disconnectResult(false) itself.
void NativeUiManager::disconnect() {
    MethodTrace trace(kClassName, "disconnect");
    const bool started = startWorker([this](SessionController* controller) {
        qRegisterMetaType<int32_t>("int32_t");
        // The result of invokeMethod is not looked at: if the call cannot be made, this value
        // stays and the failure path runs.
        int32_t status = kStatusFailure;
        // Runs on this worker, beside a connect loop on the session thread, which it ends.
        QMetaObject::invokeMethod(controller, "disconnect", Qt::DirectConnection, Q_RETURN_ARG(int32_t, status));
        if (status == kStatusSuccess)
            return;
        qDebug().noquote() << kClassName << "operator ()"
                           << "Disconnect fail";
        // The exchange lets just one of this path and sessionDisconnectResult see the flag as
        // true, so the Wi-Fi link is dropped once for each switch.
        if (mWifiSwitched.exchange(false) && mWifiManager)
            mWifiManager->disconnect();
        emit disconnectResult(false);
    });
    // With no worker running, no later report would answer the request, so it is answered here.
    if (!started) {
        qDebug().noquote() << kClassName << "disconnect"
                           << "no session controller";
        emit disconnectResult(false);
    }
}

void NativeUiManager::sendLoginCode(QString code) {
    // The code itself is never logged.
    MethodTrace trace(kClassName, "sendLoginCode");
    if (mSessionController)
        mSessionController->setPassword(code.toStdString());
}

// First step of a chain: once the session is open, sessionOpenReslt starts it, and
// sessionStartReslt then tells the UI through startStreamingResult. Without a controller the
// request is dropped.
void NativeUiManager::startStreaming(int type, int windowId) {
    MethodTrace trace(kClassName, "startStreaming");
    qDebug().noquote() << "type" << type << "windowId" << windowId;
    if (mSessionController)
        mSessionController->openSession(type, windowId);
}

// The stop is finished in stages: sessionStopReslt closes the session, and stopStreamingResult is
// emitted from sessionCloseReslt.
void NativeUiManager::stopStreaming() {
    MethodTrace trace(kClassName, "stopStreaming");
    if (mSessionController)
        mSessionController->stopSession();
}

// True also guarantees that mSessionController is not null, which is why the callers below use it
// without a check of their own.
bool NativeUiManager::sessionStateOrLog() {
    if (mSessionController && mSessionController->getSessionState())
        return true;
    qDebug().noquote() << "The session state is false.";
    return false;
}

// A refused pause is only logged. The result signal comes from sessionPausedStateNotify once the
// state has really changed; resume, full screen and split screen follow the same pattern.
void NativeUiManager::pauseStreaming() {
    MethodTrace trace(kClassName, "pauseStreaming");
    if (sessionStateOrLog())
        mSessionController->pauseSession();
}

void NativeUiManager::resumeStreaming() {
    MethodTrace trace(kClassName, "resumeStreaming");
    if (sessionStateOrLog())
        mSessionController->resumeSession();
}

void NativeUiManager::fullScreenStreaming() {
    MethodTrace trace(kClassName, "fullScreenStreaming");
    if (sessionStateOrLog())
        mSessionController->setScreenFull();
}

void NativeUiManager::splitScreenStreaming() {
    MethodTrace trace(kClassName, "splitScreenStreaming");
    if (sessionStateOrLog())
        mSessionController->setScreenSplit();
}

// The timer is required too, because an accepted request starts it without another null check. The
// same log text covers each reason for refusal, including a request that is still pending.
bool NativeUiManager::canRequestAudio() {
    // A second request while one waits for its answer is refused like one without a stream.
    if (!mAudioRequestPending && mAudioTimer && mSessionController && mSessionController->getSessionState())
        return true;
    qDebug().noquote() << "The session state is false.";
    return false;
}

void NativeUiManager::muteStreaming() {
    MethodTrace trace(kClassName, "muteStreaming");
    if (!canRequestAudio())
        return;
    // The pending flag, the direction and the timer are all set before the controller is called,
    // so an answer that arrives during the call finds a complete request to match.
    mAudioRequestPending = true;
    mAudioRequestUnmute = false;
    mAudioTimer->start(kAudioTimeoutMs);
    mSessionController->muteAudio();
}

void NativeUiManager::unmuteStreaming() {
    MethodTrace trace(kClassName, "unmuteStreaming");
    if (!canRequestAudio())
        return;
    mAudioRequestPending = true;
    // Remembers the direction, so that the answer or the timeout is reported through the unmute
    // signal and not the mute one.
    mAudioRequestUnmute = true;
    mAudioTimer->start(kAudioTimeoutMs);
    mSessionController->unmuteAudio();
}

// Reports an unanswered request as failed. The exchange makes this and sessionAudioStateNotify
// compete for the pending flag, so a request gets one result. An answer that comes after the
// timeout is handled as a change made by the receiver.
void NativeUiManager::audioTimeoutTask() {
    MethodTrace trace(kClassName, "audioTimeoutTask");
    if (mAudioRequestPending.exchange(false)) {
        if (mAudioRequestUnmute)
            emit unmuteStreamingResult(false);
        else
            emit muteStreamingResult(false);
    }
    // A QTimer may only be stopped from its own thread, so the stop is queued to that thread
    // instead of called directly.
    if (mAudioTimer)
        QMetaObject::invokeMethod(mAudioTimer, "stop", Qt::QueuedConnection);
}

// Like the three queries after it, answers false when there is no controller, which the caller
// cannot tell from a real false.
bool NativeUiManager::getAudioState() {
    MethodTrace trace(kClassName, "getAudioState");
    return mSessionController ? mSessionController->getAudioState() : false;
}

bool NativeUiManager::isAudioControlEnabled() {
    MethodTrace trace(kClassName, "isAudioControlEnabled");
    return mSessionController ? mSessionController->isAudioControlEnabled() : false;
}

bool NativeUiManager::isFullScreen() {
    MethodTrace trace(kClassName, "isFullScreen");
    return mSessionController ? mSessionController->isFullScreen() : false;
}

bool NativeUiManager::getStreamingState() {
    MethodTrace trace(kClassName, "getStreamingState");
    return mSessionController ? mSessionController->getSessionState() : false;
}

void NativeUiManager::openRemoteControl() {
    MethodTrace trace(kClassName, "openRemoteControl");
}

void NativeUiManager::closeRemoteControl() {
    MethodTrace trace(kClassName, "closeRemoteControl");
}

void NativeUiManager::setupRemoteControl(bool keyboard, bool mouse, bool touch) {
    MethodTrace trace(kClassName, "setupRemoteControl");
    qDebug().noquote() << " keyboard = " << keyboard << " mouse = " << mouse << " touch = " << touch;
}

// The outcome does not come back from this call: remoteSessionStartReslt delivers it with the
// stream's id and URL.
void NativeUiManager::startRemoteStreaming() {
    MethodTrace trace(kClassName, "startRemoteStreaming");
    if (mSessionController)
        mSessionController->startRemoteView();
}

void NativeUiManager::stopRemoteStreaming() {
    MethodTrace trace(kClassName, "stopRemoteStreaming");
    if (mSessionController)
        mSessionController->stopRemoteView();
}

void NativeUiManager::closeRemoteStreaming() {
    MethodTrace trace(kClassName, "closeRemoteStreaming");
    if (mSessionController)
        mSessionController->closeRemoteView();
}

// A negative answer counts as an answer too. The flag is set before the signal, so a disconnect
// that follows does not report the same connection as failed a second time.
void NativeUiManager::sessionConnectResult(bool result, bool need_auth, int password_length) {
    MethodTrace trace(kClassName, "sessionConnectResult");
    mConnectReported = true;
    emit connectResult(result, need_auth, password_length);
}

void NativeUiManager::sessionDisconnectResult(bool result) {
    MethodTrace trace(kClassName, "sessionDisconnectResult");
    // Clears the mark as it reads it, so a repeated disconnect report does not drop a Wi-Fi link
    // joined later.
    if (mWifiSwitched.exchange(false) && mWifiManager)
        mWifiManager->disconnect();
    // A link that ends before the receiver answered the connection (a refused key, a receiver
    // gone silent) is a failed connection for a UI that waits for one.
    if (!mConnectReported.exchange(true) && mUiState == kStateConnecting) {
        qDebug().noquote() << kClassName << "sessionDisconnectResult"
                           << "the connection ended before it was answered";
        emit connectResult(false, false, 0);
    }
    emit disconnectResult(result);
}

void NativeUiManager::sessionAuthReslt(int result) {
    MethodTrace trace(kClassName, "sessionAuthReslt");
    emit authResult(result);
}

// Only an exact match with the factory name is blanked: "Vantry Receiver" reaches the UI as an
// empty name, while "Vantry Receiver 2" is shown as it is.
void NativeUiManager::sessionConnectionAcceptResult(bool result, std::string receiverName) {
    MethodTrace trace(kClassName, "sessionConnectionAcceptResult");
    QString name = QString::fromStdString(receiverName);
    qDebug().noquote() << " receiverName = " << name;
    if (name == QLatin1String(kAnonymousReceiverName))
        name.clear();
    emit connectionAcceptResult(result, name);
}

void NativeUiManager::sessionConfigSyncResult(std::map<std::string, std::string> config) {
    MethodTrace trace(kClassName, "sessionConfigSyncResult");
    // One step, so that the GUI thread never reads the defaults between the reset and the update.
    if (mFeatureManager)
        mFeatureManager->resetAndUpdateFeatureConfig(config);
}

// Opening is only half of starting a stream: the session is started here, and the UI hears nothing
// until sessionStartReslt.
void NativeUiManager::sessionOpenReslt(bool result) {
    MethodTrace trace(kClassName, "sessionOpenReslt");
    if (result && mSessionController)
        mSessionController->startSession();
}

void NativeUiManager::sessionCloseReslt(bool result) {
    MethodTrace trace(kClassName, "sessionCloseReslt");
    emit stopStreamingResult(result);
}

void NativeUiManager::sessionStartReslt(bool result) {
    MethodTrace trace(kClassName, "sessionStartReslt");
    emit startStreamingResult(result);
}

// Second stage of stopping. The session is closed first, and then the connection is dropped as
// well, unless the UI is waiting to start streaming and still needs it. A failed stop returns
// early and leaves the session, the connection and a pending audio request as they were.
void NativeUiManager::sessionStopReslt(bool result) {
    MethodTrace trace(kClassName, "sessionStopReslt");
    if (!result || !mSessionController)
        return;
    mSessionController->closeSession();
    if (mUiState != kStateWaitStartStreaming)
        mSessionController->disconnect();
    // The request can no longer be answered once the stream is gone, so it is withdrawn without a
    // result and its timeout is called off.
    if (mAudioRequestPending.exchange(false) && mAudioTimer)
        QMetaObject::invokeMethod(mAudioTimer, "stop", Qt::QueuedConnection);
}

void NativeUiManager::sessionPausedStateNotify() {
    MethodTrace trace(kClassName, "sessionPausedStateNotify");
    emit pauseStreamingResult(true);
}

void NativeUiManager::sessionPlayingStateNotify() {
    MethodTrace trace(kClassName, "sessionPlayingStateNotify");
    emit resumeStreamingResult(true);
}

// Emits a request rather than a result: the session has stopped, and the UI is asked to carry out
// its own side of the stop.
void NativeUiManager::sessionStopedStateNotify() {
    MethodTrace trace(kClassName, "sessionStopedStateNotify");
    emit stopStreamingRequest();
}

// Settles a pending request or passes on a change made by the receiver. The result says whether
// the sound is now as requested: if unmute was asked for and unmuted is false,
// unmuteStreamingResult(false) is emitted; if mute was asked for, the same report gives
// muteStreamingResult(true).
void NativeUiManager::sessionAudioStateNotify(bool unmuted) {
    MethodTrace trace(kClassName, "sessionAudioStateNotify");
    if (mAudioRequestPending.exchange(false)) {
        if (mAudioTimer)
            QMetaObject::invokeMethod(mAudioTimer, "stop", Qt::QueuedConnection);
        if (mAudioRequestUnmute)
            emit unmuteStreamingResult(unmuted);
        else
            emit muteStreamingResult(!unmuted);
        return;
    }
    // No request of ours: the receiver changed the sound by itself.
    if (unmuted)
        emit unmuteStreamingResult(true);
    else
        emit muteStreamingResult(true);
}

// Passes the wish on to the UI without touching the audio. The sound changes only if the UI then
// calls muteStreaming; the unmute request below works in the same way.
void NativeUiManager::sessionRequestMute() {
    MethodTrace trace(kClassName, "sessionRequestMute");
    emit muteStreamingRequest();
}

void NativeUiManager::sessionRequestUnmute() {
    MethodTrace trace(kClassName, "sessionRequestUnmute");
    emit unmuteStreamingRequest();
}

void NativeUiManager::sessionFullScreenStateNotify() {
    MethodTrace trace(kClassName, "sessionFullScreenStateNotify");
    emit fullScreenStreamingResult(true);
}

void NativeUiManager::sessionSplitScreenStateNotify() {
    MethodTrace trace(kClassName, "sessionSplitScreenStateNotify");
    emit splitScreenStreamingResult(true);
}

void NativeUiManager::streamingCaptureStopNotify() {
    MethodTrace trace(kClassName, "streamingCaptureStopNotify");
    emit streamingCaptureStop();
}

void NativeUiManager::remoteSessionStartReslt(int id, QString url, bool result) {
    MethodTrace trace(kClassName, "remoteSessionStartReslt");
    emit startRemoteStreamingWithUrl(id, url, result);
}

void NativeUiManager::remoteSessionStopReslt(bool result) {
    MethodTrace trace(kClassName, "remoteSessionStopReslt");
    emit stopRemoteStreamingWithUrl(result);
}

void NativeUiManager::remoteSessionPlayingStateNotify() {
    MethodTrace trace(kClassName, "remoteSessionPlayingStateNotify");
    emit playRemoteStreamingResult();
}

void NativeUiManager::remoteSessionStopStateNotify() {
    MethodTrace trace(kClassName, "remoteSessionStopStateNotify");
    emit stopRemoteStreamingResult();
}

// The receiver asks for a stream, but no session is opened here: the UI decides and calls
// startStreaming with the type and window.
void NativeUiManager::sessionOpenActionRequest() {
    MethodTrace trace(kClassName, "sessionOpenActionRequest");
    emit startStreamingRequest();
}

}  // namespace Sender
