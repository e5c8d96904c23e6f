/*
 * Runs one protocol engine between an in-memory channel and a hand-ticked platform, with recording
 * handlers registered at construction. start connects the engine to the channel; after that a test
 * delivers frames or raises events through moveTo, then reads the results from the channel and the
 * handlers. Destruction stops the engine while the channel, platform and handlers still exist.
 */
#include "tests/library/collaboration_protocol/harness/single_engine.h"

#include "library/collaboration_protocol/state_machine.h"

namespace wcptest {

using jsonrpcpp::Json;

SingleEngine::SingleEngine(int role) : protocol(&platform, role), handlers(protocol) {
    protocol.setCallbackFunctionHandler(&handlers);
}

SingleEngine::~SingleEngine() {
    protocol.stop();
}

bool SingleEngine::start(std::int64_t keepaliveIntervalMs, std::int64_t keepaliveTimeoutMs, bool answerKeepAlive) {
    return protocol.start(&channel, keepaliveIntervalMs, keepaliveTimeoutMs, answerKeepAlive);
}

void SingleEngine::moveTo(std::int32_t state) {
    struct Step {
        std::int32_t reaches;
        std::int32_t event;
        Json result;
    };
    const Step steps[] = {
        {wcp::SessionState::AuthenticationOpen, wcp::SessionEvent::Success, nullptr},
        {wcp::SessionState::AuthenticationSync,
         wcp::SessionEvent::NeedAuthentication,
         {{"LoginType", "password"}, {"PasswordLength", 4}}},
        {wcp::SessionState::AuthenticationVerify, wcp::SessionEvent::Success, {{"ResponseOfClient", ""}}},
        {wcp::SessionState::Connect, wcp::SessionEvent::Success, {{"VerificationOfPingResult", "success"}}},
        {wcp::SessionState::Work, wcp::SessionEvent::Accept, {{"IsAccept", true}, {"ClientID", "5"}}},
        {wcp::SessionState::Disconnect, wcp::SessionEvent::Failure, nullptr},
        {wcp::SessionState::End, wcp::SessionEvent::Success, nullptr},
    };
    for (const Step& step : steps) {
        // Relies on state values growing in table order. The state is read again before each step,
        // so steps already behind the engine are skipped: moveTo(AuthenticationSync) from
        // ConnectionInit raises Success, then NeedAuthentication.
        if (protocol.getState() < step.reaches && step.reaches <= state) {
            protocol.setEvent(step.event, step.result.is_null() ? nullptr : makeResponse(0, step.result));
        }
    }
}

void SingleEngine::clear() {
    channel.clearSent();
    channel.takeQueued();
    platform.clearLog();
    // Only the slot names go; the copied requests and replies stay in their vectors.
    handlers.calls.clear();
}

std::vector<Json> SingleEngine::sentJson() const {
    std::vector<Json> messages;
    for (const std::string& text : channel.sentMessages()) {
        messages.push_back(Json::parse(text));
    }
    return messages;
}

Json SingleEngine::lastSentJson() const {
    const std::vector<std::string> messages = channel.sentMessages();
    return messages.empty() ? Json() : Json::parse(messages.back());
}

}  // namespace wcptest
