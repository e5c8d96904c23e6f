// Feeds arbitrary bytes to the parsers of what an RTSPS server answers: the RTSP answer, its
// session header and the SDP description.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sender/app/remote_view/rtsp_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string buffer(reinterpret_cast<const char*>(data), size);
    remoteview::RtspResponse response;
    std::string error;
    while (remoteview::takeRtspResponse(buffer, &response, &error) == remoteview::ParseResult::Complete) {
        remoteview::parseSessionHeader(response.header("session"));
        const std::string base = response.header("content-base");
        remoteview::findSdpVideo(response.body, base.empty() ? "rtsps://127.0.0.1/stream" : base);
        remoteview::localSdp(response.body, 50000, "127.0.0.1");
    }
    return 0;
}
