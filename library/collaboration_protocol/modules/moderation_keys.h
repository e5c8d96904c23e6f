#pragma once

#include <string>

// Method names, keys and values of the Moderation module, one constant per use: a text that
// serves in two roles ("Moderation.PasswordChange" as request and as notification, "mute" and
// "unmute" as action and as audio state) is two constants.
namespace wirelesscollaborationprotocol::ModerationText {

extern const std::string ModuleName;  // "Moderation"

extern const std::string MethodOpen;
extern const std::string MethodClose;
extern const std::string MethodStart;
extern const std::string MethodStop;
extern const std::string MethodRoleChange;
extern const std::string MethodListSync;
extern const std::string MethodControl;
extern const std::string MethodPasswordChange;  // the request
extern const std::string MethodSetup;
extern const std::string MethodListNotify;
extern const std::string MethodRoleNotify;
extern const std::string MethodRequestControl;
extern const std::string MethodPasswordChangeNotify;  // the notification of the same name

extern const std::string KeyClientID;
extern const std::string KeyStatus;
extern const std::string KeyLoginType;
extern const std::string KeyPasswordLength;
extern const std::string KeyRole;
extern const std::string KeyModeratorName;
extern const std::string KeyVerificationOfPinHash;
extern const std::string KeyVerificationOfNone;
extern const std::string KeyPresenterID;
extern const std::string KeyClients;
extern const std::string KeyClientName;
extern const std::string KeySessions;
extern const std::string KeySessionID;
extern const std::string KeySessionType;
extern const std::string KeyType;
extern const std::string KeySDP;
extern const std::string KeyICE;
extern const std::string KeySupportType;  // carried by no message of the family
extern const std::string KeyAudio;
extern const std::string KeyAction;
extern const std::string KeyPosition;
extern const std::string KeyFocus;
extern const std::string KeyState;
extern const std::string KeyPassword;
extern const std::string KeyNewPassword;
extern const std::string KeyTime;  // carried by no message of the family
extern const std::string KeyPermission;

extern const std::string RoleAttendee;
extern const std::string RoleModerator;
extern const std::string RolePresenter;

extern const std::string LoginTypeNone;
extern const std::string LoginTypePassword;
extern const std::string VerificationNone;  // the value of "VerificationOfNone"

extern const std::string StatusSuccess;
extern const std::string StatusReachLimit;
extern const std::string StatusInvalidPassword;
extern const std::string StatusSessionStarted;
extern const std::string StatusClientDisconnect;
extern const std::string StatusUnsupportedModule;

extern const std::string ActionPause;
extern const std::string ActionResume;
extern const std::string ActionMute;
extern const std::string ActionUnmute;
extern const std::string ActionStart;
extern const std::string ActionStop;
extern const std::string ActionDisconnect;
extern const std::string ActionDisconnectAll;
extern const std::string ActionThumbnail;
extern const std::string ActionLock;
extern const std::string ActionUnlock;
extern const std::string ActionLockAll;    // written or compared by no operation
extern const std::string ActionUnlockAll;  // written or compared by no operation

extern const std::string FocusFalse;
extern const std::string FocusTrue;
extern const std::string FocusNone;

extern const std::string Position0;
extern const std::string Position1;
extern const std::string Position2;
extern const std::string Position3;
extern const std::string PositionAuto;

extern const std::string SessionTypeNone;
extern const std::string SessionTypeScreen;
extern const std::string SessionTypeWindow;
extern const std::string SessionTypeMedia;
extern const std::string SessionTypeFile;
extern const std::string SessionTypeText;
extern const std::string SessionTypeCamera;
extern const std::string SessionTypeBinary;
extern const std::string SessionTypeAny2Any;
extern const std::string SessionTypeVideo;

extern const std::string SessionStateOnline;
extern const std::string SessionStatePlaying;
extern const std::string SessionStatePaused;

extern const std::string AudioMute;
extern const std::string AudioUnmute;  // compared by no operation

extern const std::string ResultOK;  // "OK"

}  // namespace wirelesscollaborationprotocol::ModerationText
