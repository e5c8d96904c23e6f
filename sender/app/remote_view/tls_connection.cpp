/*
 * Carries a TLS client over a non-blocking TCP socket with OpenSSL kept away from the socket. SSL
 * calls read and write encrypted bytes in two memory BIOs; when such a call cannot finish, `drive`
 * sends what is queued, fetches more input if that is wanted, and the caller tries again.
 * `connect` sets this up and completes the handshake, after which `writeAll` and `readSome` use
 * the same loop. Waiting on the socket goes through `waitFor`, which measures against an absolute
 * deadline, so retries do not extend it.
 */
#include "sender/app/remote_view/tls_connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <openssl/err.h>
#include <openssl/ssl.h>

extern "C" {
#include <libavutil/time.h>
}

namespace remoteview {

namespace {

// Size of the stack buffers below and the largest piece given to one SSL_write. 16384 bytes is
// also the most plaintext that one TLS record can hold.
constexpr std::size_t kReceiveChunkBytes = 16 * 1024;

struct SslCtxFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};
struct AddrInfoFree {
    void operator()(addrinfo* info) const { freeaddrinfo(info); }
};

// Owns one descriptor, with -1 for none, and closes it on destruction. Moving leaves -1 behind, so
// two objects never close the same number.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : mFd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : mFd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    int get() const { return mFd; }
    int release() { return std::exchange(mFd, -1); }
    void reset(int fd = -1) {
        if (mFd >= 0) {
            ::close(mFd);
        }
        mFd = fd;
    }

private:
    int mFd;
};

// Milliseconds left for poll(2): at least 0.
int remainingMs(int64_t deadlineUs) {
    const int64_t left = deadlineUs - av_gettime_relative();
    // Rounds up, so that a remainder below 1 ms does not become a poll that returns at once: 1500
    // microseconds give 2 ms and 1 microsecond gives 1 ms. The upper bound of 60000 keeps the
    // value within an int.
    return left <= 0 ? 0 : static_cast<int>(std::min<int64_t>((left + 999) / 1000, 60000));
}

// A signal restarts the poll with the time that is left then, not with the full wait. poll also
// reports error and hang-up conditions as ready, so true means that the next socket call will not
// block, not that it will succeed.
bool waitFor(int fd, short events, int64_t deadlineUs, std::string* error) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, remainingMs(deadlineUs));
        if (ready > 0) {
            return true;
        }
        if (ready == 0) {
            *error = "timed out";
            return false;
        }
        if (errno != EINTR) {
            *error = std::string("poll failed: ") + std::strerror(errno);
            return false;
        }
    }
}

std::string numericAddress(const sockaddr* address, socklen_t length) {
    char text[NI_MAXHOST] = {};
    if (getnameinfo(address, length, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0) {
        return {};
    }
    return text;
}

// Takes the oldest queued error for the text and empties the rest of the queue. Entries left
// behind would make a later SSL_get_error on this thread report a failure that is not its own.
std::string sslErrorText() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) {
        return "TLS failure";
    }
    char text[256] = {};
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// Tries the resolved addresses in order until one connects, all under the same deadline. Each
// `continue` closes the failed socket through its owner. `error` keeps the reason of the last
// attempt and holds text even after success, so the descriptor alone tells the outcome.
FileDescriptor connectTcp(const std::string& host, int port, int64_t deadlineUs, std::string* address,
                          std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (resolved != 0) {
        *error = std::string("the host does not resolve: ") + gai_strerror(resolved);
        return FileDescriptor();
    }
    const std::unique_ptr<addrinfo, AddrInfoFree> list(found);
    *error = "no address to connect to";
    for (const addrinfo* entry = list.get(); entry != nullptr; entry = entry->ai_next) {
        // Non-blocking, so that connect, send and recv return at once and the waiting is left to
        // `waitFor`.
        FileDescriptor fd(
            ::socket(entry->ai_family, entry->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, entry->ai_protocol));
        if (fd.get() < 0) {
            *error = std::string("socket failed: ") + std::strerror(errno);
            continue;
        }
        if (::connect(fd.get(), entry->ai_addr, entry->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) {
                *error = std::string("connect failed: ") + std::strerror(errno);
                continue;
            }
            if (!waitFor(fd.get(), POLLOUT, deadlineUs, error)) {
                *error = "connect " + *error;
                continue;
            }
            // A writable socket only shows that the connection attempt has ended; SO_ERROR tells
            // whether it succeeded.
            int failure = 0;
            socklen_t length = sizeof failure;
            if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &failure, &length) != 0 || failure != 0) {
                *error = std::string("connect failed: ") + std::strerror(failure != 0 ? failure : errno);
                continue;
            }
        }
        *address = numericAddress(entry->ai_addr, entry->ai_addrlen);
        return fd;
    }
    return FileDescriptor();
}

