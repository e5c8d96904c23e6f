/*
 * Carries the steps that the client and server tables have in common: finding the handlers,
 * reading a response's result, logging bad messages and changing the state. Table actions call
 * these helpers from within StateMachine::setEvent, so the state is written under its mutex. A
 * missing handler only skips its callback; the state still moves.
 */
#include "library/collaboration_protocol/state_machine_actions.h"

#include "library/collaboration_protocol/jsonrpc/response.h"

namespace wirelesscollaborationprotocol::actions {

void logInvalid(Protocol* protocol, const char* action) {
    protocol->getPlatform()->log(LogLevel::Error, "%s The JSON message was invalid.\n", action);
}

void logMissing(Protocol* protocol, const char* action, const std::string& key) {
    protocol->getPlatform()->log(LogLevel::Error, "%s Can't find the %s in the JSON message.\n", action, key.c_str());
}

Protocol::ProtocolCallbackFunctionHandler* handler(Protocol* protocol) {
    return protocol->getCallbackFunctionHandler();
}

AuthenticationModule::AuthenticationModuleCallbackFunctionHandler* authenticationHandler(Protocol* protocol) {
    AuthenticationModule* module = protocol->getAuthenticationModule();
    return module == nullptr ? nullptr : module->getModuleFunctionHandler();
}

const jsonrpcpp::Json* resultOf(const Message& message) {
    if (!message || !message->isResponse()) {
        return nullptr;
    }
    // Points into the message, so it is valid only while the caller holds the message.
    return &static_cast<const jsonrpcpp::Response&>(*message).result;
}

bool has(const jsonrpcpp::Json* result, const std::string& key) {
    // The object test makes a plain text result count as lacking the key.
    return result != nullptr && result->is_object() && result->contains(key);
}

// The state is written first, so code run from closeChannel already reads the new one.
void closeSession(Protocol* protocol, StateMachine* machine, std::int32_t state) {
    machine->mState = state;
    if (auto* target = handler(protocol)) {
        target->closeChannel();
    }
}

std::int32_t moveTo(Protocol* protocol, StateMachine* machine, std::int32_t state, const char* action) {
    const ScopeTrace scope(protocol->getPlatform(), nullptr, action);
    machine->mState = state;
    return 1;
}

// During createChannel the state is still the old one.
std::int32_t createChannelAndMoveTo(Protocol* protocol, StateMachine* machine, std::int32_t state, const char* action) {
    const ScopeTrace scope(protocol->getPlatform(), nullptr, action);
    if (auto* target = handler(protocol)) {
        target->createChannel();
    }
    machine->mState = state;
    return 1;
}

std::int32_t closeAndMoveTo(Protocol* protocol, StateMachine* machine, std::int32_t state, const char* action) {
    const ScopeTrace scope(protocol->getPlatform(), nullptr, action);
    closeSession(protocol, machine, state);
    return 1;
}

}  // namespace wirelesscollaborationprotocol::actions
