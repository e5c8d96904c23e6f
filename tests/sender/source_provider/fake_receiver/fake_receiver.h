// A receiver for the tests: a secure WebSocket server on 127.0.0.1 on a thread of its own. It
// records every frame the sender sends and answers from a script of raw JSON texts, written by
// hand, never by the protocol library. It tolerates the sender's bare TCP port probe, can send
// keep-alives, fall silent, close or cut the link, and refuse the WebSocket upgrade.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/sender/source_provider/fake_receiver/test_certificate.h"

class QObject;
class QTcpServer;
class QTimer;
class QWebSocket;
class QWebSocketServer;

namespace fakereceiver {

// {"jsonrpc":"2.0","method":"keepalive","params":["null"]}
extern const char* const kKeepAlive;

class FakeReceiver {
public:
    struct Frame {
        QByteArray bytes;
        bool binary = true;
        std::int64_t atMs = 0;  // since the receiver was made
    };

    explicit FakeReceiver(TestCertificate certificate);
    ~FakeReceiver();

    FakeReceiver(const FakeReceiver&) = delete;
    FakeReceiver& operator=(const FakeReceiver&) = delete;

    // Listens on 127.0.0.1 (port 0: any free port); false when the port is taken.
    bool listen(std::uint16_t port);
    std::uint16_t port() const { return mPort; }

    // Script. Each request of the method is answered with the next text registered for it, in
    // which "$id" stands for the request's id; a method without a text left is not answered.
    void answer(const std::string& method, std::string rawJson);
    // Answers the sender's first keep-alive with one of its own (on by default): that is what
    // lets the sender go on to its login.
    void setAnswerFirstKeepAlive(bool answer);
    // Sends a keep-alive every intervalMs while a link is open (0, the default: none).
    void setKeepAliveInterval(int intervalMs);
    // Refuses the WebSocket upgrade (HTTP 403) of every later connection.
    void setRefuseUpgrade(bool refuse);
    // From now on nothing is sent: no answers, no keep-alives.
    void setSilent(bool silent);

    // Any thread: sends a raw text on the open link as one binary frame (with a NUL at its end
    // when asked) or as a text frame.
    void send(const std::string& raw, bool withNul = false);
    void sendText(const std::string& raw);
    // Closes the open link with a close frame, or cuts its TCP connection.
    void closeLink();
    void abortLink();

    std::vector<Frame> frames() const;
    // The binary frames read as JSON-RPC messages (a closing NUL dropped); frames that are no
    // JSON are left out.
    std::vector<nlohmann::json> messages() const;
    // The number of WebSocket links accepted so far.
    int links() const;

    // The first request of the method received so far.
    std::optional<nlohmann::json> request(const std::string& method) const;

private:
    void runOnThread(const std::function<void()>& work);
    void postToThread(std::function<void()> work);
    // Receiver thread.
    void acceptLink();
    void receive(const QByteArray& bytes, bool binary);
    void sendOnThread(const QByteArray& bytes, bool binary);

    const TestCertificate mCertificate;
    QThread mThread;
    QObject* mContext = nullptr;          // lives on mThread; parent of every Qt object of the receiver
    QTcpServer* mListener = nullptr;      // TLS, with Nagle's algorithm off as a receiver would
    QWebSocketServer* mServer = nullptr;  // the WebSocket upgrade over the TLS connections
    QWebSocket* mLink = nullptr;
    QTimer* mKeepAliveTimer = nullptr;
    std::uint16_t mPort = 0;
    QElapsedTimer mClock;

    mutable std::mutex mMutex;
    std::vector<Frame> mFrames;
    std::map<std::string, std::deque<std::string>> mAnswers;
    bool mAnswerFirstKeepAlive = true;
    bool mFirstKeepAliveAnswered = false;
    int mKeepAliveIntervalMs = 0;
    bool mRefuseUpgrade = false;
    bool mSilent = false;
    int mLinks = 0;
};

}  // namespace fakereceiver
