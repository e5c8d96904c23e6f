#include "tests/sender/source_provider/fake_receiver/fake_receiver.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

#include <cstring>

namespace fakereceiver {

const char* const kKeepAlive = R"({"jsonrpc":"2.0","method":"keepalive","params":["null"]})";

namespace {

std::string withoutClosingNuls(const QByteArray& bytes) {
    std::string text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    while (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    return text;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Accepts TCP connections as TLS server sockets without Nagle's algorithm, and hands each to the
// WebSocket server once encrypted. (The WebSocket server's own secure mode leaves Nagle's
// algorithm on, which holds its upgrade answer back for the peer's delayed acknowledgement.)
class TlsListener : public QTcpServer {
public:
    TlsListener(QSslConfiguration tls, QWebSocketServer* upgrade, QObject* parent)
        : QTcpServer(parent), mTls(std::move(tls)), mUpgrade(upgrade) {}

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QSslSocket(parent());
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket->setSslConfiguration(mTls);
        QObject::connect(socket, &QSslSocket::encrypted, socket,
                         [this, socket] { mUpgrade->handleConnection(socket); });
        // A bare TCP probe, or a client that refuses the certificate, just goes away.
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    const QSslConfiguration mTls;
    QWebSocketServer* const mUpgrade;
};

}  // namespace

FakeReceiver::FakeReceiver(TestCertificate certificate) : mCertificate(std::move(certificate)) {
    mClock.start();
    mContext = new QObject;
    mContext->moveToThread(&mThread);
    mThread.start();
}

FakeReceiver::~FakeReceiver() {
    runOnThread([this] {
        mLink = nullptr;
        mServer = nullptr;
        mListener = nullptr;
        mKeepAliveTimer = nullptr;
        qDeleteAll(mContext->children());
    });
    mThread.quit();
    mThread.wait();
    delete mContext;
}

void FakeReceiver::runOnThread(const std::function<void()>& work) {
    QMetaObject::invokeMethod(mContext, work, Qt::BlockingQueuedConnection);
}

void FakeReceiver::postToThread(std::function<void()> work) {
    QMetaObject::invokeMethod(mContext, std::move(work), Qt::QueuedConnection);
}

bool FakeReceiver::listen(std::uint16_t port) {
    bool listening = false;
    runOnThread([&] {
        mServer = new QWebSocketServer(QStringLiteral("fake receiver"), QWebSocketServer::NonSecureMode, mContext);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        QFile certificate(mCertificate.certificatePath);
        QFile key(mCertificate.keyPath);
        if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
            return;
        }
        tls.setLocalCertificate(QSslCertificate(&certificate, QSsl::Pem));
        tls.setPrivateKey(QSslKey(&key, QSsl::Ec, QSsl::Pem));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        mListener = new TlsListener(tls, mServer, mContext);
        QObject::connect(mServer, &QWebSocketServer::originAuthenticationRequired, mContext,
                         [this](QWebSocketCorsAuthenticator* authenticator) {
                             std::lock_guard<std::mutex> lock(mMutex);
                             authenticator->setAllowed(!mRefuseUpgrade);
                         });
        QObject::connect(mServer, &QWebSocketServer::newConnection, mContext, [this] { acceptLink(); });
        listening = mListener->listen(QHostAddress::LocalHost, port);
        mPort = mListener->serverPort();
    });
    return listening;
}

void FakeReceiver::acceptLink() {
    QWebSocket* link = mServer->nextPendingConnection();
    if (link == nullptr) {
        return;
    }
    link->setParent(mContext);
    mLink = link;
    int intervalMs;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ++mLinks;
        mFirstKeepAliveAnswered = false;
        intervalMs = mKeepAliveIntervalMs;
    }
    QObject::connect(link, &QWebSocket::binaryMessageReceived, mContext,
                     [this](const QByteArray& bytes) { receive(bytes, true); });
    QObject::connect(link, &QWebSocket::textMessageReceived, mContext,
                     [this](const QString& text) { receive(text.toUtf8(), false); });
    QObject::connect(link, &QWebSocket::disconnected, mContext, [this, link] {
        if (mLink == link) {
            mLink = nullptr;
        }
    });
    if (intervalMs > 0) {
        delete mKeepAliveTimer;
        mKeepAliveTimer = new QTimer(mContext);
        QObject::connect(mKeepAliveTimer, &QTimer::timeout, mContext, [this] {
            bool silent;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                silent = mSilent;
            }
            if (!silent) {
                sendOnThread(QByteArray(kKeepAlive, int(std::strlen(kKeepAlive)) + 1), true);
            }
        });
        mKeepAliveTimer->start(intervalMs);
    }
}

