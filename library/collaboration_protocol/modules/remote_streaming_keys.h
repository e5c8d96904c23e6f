#pragma once

#include <string>

// Method names, keys and values of the RemoteStreaming module; separate from the Streaming
// module's constants of the same text.
namespace wirelesscollaborationprotocol::RemoteStreamingText {

extern const std::string ModuleName;  // "RemoteStreaming"

extern const std::string MethodOpen;
extern const std::string MethodClose;
extern const std::string MethodStart;
extern const std::string MethodStop;
extern const std::string MethodControl;  // no operation sends it; its answer is handled
extern const std::string MethodRequestControl;
extern const std::string MethodStateNotify;

extern const std::string KeyClientID;
extern const std::string KeyRemoteID;
extern const std::string KeyStreamingURL;
extern const std::string KeyAction;
extern const std::string KeyState;
extern const std::string KeyTime;  // carried by no message of the family

extern const std::string ActionPause;
extern const std::string ActionResume;

extern const std::string StatePlaying;
extern const std::string StatePaused;
extern const std::string StateStopped;

extern const std::string ResultOK;  // "OK"

}  // namespace wirelesscollaborationprotocol::RemoteStreamingText
