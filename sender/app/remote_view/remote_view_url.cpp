/*
 * Turns the text of a stream address into its scheme, host, port and encoded form, or into a
 * reason for refusing it. The checks run from length to host and the first failure ends them;
 * `url` is written only after the last one passes, so a refusal leaves it as it was.
 */
#include "sender/app/remote_view/remote_view_url.h"

#include <QUrl>

#include "sender/app/remote_view/remote_view_limits.h"

namespace remoteview {

namespace {

constexpr int kRtspDefaultPort = 554;

bool hasControlCharacter(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool parseRemoteViewUrl(const QString& text, RemoteViewUrl* url, QString* reason) {
    if (text.size() > kUrlLimitChars) {
        *reason = QStringLiteral("the address is longer than %1 characters").arg(kUrlLimitChars);
        return false;
    }
    if (hasControlCharacter(text) || text.contains(QLatin1Char(' '))) {
        *reason = QStringLiteral("the address holds blanks or control characters");
        return false;
    }
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid()) {
        *reason = QStringLiteral("the address does not read as a URL");
        return false;
    }
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("rtsp") && scheme != QLatin1String("rtsps")) {
        *reason = QStringLiteral("the scheme is neither rtsp nor rtsps");
        return false;
    }
    if (parsed.host().isEmpty()) {
        *reason = QStringLiteral("the address names no host");
        return false;
    }
    url->tls = scheme == QLatin1String("rtsps");
    url->host = parsed.host();
    // A port written in the URL wins; without one, rtsps gets 322 and rtsp gets 554. `tls` has to
    // be set first, since it selects the default.
    url->port = parsed.port(url->tls ? kRtspsDefaultPort : kRtspDefaultPort);
    url->encoded = parsed.toEncoded();
    return true;
}

}  // namespace remoteview
