// The server role's actions: each sends the answer that its module's application built.

#include "library/collaboration_protocol/state_machine.h"
#include "library/collaboration_protocol/state_machine_actions.h"
#include "library/collaboration_protocol/wire_text.h"

namespace wirelesscollaborationprotocol {

namespace {

using namespace actions;

// Writes the answer and sends it as a state-machine response; false (nothing sent, the invalid
// line logged) without an answer or when it cannot be written.
bool sendAnswer(Protocol* protocol, const Message& message, const char* action) {
    std::string text;
    // The null test must come first, since toJson is called on the message. Here the message is
    // the outgoing answer, while the client's actions receive an incoming one.
    if (!message || !writeCompact(message->toJson(), text)) {
        logInvalid(protocol, action);
        return false;
    }
    // Lives on the stack and is passed by address, so it exists only until this function returns.
    ChannelMessage answer(ChannelMessage::TypeStateMachineResponse, text);
    protocol->onMessageSend(&answer);
    return true;
}

// The rows that send the answer and move to the next state.
std::int32_t answerAndMoveTo(Protocol* protocol, StateMachine* machine, const Message& message, std::int32_t state,
                             const char* action) {
    const ScopeTrace scope(protocol->getPlatform(), nullptr, action);
    // A failed answer returns before the state is written, so the same event can be raised again
    // with a usable message.
    if (!sendAnswer(protocol, message, action)) {
        return 0;
    }
    machine->mState = state;
    return 1;
}

// The rows that send the answer, close the channel and move to Disconnect.
std::int32_t answerCloseAndEnd(Protocol* protocol, StateMachine* machine, const Message& message, const char* action) {
    const ScopeTrace scope(protocol->getPlatform(), nullptr, action);
    // On failure the channel is left open and the state unchanged.
    if (!sendAnswer(protocol, message, action)) {
        return 0;
    }
    // The answer is handed over before the close, as it needs the channel. The state is written
    // after closeChannel, the reverse of closeSession, so the handler still reads the old state
    // during the call.
    if (auto* target = handler(protocol)) {
        target->closeChannel();
    }
    machine->mState = SessionState::Disconnect;
    return 1;
}

// Nothing is sent yet, so the message is unused and may be null.
std::int32_t serverAction_Start_Init(Protocol* protocol, StateMachine* machine, Message) {
    return moveTo(protocol, machine, SessionState::ConnectionInit, __func__);
}

// The channel is requested here, ahead of the first answer, which is sent from AuthenticationOpen.
std::int32_t serverAction_ConnectionInit_Success(Protocol* protocol, StateMachine* machine, Message) {
    return createChannelAndMoveTo(protocol, machine, SessionState::AuthenticationOpen, __func__);
}

std::int32_t serverAction_ConnectionInit_Failure(Protocol* protocol, StateMachine* machine, Message) {
    return closeAndMoveTo(protocol, machine, SessionState::Disconnect, __func__);
}

// The application's answer must be in the message: a null one is logged as invalid and the state
// stays at AuthenticationOpen.
std::int32_t serverAction_AuthenticationOpen_NeedAuthentication(Protocol* protocol, StateMachine* machine,
                                                                Message message) {
    return answerAndMoveTo(protocol, machine, message, SessionState::AuthenticationSync, __func__);
}

// Goes straight to AuthenticationVerify, the same jump that the client makes for this event, so
// both sides skip AuthenticationSync together.
std::int32_t serverAction_AuthenticationOpen_NoneAuthentication(Protocol* protocol, StateMachine* machine,
                                                                Message message) {
    return answerAndMoveTo(protocol, machine, message, SessionState::AuthenticationVerify, __func__);
}

std::int32_t serverAction_AuthenticationOpen_Failure(Protocol* protocol, StateMachine* machine, Message) {
    return closeAndMoveTo(protocol, machine, SessionState::Disconnect, __func__);
}

// Meets the NoneAuthentication path again at AuthenticationVerify; from there both follow the same
// rows.
std::int32_t serverAction_AuthenticationSync_Success(Protocol* protocol, StateMachine* machine, Message message) {
    return answerAndMoveTo(protocol, machine, message, SessionState::AuthenticationVerify, __func__);
}

// A failure here ends the session, unlike one in AuthenticationVerify, which keeps the session
// where it is.
std::int32_t serverAction_AuthenticationSync_Failure(Protocol* protocol, StateMachine* machine, Message message) {
    return answerCloseAndEnd(protocol, machine, message, __func__);
}

// The handler hears nothing yet: verifyResult(1) is called only once the connection is accepted.
std::int32_t serverAction_AuthenticationVerify_Success(Protocol* protocol, StateMachine* machine, Message message) {
    return answerAndMoveTo(protocol, machine, message, SessionState::Connect, __func__);
}

// Sends the answer and reports 0 but keeps the state, so the machine parameter is unnamed and the
// verification can be tried again. The client's action for this event stays in the same state too.
std::int32_t serverAction_AuthenticationVerify_Failure(Protocol* protocol, StateMachine*, Message message) {
    const ScopeTrace scope(protocol->getPlatform(), nullptr, __func__);
    if (!sendAnswer(protocol, message, __func__)) {
        return 0;
    }
    if (auto* target = handler(protocol)) {
        target->verifyResult(0);
    }
    return 1;
}

// The order is answer, verifyResult(1), then Work: the handler is told only after the answer has
// been handed on, and it still reads Connect during the callback.
std::int32_t serverAction_Connect_Accept(Protocol* protocol, StateMachine* machine, Message message) {
    const ScopeTrace scope(protocol->getPlatform(), nullptr, __func__);
    if (!sendAnswer(protocol, message, __func__)) {
        return 0;
    }
    if (auto* target = handler(protocol)) {
        target->verifyResult(1);
    }
    machine->mState = SessionState::Work;
    return 1;
}

// The handler gets no verifyResult call for a refusal, only the request to close the channel.
std::int32_t serverAction_Connect_Reject(Protocol* protocol, StateMachine* machine, Message message) {
    const ScopeTrace scope(protocol->getPlatform(), nullptr, __func__);
    if (!sendAnswer(protocol, message, __func__)) {
        return 0;
    }
    // Runs after the answer is handed over. Here Disconnect is set before closeChannel is called.
    closeSession(protocol, machine, SessionState::Disconnect);
    return 1;
}

std::int32_t serverAction_Connect_Failure(Protocol* protocol, StateMachine* machine, Message) {
    return moveTo(protocol, machine, SessionState::Disconnect, __func__);
}

// Answers the disconnect request before closing. Without a usable answer the session stays in Work
// with its channel open.
std::int32_t serverAction_Work_Disconnect(Protocol* protocol, StateMachine* machine, Message message) {
    return answerCloseAndEnd(protocol, machine, message, __func__);
}

// No answer is sent: the message is unused and the channel is closed at once.
std::int32_t serverAction_Work_Failure(Protocol* protocol, StateMachine* machine, Message) {
    return closeAndMoveTo(protocol, machine, SessionState::Disconnect, __func__);
}

// The last step of a session: no row starts from End, so later events are ignored and setEvent
// returns true for them.
std::int32_t serverAction_Disconnect_Success(Protocol* protocol, StateMachine* machine, Message) {
    return moveTo(protocol, machine, SessionState::End, __func__);
}

}  // namespace

// Chosen by the StateMachine constructor for role 0. The extern declaration in the header makes
// this const table visible to other files. setEvent reads exactly kActionCount rows and calls the
// action without a null test, so each row needs a real function.
const StateMachineRow kServerActionTable[StateMachine::kActionCount] = {
    {SessionState::Start, SessionEvent::Init, serverAction_Start_Init},
    {SessionState::ConnectionInit, SessionEvent::Success, serverAction_ConnectionInit_Success},
    {SessionState::ConnectionInit, SessionEvent::Failure, serverAction_ConnectionInit_Failure},
    {SessionState::AuthenticationOpen, SessionEvent::NeedAuthentication,
     serverAction_AuthenticationOpen_NeedAuthentication},
    {SessionState::AuthenticationOpen, SessionEvent::NoneAuthentication,
     serverAction_AuthenticationOpen_NoneAuthentication},
    {SessionState::AuthenticationOpen, SessionEvent::Failure, serverAction_AuthenticationOpen_Failure},
    {SessionState::AuthenticationSync, SessionEvent::Success, serverAction_AuthenticationSync_Success},
    {SessionState::AuthenticationSync, SessionEvent::Failure, serverAction_AuthenticationSync_Failure},
    {SessionState::AuthenticationVerify, SessionEvent::Success, serverAction_AuthenticationVerify_Success},
    {SessionState::AuthenticationVerify, SessionEvent::Failure, serverAction_AuthenticationVerify_Failure},
    {SessionState::Connect, SessionEvent::Accept, serverAction_Connect_Accept},
    {SessionState::Connect, SessionEvent::Reject, serverAction_Connect_Reject},
    {SessionState::Connect, SessionEvent::Failure, serverAction_Connect_Failure},
    {SessionState::Work, SessionEvent::Disconnect, serverAction_Work_Disconnect},
    {SessionState::Work, SessionEvent::Failure, serverAction_Work_Failure},
    {SessionState::Disconnect, SessionEvent::Success, serverAction_Disconnect_Success},
};

}  // namespace wirelesscollaborationprotocol
