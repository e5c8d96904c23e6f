#pragma once

#include <cstdint>
#include <string>

#include "library/collaboration_protocol/modules/moderation_records.h"

// Wire texts of the Moderation enumerations, both ways. Each reading names the messages it
// serves, since they differ in what they recognise.
namespace wirelesscollaborationprotocol {

// Writing: the text of the value, null when it has none (the caller refuses or leaves the key out).
const std::string* moderationRoleText(std::int32_t role);                // 0 to 2
const std::string* moderationActionText(std::int32_t action);            // 0 to 10
const std::string& moderationFocusText(std::int32_t focus);              // "none" for all but 0 and 1
const std::string* moderationPositionText(std::int32_t position);        // 0 to 4
const std::string* moderationSessionTypeText(std::int32_t sessionType);  // 1 to 9

// "Role" of "Moderation.RoleNotify" and a server-side "Moderation.RoleChange".
std::int32_t readModerationRole(const std::string& text);  // ModerationRoleUnknown
// "Status" of the answer to the request method; each answer knows only its own texts.
std::int32_t readModerationStatus(const std::string& requestMethod, const std::string& text);
// "LoginType" of a Start answer: "password" 1, every other text 0.
std::int32_t readModerationStartLoginType(const std::string& text);
// "LoginType" of a server-side "Moderation.PasswordChange": "none" 0, every other text 1.
std::int32_t readModerationRequestedLoginType(const std::string& text);
// "Action" of "Moderation.RequestControl": stop, disconnect, lock and unlock only.
std::int32_t readModerationRequestedAction(const std::string& text);  // ModerationActionNone
// "Action" of a server-side "Moderation.Control": all eleven.
std::int32_t readModerationAction(const std::string& text);  // ModerationActionNone
std::int32_t readModerationFocus(const std::string& text);   // ModerationFocusNone
// "Position" of a session entry: "0" to "3", every other text 4 ("auto").
std::int32_t readModerationEntryPosition(const std::string& text);
// "Position" of a server-side "Moderation.Control": "0" to "3" and "auto".
std::int32_t readModerationPosition(const std::string& text);  // ModerationPositionNone
// "Type" of "Moderation.Setup" and "SessionType" of a list: the texts of 1 to 9, and "none" (0)
// where noneKnown (a ListSync answer).
std::int32_t readModerationSessionType(const std::string& text, bool noneKnown);  // ModerationSessionTypeUnknown
std::int32_t readModerationSessionState(const std::string& text);                 // ModerationSessionStateUnknown
// "Audio": "mute" 1, every other text 0.
std::int32_t readModerationAudio(const std::string& text);

}  // namespace wirelesscollaborationprotocol
