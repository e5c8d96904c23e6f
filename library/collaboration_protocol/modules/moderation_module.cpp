/*
 * Turns the application's moderation calls into JSON-RPC messages. A request operation first tests
 * that the engine is a client, then turns its numbers into protocol texts, gathers them in a JSON
 * object under the ModerationText keys and passes that to sendClientRequest. setupNotify skips the
 * role test and goes out as a notification through sendSetupNotification. The boolean results
 * speak only of the sending: an answer arrives later in jsonResponseMessageHandler and reaches the
 * application through the handler, so the handler has to be set before an answer comes in.
 */
#include "library/collaboration_protocol/modules/moderation_module.h"

#include "library/collaboration_protocol/modules/moderation_keys.h"
#include "library/collaboration_protocol/modules/moderation_values.h"
#include "library/collaboration_protocol/platform.h"

namespace wirelesscollaborationprotocol {

namespace Text = ModerationText;
using jsonrpcpp::Json;

// The handler starts as null, so messages that arrive before setModuleFunctionHandler are still
// read but reported to nobody.
ModerationModule::ModerationModule(Platform* platform, Protocol* protocol, int /*role*/)
    : OptionalModule(Text::ModuleName, "ModerationModule", platform, protocol), mModuleFunctionHandler(nullptr) {
    const ScopeTrace scope = trace("ModerationModule");
}

ModerationModule::~ModerationModule() {
    const ScopeTrace scope = trace("~ModerationModule");
    // Gives up the module's hold on the last record of each request kind; a raw pointer that a
    // handler kept from a callback can dangle from here on.
    mOpenRequest.reset();
    mCloseRequest.reset();
    mStartRequest.reset();
    mStopRequest.reset();
    mRoleChangeRequest.reset();
    mListSyncRequest.reset();
    mControlRequest.reset();
    mPasswordChangeRequest.reset();
}

void ModerationModule::setModuleFunctionHandler(ModerationModuleCallbackFunctionHandler* handler) {
    const ScopeTrace scope = trace("setModuleFunctionHandler");
    // Only the pointer is stored, so the handler has to outlive its use here or be replaced with
    // null before it is deleted.
    mModuleFunctionHandler = handler;
}

bool ModerationModule::open(int clientId) {
    const ScopeTrace scope = trace("open");
    // The && keeps sendClientRequest from running on an engine that is not a client. The double
    // braces make an object with one member, so open(7) sends the client id as the text "7", not
    // as a number.
    return engineIsClient() && sendClientRequest(Text::MethodOpen, Json{{Text::KeyClientID, std::to_string(clientId)}});
}

bool ModerationModule::start(int clientId) {
    const ScopeTrace scope = trace("start");
    return engineIsClient() &&
           sendClientRequest(Text::MethodStart, Json{{Text::KeyClientID, std::to_string(clientId)}});
}

bool ModerationModule::listSync(int clientId) {
    const ScopeTrace scope = trace("listSync");
    return engineIsClient() &&
           sendClientRequest(Text::MethodListSync, Json{{Text::KeyClientID, std::to_string(clientId)}});
}

bool ModerationModule::roleChange(int clientId, int loginType, std::string /*password*/, std::string pinHash,
                                  int role) {
    const char* const function = "roleChange";
    const ScopeTrace scope = trace(function);
    if (!engineIsClient()) {
        platform->log(LogLevel::Error, "ModerationModule::%s This function only serves for the Client.\n", function);
        return false;
    }
    const std::string* roleText = moderationRoleText(role);
    if (roleText == nullptr) {
        platform->log(LogLevel::Error, "ModerationModule::%s Can not request for role (%d).\n", function, role);
        return false;
    }
    Json params = {{Text::KeyClientID, std::to_string(clientId)}, {Text::KeyRole, *roleText}};
    // Only the moderator role carries a verification, so for the other roles loginType is not
    // looked at and even an unknown value passes.
    if (role == ModerationRoleModerator) {
        if (loginType == ModerationLoginTypeNone) {
            params[Text::KeyVerificationOfNone] = Text::VerificationNone;
        } else if (loginType == ModerationLoginTypePassword) {
            params[Text::KeyVerificationOfPinHash] = std::move(pinHash);
        } else {
            platform->log(LogLevel::Error, "ModerationModule::%s Un-handle this loginType (%d).\n", function,
                          loginType);
            return false;
        }
    }
    return sendClientRequest(Text::MethodRoleChange, params);
}

bool ModerationModule::control(int clientId, int presenterId, int sessionId, int action, int focus, int position,
                               int permission) {
    const ScopeTrace scope = trace("control");
    if (!engineIsClient()) {
        return false;
    }
    // Ids and permission travel as decimal text. control(7, 3, 12, 11, 2, 9, 1) sends the ids "7",
    // "3" and "12", focus "none" and permission "1", with neither action nor position, since 11
    // and 9 have no text.
    Json params = {{Text::KeyClientID, std::to_string(clientId)},
                   {Text::KeyPresenterID, std::to_string(presenterId)},
                   {Text::KeySessionID, std::to_string(sessionId)},
                   {Text::KeyFocus, moderationFocusText(focus)},
                   {Text::KeyPermission, std::to_string(permission)}};
    if (const std::string* actionText = moderationActionText(action)) {
        params[Text::KeyAction] = *actionText;
    }
    if (const std::string* positionText = moderationPositionText(position)) {
        params[Text::KeyPosition] = *positionText;
    }
    return sendClientRequest(Text::MethodControl, params);
}

bool ModerationModule::passwordChange(int clientId, int loginType, std::string password, std::string newPassword) {
    const ScopeTrace scope = trace("passwordChange");
    if (!engineIsClient()) {
        return false;
    }
    Json params = {{Text::KeyClientID, std::to_string(clientId)}, {Text::KeyPassword, std::move(password)}};
    // Unlike in roleChange, an unknown login type does not stop the request; it leaves out both
    // the new password and the login type.
    if (loginType == ModerationLoginTypePassword) {
        params[Text::KeyNewPassword] = std::move(newPassword);
        params[Text::KeyLoginType] = Text::LoginTypePassword;
    } else if (loginType == ModerationLoginTypeNone) {
        params[Text::KeyLoginType] = Text::LoginTypeNone;
    }
    return sendClientRequest(Text::MethodPasswordChange, params);
}

bool ModerationModule::setupNotify(int clientId, int sessionId, int type, std::string sdp, std::string ice) {
    const ScopeTrace scope = trace("setupNotify");
    return sendSetupNotification(
        {Text::MethodSetup, Text::KeyClientID, Text::KeySessionID, Text::KeySDP, Text::KeyICE, Text::KeyType},
        moderationSessionTypeText(type), "not handle type", type, clientId, sessionId, std::move(sdp), std::move(ice));
}

}  // namespace wirelesscollaborationprotocol
