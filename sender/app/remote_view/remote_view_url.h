#pragma once

#include <QString>

namespace remoteview {

// A stream address that a receiver sent, once checked: only "rtsp" and "rtsps" with a host are
// accepted, since the text reaches FFmpeg and our own RTSPS requests.
struct RemoteViewUrl {
    bool tls = false;    // "rtsps"
    QString host;        // without brackets for IPv6
    int port = 0;        // the URL's port, or the scheme's default
    QByteArray encoded;  // the whole URL, percent-encoded: no blanks or control characters
};

// Checks the URL; on refusal answers false and puts the reason, fit for a log line, in `reason`.
bool parseRemoteViewUrl(const QString& text, RemoteViewUrl* url, QString* reason);

}  // namespace remoteview
