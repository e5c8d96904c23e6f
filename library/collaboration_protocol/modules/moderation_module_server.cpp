// The Moderation module's server role: each of the eight requests becomes its record, replaces
// the one in its slot and goes to the handler; an unknown moderation method is answered with
// "Method not found". The module itself answers nothing else.

#include "library/collaboration_protocol/jsonrpc/exceptions.h"
#include "library/collaboration_protocol/modules/moderation_keys.h"
#include "library/collaboration_protocol/modules/moderation_module.h"
#include "library/collaboration_protocol/modules/moderation_values.h"
#include "library/collaboration_protocol/modules/received_values.h"
#include "library/collaboration_protocol/modules/request_slot.h"
#include "library/collaboration_protocol/platform.h"

namespace wirelesscollaborationprotocol {

namespace Text = ModerationText;

namespace {

// One name for the log lines of both jsonRequestMessageHandler and handleRequest, so that they
// show the entry point.
const char* const kFunction = "jsonRequestMessageHandler";

// Has to list the same methods as the branches in handleRequest: the last else there takes
// whatever is left as a password change, so a method added here alone would be read as one.
bool isRequestMethod(const std::string& method) {
    // Pointers keep the list from copying the eight strings on each call.
    for (const std::string* known :
         {&Text::MethodOpen, &Text::MethodClose, &Text::MethodStart, &Text::MethodStop, &Text::MethodRoleChange,
          &Text::MethodListSync, &Text::MethodControl, &Text::MethodPasswordChange}) {
        if (method == *known) {
            return true;
        }
    }
    return false;
}

// The keys without which a request is dropped unanswered.
bool hasRequiredKeys(const std::string& method, const jsonrpcpp::Parameter& params) {
    // Control is the one request that may come without "ClientID", so it is decided before the
    // general test below. With presenter "3" and session "12" alone it passes; an Open without
    // "ClientID" does not.
    if (method == Text::MethodControl) {
        return params.contains(Text::KeyPresenterID) && params.contains(Text::KeySessionID);
    }
    if (!params.contains(Text::KeyClientID)) {
        return false;
    }
    if (method == Text::MethodRoleChange) {
        return params.contains(Text::KeyRole);
    }
    if (method == Text::MethodPasswordChange) {
        return params.contains(Text::KeyPassword);
    }
    return true;
}

ModerationRoleChangeRequestParm readRoleChange(const jsonrpcpp::Parameter& params) {
    ModerationRoleChangeRequestParm record;
    record.clientID = textParam(params, Text::KeyClientID);
    record.role = readModerationRole(textParam(params, Text::KeyRole));
    // At most one verification is stored: if both keys are present, "VerificationOfNone" wins and
    // the hash is ignored. With neither, as roleChange sends for the roles other than moderator,
    // both stay at their initial values.
    if (params.contains(Text::KeyVerificationOfNone)) {
        record.verificationOfNone = textParam(params, Text::KeyVerificationOfNone);
    } else if (params.contains(Text::KeyVerificationOfPinHash)) {
        record.verificationOfPinHash = textParam(params, Text::KeyVerificationOfPinHash);
    }
    return record;
}

ModerationControlRequestParm readControl(const jsonrpcpp::Parameter& params) {
    ModerationControlRequestParm record;
    // hasRequiredKeys does not ask for this key on a Control, so it is tested here; presenter and
    // session below have already been checked.
    if (params.contains(Text::KeyClientID)) {
        record.clientID = textParam(params, Text::KeyClientID);
    }
    record.presenterID = textParam(params, Text::KeyPresenterID);
    record.sessionID = textParam(params, Text::KeySessionID);
    // Action, focus, position and permission may each be absent, which leaves the record's initial
    // value. control() itself leaves out an action or position it has no text for.
    if (params.contains(Text::KeyAction)) {
        record.action = readModerationAction(textParam(params, Text::KeyAction));
    }
    if (params.contains(Text::KeyFocus)) {
        record.focus = readModerationFocus(textParam(params, Text::KeyFocus));
    }
    if (params.contains(Text::KeyPosition)) {
        record.position = readModerationPosition(textParam(params, Text::KeyPosition));
    }
    if (params.contains(Text::KeyPermission)) {
        record.permission = readDecimalInt32(textParam(params, Text::KeyPermission));
    }
    return record;
}

ModerationPasswordChangeRequestParm readPasswordChange(const jsonrpcpp::Parameter& params) {
    ModerationPasswordChangeRequestParm record;
    record.clientID = textParam(params, Text::KeyClientID);
    record.password = textParam(params, Text::KeyPassword);
    // passwordChange sends the new password only with the password login type, so its absence is
    // no reason to drop the request.
    if (params.contains(Text::KeyNewPassword)) {
        record.newPassword = textParam(params, Text::KeyNewPassword);
    }
    record.loginType = readModerationRequestedLoginType(textParam(params, Text::KeyLoginType));
    return record;
}

// The records that carry only the request's id and "ClientID".
template <typename Record>
Record readClientOnly(const jsonrpcpp::Parameter& params) {
    Record record;
    record.clientID = textParam(params, Text::KeyClientID);
    return record;
}

}  // namespace

bool ModerationModule::jsonRequestMessageHandler(std::shared_ptr<jsonrpcpp::Request> request) {
    return receive(kFunction, [&] {
        if (!request) {
            return false;
        }
        // An unknown method is answered and counts as handled. The test has to come before
        // handleRequest, which relies on it.
        if (!isRequestMethod(request->method)) {
            sendAnswer(jsonrpcpp::MethodNotFoundException(*request));
            return true;
        }
        // Just the method is logged, since the parameters may hold a password or a verification
        // text.
        platform->log(LogLevel::Verbose, "ModerationModule::%s %s\n", kFunction, request->method.c_str());
        // A request that lacks a key still gives true, although neither its slot nor the handler
        // sees it.
        if (hasRequiredKeys(request->method, request->params)) {
            handleRequest(*request);
        }
        return true;
    });
}

// Takes each method down the same path: read the parameters into a record, add the request's id,
// then pass the record to fillRequestSlot with the slot and callback of its kind. Because reading
// comes first, a read that throws leaves the earlier record in its slot.
void ModerationModule::handleRequest(const jsonrpcpp::Request& request) {
    const std::string& method = request.method;
    const jsonrpcpp::Parameter& params = request.params;
    const std::int32_t id = request.id.int_value;
    Handler* const handler = mModuleFunctionHandler;
    if (method == Text::MethodOpen) {
        auto record = readMembers([&] { return readClientOnly<ModerationOpenRequestParm>(params); });
        record.id = id;
        // An Open with id 2 after one with id 1 finds the slot filled: that is logged, not
        // refused, and the newer record takes its place.
        if (mOpenRequest) {
            platform->log(LogLevel::Warning, "ModerationModule::%s mOpenRequest not null\n", kFunction);
        }
        // A null handler is also only logged, and the record still goes on to fillRequestSlot.
        if (handler == nullptr) {
            platform->log(LogLevel::Warning, "ModerationModule::%s mModuleFunctionHandler null\n", kFunction);
        }
        // The member pointer names a virtual method, so a call through it reaches the handler's
        // own override.
        fillRequestSlot(mOpenRequest, record, handler, &Handler::openRequest);
    } else if (method == Text::MethodClose) {
        auto record = readMembers([&] { return readClientOnly<ModerationCloseRequestParm>(params); });
        record.id = id;
        fillRequestSlot(mCloseRequest, record, handler, &Handler::closeRequest);
    } else if (method == Text::MethodStart) {
        auto record = readMembers([&] { return readClientOnly<ModerationStartRequestParm>(params); });
        record.id = id;
        fillRequestSlot(mStartRequest, record, handler, &Handler::startRequest);
    } else if (method == Text::MethodStop) {
        auto record = readMembers([&] { return readClientOnly<ModerationStopRequestParm>(params); });
        record.id = id;
        fillRequestSlot(mStopRequest, record, handler, &Handler::stopRequest);
    } else if (method == Text::MethodListSync) {
        auto record = readMembers([&] { return readClientOnly<ModerationListSyncRequestParm>(params); });
        record.id = id;
        fillRequestSlot(mListSyncRequest, record, handler, &Handler::listSyncRequest);
    } else if (method == Text::MethodRoleChange) {
        auto record = readMembers([&] { return readRoleChange(params); });
        record.id = id;
        fillRequestSlot(mRoleChangeRequest, record, handler, &Handler::roleChangeRequest);
    } else if (method == Text::MethodControl) {
        auto record = readMembers([&] { return readControl(params); });
        record.id = id;
        fillRequestSlot(mControlRequest, record, handler, &Handler::controlRequest);
    } else {
        auto record = readMembers([&] { return readPasswordChange(params); });
        record.id = id;
        fillRequestSlot(mPasswordChangeRequest, record, handler, &Handler::passwordChangeRequest);
    }
}

}  // namespace wirelesscollaborationprotocol