// Tells address literals from names, because the TLS server name extension may carry DNS names
// only.
bool isNumericHost(const std::string& host) {
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

}  // namespace

// Members are destroyed in reverse order: the SSL object with its BIOs first, then the context,
// and the socket last.
struct TlsConnection::State {
    FileDescriptor fd;
    std::unique_ptr<SSL_CTX, SslCtxFree> context;
    std::unique_ptr<SSL, SslFree> ssl;
    BIO* incoming = nullptr;  // owned by ssl
    BIO* outgoing = nullptr;  // owned by ssl
};

TlsConnection::TlsConnection(std::unique_ptr<State> state) : mState(std::move(state)) {}

// Defined here because destroying the unique_ptr needs the complete State, which the header only
// declares.
TlsConnection::~TlsConnection() = default;

std::unique_ptr<TlsConnection> TlsConnection::connect(const std::string& host, int port, int64_t deadlineUs,
                                                      std::string* error) {
    auto state = std::make_unique<State>();
    std::string address;
    state->fd = connectTcp(host, port, deadlineUs, &address, error);
    if (state->fd.get() < 0) {
        return nullptr;
    }
    state->context.reset(SSL_CTX_new(TLS_client_method()));
    if (!state->context) {
        *error = sslErrorText();
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(state->context.get(), TLS1_2_VERSION);
    // The receiver's key is checked against the known receivers after the handshake.
    SSL_CTX_set_verify(state->context.get(), SSL_VERIFY_NONE, nullptr);
    state->ssl.reset(SSL_new(state->context.get()));
    // An empty memory BIO asks for a retry instead of reporting an end, which is why SSL calls
    // that lack input give SSL_ERROR_WANT_READ.
    state->incoming = BIO_new(BIO_s_mem());
    state->outgoing = BIO_new(BIO_s_mem());
    if (!state->ssl || state->incoming == nullptr || state->outgoing == nullptr) {
        // Until SSL_set_bio the BIOs belong to nobody else and must be freed by hand; BIO_free
        // accepts null. Afterwards the SSL object frees them.
        BIO_free(state->incoming);
        BIO_free(state->outgoing);
        *error = sslErrorText();
        return nullptr;
    }
    SSL_set_bio(state->ssl.get(), state->incoming, state->outgoing);
    if (!isNumericHost(host)) {
        SSL_set_tlsext_host_name(state->ssl.get(), host.c_str());
    }
    SSL_set_connect_state(state->ssl.get());
    // The object is made before the handshake because `drive` is a member; an early return
    // destroys it and closes the socket.
    std::unique_ptr<TlsConnection> connection(new TlsConnection(std::move(state)));
    connection->mPeerAddress = address;
    for (;;) {
        const int result = SSL_do_handshake(connection->mState->ssl.get());
        if (result == 1) {
            break;
        }
        if (!connection->drive(result, deadlineUs, error)) {
            *error = "TLS handshake: " + *error;
            return nullptr;
        }
    }
    // The last handshake message may still sit in the outgoing BIO when the handshake reports
    // success, and the server would wait for it.
    if (!connection->flushOutgoing(deadlineUs, error)) {
        return nullptr;
    }
    return connection;
}

// SSL_get1_peer_certificate hands over a reference, which is released once the DER form exists.
// i2d_X509 allocates its buffer because `der` starts as null, and QByteArray copies the bytes
// before that buffer is freed.
QSslCertificate TlsConnection::peerCertificate() const {
    X509* certificate = SSL_get1_peer_certificate(mState->ssl.get());
    if (certificate == nullptr) {
        return QSslCertificate();
    }
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    X509_free(certificate);
    if (length <= 0) {
        return QSslCertificate();
    }
    const QByteArray bytes(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    return QSslCertificate(bytes, QSsl::Der);
}

// Empties the outgoing BIO into the socket. send may take only a part: of 16384 bytes it may
// accept 10000, and the next turn offers the other 6384. Bytes read from the BIO are gone from it,
// so after a failure the TLS stream has a gap and cannot be continued.
bool TlsConnection::flushOutgoing(int64_t deadlineUs, std::string* error) {
    char chunk[kReceiveChunkBytes];
    for (;;) {
        const int pending = BIO_read(mState->outgoing, chunk, sizeof chunk);
        if (pending <= 0) {
            return true;
        }
        int sent = 0;
        while (sent < pending) {
            const ssize_t written = ::send(mState->fd.get(), chunk + sent, pending - sent, MSG_NOSIGNAL);
            if (written > 0) {
                sent += static_cast<int>(written);
            } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                if (!waitFor(mState->fd.get(), POLLOUT, deadlineUs, error)) {
                    *error = "send " + *error;
                    return false;
                }
            } else {
                *error = std::string("send failed: ") + std::strerror(errno);
                return false;
            }
        }
    }
}

// Feeds one successful recv to OpenSSL and returns, as only another SSL call can tell whether that
// was enough. recv is tried before waiting, since data may already be there.
bool TlsConnection::receiveIncoming(int64_t deadlineUs, std::string* error) {
    char chunk[kReceiveChunkBytes];
    for (;;) {
        const ssize_t received = ::recv(mState->fd.get(), chunk, sizeof chunk, 0);
        if (received > 0) {
            BIO_write(mState->incoming, chunk, static_cast<int>(received));
            return true;
        }
        if (received == 0) {
            *error = "the server closed the connection";
            return false;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            *error = std::string("receive failed: ") + std::strerror(errno);
            return false;
        }
        if (!waitFor(mState->fd.get(), POLLIN, deadlineUs, error)) {
            *error = "receive " + *error;
            return false;
        }
    }
}

// Handles an SSL call that did not succeed; true means that the caller should repeat it.
// SSL_get_error comes first because it depends on the state the call left behind. Flushing
// precedes any wait for input, as the server may be waiting for those very bytes, and it also
// sends an alert that OpenSSL queued before failing.
bool TlsConnection::drive(int result, int64_t deadlineUs, std::string* error) {
    const int reason = SSL_get_error(mState->ssl.get(), result);
    if (!flushOutgoing(deadlineUs, error)) {
        return false;
    }
    if (reason == SSL_ERROR_WANT_READ) {
        return receiveIncoming(deadlineUs, error);
    }
    if (reason == SSL_ERROR_WANT_WRITE) {
        return true;
    }
    *error = reason == SSL_ERROR_ZERO_RETURN ? std::string("the server closed the connection") : sslErrorText();
    return false;
}

// Splits the data, so 20000 bytes go as 16384 and 3616. `written` moves only on success, so a
// retry passes the same pointer and length, as OpenSSL requires. SSL_write merely fills the
// outgoing BIO, hence the flush at the end.
bool TlsConnection::writeAll(const std::string& data, int64_t deadlineUs, std::string* error) {
    std::size_t written = 0;
    while (written < data.size()) {
        const int chunk = static_cast<int>(std::min<std::size_t>(data.size() - written, kReceiveChunkBytes));
        const int result = SSL_write(mState->ssl.get(), data.data() + written, chunk);
        if (result > 0) {
            written += static_cast<std::size_t>(result);
        } else if (!drive(result, deadlineUs, error)) {
            return false;
        }
    }
    return flushOutgoing(deadlineUs, error);
}

// Asks OpenSSL first, since a record received earlier may still hold unread plaintext; the socket
// is touched only when that yields nothing. `buffer` is unchanged on failure.
bool TlsConnection::readSome(std::string& buffer, int64_t deadlineUs, std::string* error) {
    char chunk[kReceiveChunkBytes];
    for (;;) {
        const int result = SSL_read(mState->ssl.get(), chunk, sizeof chunk);
        if (result > 0) {
            buffer.append(chunk, static_cast<std::size_t>(result));
            return true;
        }
        if (!drive(result, deadlineUs, error)) {
            return false;
        }
    }
}

}  // namespace remoteview
