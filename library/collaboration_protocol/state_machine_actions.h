#pragma once

#include <memory>
#include <string>

#include "library/collaboration_protocol/authentication_module.h"
#include "library/collaboration_protocol/jsonrpc/entity.h"
#include "library/collaboration_protocol/protocol.h"
#include "library/collaboration_protocol/state_machine.h"

// Helpers shared by the client and the server actions of the state machine.
namespace wirelesscollaborationprotocol::actions {

using Message = std::shared_ptr<jsonrpcpp::Entity>;

// "%s The JSON message was invalid.\n"
void logInvalid(Protocol* protocol, const char* action);
// "%s Can't find the %s in the JSON message.\n"
void logMissing(Protocol* protocol, const char* action, const std::string& key);

// The engine's handler and the Authentication module's handler; null when not set.
Protocol::ProtocolCallbackFunctionHandler* handler(Protocol* protocol);
AuthenticationModule::AuthenticationModuleCallbackFunctionHandler* authenticationHandler(Protocol* protocol);

// The result of a response message; null when the message is no response.
const jsonrpcpp::Json* resultOf(const Message& message);
// True when the result is an object holding the key.
bool has(const jsonrpcpp::Json* result, const std::string& key);

// Moves to the state, then asks the handler to close the channel.
void closeSession(Protocol* protocol, StateMachine* machine, std::int32_t state);

// Whole actions that both roles share; each traces the action's name and returns 1.
// Only moves to the state.
std::int32_t moveTo(Protocol* protocol, StateMachine* machine, std::int32_t state, const char* action);
// Asks the handler to create the channel, then moves to the state.
std::int32_t createChannelAndMoveTo(Protocol* protocol, StateMachine* machine, std::int32_t state, const char* action);
// Moves to the state and asks the handler to close the channel.
std::int32_t closeAndMoveTo(Protocol* protocol, StateMachine* machine, std::int32_t state, const char* action);

}  // namespace wirelesscollaborationprotocol::actions
