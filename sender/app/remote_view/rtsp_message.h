#pragma once

#include <map>
#include <optional>
#include <string>

// The parts of RTSP/1.0 and SDP that the RTSPS session reads from a receiver. Pure text
// handling, no input or output; every input is untrusted.
namespace remoteview {

struct RtspResponse {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case, values trimmed
    std::string body;

    // The header's value, or empty.
    std::string header(const std::string& lowerName) const;
};

// Reads one response from the front of `buffer`. Answers Complete and removes it from the buffer,
// NeedMore while it is incomplete, or Invalid (with `error`) when it breaks the format or the
// limits of remote_view_limits.h.
enum class ParseResult { Complete, NeedMore, Invalid };
ParseResult takeRtspResponse(std::string& buffer, RtspResponse* response, std::string* error);

// The "Session" header: its identifier and the time-out in seconds (0 when not given). Empty when
// the identifier is missing or holds characters other than RTSP's token characters.
struct RtspSessionHeader {
    std::string id;
    int timeoutSeconds = 0;
};
std::optional<RtspSessionHeader> parseSessionHeader(const std::string& value);

// The first video section of an SDP description, and the address its control URL resolves to.
struct SdpVideo {
    std::string control;  // absolute URL to SETUP
    std::string session;  // the session's own control URL (PLAY and keep-alive); the base when none
};
// Answers nothing when there is no video section, or when a control URL would hold blanks or
// control characters. `base` is the Content-Base (or the request URL).
std::optional<SdpVideo> findSdpVideo(const std::string& sdp, const std::string& base);

// The description rewritten for FFmpeg's SDP reader: the session lines and the first video
// section only, its port the local RTP port, its connection address the server's numeric
// address (IPv4 or IPv6).
std::string localSdp(const std::string& sdp, int localRtpPort, const std::string& serverAddress);

}  // namespace remoteview
