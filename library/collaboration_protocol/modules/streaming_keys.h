#pragma once

#include <string>

// Method names, keys and values of the Streaming module, one constant per use: a text that
// serves in two roles (an action and a state of the same name) is two constants.
namespace wirelesscollaborationprotocol::StreamingText {

extern const std::string ModuleName;  // "Streaming"

extern const std::string MethodOpen;
extern const std::string MethodClose;
extern const std::string MethodStart;
extern const std::string MethodStop;
extern const std::string MethodControl;
extern const std::string MethodSetup;
extern const std::string MethodRequestSetup;
extern const std::string MethodRequestControl;
extern const std::string MethodStateNotify;

extern const std::string KeySessionID;
extern const std::string KeyClientID;
extern const std::string KeyType;
extern const std::string KeyFocus;
extern const std::string KeyPosition;
extern const std::string KeyAction;
extern const std::string KeyFileIndex;
extern const std::string KeyFileMatrix;
extern const std::string KeySDP;
extern const std::string KeyICE;
extern const std::string KeyIsAccept;
extern const std::string KeyIsSupportFileSharing;
extern const std::string KeySupportFileType;
extern const std::string KeyState;
extern const std::string KeyReason;
extern const std::string KeyValue;
extern const std::string KeyTime;  // carried by no message of the family

extern const std::string TypeScreen;
extern const std::string TypeWindow;
extern const std::string TypeMedia;
extern const std::string TypeFile;
extern const std::string TypeText;
extern const std::string TypeCamera;
extern const std::string TypeBinary;
extern const std::string TypeAny2Any;
extern const std::string TypeVideo;

extern const std::string Position0;
extern const std::string Position1;
extern const std::string Position2;
extern const std::string Position3;
extern const std::string PositionAuto;

extern const std::string ActionPause;
extern const std::string ActionResume;
extern const std::string ActionMute;
extern const std::string ActionUnmute;
extern const std::string ActionStopAll;
extern const std::string ActionSeek;
extern const std::string ActionVolume;

extern const std::string StatePlaying;
extern const std::string StatePaused;
extern const std::string StateStopped;
extern const std::string StateMute;
extern const std::string StateUnmute;
extern const std::string StateSeek;
extern const std::string StateVolume;

extern const std::string ReasonRequestFail;
extern const std::string ReasonMuteIsOn;

// File types of "SupportFileType"; received texts are passed on as they are.
extern const std::string FileTypeBmp;
extern const std::string FileTypeGif;
extern const std::string FileTypeJpeg;
extern const std::string FileTypePng;
extern const std::string FileTypeTiff;

extern const std::string ResultOK;  // "OK"

}  // namespace wirelesscollaborationprotocol::StreamingText
