// The client role's actions: each reads the receiver's answer into a record for the handlers.

#include <limits>
#include <stdexcept>

#include "library/collaboration_protocol/authentication_keys.h"
#include "library/collaboration_protocol/basic_keys.h"
#include "library/collaboration_protocol/jsonrpc/response.h"
#include "library/collaboration_protocol/state_machine.h"
#include "library/collaboration_protocol/state_machine_actions.h"

namespace wirelesscollaborationprotocol {

namespace {

using namespace actions;
using jsonrpcpp::Json;
namespace Auth = AuthenticationText;
namespace Basic = BasicText;

// The login types of a "LoginType" text cut at every comma; other pieces are skipped.
std::vector<std::int32_t> loginTypesOf(const std::string& text, bool noneCounts) {
    // Stays empty when no piece is known, which is not treated as an error.
    std::vector<std::int32_t> types;
    std::size_t begin = 0;
    // With <= an empty text still gives one empty piece, and so does the end of a text after a
    // trailing comma. For "x,y" the pieces start at 0 and 2; begin then becomes 4, past the size
    // of 3, and the loop ends.
    while (begin <= text.size()) {
        std::size_t end = text.find(',', begin);
        if (end == std::string::npos) {
            end = text.size();
        }
        // Pieces are compared whole and untrimmed, so a blank next to a comma makes a piece
        // unknown. Order and repeats are kept.
        const std::string piece = text.substr(begin, end - begin);
        // The NeedAuthentication action passes false, so a none piece is skipped there; the
        // Failure action passes true and gets it in the list.
        if (noneCounts && piece == Auth::ValueNone) {
            types.push_back(LoginTypeNone);
        } else if (piece == Auth::ValuePassword) {
            types.push_back(LoginTypePassword);
        } else if (piece == Auth::ValueToken) {
            types.push_back(LoginTypeToken);
        }
        begin = end + 1;
    }
    return types;
}

// A JSON number as an integer: a boolean counts 0 or 1, a fraction is cut toward zero; a number
// beyond 64 bits or any other value is refused with an exception.
std::int64_t integerOf(const Json& value) {
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Converting a double outside the target's range is undefined in C++, so the limits sit
        // just inside the 64-bit ones (about 9.223e18). The negated form also refuses NaN, for
        // which both comparisons are false. A value of 8.9 passes and becomes 8, and -8.9 becomes
        // -8.
        if (!(number > -9.2e18 && number < 9.2e18)) {
            throw std::out_of_range("number out of range");
        }
        return static_cast<std::int64_t>(number);
    }
    // An unsigned value above the signed maximum would turn negative when read as signed.
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        throw std::out_of_range("number out of range");
    }
    // A text, null, array or object makes get throw here, and the calling action catches it.
    return value.get<std::int64_t>();
}

// Throws when the key is absent or its value is not text, so it is called within a try block that
// turns the exception into the invalid-message line.
std::string textOf(const Json& result, const std::string& key) {
    return result.at(key).get<std::string>();
}

// The cast is unchecked: call this only after resultOf gave a non-null result for the same
// message, which proves that it is a response.
std::int32_t responseId(const Message& message) {
    return static_cast<const jsonrpcpp::Response&>(*message).id.int_value;
}

// Each field keeps its default when its key is absent, and a null result leaves the whole record
// at its defaults; the Failure action relies on that. If a later key throws, earlier fields are
// already filled, so callers drop the record.
void readVerifyRecord(const Json* result, AuthenticationVerifyResponseParm& record) {
    if (has(result, Auth::KeyVerificationOfNone)) {
        record.verificationOfNone = textOf(*result, Auth::KeyVerificationOfNone);
    }
    if (has(result, Auth::KeyVerificationOfServer)) {
        record.verificationOfServer = textOf(*result, Auth::KeyVerificationOfServer);
    }
    if (has(result, Auth::KeyVerificationOfPingResult)) {
        record.verificationOfPingResult = textOf(*result, Auth::KeyVerificationOfPingResult);
    }
}

// Only the client id is required. A value of the wrong type throws and so rejects the whole
// answer, even when its key is optional.
void readConnectRecord(const Json& result, BasicConnectResponseParm& record) {
    if (result.contains(Basic::KeyIsAccept)) {
        record.isAccept = result.at(Basic::KeyIsAccept).get<bool>();
    }
    // Pairs each key with the address of the field it fills, so the loop writes straight into the
    // record. Another optional text needs only another pair.
    const std::pair<const std::string*, std::string*> texts[] = {
        {&Basic::KeyReceiverUUID, &record.receiverUUID}, {&Basic::KeyOS, &record.os},
        {&Basic::KeyReceiverName, &record.receiverName}, {&Basic::KeyReceiverVersion, &record.receiverVersion},
        {&Basic::KeyModelName, &record.modelName},       {&Basic::KeyVenderName, &record.venderName},
    };
    for (const auto& [key, field] : texts) {
        if (result.contains(*key)) {
            *field = textOf(result, *key);
        }
    }
    if (result.contains(Basic::KeySupportProtocolsVersion)) {
        // Must be an array of texts; one element of another type makes it throw.
        record.supportProtocolsVersion = result.at(Basic::KeySupportProtocolsVersion).get<std::vector<std::string>>();
    }
    // Has no contains test because clientAction_Connect_Accept looks for the key before it calls
    // this.
    record.clientId = textOf(result, Basic::KeyClientID);
}

