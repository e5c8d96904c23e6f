#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/collaboration_protocol/jsonrpc/entity.h"
#include "library/collaboration_protocol/protocol.h"
#include "tests/library/collaboration_protocol/harness/memory_channel.h"
#include "tests/library/collaboration_protocol/harness/session_apps.h"
#include "tests/library/collaboration_protocol/harness/test_platform.h"

namespace wcptest {

// One engine on its own, in either role: the test delivers frames into its channel, reads what
// it sent, and may raise the state-machine events that a peer's answers would raise.
class SingleEngine {
public:
    explicit SingleEngine(int role);
    // Stops the engine.
    ~SingleEngine();

    SingleEngine(const SingleEngine&) = delete;
    SingleEngine& operator=(const SingleEngine&) = delete;

    bool start(std::int64_t keepaliveIntervalMs = 3000, std::int64_t keepaliveTimeoutMs = 10000,
               bool answerKeepAlive = false);
    // Hands one frame to the engine as received from the peer.
    void receive(const std::string& text) { channel.deliver(text); }
    void receive(const char* text) { channel.deliver(text); }
    void receive(const jsonrpcpp::Json& value) { receive(value.dump()); }
    // Raises, from ConnectionInit, the events that lead to the state (up to End), each with the
    // answer a peer would give: keep-alive, login code required, sync, verification, accept.
    void moveTo(std::int32_t state);
    // Forgets the frames sent, the log lines and the handler calls so far.
    void clear();

    // The messages sent (keep-alives left out), parsed.
    std::vector<jsonrpcpp::Json> sentJson() const;
    // The last message sent (keep-alives left out); null when none.
    jsonrpcpp::Json lastSentJson() const;

    TestPlatform platform;
    MemoryChannel channel;
    wcp::Protocol protocol;
    RecordingHandlers handlers;
};

}  // namespace wcptest
