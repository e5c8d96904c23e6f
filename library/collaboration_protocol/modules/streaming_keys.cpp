/*
 * Defines the texts that the Streaming module writes into its JSON-RPC messages and looks for in
 * received ones. The module compares method names and the "OK" result exactly, so a change of case
 * here changes the protocol. The strings are constructed during static initialization, so
 * initializers in other source files must not read them. The header must stay included: its extern
 * declarations give these const objects external linkage, which they would otherwise lack.
 */
#include "library/collaboration_protocol/modules/streaming_keys.h"

namespace wirelesscollaborationprotocol::StreamingText {

// Each method name below starts with this text and a dot.
const std::string ModuleName = "Streaming";

// Open, Close, Start, Stop and Control are requests, and their answers are told apart by these
// names.
const std::string MethodOpen = "Streaming.Open";
const std::string MethodClose = "Streaming.Close";
const std::string MethodStart = "Streaming.Start";
const std::string MethodStop = "Streaming.Stop";
const std::string MethodControl = "Streaming.Control";
// Setup and the three names after it are used for notifications, which get no answer.
const std::string MethodSetup = "Streaming.Setup";
const std::string MethodRequestSetup = "Streaming.RequestSetup";
const std::string MethodRequestControl = "Streaming.RequestControl";
const std::string MethodStateNotify = "Streaming.StateNotify";

const std::string KeySessionID = "SessionID";
const std::string KeyClientID = "ClientID";
const std::string KeyType = "Type";
const std::string KeyFocus = "Focus";
const std::string KeyPosition = "Position";
const std::string KeyAction = "Action";
const std::string KeyFileIndex = "FileIndex";
// Goes with FileIndex, or alone when a seek or volume action needs a value.
const std::string KeyFileMatrix = "FileMatrix";
const std::string KeySDP = "SDP";
const std::string KeyICE = "ICE";
const std::string KeyIsAccept = "IsAccept";
const std::string KeyIsSupportFileSharing = "IsSupportFileSharing";
const std::string KeySupportFileType = "SupportFileType";
const std::string KeyState = "State";
const std::string KeyReason = "Reason";
const std::string KeyValue = "Value";
const std::string KeyTime = "Time";

const std::string TypeScreen = "screen";
const std::string TypeWindow = "window";
const std::string TypeMedia = "media";
const std::string TypeFile = "file";
const std::string TypeText = "text";
const std::string TypeCamera = "camera";
const std::string TypeBinary = "binary";
const std::string TypeAny2Any = "any2any";
const std::string TypeVideo = "video";

// Numbered positions are sent as texts, so that "auto" fits the same member.
const std::string Position0 = "0";
const std::string Position1 = "1";
const std::string Position2 = "2";
const std::string Position3 = "3";
const std::string PositionAuto = "auto";

const std::string ActionPause = "pause";
const std::string ActionResume = "resume";
const std::string ActionMute = "mute";
const std::string ActionUnmute = "unmute";
const std::string ActionStopAll = "stopAll";
const std::string ActionSeek = "seek";
const std::string ActionVolume = "volume";

const std::string StatePlaying = "playing";
const std::string StatePaused = "paused";
const std::string StateStopped = "stopped";
const std::string StateMute = "mute";
const std::string StateUnmute = "unmute";
const std::string StateSeek = "seek";
const std::string StateVolume = "volume";

const std::string ReasonRequestFail = "RequestFail";
const std::string ReasonMuteIsOn = "MuteIsOn";

const std::string FileTypeBmp = "bmp";
const std::string FileTypeGif = "gif";
const std::string FileTypeJpeg = "jpeg";
const std::string FileTypePng = "png";
const std::string FileTypeTiff = "tiff";

const std::string ResultOK = "OK";

}  // namespace wirelesscollaborationprotocol::StreamingText