// The message is unused and may be null. __func__ gives the trace the name of this action instead
// of the helper's, and its static storage outlives the trace object.
std::int32_t clientAction_Start_Init(Protocol* protocol, StateMachine* machine, Message) {
    return moveTo(protocol, machine, SessionState::ConnectionInit, __func__);
}

// NeedAuthentication and NoneAuthentication have rows only in AuthenticationOpen, so setEvent
// ignores them until this action has run.
std::int32_t clientAction_ConnectionInit_Success(Protocol* protocol, StateMachine* machine, Message) {
    return createChannelAndMoveTo(protocol, machine, SessionState::AuthenticationOpen, __func__);
}

// Disconnect is not yet the end: a Success event must follow to reach End.
std::int32_t clientAction_ConnectionInit_Failure(Protocol* protocol, StateMachine* machine, Message) {
    return closeAndMoveTo(protocol, machine, SessionState::Disconnect, __func__);
}

// All the keys are optional: without a usable result the record goes out with just
// needAuthentication set. A value of the wrong type fails the action before the state or the
// handler is touched.
std::int32_t clientAction_AuthenticationOpen_NeedAuthentication(Protocol* protocol, StateMachine* machine,
                                                                Message message) {
    const ScopeTrace scope(protocol->getPlatform(), nullptr, __func__);
    AuthenticationOpenResponseParm record;
    record.needAuthentication = true;
    try {
        const Json* result = resultOf(message);
        if (has(result, Auth::KeyLoginType)) {
            record.loginTypes = loginTypesOf(textOf(*result, Auth::KeyLoginType), false);
        }
        if (has(result, Auth::KeyPasswordLength)) {
            record.passwordLength = integerOf(result->at(Auth::KeyPasswordLength));
        }
        if (has(result, Auth::KeyChallengeOfServer)) {
            record.challengeOfServer = textOf(*result, Auth::KeyChallengeOfServer);
        }
    } catch (const std::exception&) {
        logInvalid(protocol, __func__);
        return 0;
    }
    // Set before the callback, so code run from openResponse already reads AuthenticationSync.
    machine->mState = SessionState::AuthenticationSync;
    if (auto* target = authenticationHandler(protocol)) {
        // The record lives on this call's stack, as in the other actions: a handler must copy what
        // it needs after returning.
        target->openResponse(&record);
    }
    return 1;
}

// Fills the record without reading the message and skips AuthenticationSync, as there is nothing
// to exchange. The callback comes before the move, so during openResponse the state is still
// AuthenticationOpen.
std::int32_t clientAction_AuthenticationOpen_NoneAuthentication(Protocol* protocol, StateMachine* machine, Message) {
    const ScopeTrace scope(protocol->getPlatform(), nullptr, __func__);
    AuthenticationOpenResponseParm record;
    record.loginTypes = {LoginTypeNone};
    if (auto* target = authenticationHandler(protocol)) {
        target->openResponse(&record);
    }
    machine->mState = SessionState::AuthenticationVerify;
    return 1;
}

// Tells the handler of the failure through the same openResponse call as the other two outcomes.
// Login types are the only part of the message read, and a missing result is accepted.
std::int32_t clientAction_AuthenticationOpen_Failure(Protocol* protocol, StateMachine* machine, Message message) {
    const ScopeTrace scope(protocol->getPlatform(), nullptr, __func__);
    AuthenticationOpenResponseParm record;
    try {
        const Json* result = resultOf(message);
        if (has(result, Auth::KeyLoginType)) {
            record.loginTypes = loginTypesOf(textOf(*result, Auth::KeyLoginType), true);
        }
    } catch (const std::exception&) {
        logInvalid(protocol, __func__);
        return 0;
    }
    if (auto* target = authenticationHandler(protocol)) {
        target->openResponse(&record);
    }
    // Comes last, so the handler has its record before it is asked to close the channel.
    closeSession(protocol, machine, SessionState::Disconnect);
    return 1;
}

