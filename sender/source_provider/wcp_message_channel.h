#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslError>
#include <QUrl>

#include <atomic>
#include <mutex>
#include <string>

#include "library/collaboration_protocol/message_channel.h"
#include "sender/source_provider/known_receivers.h"

class QWebSocket;

namespace wcpsourceprovider {

class WCPSource;

// Carries the protocol over one secure WebSocket: each message of the engine is one binary frame
// (the keep-alive ends in its NUL), each received binary frame is one message for the engine,
// and text frames are not read. The socket's signals become the engine's channel notifications,
// and the end of the link, whichever way it comes, is reported once to the source: an orderly
// end (the socket closed) or a failure (the link did not open, failed, or fell silent).
//
// The receiver's certificate is trusted on first use: the first time an address is reached its
// public key's fingerprint is remembered (KnownReceivers), and later connections to that address
// are accepted only with that key.
//
// The channel and its socket live on the session thread, where every slot runs. sendData may be
// called from any thread; frames reach the socket on its own thread.
class WCPMessageChannel : public QObject, public wirelesscollaborationprotocol::MessageChannel {
    Q_OBJECT

public:
    explicit WCPMessageChannel(QObject* parent = nullptr);
    // Closes and releases a socket that close() has not released.
    ~WCPMessageChannel() override;

    // Takes the socket (the channel releases it): 0, -32764 when one is set already (the first
    // stays), -32757 for null.
    int open(QWebSocket* socket);
    // -32757 for null.
    int setSource(WCPSource* source);
    // Where the receivers' keys are remembered; the file in the user's home folder by default.
    void setKnownReceivers(KnownReceivers knownReceivers);
    // Connects the socket's signals and opens "wss://" host ":" port, without a path; the
    // channel is enabled from here. -32757 for a host that does not make a plain host name.
    int start(std::string host, int port);
    // Disables the channel, cuts the socket's signals off and closes the socket; nothing when
    // not enabled.
    void stop();
    // Releases the socket on its own thread.
    void close();
    // Forgets the source and the engine: waits for a delivery to them in progress on the session
    // thread, and from its return no socket signal or report reaches them. Never call it from
    // inside such a delivery (a callback of the source).
    void detach();
    bool isChannelEnabled();
    // Claims the one report of the link's end for a caller that reports it itself (the source, when
    // the engine ended the session or the receiver answered the disconnect): true once, false when
    // the end was reported or claimed before or the channel is detached.
    bool claimLinkEndReport();
    // Any thread: after the delivery in progress, the engine hears of a failed link (its session
    // ends as on a read error), unless the channel was detached by then.
    void postEngineFailure();

    // The receiver's URL: "wss://" host ":" port; invalid for a host that is not a plain name.
    static QUrl receiverUrl(const std::string& host, int port);

    // MessageChannel
    void sendData(const char* data, std::size_t length) override;
    void sendKeepAlive() override;
    void onChannelKeepAliveTimeout() override;

public slots:
    void onWebSocketConnected();
    void onWebSocketDisconnected();
    void onWebSocketReceivedMessage(QByteArray message);
    void onWebSocketError(QAbstractSocket::SocketError error);
    void onWebSocketSSLErrors(QList<QSslError> errors);

private:
    // Reports the end of the link to the source once (session thread): the engine stops its
    // timers, the source closes the channel, and its callback hears disconnectResult.
    void reportLinkEnd(bool orderly);
    // The receiver's certificate against the remembered key; true to go on with the handshake.
    // The function names the caller in the log lines.
    bool isTrustedReceiver(const char* function);

    // Held while a socket signal or a link report is delivered to the engine and the source, so
    // that detach can wait for the delivery to end before they are released.
    std::mutex mDeliveryMutex;
    std::atomic<bool> mDetached{false};
    QWebSocket* mWebSocket = nullptr;
    std::atomic<WCPSource*> mSource{nullptr};
    std::atomic<bool> mChannelEnabled{false};
    std::atomic<bool> mDisconnectReported{false};
    std::atomic<bool> mTimeoutPosted{false};
    std::atomic<bool> mSocketReleased{false};
    bool mLinkOpened = false;          // the WebSocket handshake completed
    bool mLinkFailed = false;          // an error other than the receiver closing the connection
    bool mReceiverKeyChecked = false;  // the handshake's certificate passed the remembered-key check
    std::string mHost;
    KnownReceivers mKnownReceivers;
};

}  // namespace wcpsourceprovider
