// Feeds the receiver's ICE candidate texts through the peer connection client: the JSON, the
// filter by TCP type and target address, and the candidate line's parser. The input's first line
// (at most kMaxTargetLength bytes) is the target address, the rest the candidate's JSON. The
// client has no connection, so a candidate that passes the filter is parsed and then refused.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "library/data_plane/webrtc/peer_connection_client_factory.h"
#include "win32/simulation.h"

namespace {

constexpr std::size_t kMaxTargetLength = 64;

// Formats each line as a real log sink would, then drops it.
void dropLogLine(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
}

DataPlaneWebrtc::PeerConnectionClient* client() {
    static DataPlaneWebrtc::PeerConnectionClient* const made = [] {
        setenv("SENDER_ICE_ADDRESSES", "127.0.0.1", 1);
        static compat::win32::sim::Scope windows;
        static DataPlaneWebrtc::PeerConnectionClientFactory factory(&dropLogLine);
        if (!factory.init()) {
            std::abort();
        }
        return factory.createPeerConnectionClient();
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    if (newline != std::string::npos && newline <= kMaxTargetLength) {
        client()->setupTargetIp(input.substr(0, newline));
        client()->setupIce(input.substr(newline + 1));
    } else {
        client()->setupTargetIp("");
        client()->setupIce(input);
    }
    return 0;
}
