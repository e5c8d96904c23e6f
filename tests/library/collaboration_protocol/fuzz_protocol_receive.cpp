// Feeds received frames through a protocol engine's receive path: the parsing, the routing to the
// modules, their readers and the state machine. The first byte chooses the engine: its low bit the
// role (0 receiver, 1 sender), the rest the state a sender is brought to first (a receiver starts
// at ConnectionInit and its login is up to the frames). Every optional module exists on both
// sides. The rest of the input is cut at each newline into at most kMaxFrames frames, each
// handed to the engine as received from the peer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "library/collaboration_protocol/protocol.h"
#include "library/collaboration_protocol/state_machine.h"
#include "tests/library/collaboration_protocol/harness/single_engine.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;

constexpr std::size_t kMaxFrames = 16;
const char* const kOptionalModules[] = {"Streaming", "RemoteControl", "RemoteStreaming", "Moderation"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const int role = (data[0] & 1) != 0 ? wcp::Protocol::RoleClient : wcp::Protocol::RoleServer;
    wcptest::SingleEngine engine(role);
    if (!engine.start()) {
        return 0;
    }
    for (const char* name : kOptionalModules) {
        engine.protocol.createOptionalModule(name, 0);
        engine.protocol.createOptionalModule(name, 1);
    }
    if (role == wcp::Protocol::RoleClient) {
        engine.moveTo((data[0] >> 1) % (wcp::SessionState::End + 1));
    }

    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t begin = 0;
    for (std::size_t frame = 0; frame < kMaxFrames && begin <= input.size(); ++frame) {
        std::size_t end = input.find('\n', begin);
        if (end == std::string::npos) {
            end = input.size();
        }
        engine.receive(input.substr(begin, end - begin));
        begin = end + 1;
    }
    return 0;
}