// Stricter than the opening: a response holding the client's text is required, and without it
// neither the handler nor the state is touched.
std::int32_t clientAction_AuthenticationSync_Success(Protocol* protocol, StateMachine* machine, Message message) {
    const ScopeTrace scope(protocol->getPlatform(), nullptr, __func__);
    const Json* result = resultOf(message);
    if (result == nullptr) {
        logInvalid(protocol, __func__);
        return 0;
    }
    // A result that is not an object also ends here and is logged as a missing key, not as an
    // invalid message.
    if (!has(result, Auth::KeyResponseOfClient)) {
        logMissing(protocol, __func__, Auth::KeyResponseOfClient);
        return 0;
    }
    AuthenticationSyncResponseParm record;
    record.success = true;
    try {
        record.responseOfClient = textOf(*result, Auth::KeyResponseOfClient);
    } catch (const std::exception&) {
        logInvalid(protocol, __func__);
        return 0;
    }
    if (auto* target = authenticationHandler(protocol)) {
        target->syncResponse(&record);
    }
    machine->mState = SessionState::AuthenticationVerify;
    return 1;
}

// The message is not read: the handler gets a record at its defaults and is then asked to close
// the channel.
std::int32_t clientAction_AuthenticationSync_Failure(Protocol* protocol, StateMachine* machine, Message) {
    const ScopeTrace scope(protocol->getPlatform(), nullptr, __func__);
    AuthenticationSyncResponseParm record;
    if (auto* target = authenticationHandler(protocol)) {
        target->syncResponse(&record);
    }
    closeSession(protocol, machine, SessionState::Disconnect);
    return 1;
}

// One of the three verification keys is enough; those present are copied and the others keep their
// defaults.
std::int32_t clientAction_AuthenticationVerify_Success(Protocol* protocol, StateMachine* machine, Message message) {
    const ScopeTrace scope(protocol->getPlatform(), nullptr, __func__);
    const Json* result = resultOf(message);
    if (result == nullptr) {
        logInvalid(protocol, __func__);
        return 0;
    }
    if (!has(result, Auth::KeyVerificationOfNone) && !has(result, Auth::KeyVerificationOfServer) &&
        !has(result, Auth::KeyVerificationOfPingResult)) {
        protocol->getPlatform()->log(LogLevel::Error, "%s Can't find the %s/%s/%s in the JSON message.\n", __func__,
                                     Auth::KeyVerificationOfNone.c_str(), Auth::KeyVerificationOfServer.c_str(),
                                     Auth::KeyVerificationOfPingResult.c_str());
        return 0;
    }
    AuthenticationVerifyResponseParm record;
    try {
        readVerifyRecord(result, record);
    } catch (const std::exception&) {
        logInvalid(protocol, __func__);
        return 0;
    }
    // Connect is set before verifyResponse, so the handler already reads the new state during the
    // callback.
    machine->mState = SessionState::Connect;
    if (auto* target = authenticationHandler(protocol)) {
        target->verifyResponse(&record);
    }
    return 1;
}

// The state stays at AuthenticationVerify, hence the unnamed machine parameter: a later Success or
// Failure event finds its row again. The message needs no result here, unlike on success.
std::int32_t clientAction_AuthenticationVerify_Failure(Protocol* protocol, StateMachine*, Message message) {
    const ScopeTrace scope(protocol->getPlatform(), nullptr, __func__);
    AuthenticationVerifyResponseParm record;
    try {
        readVerifyRecord(resultOf(message), record);
    } catch (const std::exception&) {
        logInvalid(protocol, __func__);
        return 0;
    }
    if (auto* target = authenticationHandler(protocol)) {
        target->verifyResponse(&record);
    }
    return 1;
}

std::int32_t clientAction_Connect_Accept(Protocol* protocol, StateMachine* machine, Message message) {
    const ScopeTrace scope(protocol->getPlatform(), nullptr, __func__);
    const Json* result = resultOf(message);
    if (result == nullptr) {
        logInvalid(protocol, __func__);
        return 0;
    }
    // Checked apart from the parsing so that the log names the missing key; readConnectRecord
    // would only throw.
    if (!has(result, Basic::KeyClientID)) {
        logMissing(protocol, __func__, Basic::KeyClientID);
        return 0;
    }
    BasicConnectResponseParm record;
    // Allowed here because the non-null result has shown the message to be a response.
    record.id = responseId(message);
    try {
        readConnectRecord(*result, record);
    } catch (const std::exception&) {
        logInvalid(protocol, __func__);
        return 0;
    }
    if (auto* target = handler(protocol)) {
        target->connectReply(&record);
    }
    // Set after connectReply, so the handler still reads Connect during the callback.
    machine->mState = SessionState::Work;
    return 1;
}

