/*
 * Defines the wire texts of the RemoteStreaming messages, one object each for all files that
 * include the header. Their own namespace lets names such as ModuleName and KeyClientID exist
 * beside those of RemoteControlText without clashing at link time.
 */
#include "library/collaboration_protocol/modules/remote_streaming_keys.h"

namespace wirelesscollaborationprotocol::RemoteStreamingText {

const std::string ModuleName = "RemoteStreaming";

const std::string MethodOpen = "RemoteStreaming.Open";
const std::string MethodClose = "RemoteStreaming.Close";
const std::string MethodStart = "RemoteStreaming.Start";
const std::string MethodStop = "RemoteStreaming.Stop";
const std::string MethodControl = "RemoteStreaming.Control";
const std::string MethodRequestControl = "RemoteStreaming.RequestControl";
const std::string MethodStateNotify = "RemoteStreaming.StateNotify";

const std::string KeyClientID = "ClientID";
const std::string KeyRemoteID = "RemoteID";
const std::string KeyStreamingURL = "StreamingURL";
const std::string KeyAction = "Action";
const std::string KeyState = "State";
const std::string KeyTime = "Time";

// Actions and states are separate vocabularies: "pause" is an action while "paused" is a state, so
// one never compares equal to the other.
const std::string ActionPause = "pause";
const std::string ActionResume = "resume";

const std::string StatePlaying = "playing";
const std::string StatePaused = "paused";
const std::string StateStopped = "stopped";

const std::string ResultOK = "OK";

}  // namespace wirelesscollaborationprotocol::RemoteStreamingText
