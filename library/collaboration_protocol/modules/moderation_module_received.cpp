// The Moderation module's handling of received answers and notifications (client role). Every
// member is read before the handler is called, so a malformed message reaches no handler.

#include "library/collaboration_protocol/modules/moderation_keys.h"
#include "library/collaboration_protocol/modules/moderation_module.h"
#include "library/collaboration_protocol/modules/moderation_values.h"
#include "library/collaboration_protocol/modules/received_values.h"
#include "library/collaboration_protocol/platform.h"

namespace wirelesscollaborationprotocol {

namespace Text = ModerationText;
using jsonrpcpp::Json;

namespace {

// at() throws when the key is absent and get() when the value is not a string, so a caller gets a
// real text or an exception, never a default. It suits the members that a message must have.
std::string textMember(const Json& object, const std::string& key) {
    return object.at(key).get<std::string>();
}

}  // namespace

bool ModerationModule::jsonResponseMessageHandler(std::shared_ptr<jsonrpcpp::Response> response,
                                                  std::shared_ptr<jsonrpcpp::Request> request) {
    return receive("jsonResponseMessageHandler", [&] {
        // An answer does not name its method, so without its request there is no telling how to
        // read it.
        if (!response || !request) {
            return false;
        }
        handleResponse(*response, *request);
        // True also for an answer that handleResponse passes over, such as an Open answer without
        // "ClientID".
        return true;
    });
}

// Picks the record by the request's method and fills it from two sides: what was asked comes from
// the sent parameters, what was decided from the result. After a control request for client 7,
// presenter 3 and session 12 the answer needs only "ClientID" and a status; the record's "7", "3"
// and "12" are the sent texts. Each record lives on the stack of this call, so a handler that
// needs it later has to copy it.
void ModerationModule::handleResponse(const jsonrpcpp::Response& response, const jsonrpcpp::Request& request) {
    const std::string& method = request.method;
    const jsonrpcpp::Parameter& sent = request.params;
    const Json& result = response.result;
    const std::int32_t id = response.id.int_value;
    Handler* const handler = mModuleFunctionHandler;
    // Open, Close, RoleChange, Control and PasswordChange are reported only with a "ClientID".
    const bool withClientID = hasMember(result, Text::KeyClientID);

    if (method == Text::MethodOpen && withClientID) {
        ModerationOpenResponseParm record;
        record.id = id;
        readMembers([&] {
            record.clientID = textParam(sent, Text::KeyClientID);
            record.status = readModerationStatus(method, textMember(result, Text::KeyStatus));
        });
        if (handler != nullptr) {
            handler->openResponse(&record);
        }
    } else if (method == Text::MethodClose && withClientID) {
        ModerationCloseResponseParm record;
        record.id = id;
        // Close is the one branch that takes the client id from the result instead of the request.
        record.clientID = readMembers([&] { return textMember(result, Text::KeyClientID); });
        if (handler != nullptr) {
            handler->closeResponse(&record);
        }
    } else if (method == Text::MethodStart) {
        ModerationStartResponseParm record;
        record.id = id;
        readMembers([&] {
            record.clientID = textParam(sent, Text::KeyClientID);
            record.loginType = readModerationStartLoginType(textMember(result, Text::KeyLoginType));
            // The length is required for a password login and not read for other types, where the
            // record keeps its initial value. A password login without it makes at() throw, so
            // that answer is not reported.
            if (record.loginType == ModerationLoginTypePassword) {
                record.passwordLength = readCount(result.at(Text::KeyPasswordLength));
            }
        });
        if (handler != nullptr) {
            handler->startResponse(&record);
        }
    } else if (method == Text::MethodStop) {
        ModerationStopResponseParm record;
        record.id = id;
        readMembers([&] {
            record.clientID = textParam(sent, Text::KeyClientID);
            // The result is a bare string here, not an object. Only the exact text "OK" gives
            // true; another string is still reported, with ok false.
            record.ok = result.get<std::string>() == Text::ResultOK;
        });
        if (handler != nullptr) {
            handler->stopResponse(&record);
        }
    } else if ((method == Text::MethodRoleChange || method == Text::MethodPasswordChange) && withClientID) {
        // Both methods answer with the same two values and share a record type; the method then
        // decides which callback gets it.
        ModerationStatusResponseParm record;
        record.id = id;
        readMembers([&] {
            record.clientID = textParam(sent, Text::KeyClientID);
            record.status = readModerationStatus(method, textMember(result, Text::KeyStatus));
        });
        if (handler == nullptr) {
            return;
        }
        if (method == Text::MethodRoleChange) {
            handler->roleChangeResponse(&record);
        } else {
            handler->passwordChangeResponse(&record);
        }
    } else if (method == Text::MethodListSync) {
        ModerationListSyncResponseParm record;
        record.id = id;
        // The true marks a ListSync answer, which changes how readClients takes a missing audio
        // state and the session type "none".
        record.clients =
            readMembers([&] { return readClients(result.at(Text::KeyClients), true, "jsonResponseMessageHandler"); });
        if (handler != nullptr) {
            handler->listSyncResponse(&record);
        }
    } else if (method == Text::MethodControl && withClientID) {
        ModerationControlResponseParm record;
        record.id = id;
        readMembers([&] {
            record.clientID = textParam(sent, Text::KeyClientID);
            record.presenterID = textParam(sent, Text::KeyPresenterID);
            record.sessionID = textParam(sent, Text::KeySessionID);
            record.status = readModerationStatus(method, textMember(result, Text::KeyStatus));
        });
        if (handler != nullptr) {
            handler->controlResponse(&record);
        }
    }
}

bool ModerationModule::jsonNotificationMessageHandler(std::shared_ptr<jsonrpcpp::Notification> notification) {
    // The && tests the pointer first, so a null notification gives false instead of being
    // dereferenced.
    return receive("jsonNotificationMessageHandler", [&] { return notification && handleNotification(*notification); });
}

bool ModerationModule::handleNotification(const jsonrpcpp::Notification& notification) {
    const std::string& method = notification.method;
    const jsonrpcpp::Parameter& params = notification.params;
    if (method == Text::MethodSetup) {
        return handleSetup(params);
    }
    if (method == Text::MethodRoleNotify) {
        handleRoleNotify(params);
    } else if (method == Text::MethodListNotify) {
        ModerationListNotifyNotificationParm record;
        record.clients = readMembers(
            [&] { return readClients(params.value(Text::KeyClients), false, "jsonNotificationMessageHandler"); });
        if (mModuleFunctionHandler != nullptr) {
            mModuleFunctionHandler->listNotifyNotification(&record);
        }
    } else if (method == Text::MethodRequestControl) {
        handleRequestControl(params);
    } else if (method == Text::MethodPasswordChangeNotify) {
        handlePasswordChangeNotify(params);
    }
    // Reached also by a method that matches no branch, and by a helper that dropped its message
    // for a missing key; neither is reported to the handler.
    return true;
}

bool ModerationModule::handleSetup(const jsonrpcpp::Parameter& params) {
    const char* const function = "jsonNotificationMessageHandler";
    // Checked ahead of the reading so that a missing key gives a log line and false. SDP and ICE
    // are not demanded, as a message may bring just one of them.
    if (!params.contains(Text::KeyClientID) || !params.contains(Text::KeySessionID) ||
        !params.contains(Text::KeyType)) {
        platform->log(LogLevel::Error, "ModerationModule::%s Invalid notification.\n", function);
        return false;
    }
    ModerationSetupNotificationParm record;
    readMembers([&] {
        record.clientID = textParam(params, Text::KeyClientID);
        record.sessionID = textParam(params, Text::KeySessionID);
        if (params.contains(Text::KeySDP)) {
            record.sdp = textParam(params, Text::KeySDP);
        }
        if (params.contains(Text::KeyICE)) {
            record.ice = textParam(params, Text::KeyICE);
        }
        // With false the type "none" is not known, so a setup that names it ends as Unknown and is
        // refused below.
        record.type = readModerationSessionType(textParam(params, Text::KeyType), false);
    });
    if (record.type == ModerationSessionTypeUnknown) {
        platform->log(LogLevel::Error, "ModerationModule::%s Can't find the parameter of type.\n", function);
        return false;
    }
    if (mModuleFunctionHandler != nullptr) {
        mModuleFunctionHandler->setupNotification(&record);
    }
    return true;
}

void ModerationModule::handleRoleNotify(const jsonrpcpp::Parameter& params) {
    const char* const function = "jsonNotificationMessageHandler";
    // The client and the role are required; the moderator's name may be missing and then stays at
    // its initial value.
    if (!params.contains(Text::KeyClientID) || !params.contains(Text::KeyRole)) {
        return;
    }
    ModerationRoleNotifyNotificationParm record;
    // Kept outside the record, which stores the role in converted form, so that the text can be
    // logged as it was received.
    std::string role;
    readMembers([&] {
        record.clientID = textParam(params, Text::KeyClientID);
        if (params.contains(Text::KeyModeratorName)) {
            record.moderatorName = textParam(params, Text::KeyModeratorName);
        }
        role = textParam(params, Text::KeyRole);
    });
    platform->log(LogLevel::Verbose, "ModerationModule::%s moderator_name=%s\n", function,
                  record.moderatorName.c_str());
    platform->log(LogLevel::Verbose, "ModerationModule::%s rolestr=%s\n", function, role.c_str());
    record.role = readModerationRole(role);
    if (mModuleFunctionHandler != nullptr) {
        mModuleFunctionHandler->roleNotifyNotification(&record);
    }
}

void ModerationModule::handleRequestControl(const jsonrpcpp::Parameter& params) {
    if (!params.contains(Text::KeyClientID)) {
        return;
    }
    ModerationRequestControlNotificationParm record;
    readMembers([&] {
        record.clientID = textParam(params, Text::KeyClientID);
        // Permission and action are both optional, and an absent one leaves the record's initial
        // value for the handler to see. The permission arrives as decimal text, the form control()
        // also sends, so "1" becomes 1.
        if (params.contains(Text::KeyPermission)) {
            record.permission = readDecimalInt32(textParam(params, Text::KeyPermission));
        }
        if (params.contains(Text::KeyAction)) {
            record.action = readModerationRequestedAction(textParam(params, Text::KeyAction));
        }
    });
    if (mModuleFunctionHandler != nullptr) {
        mModuleFunctionHandler->requestControlNotification(&record);
    }
}

void ModerationModule::handlePasswordChangeNotify(const jsonrpcpp::Parameter& params) {
    if (!params.contains(Text::KeyClientID)) {
        return;
    }
    ModerationPasswordChangeNotificationParm record;
    readMembers([&] {
        record.clientID = textParam(params, Text::KeyClientID);
        if (params.contains(Text::KeyPasswordLength)) {
            // The length is read from the JSON value itself, not through textParam as the client
            // id is.
            record.passwordLength = readCount(params.value(Text::KeyPasswordLength));
        }
    });
    // The cast makes the argument match %llu whatever the type of the field, because a variadic
    // call does not convert it to the format's type.
    platform->log(LogLevel::Verbose, "ModerationModule::%s passwordLength = %llu\n", "jsonNotificationMessageHandler",
                  static_cast<unsigned long long>(record.passwordLength));
    if (mModuleFunctionHandler != nullptr) {
        mModuleFunctionHandler->passwordChangeNotification(&record);
    }
}

// Builds the list client by client, each with its sessions in the order received. A missing id,
// name, session list, type or state throws and loses the whole list, while an unknown type or
// state is only logged and its session kept. Two clients, one with three sessions and one with
// none, give two entries, the second with an empty sessions vector.
std::vector<ModerationClientInfo> ModerationModule::readClients(const Json& clients, bool listSync,
                                                                const char* function) const {
    std::vector<ModerationClientInfo> infos;
    // get_ref reads the array in place and throws for another JSON type. An empty array gives an
    // empty list, which is still reported.
    for (const Json& entry : clients.get_ref<const Json::array_t&>()) {
        ModerationClientInfo client;
        client.clientID = textMember(entry, Text::KeyClientID);
        client.clientName = textMember(entry, Text::KeyClientName);
        for (const Json& item : entry.at(Text::KeySessions).get_ref<const Json::array_t&>()) {
            ModerationSessionInfo session;
            session.sessionID = textMember(item, Text::KeySessionID);
            session.sessionType = readModerationSessionType(textMember(item, Text::KeySessionType), listSync);
            if (session.sessionType == ModerationSessionTypeUnknown) {
                platform->log(LogLevel::Error, "ModerationModule::%s not support session type\n", function);
            }
            session.state = readModerationSessionState(textMember(item, Text::KeyState));
            if (session.state == ModerationSessionStateUnknown) {
                platform->log(LogLevel::Error, "ModerationModule::%s not support session state\n", function);
            }
            if (item.contains(Text::KeyAudio)) {
                session.audio = readModerationAudio(textMember(item, Text::KeyAudio));
            } else {
                // A session without an audio member counts as muted in a ListSync answer; in a
                // ListNotify the handler gets a value of its own for this case and can tell it
                // from muted.
                session.audio = listSync ? ModerationAudioMuted : ModerationAudioNotGiven;
            }
            // Position and focus may be absent; the session then keeps its initial values.
            if (item.contains(Text::KeyPosition)) {
                session.position = readModerationEntryPosition(textMember(item, Text::KeyPosition));
            }
            if (item.contains(Text::KeyFocus)) {
                session.focus = readModerationFocus(textMember(item, Text::KeyFocus));
            }
            // Moving saves a copy of the texts; session is made anew for each item, so the emptied
            // one is not used again.
            client.sessions.push_back(std::move(session));
        }
        infos.push_back(std::move(client));
    }
    return infos;
}

}  // namespace wirelesscollaborationprotocol
