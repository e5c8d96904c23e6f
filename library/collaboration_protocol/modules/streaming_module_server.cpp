// The Streaming module's server role: each of the five requests is accepted once and handed to
// the handler; a request without a session id, a repeated one and an unknown method are answered
// with an error.

#include "library/collaboration_protocol/jsonrpc/exceptions.h"
#include "library/collaboration_protocol/modules/received_values.h"
#include "library/collaboration_protocol/modules/request_slot.h"
#include "library/collaboration_protocol/modules/streaming_keys.h"
#include "library/collaboration_protocol/modules/streaming_module.h"
#include "library/collaboration_protocol/modules/streaming_values.h"
#include "library/collaboration_protocol/platform.h"
#include "library/collaboration_protocol/protocol.h"
#include "library/collaboration_protocol/protocol_exceptions.h"

namespace wirelesscollaborationprotocol {

namespace Text = StreamingText;

namespace {

// Keys missing from the message leave the record's defaults: focus false, position 5, type 0. The
// id and session id are not read here; acceptRequest sets them afterwards.
StreamingStartRequestParm readStartRequest(const jsonrpcpp::Parameter& params) {
    StreamingStartRequestParm record;
    if (params.contains(Text::KeyFocus)) {
        // The value must be a JSON boolean, since get<bool>() throws on a text or a number. That
        // is why acceptRequest runs this reader inside readMembers.
        record.focus = params.value(Text::KeyFocus).get<bool>();
    }
    if (params.contains(Text::KeyPosition)) {
        // An unknown position is not refused, unlike an unknown type. The text "7" gives
        // StreamingPositionNone, so the handler sees the same record as for a request without the
        // key.
        record.position = readStreamingPosition(textParam(params, Text::KeyPosition));
    }
    if (params.contains(Text::KeyType)) {
        // An unknown text stays StreamingTypeNone, which the caller refuses.
        record.type = readStreamingType(textParam(params, Text::KeyType));
    }
    return record;
}

// No key is required here. A control request that carries just a session id yields action 5, focus
// 2, position 5, file index "-1" and an empty matrix, and it is still accepted.
StreamingControlRequestParm readControlRequest(const jsonrpcpp::Parameter& params) {
    StreamingControlRequestParm record;
    if (params.contains(Text::KeyAction)) {
        // This reads through the full action table, so seek (6) and volume (7) are understood. An
        // unknown text becomes 5, which the handler cannot tell from a missing action.
        record.action = readStreamingAction(textParam(params, Text::KeyAction));
    }
    if (params.contains(Text::KeyFocus)) {
        // Three states are needed because absent means "leave the focus alone" rather than false:
        // true gives 1, false gives 0, and a missing key keeps 2.
        record.focus = params.value(Text::KeyFocus).get<bool>() ? StreamingFocusTrue : StreamingFocusFalse;
    }
    if (params.contains(Text::KeyPosition)) {
        record.position = readStreamingPosition(textParam(params, Text::KeyPosition));
    }
    if (params.contains(Text::KeyFileIndex)) {
        // The index stays text and is not checked to be a number; "-1" remains when the key is
        // absent.
        record.fileIndex = textParam(params, Text::KeyFileIndex);
    }
    if (params.contains(Text::KeyFileMatrix)) {
        record.fileMatrix = textParam(params, Text::KeyFileMatrix);
    }
    return record;
}

}  // namespace

bool StreamingModule::jsonRequestMessageHandler(std::shared_ptr<jsonrpcpp::Request> request) {
    const char* const function = "jsonRequestMessageHandler";
    return receive(function, [&] {
        if (mRole != Protocol::RoleServer) {
            platform->log(LogLevel::Error, "StreamingModule::%s The module role was initialized to the client.\n",
                          function);
            return false;
        }
        // The null test must come first, because handleRequest takes a reference. A null request
        // gives false and no answer is sent for it.
        return request && handleRequest(*request);
    });
}

// The checks run in a fixed order (method, session id, repetition) and the first that fails picks
// the error answer. A second Start without a session id is therefore answered as an invalid
// session, not as a repeated request. No slot changes until all three have passed.
bool StreamingModule::handleRequest(const jsonrpcpp::Request& request) {
    const char* const function = "jsonRequestMessageHandler";
    const std::string& method = request.method;
    const bool known = method == Text::MethodOpen || method == Text::MethodClose || method == Text::MethodStart ||
                       method == Text::MethodStop || method == Text::MethodControl;
    if (!known) {
        platform->log(LogLevel::Error, "StreamingModule::%s Request method not find : %s \n", function, method.c_str());
        sendAnswer(jsonrpcpp::MethodNotFoundException(request));
        return false;
    }
    platform->log(LogLevel::Verbose, "StreamingModule::%s %s\n", function, method.c_str());
    // Just the presence of the key is tested; acceptRequest reads its value.
    if (!request.params.contains(Text::KeySessionID)) {
        platform->log(LogLevel::Error, "StreamingModule::%s Can't find the session ID.\n", function);
        sendAnswer(InvalidSessionException(request));
        return false;
    }
    // Each method looks at its own slot only. With mOpenRequest filled, another Open is refused
    // while a Start still goes through. The session id plays no part, so an Open for a different
    // session is refused too.
    const bool inProgress =
        (method == Text::MethodOpen && mOpenRequest) || (method == Text::MethodClose && mCloseRequest) ||
        (method == Text::MethodStart && mStartRequest) || (method == Text::MethodStop && mStopRequest) ||
        (method == Text::MethodControl && mControlRequest);
    if (inProgress) {
        platform->log(LogLevel::Error, "StreamingModule::%s Still had the same request in progress. (%s)\n", function,
                      method.c_str());
        sendAnswer(TheSameRequestInProgressException(request));
        return false;
    }
    return acceptRequest(request);
}

// The method must already be one of the five known ones, since the last branch takes whatever is
// left as a control request. The slot for that method must be empty, which handleRequest has
// checked.
bool StreamingModule::acceptRequest(const jsonrpcpp::Request& request) {
    const jsonrpcpp::Parameter& params = request.params;
    const std::string sessionID = readMembers([&] { return textParam(params, Text::KeySessionID); });
    const std::int32_t id = request.id.int_value;
    Handler* const handler = mModuleFunctionHandler;
    if (request.method == Text::MethodOpen) {
        StreamingOpenRequestParm record{id, sessionID};
        fillRequestSlot(mOpenRequest, record, handler, &Handler::openRequest);
    } else if (request.method == Text::MethodClose) {
        StreamingCloseRequestParm record{id, sessionID};
        fillRequestSlot(mCloseRequest, record, handler, &Handler::closeRequest);
    } else if (request.method == Text::MethodStop) {
        StreamingStopRequestParm record{id, sessionID};
        fillRequestSlot(mStopRequest, record, handler, &Handler::stopRequest);
    } else if (request.method == Text::MethodStart) {
        StreamingStartRequestParm record = readMembers([&] { return readStartRequest(params); });
        // Type 0 has two causes, and contains() separates them: a request without the key is
        // accepted with type 0, while an unknown text is refused. Returning before fillRequestSlot
        // keeps the slot empty, so a later Start is not taken for a repeated one.
        if (params.contains(Text::KeyType) && record.type == StreamingTypeNone) {
            platform->log(LogLevel::Error, "StreamingModule::%s Can't find the parameter of type.\n",
                          "jsonRequestMessageHandler");
            return false;
        }
        // These are set after the reader, which returns a whole new record and would overwrite
        // them if they were set earlier.
        record.id = id;
        record.sessionID = sessionID;
        fillRequestSlot(mStartRequest, record, handler, &Handler::startRequest);
    } else {
        StreamingControlRequestParm record = readMembers([&] { return readControlRequest(params); });
        record.id = id;
        record.sessionID = sessionID;
        fillRequestSlot(mControlRequest, record, handler, &Handler::controlRequest);
    }
    return true;
}

}  // namespace wirelesscollaborationprotocol
