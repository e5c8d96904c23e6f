/*
 * Turns one QWebSocket into the engine's message channel and controls how the link begins and
 * ends. A socket is given with open() and a source with setSource(); start() then hooks up the
 * signals and begins the connection. The receiver's key is checked during the handshake or, if no
 * certificate error was raised, right after it, and only then does the engine hear of the link.
 * Socket signals and link reports reach the engine and the source under one mutex, which detach()
 * uses to wait for them. Flags claimed by exchange keep the release and the end report from
 * happening twice.
 */
#include "sender/source_provider/wcp_message_channel.h"

#include <QNetworkProxy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QWebSocket>

#include "sender/source_provider/provider_log.h"
#include "sender/source_provider/public_key_fingerprint.h"
#include "sender/source_provider/status_codes.h"
#include "sender/source_provider/wcp_source.h"
#include "sender/source_provider/wcp_source_callback.h"

namespace wcpsourceprovider {

WCPMessageChannel::WCPMessageChannel(QObject* parent) : QObject(parent) {
    const ProviderScopeTrace scope("WCPMessageChannel", "WCPMessageChannel");
}

WCPMessageChannel::~WCPMessageChannel() {
    const ProviderScopeTrace scope("WCPMessageChannel", "~WCPMessageChannel");
    stop();
    // A socket that close() released may be gone already.
    if (mWebSocket != nullptr && !mSocketReleased) {
        // stop() returns early for a channel that is not enabled, so the signals are cut here as
        // well before the socket is released.
        QObject::disconnect(mWebSocket, nullptr, this, nullptr);
        close();
    }
}

int WCPMessageChannel::open(QWebSocket* socket) {
    // The first socket stays, since replacing it would leave nobody to release it. The pointer is
    // not reset later, so a channel serves one socket for its whole life.
    if (mWebSocket != nullptr) {
        providerLog(ProviderLogLevel::Fatal, "WCPMessageChannel::%s mWebSocket is not nullptr\n", "open");
        return kStatusAlreadySet;
    }
    if (socket == nullptr) {
        providerLog(ProviderLogLevel::Fatal, "WCPMessageChannel::%s input websocket is nullptr\n", "open");
        return kStatusInvalidArgument;
    }
    mWebSocket = socket;
    return kStatusOk;
}

int WCPMessageChannel::setSource(WCPSource* source) {
    // Null is refused here, which leaves detach() as the one way to clear the source.
    if (source == nullptr) {
        return kStatusInvalidArgument;
    }
    mSource = source;
    return kStatusOk;
}

void WCPMessageChannel::setKnownReceivers(KnownReceivers knownReceivers) {
    // This has to happen before start() to count for the handshake, because isTrustedReceiver
    // reads the object while the link is being set up.
    mKnownReceivers = std::move(knownReceivers);
}

QUrl WCPMessageChannel::receiverUrl(const std::string& host, int port) {
    QUrl url;
    url.setScheme(QStringLiteral("wss"));
    url.setHost(QString::fromStdString(host), QUrl::StrictMode);
    url.setPort(port);
    // Valid ports run from 1 to 65535, so 0 and 65536 both fail. The empty QUrl returned is
    // invalid, which is what start() tests for.
    if (host.empty() || url.host().isEmpty() || port <= 0 || port > 65535 || !url.isValid()) {
        return QUrl();
    }
    return url;
}

int WCPMessageChannel::start(std::string host, int port) {
    const ProviderScopeTrace scope("WCPMessageChannel", "start");
    // The socket and the address are both checked before anything is connected or stored, so a
    // refused start leaves the channel unchanged.
    if (mWebSocket == nullptr) {
        providerLog(ProviderLogLevel::Error, "WCPMessageChannel::%s no websocket\n", "start");
        return kStatusNotInitialised;
    }
    const QUrl url = receiverUrl(host, port);
    if (!url.isValid()) {
        providerLog(ProviderLogLevel::Error, "WCPMessageChannel::%s not a receiver address: %s\n", "start",
                    host.c_str());
        return kStatusInvalidArgument;
    }
    mHost = std::move(host);
    // The signals are connected before the socket opens, so none is missed. Incoming messages are
    // left out on purpose: onWebSocketConnected hooks them up once the receiver's key has passed.
    connect(mWebSocket, &QWebSocket::connected, this, &WCPMessageChannel::onWebSocketConnected);
    connect(mWebSocket, &QWebSocket::disconnected, this, &WCPMessageChannel::onWebSocketDisconnected);
    // QWebSocket uses the name error for a getter as well as for the signal; the overload
    // selection picks the signal.
    connect(mWebSocket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            &WCPMessageChannel::onWebSocketError);
    connect(mWebSocket, &QWebSocket::sslErrors, this, &WCPMessageChannel::onWebSocketSSLErrors);
    // No certificate authority vouches for a receiver: every handshake reports the certificate
    // as unverified, and the remembered key decides (onWebSocketSSLErrors).
    QSslConfiguration tls = mWebSocket->sslConfiguration();
    tls.setCaCertificates({});
    // With VerifyPeer an unverified certificate counts as an error, so the handshake fails unless
    // onWebSocketSSLErrors calls ignoreSslErrors().
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    mWebSocket->setSslConfiguration(tls);
    // Receivers are on the local network: never through a proxy.
    mWebSocket->setProxy(QNetworkProxy::NoProxy);
    const QByteArray text = url.toString().toUtf8();
    providerLog(ProviderLogLevel::Info, "WCPMessageChannel::%s full ws path = %s\n", "start", text.constData());
    // This only begins the connection. The kStatusOk below means that the attempt was made; its
    // outcome arrives through the slots.
    mWebSocket->open(url);
    mChannelEnabled = true;
    return kStatusOk;
}

void WCPMessageChannel::stop() {
    // The exchange lets a single caller through even if two threads stop the channel at once.
    if (!mChannelEnabled.exchange(false)) {
        return;
    }
    const ProviderScopeTrace scope("WCPMessageChannel", "stop");
    if (QWebSocket* socket = mWebSocket) {
        // Once the signals are cut, the close below no longer reaches onWebSocketDisconnected, so
        // stopping makes no end report of its own.
        QObject::disconnect(socket, nullptr, this, nullptr);
        // The close runs on the socket's thread, at once if the caller is already there. The
        // lambda holds the socket and not the channel, so a queued close does not depend on the
        // channel still existing.
        QMetaObject::invokeMethod(
            socket, [socket] { socket->close(); }, Qt::AutoConnection);
    }
}

void WCPMessageChannel::close() {
    // The pointer keeps its value after the release, so mSocketReleased, not a null test, tells
    // whether the socket may still be used.
    if (mWebSocket != nullptr && !mSocketReleased.exchange(true)) {
        mWebSocket->deleteLater();
    }
}

void WCPMessageChannel::detach() {
    // The mutex is not recursive: a call from inside a delivery, which already holds it, would
    // block on itself.
    std::lock_guard<std::mutex> lock(mDeliveryMutex);
    mDetached = true;
    mSource = nullptr;
    callback = nullptr;
}

bool WCPMessageChannel::claimLinkEndReport() {
    // The detached test comes first, so a detached channel does not use up the claim.
    // reportLinkEnd takes the same flag, and whichever comes first makes the only report.
    return !mDetached && !mDisconnectReported.exchange(true);
}

void WCPMessageChannel::postEngineFailure() {
    // The call is queued even from the session thread. It may come from inside a delivery, and
    // running it directly would then lock the mutex twice.
    QMetaObject::invokeMethod(
        this,
        [this] {
            std::lock_guard<std::mutex> lock(mDeliveryMutex);
            // Tested again under the lock, since detach() may have run between the posting and
            // this call.
            if (mDetached) {
                return;
            }
            providerLog(ProviderLogLevel::Warning, "WCPMessageChannel::%s the session is ended as a failed link\n",
                        "postEngineFailure");
            notifyChannelReadError();
        },
        Qt::QueuedConnection);
}

bool WCPMessageChannel::isChannelEnabled() {
    // Read once, so the logged and the returned value agree even if another thread stops the
    // channel in between.
    const bool enabled = mChannelEnabled;
    providerLog(ProviderLogLevel::Debug, "WCPMessageChannel::%s mChannelEnabled = %d \n", "isChannelEnabled",
                enabled ? 1 : 0);
    return enabled;
}

void WCPMessageChannel::sendData(const char* data, std::size_t length) {
    if (!mChannelEnabled) {
        providerLog(ProviderLogLevel::Debug, "WCPMessageChannel::%s The channel was disabled!\n", "sendData");
        return;
    }
    if (data == nullptr || length == 0) {
        return;
    }
    // QByteArray copies the bytes, so the caller may reuse its buffer as soon as sendData returns,
    // even when the write is still queued.
    QByteArray frame(data, static_cast<int>(length));
    // The keep-alive's closing NUL is sent, not logged.
    const std::string text(data, length - (data[length - 1] == '\0' ? 1 : 0));
    // The length logged is the full one: four bytes ending in NUL show as three characters and
    // (4).
    providerLog(ProviderLogLevel::Debug, "WCPMessageChannel::%s data = %s(%d)\n", "sendData", text.c_str(),
                static_cast<int>(length));
    // The socket is written on its own thread: at once from there, queued from any other.
    QMetaObject::invokeMethod(
        this,
        [this, frame] {
            // The socket is examined when the frame is written, not when sendData was called,
            // because the link may end while a frame waits in the queue.
            QWebSocket* socket = mWebSocket;
            if (mSocketReleased || socket == nullptr) {
                return;
            }
            if (socket->state() != QAbstractSocket::ConnectedState) {
                providerLog(ProviderLogLevel::Warning,
                            "WCPMessageChannel::%s the link is not open; a frame is dropped\n", "sendData");
                return;
            }
            socket->sendBinaryMessage(frame);
        },
        Qt::AutoConnection);
}

void WCPMessageChannel::sendKeepAlive() {
    notifyKeepAlive();
}

void WCPMessageChannel::onChannelKeepAliveTimeout() {
    // The timer may fire again while a report is still queued. The flag is not reset, so one
    // timeout at most is posted in the channel's life.
    if (mDisconnectReported || mTimeoutPosted.exchange(true)) {
        return;
    }
    providerLog(ProviderLogLevel::Warning, "WCPMessageChannel::%s the receiver has been silent too long\n",
                "onChannelKeepAliveTimeout");
    // Called on the timer thread: the report runs on the session thread, after any delivery
    // in progress, so that the handlers are never deleted under a received message.
    QMetaObject::invokeMethod(
        this,
        [this] {
            std::lock_guard<std::mutex> lock(mDeliveryMutex);
            // No detached test is needed before this call, as reportLinkEnd makes it itself.
            reportLinkEnd(false);
        },
        Qt::QueuedConnection);
}

void WCPMessageChannel::onWebSocketConnected() {
    const ProviderScopeTrace scope("WCPMessageChannel", "onWebSocketConnected");
    std::lock_guard<std::mutex> lock(mDeliveryMutex);
    // A handshake that raised no certificate errors skipped the check above (an authority the
    // system trusts vouched for the certificate): the remembered key decides here, before
    // anything is sent.
    if (!mReceiverKeyChecked && !isTrustedReceiver("onWebSocketConnected")) {
        mLinkFailed = true;
        QWebSocket* socket = mWebSocket;
        // The abort is queued because the mutex is held here: run directly, it could raise the
        // disconnected signal at once, and onWebSocketDisconnected would lock the mutex again. The
        // link counts as failed there, since mLinkOpened is not set on this path.
        QMetaObject::invokeMethod(
            socket, [socket] { socket->abort(); }, Qt::QueuedConnection);
        return;
    }
    mLinkOpened = true;
    // Messages are hooked up only after the key check, so no frame from a refused receiver gets
    // through, and before the engine is told, so no answer to its first message is missed.
    connect(mWebSocket, &QWebSocket::binaryMessageReceived, this, &WCPMessageChannel::onWebSocketReceivedMessage);
    notifyChannelConnect();
}

void WCPMessageChannel::onWebSocketDisconnected() {
    const ProviderScopeTrace scope("WCPMessageChannel", "onWebSocketDisconnected");
    std::lock_guard<std::mutex> lock(mDeliveryMutex);
    // An end is orderly only if the handshake had completed and no error was noted. A link closed
    // before it opened counts as failed, and so does one that opened and then broke.
    reportLinkEnd(mLinkOpened && !mLinkFailed);
}

void WCPMessageChannel::onWebSocketReceivedMessage(QByteArray message) {
    std::lock_guard<std::mutex> lock(mDeliveryMutex);
    if (!mChannelEnabled) {
        providerLog(ProviderLogLevel::Debug, "WCPMessageChannel::%s The channel was disabled!\n",
                    "onWebSocketReceivedMessage");
        return;
    }
    // The engine gets a pointer into this slot's own copy of the frame, valid only until the slot
    // returns.
    notifyMessageReceived(message.constData(), static_cast<std::size_t>(message.size()));
}

void WCPMessageChannel::onWebSocketError(QAbstractSocket::SocketError error) {
    std::lock_guard<std::mutex> lock(mDeliveryMutex);
    providerLog(ProviderLogLevel::Error, "WCPMessageChannel::%s error = %d\n", "onWebSocketError",
                static_cast<int>(error));
    // The same error before the link has opened is not excused: it goes on below and counts as a
    // failure to connect.
    if (error == QAbstractSocket::RemoteHostClosedError && mLinkOpened) {
        // The receiver closed an open link; the disconnection that follows reports it.
        return;
    }
    // If the socket is still connected after this error, the end report is left to
    // onWebSocketDisconnected, which reads this flag and reports a failure.
    mLinkFailed = true;
    notifyChannelReadError();
    // A link that failed to open, or broke, ends here: the socket's own end may never be seen,
    // since the engine's reaction may already have closed the channel.
    if (!mChannelEnabled || mWebSocket == nullptr || mWebSocket->state() != QAbstractSocket::ConnectedState) {
        reportLinkEnd(false);
    }
}

void WCPMessageChannel::onWebSocketSSLErrors(QList<QSslError> errors) {
    // The errors are logged and otherwise not used: the key alone decides whether the handshake
    // goes on.
    for (const QSslError& error : errors) {
        const QByteArray text = error.errorString().toUtf8();
        providerLog(ProviderLogLevel::Debug, "WCPMessageChannel::%s %s\n", "onWebSocketSSLErrors", text.constData());
    }
    if (isTrustedReceiver("onWebSocketSSLErrors")) {
        // Spares onWebSocketConnected a second check of the same certificate.
        mReceiverKeyChecked = true;
        // Qt honours this only while the signal is being handled, so the decision cannot be put
        // off. Without the call the handshake ends in an error.
        mWebSocket->ignoreSslErrors();
    }
}

bool WCPMessageChannel::isTrustedReceiver(const char* function) {
    // The handshake's own socket holds the certificate that the receiver presented.
    const QSslSocket* tls = mWebSocket != nullptr ? mWebSocket->findChild<QSslSocket*>() : nullptr;
    // If no TLS socket is found, a null certificate takes its place, so that case goes through the
    // same fingerprint test as the others.
    const QSslCertificate certificate = tls != nullptr ? tls->peerCertificate() : QSslCertificate();
    const QByteArray fingerprint = publicKeyFingerprint(certificate);
    if (fingerprint.isEmpty()) {
        providerLog(ProviderLogLevel::Error,
                    "WCPMessageChannel::%s the receiver %s presented no readable certificate; connection refused\n",
                    function, mHost.c_str());
        return false;
    }
    QByteArray remembered;
    QString problem;
    const QString address = QString::fromStdString(mHost);
    const QByteArray path = mKnownReceivers.path().toUtf8();
    // Known, Learned and NotRemembered let the link go on; Untrusted and Mismatch refuse it. The
    // call also fills in the remembered key and the problem text, which the refusal messages
    // print.
    switch (mKnownReceivers.check(address, fingerprint, &remembered, &problem)) {
    case KnownReceivers::Verdict::Known:
        providerLog(ProviderLogLevel::Info, "WCPMessageChannel::%s the receiver %s presented its known key\n", function,
                    mHost.c_str());
        return true;
    case KnownReceivers::Verdict::Learned:
        providerLog(ProviderLogLevel::Warning,
                    "WCPMessageChannel::%s first connection to the receiver %s: its key sha256:%s is remembered\n",
                    function, mHost.c_str(), fingerprint.constData());
        return true;
    case KnownReceivers::Verdict::NotRemembered:
        providerLog(ProviderLogLevel::Error,
                    "WCPMessageChannel::%s first connection to the receiver %s: its key sha256:%s could not be "
                    "remembered in %s\n",
                    function, mHost.c_str(), fingerprint.constData(), path.constData());
        return true;
    case KnownReceivers::Verdict::Untrusted:
        providerLog(ProviderLogLevel::Error,
                    "WCPMessageChannel::%s connection refused: the receivers' keys in %s cannot be used for the "
                    "receiver %s: %s\n",
                    function, path.constData(), mHost.c_str(), problem.toUtf8().constData());
        return false;
    // Leaves the switch for the refusal below. A verdict without a case of its own would end there
    // too, so the fallback is to refuse.
    case KnownReceivers::Verdict::Mismatch: break;
    }
    providerLog(ProviderLogLevel::Error,
                "WCPMessageChannel::%s connection refused: the receiver %s presented the key sha256:%s, not the key "
                "sha256:%s remembered for it; if the receiver was reset or replaced, remove its line from %s\n",
                function, mHost.c_str(), fingerprint.constData(), remembered.constData(), path.constData());
    return false;
}

void WCPMessageChannel::reportLinkEnd(bool orderly) {
    // Callers hold mDeliveryMutex, so detach() cannot clear the source halfway through. The claim
    // is made before the source is looked up, which means that an end seen without a source is
    // used up unreported.
    if (mDetached || mDisconnectReported.exchange(true)) {
        return;
    }
    // Also after the source sent its disconnect: an unanswered disconnect ends here.
    WCPSource* source = mSource;
    if (source == nullptr) {
        return;
    }
    providerLog(ProviderLogLevel::Info, "WCPMessageChannel::%s the link to %s ended (%s)\n", "reportLinkEnd",
                mHost.c_str(), orderly ? "closed" : "failed");
    // The order is fixed: the engine is told first, then the source closes the channel, and the
    // callback hears last, when closeChannel() has already run. Everything here runs under the
    // mutex, so none of these calls may lead to detach().
    notifyChannelDisconnect();
    source->closeChannel();
    if (WCPSource::WCPSourceCallbackFunctionHandler* sourceCallback = source->sourceCallback()) {
        sourceCallback->disconnectResult(orderly);
    }
}

}  // namespace wcpsourceprovider
