#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QSslCertificate>

namespace remoteview {

// A TLS client connection over TCP made with OpenSSL for the RTSPS control channel. The
// receiver's certificate is not checked against any authority here; the caller holds its key
// to the receivers' known keys. OpenSSL works on memory buffers and this class moves the bytes
// with poll(2), so every operation ends by its deadline (monotonic microseconds, as
// av_gettime_relative) and a closed peer never raises SIGPIPE.
// Thread rules: one thread at a time; the object may pass between threads between calls.
class TlsConnection {
public:
    // Connects and completes the handshake before the deadline; null with `error` on failure.
    static std::unique_ptr<TlsConnection> connect(const std::string& host, int port, int64_t deadlineUs,
                                                  std::string* error);
    ~TlsConnection();
    TlsConnection(const TlsConnection&) = delete;
    TlsConnection& operator=(const TlsConnection&) = delete;

    // The certificate that the server presented; null when it presented none.
    QSslCertificate peerCertificate() const;
    // The server's numeric address (IPv4 or IPv6 text).
    const std::string& peerAddress() const { return mPeerAddress; }

    bool writeAll(const std::string& data, int64_t deadlineUs, std::string* error);
    // Appends what arrives to `buffer` (at least one byte); false on end, failure or deadline.
    bool readSome(std::string& buffer, int64_t deadlineUs, std::string* error);

private:
    struct State;
    explicit TlsConnection(std::unique_ptr<State> state);

    bool flushOutgoing(int64_t deadlineUs, std::string* error);
    bool receiveIncoming(int64_t deadlineUs, std::string* error);
    bool drive(int result, int64_t deadlineUs, std::string* error);

    std::unique_ptr<State> mState;
    std::string mPeerAddress;
};

}  // namespace remoteview
