/*
 * Reads RTSP answers out of a receive buffer and works on session descriptions, without any I/O or
 * state kept between calls. `takeRtspResponse` cuts one answer at a time from the front of the
 * buffer. `parseSessionHeader` yields a session's id and time-out from a header value,
 * `findSdpVideo` the control URLs of the first video section, and `localSdp` a reduced description
 * that puts a local port on that section.
 */
#include "sender/app/remote_view/rtsp_message.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

#include "sender/app/remote_view/remote_view_limits.h"

namespace remoteview {

namespace {

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Every character printable ASCII without blanks: fit for a request line or a header.
bool isPlainToken(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return c > 0x20 && c < 0x7f; });
}

// Accepts digits alone: no sign, blank or empty text. Eighteen digits stay within the range of
// long long, so the sum cannot overflow before it is compared with `limit`; `value` is written
// only on success.
bool parseNonNegative(const std::string& text, long long limit, long long* value) {
    if (text.empty() || text.size() > 18) {
        return false;
    }
    long long result = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        result = result * 10 + (c - '0');
    }
    if (result > limit) {
        return false;
    }
    *value = result;
    return true;
}

std::vector<std::string> sdpLines(const std::string& sdp) {
    std::vector<std::string> lines;
    std::istringstream in(sdp);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// An absolute URL stands as it is, and an empty control or "*" means the base itself. Anything
// else is appended, with a slash added only if the base does not end in one: "track1" gives
// ".../live/track1" for both ".../live" and ".../live/".
std::string resolveControl(const std::string& control, const std::string& base) {
    if (control.empty() || control == "*") {
        return base;
    }
    const std::string lowered = lower(control);
    if (startsWith(lowered, "rtsp://") || startsWith(lowered, "rtsps://")) {
        return control;
    }
    if (!base.empty() && base.back() == '/') {
        return base + control;
    }
    return base + "/" + control;
}

}  // namespace

std::string RtspResponse::header(const std::string& lowerName) const {
    const auto found = headers.find(lowerName);
    return found == headers.end() ? std::string() : found->second;
}

// Can be called again as bytes arrive. NeedMore and Invalid leave `buffer` and `response`
// untouched, so parsing restarts from the first byte each time; Complete removes just this answer,
// and bytes of a following one move to the front for the next call.
ParseResult takeRtspResponse(std::string& buffer, RtspResponse* response, std::string* error) {
    const auto end = buffer.find("\r\n\r\n");
    if (end == std::string::npos) {
        if (buffer.size() > kRtspHeaderLimitBytes) {
            *error = "headers longer than the limit";
            return ParseResult::Invalid;
        }
        return ParseResult::NeedMore;
    }
    if (end > kRtspHeaderLimitBytes) {
        *error = "headers longer than the limit";
        return ParseResult::Invalid;
    }
    RtspResponse parsed;
    std::istringstream in(buffer.substr(0, end));
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    // The prefix takes 9 characters and the code 3, hence at least 12. In "RTSP/1.0 200 OK" the
    // code is at 9 to 11 and a blank at 12; "RTSP/1.0 2000" passes here but fails the next check
    // on its fourth digit.
    if (!startsWith(line, "RTSP/1.0 ") || line.size() < 12) {
        *error = "not an RTSP/1.0 status line";
        return ParseResult::Invalid;
    }
    long long status = 0;
    if (!parseNonNegative(line.substr(9, 3), 999, &status) || status < 100 || (line.size() > 12 && line[12] != ' ')) {
        *error = "no status code";
        return ParseResult::Invalid;
    }
    parsed.status = static_cast<int>(status);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0) {
            *error = "a header line without a name";
            return ParseResult::Invalid;
        }
        // Names are stored in lower case, which is how `header` expects to be asked; a name that
        // occurs twice keeps its last value.
        parsed.headers[lower(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
    }
    long long length = 0;
    const std::string lengthText = parsed.header("content-length");
    if (!lengthText.empty() && !parseNonNegative(lengthText, static_cast<long long>(kRtspBodyLimitBytes), &length)) {
        *error = "a content length that does not read or exceeds the limit";
        return ParseResult::Invalid;
    }
    // With `end` at 120 and a length of 50, the answer takes 120 + 4 + 50 = 174 bytes, the 4 being
    // the CR LF CR LF that closes the headers. A missing content length counts as 0.
    const std::size_t total = end + 4 + static_cast<std::size_t>(length);
    if (buffer.size() < total) {
        return ParseResult::NeedMore;
    }
    parsed.body = buffer.substr(end + 4, static_cast<std::size_t>(length));
    buffer.erase(0, total);
    *response = std::move(parsed);
    return ParseResult::Complete;
}

