/*
 * Defines the texts that moderation messages are made of: method names, member keys and the values
 * that go with them. They are protocol texts, so changing one changes what is sent to or expected
 * from the peer. The same text can occur in several groups and gets its meaning from the key it
 * stands under. The strings are built during static initialisation, so static initialisers in
 * other source files cannot rely on them being ready.
 */
#include "library/collaboration_protocol/modules/moderation_keys.h"

namespace wirelesscollaborationprotocol::ModerationText {

// The method names below begin with this text and a dot, the form by which the engine routes a
// message to its module. Changing the name means changing them as well.
const std::string ModuleName = "Moderation";

const std::string MethodOpen = "Moderation.Open";
const std::string MethodClose = "Moderation.Close";
const std::string MethodStart = "Moderation.Start";
const std::string MethodStop = "Moderation.Stop";
const std::string MethodRoleChange = "Moderation.RoleChange";
const std::string MethodListSync = "Moderation.ListSync";
const std::string MethodControl = "Moderation.Control";
const std::string MethodPasswordChange = "Moderation.PasswordChange";
const std::string MethodSetup = "Moderation.Setup";
const std::string MethodListNotify = "Moderation.ListNotify";
const std::string MethodRoleNotify = "Moderation.RoleNotify";
const std::string MethodRequestControl = "Moderation.RequestControl";
// Same text as MethodPasswordChange, so the method name cannot tell the two apart. The parser does
// so by the id: with one the message is a Request, without one a Notification.
const std::string MethodPasswordChangeNotify = "Moderation.PasswordChange";

const std::string KeyClientID = "ClientID";
const std::string KeyStatus = "Status";
const std::string KeyLoginType = "LoginType";
const std::string KeyPasswordLength = "PasswordLength";
const std::string KeyRole = "Role";
const std::string KeyModeratorName = "ModeratorName";
// This key, KeyPassword and KeyNewPassword are spelled out again in the secret list of
// message_log_mask.cpp. If one is renamed only here, its value appears unmasked in logged
// messages.
const std::string KeyVerificationOfPinHash = "VerificationOfPinHash";
const std::string KeyVerificationOfNone = "VerificationOfNone";
const std::string KeyPresenterID = "PresenterID";
const std::string KeyClients = "Clients";
const std::string KeyClientName = "ClientName";
const std::string KeySessions = "Sessions";
const std::string KeySessionID = "SessionID";
const std::string KeySessionType = "SessionType";
const std::string KeyType = "Type";
const std::string KeySDP = "SDP";
const std::string KeyICE = "ICE";
const std::string KeySupportType = "SupportType";
const std::string KeyAudio = "Audio";
const std::string KeyAction = "Action";
const std::string KeyPosition = "Position";
const std::string KeyFocus = "Focus";
const std::string KeyState = "State";
const std::string KeyPassword = "Password";
const std::string KeyNewPassword = "NewPassword";
const std::string KeyTime = "Time";
const std::string KeyPermission = "Permission";

const std::string RoleAttendee = "attendee";
const std::string RoleModerator = "moderator";
const std::string RolePresenter = "presenter";

const std::string LoginTypeNone = "none";
// Lower case, unlike the member key "Password"; the two texts are not interchangeable in a
// comparison.
const std::string LoginTypePassword = "password";
const std::string VerificationNone = "none";

const std::string StatusSuccess = "success";
const std::string StatusReachLimit = "reach_limit";
const std::string StatusInvalidPassword = "invalid_password";
const std::string StatusSessionStarted = "session_started";
const std::string StatusClientDisconnect = "client_disconnect";
const std::string StatusUnsupportedModule = "unsupported_module";

const std::string ActionPause = "pause";
const std::string ActionResume = "resume";
const std::string ActionMute = "mute";
const std::string ActionUnmute = "unmute";
const std::string ActionStart = "start";
const std::string ActionStop = "stop";
const std::string ActionDisconnect = "disconnect";
// The variants for all clients extend the shorter texts, as "lockall" does "lock", so actions must
// be compared whole and not by prefix.
const std::string ActionDisconnectAll = "disconnectall";
const std::string ActionThumbnail = "thumbnail";
const std::string ActionLock = "lock";
const std::string ActionUnlock = "unlock";
const std::string ActionLockAll = "lockall";
const std::string ActionUnlockAll = "unlockall";

// These are texts and not JSON booleans, which leaves room for the third value "none". Reading a
// JSON true as a string makes the JSON library throw.
const std::string FocusFalse = "false";
const std::string FocusTrue = "true";
const std::string FocusNone = "none";

// Positions are texts too, so that "auto" fits beside the digits; the JSON number 0 does not equal
// "0".
const std::string Position0 = "0";
const std::string Position1 = "1";
const std::string Position2 = "2";
const std::string Position3 = "3";
const std::string PositionAuto = "auto";

const std::string SessionTypeNone = "none";
const std::string SessionTypeScreen = "screen";
const std::string SessionTypeWindow = "window";
const std::string SessionTypeMedia = "media";
const std::string SessionTypeFile = "file";
const std::string SessionTypeText = "text";
const std::string SessionTypeCamera = "camera";
const std::string SessionTypeBinary = "binary";
const std::string SessionTypeAny2Any = "any2any";
const std::string SessionTypeVideo = "video";

// States differ from the actions in spelling: the action is "pause", the state "paused".
const std::string SessionStateOnline = "online";
const std::string SessionStatePlaying = "playing";
const std::string SessionStatePaused = "paused";

// Equal to ActionMute and ActionUnmute in text, so only the key shows whether an action or an
// audio setting is meant.
const std::string AudioMute = "mute";
const std::string AudioUnmute = "unmute";

// Upper case and distinct from StatusSuccess, which is "success"; a check for one does not accept
// the other.
const std::string ResultOK = "OK";

}  // namespace wirelesscollaborationprotocol::ModerationText
