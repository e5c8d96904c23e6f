/*
 * Runs the RTSP control dialogue with a receiver over TLS and leaves the UDP media to another
 * reader. `open` connects, checks the key, sends DESCRIBE and SETUP, and fills the state that
 * later requests use: the session identifier, the control URL and the keep-alive interval. `play`,
 * `keepAliveIfDue` and `teardown` go through `request`, which numbers each message and waits for
 * the answer with the same number. Dropping `mConnection` marks the session as over.
 */
#include "sender/app/remote_view/rtsps_session.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDebug>

#include <algorithm>

extern "C" {
#include <libavutil/time.h>
}

#include "sender/app/remote_view/receiver_key_check.h"
#include "sender/app/remote_view/remote_view_limits.h"
#include "sender/app/remote_view/rtsp_message.h"

namespace remoteview {

namespace {

constexpr const char* kUserAgent = "Quorvane remote view";

// Binds a UDP socket of the family to the port (0: any); answers the socket and its port.
int bindUdp(int family, int port, int* boundPort) {
    const int fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // Zeroed and large enough for either family; getsockname later writes the bound address over
    // it.
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_INET6) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_addr = in6addr_any;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        length = sizeof(sockaddr_in6);
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        v4->sin_family = AF_INET;
        v4->sin_addr.s_addr = htonl(INADDR_ANY);
        v4->sin_port = htons(static_cast<uint16_t>(port));
        length = sizeof(sockaddr_in);
    }
    // With port 0 the kernel picks the port during bind, so the real number has to be read back
    // with getsockname.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    *boundPort = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                          : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    return fd;
}

// An even port whose successor is free as well, for RTP and RTCP. The ports are free when this
// answers; FFmpeg's SDP reader binds them right after.
int findFreePortPair(int family) {
    // RTP takes the even port and RTCP the next one. If the kernel gives 40000, then 40001 is
    // tried while 40000 is still held; if it gives 40001, the attempt is dropped and a new port is
    // asked for. When the first socket cannot be bound at all the search ends at once. The answer
    // 0 means that no pair was found.
    for (int attempt = 0; attempt < kPortPairAttempts; ++attempt) {
        int rtpPort = 0;
        const int rtp = bindUdp(family, 0, &rtpPort);
        if (rtp < 0) {
            return 0;
        }
        int rtcpPort = 0;
        const int rtcp = rtpPort % 2 == 0 && rtpPort < 65535 ? bindUdp(family, rtpPort + 1, &rtcpPort) : -1;
        ::close(rtp);
        if (rtcp >= 0) {
            ::close(rtcp);
            return rtpPort;
        }
    }
    return 0;
}

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// Each network operation ends by the socket time-out, and all of them by the open's deadline.
int64_t operationDeadline(int64_t deadlineUs) {
    // The nearer limit wins: with 1 s left until `deadlineUs`, a longer kSocketTimeoutUs still
    // gives a deadline 1 s from now.
    return std::min(deadlineUs, av_gettime_relative() + kSocketTimeoutUs);
}

}  // namespace

std::unique_ptr<RtspsSession> RtspsSession::open(const RemoteViewUrl& url,
                                                 const wcpsourceprovider::KnownReceivers& knownReceivers,
                                                 int64_t deadlineUs, QString* error) {
    std::unique_ptr<RtspsSession> session(new RtspsSession());
    std::string failure;
    session->mConnection =
        TlsConnection::connect(url.host.toStdString(), url.port, operationDeadline(deadlineUs), &failure);
    if (!session->mConnection) {
        *error = "RTSPS connection to " + url.host + ":" + QString::number(url.port) + " failed: " + text(failure);
        return nullptr;
    }
    // The key is checked before the first request, so a refused receiver is not sent the URL.
    if (!isKnownReceiverKey(knownReceivers, url.host, session->mConnection->peerCertificate())) {
        *error = QStringLiteral("the receiver's key was refused");
        return nullptr;
    }

    const std::string requestUrl = url.encoded.toStdString();
    RtspResponse described;
    if (!session->request("DESCRIBE", requestUrl, "Accept: application/sdp\r\n", deadlineUs, &described, error)) {
        return nullptr;
    }
    std::string base = described.header("content-base");
    if (base.empty()) {
        base = requestUrl;
    }
    const std::optional<SdpVideo> video = findSdpVideo(described.body, base);
    if (!video) {
        *error = QStringLiteral("the description holds no usable video track");
        return nullptr;
    }
    const std::string& serverAddress = session->mConnection->peerAddress();
    // The address is numeric, so a colon occurs in IPv6 only. The local ports must belong to the
    // same family as the server's address.
    const int family = serverAddress.find(':') != std::string::npos ? AF_INET6 : AF_INET;
    session->mLocalRtpPort = findFreePortPair(family);
    if (session->mLocalRtpPort == 0) {
        *error = QStringLiteral("no free pair of UDP ports for the media");
        return nullptr;
    }
    // A local port of 40000 gives "client_port=40000-40001", RTP first and RTCP second.
    const std::string transport = "Transport: RTP/AVP;unicast;client_port=" + std::to_string(session->mLocalRtpPort) +
                                  "-" + std::to_string(session->mLocalRtpPort + 1) + "\r\n";
    RtspResponse setUp;
    if (!session->request("SETUP", video->control, transport, deadlineUs, &setUp, error)) {
        return nullptr;
    }
    const std::optional<RtspSessionHeader> sessionHeader = parseSessionHeader(setUp.header("session"));
    if (!sessionHeader) {
        *error = QStringLiteral("the SETUP answer carries no usable session");
        return nullptr;
    }
    const std::string lowerTransport = setUp.header("transport");
    if (lowerTransport.find("interleaved") != std::string::npos || lowerTransport.find("/TCP") != std::string::npos) {
        *error = QStringLiteral("the server offers no RTP over UDP");
        return nullptr;
    }
    // Stored only once SETUP has been answered: `request` adds the Session header as soon as the
    // identifier is not empty, so DESCRIBE and SETUP go out without it.
    session->mSessionId = sessionHeader->id;
    session->mSessionControl = video->session;
    // A time-out of 60 s gives an interval of 30 s, or 30000000 microseconds, unless
    // kKeepAliveMinSeconds is larger. When the server names no time-out, the doubling here and the
    // halving below cancel out and kKeepAliveDefaultSeconds is the interval, under the same
    // minimum.
    const int timeoutSeconds =
        sessionHeader->timeoutSeconds > 0 ? sessionHeader->timeoutSeconds : 2 * kKeepAliveDefaultSeconds;
    session->mKeepAliveIntervalUs = int64_t{std::max(kKeepAliveMinSeconds, timeoutSeconds / 2)} * 1000000;
    // The namespace is spelled out because the member function of the same name hides the free
    // function here.
    session->mLocalSdp = remoteview::localSdp(described.body, session->mLocalRtpPort, serverAddress);
    return session;
}