void FakeReceiver::receive(const QByteArray& bytes, bool binary) {
    std::string reply;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mFrames.push_back(Frame{bytes, binary, mClock.elapsed()});
        if (!binary || mSilent) {
            return;
        }
        const nlohmann::json message = nlohmann::json::parse(withoutClosingNuls(bytes), nullptr, false);
        if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
            return;
        }
        const std::string method = message["method"];
        if (method == "keepalive") {
            if (!mAnswerFirstKeepAlive || mFirstKeepAliveAnswered) {
                return;
            }
            mFirstKeepAliveAnswered = true;
            reply = kKeepAlive;
            reply.push_back('\0');
        } else if (message.contains("id")) {
            auto script = mAnswers.find(method);
            if (script == mAnswers.end() || script->second.empty()) {
                return;
            }
            reply = script->second.front();
            script->second.pop_front();
            replaceAll(reply, "$id", message["id"].dump());
        }
    }
    if (!reply.empty()) {
        sendOnThread(QByteArray(reply.data(), int(reply.size())), true);
    }
}

void FakeReceiver::sendOnThread(const QByteArray& bytes, bool binary) {
    if (mLink == nullptr) {
        return;
    }
    if (binary) {
        mLink->sendBinaryMessage(bytes);
    } else {
        mLink->sendTextMessage(QString::fromUtf8(bytes));
    }
}

void FakeReceiver::answer(const std::string& method, std::string rawJson) {
    std::lock_guard<std::mutex> lock(mMutex);
    mAnswers[method].push_back(std::move(rawJson));
}

void FakeReceiver::setAnswerFirstKeepAlive(bool answer) {
    std::lock_guard<std::mutex> lock(mMutex);
    mAnswerFirstKeepAlive = answer;
}

void FakeReceiver::setKeepAliveInterval(int intervalMs) {
    std::lock_guard<std::mutex> lock(mMutex);
    mKeepAliveIntervalMs = intervalMs;
}

void FakeReceiver::setRefuseUpgrade(bool refuse) {
    std::lock_guard<std::mutex> lock(mMutex);
    mRefuseUpgrade = refuse;
}

void FakeReceiver::setSilent(bool silent) {
    std::lock_guard<std::mutex> lock(mMutex);
    mSilent = silent;
}

void FakeReceiver::send(const std::string& raw, bool withNul) {
    QByteArray bytes(raw.data(), int(raw.size()));
    if (withNul) {
        bytes.append('\0');
    }
    postToThread([this, bytes] { sendOnThread(bytes, true); });
}

void FakeReceiver::sendText(const std::string& raw) {
    const QByteArray bytes(raw.data(), int(raw.size()));
    postToThread([this, bytes] { sendOnThread(bytes, false); });
}

void FakeReceiver::closeLink() {
    postToThread([this] {
        if (mLink != nullptr) {
            mLink->close();
        }
    });
}

void FakeReceiver::abortLink() {
    postToThread([this] {
        if (mLink != nullptr) {
            mLink->abort();
        }
    });
}

std::vector<FakeReceiver::Frame> FakeReceiver::frames() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mFrames;
}

std::vector<nlohmann::json> FakeReceiver::messages() const {
    std::vector<nlohmann::json> messages;
    for (const Frame& frame : frames()) {
        if (!frame.binary) {
            continue;
        }
        nlohmann::json message = nlohmann::json::parse(withoutClosingNuls(frame.bytes), nullptr, false);
        if (!message.is_discarded()) {
            messages.push_back(std::move(message));
        }
    }
    return messages;
}

int FakeReceiver::links() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mLinks;
}

std::optional<nlohmann::json> FakeReceiver::request(const std::string& method) const {
    for (nlohmann::json& message : messages()) {
        if (message.is_object() && message.value("method", "") == method && message.contains("id")) {
            return std::move(message);
        }
    }
    return std::nullopt;
}

}  // namespace fakereceiver
