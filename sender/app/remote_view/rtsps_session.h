#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QString>

#include "sender/app/remote_view/remote_view_url.h"
#include "sender/app/remote_view/tls_connection.h"
#include "sender/source_provider/known_receivers.h"

namespace remoteview {

// The RTSPS session of the remote view: the RTSP control connection runs over TLS while the RTP
// media flow over UDP (what the controller's option "rtsps_rtp_over_udp" = 1 asks for; FFmpeg's
// own RTSPS client carries the media inside the TLS connection only). The session makes the
// requests DESCRIBE, SETUP (UDP, on a free local port pair), PLAY, keep-alive and TEARDOWN;
// FFmpeg's SDP reader receives the media from the description that `localSdp` gives.
// Thread rules: `open` and `play` on one thread; afterwards `keepAliveIfDue` on the decoding
// thread and `teardown` (after that thread ended) on any thread, never two at once.
class RtspsSession {
public:
    // Connects, checks the receiver's key, describes and sets up the first video track.
    // Null on failure, with the reason in `error`.
    static std::unique_ptr<RtspsSession> open(const RemoteViewUrl& url,
                                              const wcpsourceprovider::KnownReceivers& knownReceivers,
                                              int64_t deadlineUs, QString* error);

    // The description for FFmpeg's SDP reader ("sdp" demuxer).
    const std::string& localSdp() const { return mLocalSdp; }
    int localRtpPort() const { return mLocalRtpPort; }

    bool play(int64_t deadlineUs, QString* error);
    // Sends a keep-alive when half the server's session time-out has passed since the last
    // request; false when it fails (the session is then over).
    bool keepAliveIfDue(QString* error);
    // Ends the session on the server; best effort, bounded by the socket time-out.
    void teardown();

private:
    RtspsSession() = default;
    bool request(const std::string& method, const std::string& target, const std::string& extraHeaders,
                 int64_t deadlineUs, struct RtspResponse* response, QString* error);

    std::unique_ptr<TlsConnection> mConnection;
    std::string mReceived;
    std::string mSessionControl;
    std::string mSessionId;
    std::string mLocalSdp;
    int mLocalRtpPort = 0;
    int mCSeq = 0;
    int64_t mKeepAliveIntervalUs = 0;
    int64_t mLastRequestUs = 0;
};

}  // namespace remoteview