// "abc;timeout=60" gives the id "abc" and 60 seconds. Only the id can make this fail; a time-out
// that does not read or is above 86400 leaves the struct's default.
std::optional<RtspSessionHeader> parseSessionHeader(const std::string& value) {
    RtspSessionHeader session;
    const auto semicolon = value.find(';');
    session.id = trim(value.substr(0, semicolon));
    if (!isPlainToken(session.id) || session.id.find(';') != std::string::npos) {
        return std::nullopt;
    }
    if (semicolon != std::string::npos) {
        const std::string parameter = trim(value.substr(semicolon + 1));
        long long seconds = 0;
        if (startsWith(lower(parameter), "timeout=") && parseNonNegative(parameter.substr(8), 86400, &seconds)) {
            session.timeoutSeconds = static_cast<int>(seconds);
        }
    }
    return session;
}

// A control line before the first "m=" belongs to the session, one inside the video section to the
// video, and the scan stops at the section after it. The session's control is resolved first,
// because the video's is relative to it.
std::optional<SdpVideo> findSdpVideo(const std::string& sdp, const std::string& base) {
    std::string sessionControl;
    std::string videoControl;
    bool inVideo = false;
    bool foundVideo = false;
    bool inMedia = false;
    for (const std::string& line : sdpLines(sdp)) {
        if (startsWith(line, "m=")) {
            if (foundVideo) {
                break;
            }
            inMedia = true;
            inVideo = startsWith(line, "m=video ");
            foundVideo = inVideo;
            continue;
        }
        if (!startsWith(line, "a=control:")) {
            continue;
        }
        const std::string control = trim(line.substr(10));
        if (!inMedia) {
            sessionControl = control;
        } else if (inVideo) {
            videoControl = control;
        }
    }
    if (!foundVideo) {
        return std::nullopt;
    }
    SdpVideo video;
    video.session = resolveControl(sessionControl, base);
    video.control = resolveControl(videoControl, video.session);
    if (!isPlainToken(video.session) || !isPlainToken(video.control)) {
        return std::nullopt;
    }
    return video;
}

// Keeps the session lines and the first video section and leaves out the other media sections. The
// server's "c=" lines are dropped and one with `serverAddress` follows the "m=" line instead; a
// colon in the address marks it as IPv6.
std::string localSdp(const std::string& sdp, int localRtpPort, const std::string& serverAddress) {
    const std::string connection =
        std::string("c=IN ") + (serverAddress.find(':') != std::string::npos ? "IP6 " : "IP4 ") + serverAddress;
    std::ostringstream out;
    bool inMedia = false;
    bool keep = true;
    bool videoDone = false;
    for (const std::string& line : sdpLines(sdp)) {
        if (startsWith(line, "m=")) {
            inMedia = true;
            keep = !videoDone && startsWith(line, "m=video ");
            if (keep) {
                videoDone = true;
                // "m=video <port> <profile> <formats>": only the port changes.
                const auto portStart = line.find(' ');
                // For "m=video 0 RTP/AVP 96" and port 50000, `portStart` is 7 and `portEnd` is 9,
                // and the line becomes "m=video 50000 RTP/AVP 96".
                const auto portEnd = line.find(' ', portStart + 1);
                out << "m=video " << localRtpPort << (portEnd == std::string::npos ? "" : line.substr(portEnd))
                    << "\r\n"
                    << connection << "\r\n";
            }
            continue;
        }
        if (!keep || startsWith(line, "c=")) {
            continue;
        }
        // Control lines address the server's session, which FFmpeg's SDP reader must not open.
        if (inMedia && startsWith(line, "a=control:")) {
            continue;
        }
        out << line << "\r\n";
    }
    return out.str();
}

}  // namespace remoteview