// Sends one request and blocks until its answer arrives; only status 200 counts as success. Each
// write or read gets a fresh `operationDeadline`, but none may go past `deadlineUs`. Bytes that
// follow the answer stay in `mReceived` for the next call.
bool RtspsSession::request(const std::string& method, const std::string& target, const std::string& extraHeaders,
                           int64_t deadlineUs, RtspResponse* response, QString* error) {
    const int cseq = ++mCSeq;
    std::string message =
        method + " " + target + " RTSP/1.0\r\nCSeq: " + std::to_string(cseq) + "\r\nUser-Agent: " + kUserAgent + "\r\n";
    if (!mSessionId.empty()) {
        message += "Session: " + mSessionId + "\r\n";
    }
    // Extra headers bring their own line ends, so the CRLF added here is the empty line that
    // closes the header block.
    message += extraHeaders + "\r\n";
    std::string failure;
    // Taken before the write, so the keep-alive interval counts from the sending and not from the
    // answer.
    mLastRequestUs = av_gettime_relative();
    if (!mConnection->writeAll(message, operationDeadline(deadlineUs), &failure)) {
        *error = text(method) + " could not be sent: " + text(failure);
        return false;
    }
    for (;;) {
        // Parsing comes before reading, as `mReceived` may already hold a whole answer from an
        // earlier read. `continue` goes on with the outer loop, whereas `break` leaves just the
        // switch.
        switch (takeRtspResponse(mReceived, response, &failure)) {
        case ParseResult::Invalid: *error = text(method) + " answer refused: " + text(failure); return false;
        case ParseResult::NeedMore:
            if (!mConnection->readSome(mReceived, operationDeadline(deadlineUs), &failure)) {
                *error = text(method) + " got no answer: " + text(failure);
                return false;
            }
            continue;
        case ParseResult::Complete: break;
        }
        // Answers to earlier keep-alives that came late are skipped.
        if (response->header("cseq") != std::to_string(cseq)) {
            continue;
        }
        if (response->status != 200) {
            *error = text(method) + " answered " + QString::number(response->status);
            return false;
        }
        return true;
    }
}

bool RtspsSession::play(int64_t deadlineUs, QString* error) {
    RtspResponse played;
    return request("PLAY", mSessionControl, "Range: npt=0.000-\r\n", deadlineUs, &played, error);
}

// Sends nothing until the interval has passed since the last request of any kind, PLAY included;
// after that the call blocks until the answer or the time-out. A failure drops the connection, so
// later calls answer false without touching `error`, and `teardown` has nothing left to send.
bool RtspsSession::keepAliveIfDue(QString* error) {
    if (!mConnection) {
        return false;
    }
    const int64_t now = av_gettime_relative();
    if (now - mLastRequestUs < mKeepAliveIntervalUs) {
        return true;
    }
    RtspResponse answer;
    if (!request("GET_PARAMETER", mSessionControl, std::string(), now + kSocketTimeoutUs, &answer, error)) {
        mConnection.reset();
        return false;
    }
    return true;
}

// Needs both a connection and a session identifier. A failed request is only logged and the
// connection is closed either way, so a second call does nothing.
void RtspsSession::teardown() {
    if (!mConnection || mSessionId.empty()) {
        return;
    }
    RtspResponse answer;
    QString error;
    if (!request("TEARDOWN", mSessionControl, std::string(), av_gettime_relative() + kSocketTimeoutUs, &answer,
                 &error)) {
        qInfo().noquote() << "RtspController:: close" << error;
    }
    mConnection.reset();
}

}  // namespace remoteview