// A response is required, but both keys are optional. The handler learns of the refusal through
// connectReply, as it does of an acceptance.
std::int32_t clientAction_Connect_Reject(Protocol* protocol, StateMachine* machine, Message message) {
    const ScopeTrace scope(protocol->getPlatform(), nullptr, __func__);
    const Json* result = resultOf(message);
    if (result == nullptr) {
        logInvalid(protocol, __func__);
        return 0;
    }
    BasicConnectResponseParm record;
    try {
        if (has(result, Basic::KeyIsAccept)) {
            record.isAccept = result->at(Basic::KeyIsAccept).get<bool>();
        }
        if (has(result, Basic::KeyRejectCode)) {
            record.rejectCode = textOf(*result, Basic::KeyRejectCode);
        }
    } catch (const std::exception&) {
        logInvalid(protocol, __func__);
        return 0;
    }
    if (auto* target = handler(protocol)) {
        target->connectReply(&record);
    }
    // After connectReply, so the refusal is delivered before the channel is closed.
    closeSession(protocol, machine, SessionState::Disconnect);
    return 1;
}

std::int32_t clientAction_Connect_Failure(Protocol* protocol, StateMachine* machine, Message) {
    return closeAndMoveTo(protocol, machine, SessionState::Disconnect, __func__);
}

// The result of this answer is a bare text, not an object, so it is read directly and has is not
// used.
std::int32_t clientAction_Work_Disconnect(Protocol* protocol, StateMachine* machine, Message message) {
    const ScopeTrace scope(protocol->getPlatform(), nullptr, __func__);
    const Json* result = resultOf(message);
    if (result == nullptr) {
        logInvalid(protocol, __func__);
        return 0;
    }
    BasicDisconnectResponseParm record;
    record.id = responseId(message);
    try {
        // Another text gives ok = false and the session still disconnects; a result that is not
        // text throws and leaves the session in Work.
        record.ok = result->get<std::string>() == Basic::ValueOK;
    } catch (const std::exception&) {
        logInvalid(protocol, __func__);
        return 0;
    }
    machine->mState = SessionState::Disconnect;
    auto* target = handler(protocol);
    if (target != nullptr) {
        // The reply is delivered before the close, while the state is already Disconnect.
        target->disconnectReply(&record);
        target->closeChannel();
    }
    return 1;
}

std::int32_t clientAction_Work_Failure(Protocol* protocol, StateMachine* machine, Message) {
    return closeAndMoveTo(protocol, machine, SessionState::Disconnect, __func__);
}

// End has no row in the table, so setEvent ignores any event after this one.
std::int32_t clientAction_Disconnect_Success(Protocol* protocol, StateMachine* machine, Message) {
    return moveTo(protocol, machine, SessionState::End, __func__);
}

}  // namespace

// The only way to the actions above, which are local to this file. Each state and event pair
// appears once, so the row order does not affect the lookup. A new row needs a higher kActionCount
// and a matching row in the server table; a row too few would compile as a zeroed one with a null
// action.
const StateMachineRow kClientActionTable[StateMachine::kActionCount] = {
    {SessionState::Start, SessionEvent::Init, clientAction_Start_Init},
    {SessionState::ConnectionInit, SessionEvent::Success, clientAction_ConnectionInit_Success},
    {SessionState::ConnectionInit, SessionEvent::Failure, clientAction_ConnectionInit_Failure},
    {SessionState::AuthenticationOpen, SessionEvent::NeedAuthentication,
     clientAction_AuthenticationOpen_NeedAuthentication},
    {SessionState::AuthenticationOpen, SessionEvent::NoneAuthentication,
     clientAction_AuthenticationOpen_NoneAuthentication},
    {SessionState::AuthenticationOpen, SessionEvent::Failure, clientAction_AuthenticationOpen_Failure},
    {SessionState::AuthenticationSync, SessionEvent::Success, clientAction_AuthenticationSync_Success},
    {SessionState::AuthenticationSync, SessionEvent::Failure, clientAction_AuthenticationSync_Failure},
    {SessionState::AuthenticationVerify, SessionEvent::Success, clientAction_AuthenticationVerify_Success},
    {SessionState::AuthenticationVerify, SessionEvent::Failure, clientAction_AuthenticationVerify_Failure},
    {SessionState::Connect, SessionEvent::Accept, clientAction_Connect_Accept},
    {SessionState::Connect, SessionEvent::Reject, clientAction_Connect_Reject},
    {SessionState::Connect, SessionEvent::Failure, clientAction_Connect_Failure},
    {SessionState::Work, SessionEvent::Disconnect, clientAction_Work_Disconnect},
    {SessionState::Work, SessionEvent::Failure, clientAction_Work_Failure},
    {SessionState::Disconnect, SessionEvent::Success, clientAction_Disconnect_Success},
};

}  // namespace wirelesscollaborationprotocol
