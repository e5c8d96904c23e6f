#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Enumerations and records of the Moderation module. A record lives on the module's stack for
// the length of one handler call; the handler copies what it keeps. Identifier fields hold the
// decimal texts exactly as sent or received; texts absent from a message stay empty.
namespace wirelesscollaborationprotocol {

// "Role". -1: a text that is none of the three.
enum ModerationRole : std::int32_t {
    ModerationRoleUnknown = -1,
    ModerationRoleAttendee = 0,
    ModerationRoleModerator = 1,
    ModerationRolePresenter = 2,
};

enum ModerationLoginType : std::int32_t {
    ModerationLoginTypeNone = 0,
    ModerationLoginTypePassword = 1,
};

// "Status" of an answer; 6 for a text that the answer does not know.
enum ModerationStatus : std::int32_t {
    ModerationStatusSuccess = 0,
    ModerationStatusReachLimit = 1,
    ModerationStatusInvalidPassword = 2,
    ModerationStatusSessionStarted = 3,
    ModerationStatusClientDisconnect = 4,
    ModerationStatusUnsupportedModule = 5,
    ModerationStatusUnknown = 6,
};

enum ModerationAction : std::int32_t {
    ModerationActionPause = 0,
    ModerationActionResume = 1,
    ModerationActionMute = 2,
    ModerationActionUnmute = 3,
    ModerationActionStart = 4,
    ModerationActionStop = 5,
    ModerationActionDisconnect = 6,
    ModerationActionDisconnectAll = 7,
    ModerationActionThumbnail = 8,
    ModerationActionLock = 9,
    ModerationActionUnlock = 10,
    ModerationActionNone = 11,
};

// "Focus" travels as the text "false", "true" or "none".
enum ModerationFocus : std::int32_t {
    ModerationFocusFalse = 0,
    ModerationFocusTrue = 1,
    ModerationFocusNone = 2,
};

enum ModerationPosition : std::int32_t {
    ModerationPosition0 = 0,
    ModerationPosition1 = 1,
    ModerationPosition2 = 2,
    ModerationPosition3 = 3,
    ModerationPositionAuto = 4,
    ModerationPositionNone = 5,
};

// The values 1 to 9 are those of StreamingType. -1: a text that the list does not know.
enum ModerationSessionType : std::int32_t {
    ModerationSessionTypeUnknown = -1,
    ModerationSessionTypeNone = 0,
    ModerationSessionTypeScreen = 1,
    ModerationSessionTypeWindow = 2,
    ModerationSessionTypeMedia = 3,
    ModerationSessionTypeFile = 4,
    ModerationSessionTypeText = 5,
    ModerationSessionTypeCamera = 6,
    ModerationSessionTypeBinary = 7,
    ModerationSessionTypeAny2Any = 8,
    ModerationSessionTypeVideo = 9,
};

// -1: a text that is none of the three.
enum ModerationSessionState : std::int32_t {
    ModerationSessionStateUnknown = -1,
    ModerationSessionStateOnline = 0,
    ModerationSessionStatePlaying = 1,
    ModerationSessionStatePaused = 2,
};

enum ModerationAudio : std::int32_t {
    ModerationAudioNotMuted = 0,
    ModerationAudioMuted = 1,
    ModerationAudioNotGiven = 2,
};

// One stream of a participant.
struct ModerationSessionInfo {
    std::string sessionID;
    std::int32_t sessionType = ModerationSessionTypeUnknown;
    std::int32_t state = ModerationSessionStateUnknown;
    std::int32_t audio = ModerationAudioNotGiven;
    std::int32_t focus = ModerationFocusNone;
    std::int32_t position = ModerationPositionNone;
};

// One participant of a moderation list.
struct ModerationClientInfo {
    std::string clientName;
    std::string clientID;
    std::vector<ModerationSessionInfo> sessions;
};

// Client role: answers and notifications. The ids of an answer are those of its request, except
// the clientID of a Close answer.

struct ModerationOpenResponseParm {
    std::int32_t id = 0;
    std::string clientID;
    std::int32_t status = ModerationStatusUnknown;
};

struct ModerationCloseResponseParm {
    std::int32_t id = 0;
    std::string clientID;
};

struct ModerationStartResponseParm {
    std::int32_t id = 0;
    std::string clientID;
    std::int32_t loginType = ModerationLoginTypeNone;
    std::uint64_t passwordLength = 0;  // meaningful only for the login type password
};

struct ModerationStopResponseParm {
    std::int32_t id = 0;
    std::string clientID;
    bool ok = false;  // the result was the text "OK"
};

// The answer to "Moderation.RoleChange" or "Moderation.PasswordChange".
struct ModerationStatusResponseParm {
    std::int32_t id = 0;
    std::string clientID;
    std::int32_t status = ModerationStatusUnknown;
};

struct ModerationControlResponseParm {
    std::int32_t id = 0;
    std::string clientID;
    std::string presenterID;
    std::string sessionID;
    std::int32_t status = ModerationStatusUnknown;
};

struct ModerationListSyncResponseParm {
    std::int32_t id = 0;
    std::vector<ModerationClientInfo> clients;
};

struct ModerationSetupNotificationParm {
    std::string clientID;
    std::string sessionID;
    std::string sdp;
    std::string ice;
    std::int32_t type = ModerationSessionTypeUnknown;  // 1 to 9 once accepted
};

struct ModerationListNotifyNotificationParm {
    std::vector<ModerationClientInfo> clients;
};

struct ModerationRoleNotifyNotificationParm {
    std::string clientID;
    std::int32_t role = ModerationRoleUnknown;
    std::string moderatorName;
};

struct ModerationRequestControlNotificationParm {
    std::string clientID;
    std::int32_t action = ModerationActionNone;  // 5, 6, 9, 10 or 11
    std::int32_t permission = 0;
};

struct ModerationPasswordChangeNotificationParm {
    std::string clientID;
    std::uint64_t passwordLength = 0;  // 0 when not given
};

// Server role: the latest request of each method.

struct ModerationOpenRequestParm {
    std::int32_t id = 0;
    std::string clientID;
};

struct ModerationCloseRequestParm {
    std::int32_t id = 0;
    std::string clientID;
};

struct ModerationStartRequestParm {
    std::int32_t id = 0;
    std::string clientID;
};

struct ModerationStopRequestParm {
    std::int32_t id = 0;
    std::string clientID;
};

struct ModerationListSyncRequestParm {
    std::int32_t id = 0;
    std::string clientID;
};

struct ModerationRoleChangeRequestParm {
    std::int32_t id = 0;
    std::string clientID;
    std::int32_t role = ModerationRoleUnknown;
    std::string verificationOfNone;
    std::string verificationOfPinHash;
};

struct ModerationControlRequestParm {
    std::int32_t id = 0;
    std::string clientID;  // the request's "ClientID" when it has one
    std::string presenterID;
    std::string sessionID;
    std::int32_t action = ModerationActionNone;
    std::int32_t position = ModerationPositionNone;
    std::int32_t focus = ModerationFocusNone;
    std::int32_t permission = 0;
};

struct ModerationPasswordChangeRequestParm {
    std::int32_t id = 0;
    std::string clientID;
    std::int32_t loginType = ModerationLoginTypePassword;
    std::string password;
    std::string newPassword;
};

}  // namespace wirelesscollaborationprotocol
