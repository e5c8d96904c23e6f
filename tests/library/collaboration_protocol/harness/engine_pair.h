#pragma once

#include <cstdint>

#include "library/collaboration_protocol/protocol.h"
#include "tests/library/collaboration_protocol/harness/memory_channel.h"
#include "tests/library/collaboration_protocol/harness/session_apps.h"
#include "tests/library/collaboration_protocol/harness/test_platform.h"

namespace wcptest {

// A sender (client role) and a receiver (server role) engine joined by an in-memory link, each
// with its own hand-ticked platform and its application handlers.
class EnginePair {
public:
    EnginePair();
    // Stops both engines.
    ~EnginePair();

    EnginePair(const EnginePair&) = delete;
    EnginePair& operator=(const EnginePair&) = delete;

    // Starts both engines (keep-alive interval and link time-out in milliseconds) and opens the
    // link, which makes each send its first keep-alive. Nothing is delivered yet.
    bool start(std::int64_t keepaliveIntervalMs = 3000, std::int64_t keepaliveTimeoutMs = 10000);
    // Delivers every queued frame both ways until the pair falls silent.
    std::size_t pump() { return link.pump(); }
    // Starts, opens and pumps: the keep-alives, the login with the receiver's login code and
    // "Basic.Connect". True when both engines are in the state Work.
    bool bringToWork();
    // "Basic.ModuleSync" from the sender, answered by a module setup of the four optional
    // modules. True when the sender got both answers.
    bool negotiateModules();

    TestPlatform senderPlatform;
    TestPlatform receiverPlatform;
    MemoryChannel senderChannel;
    MemoryChannel receiverChannel;
    MemoryLink link;
    wcp::Protocol sender;
    wcp::Protocol receiver;
    SenderApp senderApp;
    ReceiverApp receiverApp;
};

}  // namespace wcptest
