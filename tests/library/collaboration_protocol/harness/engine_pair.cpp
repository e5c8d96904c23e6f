/*
 * Joins a sender and a receiver engine through in-memory channels and runs them through login,
 * connect and module setup. Frames move only while the link is pumped, and the application
 * handlers make the replies on the way.
 */
#include "tests/library/collaboration_protocol/harness/engine_pair.h"

#include "library/collaboration_protocol/basic_module.h"
#include "library/collaboration_protocol/state_machine.h"

namespace wcptest {

EnginePair::EnginePair()
    : link(senderChannel, receiverChannel),
      sender(&senderPlatform, wcp::Protocol::RoleClient),
      receiver(&receiverPlatform, wcp::Protocol::RoleServer),
      senderApp(sender),
      receiverApp(receiver) {
    // The handlers are registered here because they are built after the engines they refer to.
    sender.setCallbackFunctionHandler(&senderApp);
    receiver.setCallbackFunctionHandler(&receiverApp);
}

EnginePair::~EnginePair() {
    // Stopping comes first, since the handlers are destroyed before the engines that point to
    // them.
    sender.stop();
    receiver.stop();
}

bool EnginePair::start(std::int64_t keepaliveIntervalMs, std::int64_t keepaliveTimeoutMs) {
    if (!sender.start(&senderChannel, keepaliveIntervalMs, keepaliveTimeoutMs, false) ||
        !receiver.start(&receiverChannel, keepaliveIntervalMs, keepaliveTimeoutMs, false)) {
        return false;
    }
    link.open();
    return true;
}

bool EnginePair::bringToWork() {
    senderApp.loginCode = receiverApp.loginCode;
    if (!start()) {
        return false;
    }
    pump();
    return sender.getState() == wcp::SessionState::Work && receiver.getState() == wcp::SessionState::Work;
}

bool EnginePair::negotiateModules() {
    // Counting from the present sizes lets this run more than once per pair.
    const std::size_t syncAnswers = senderApp.moduleSyncResponses.size();
    const std::size_t setupAnswers = senderApp.moduleSetupResponses.size();
    wcp::BasicModule* basic = sender.getBasicModule();
    if (basic == nullptr || !basic->sync()) {
        return false;
    }
    pump();
    return senderApp.moduleSyncResponses.size() == syncAnswers + 1 &&
           senderApp.moduleSetupResponses.size() == setupAnswers + 1;
}

}  // namespace wcptest
