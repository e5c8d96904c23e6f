#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Enumerations and records of the Streaming module. A record lives on the module's stack for the
// length of one handler call; the handler copies what it keeps. Identifier fields hold the
// decimal texts exactly as received; texts absent from a message stay empty.
namespace wirelesscollaborationprotocol {

// "Type". 0: not given (only in a server-side Start record).
enum StreamingType : std::int32_t {
    StreamingTypeNone = 0,
    StreamingTypeScreen = 1,
    StreamingTypeWindow = 2,
    StreamingTypeMedia = 3,
    StreamingTypeFile = 4,
    StreamingTypeText = 5,
    StreamingTypeCamera = 6,
    StreamingTypeBinary = 7,
    StreamingTypeAny2Any = 8,
    StreamingTypeVideo = 9,
};

// "Position": "0" to "3" and "auto"; 5 when absent or unknown.
enum StreamingPosition : std::int32_t {
    StreamingPosition0 = 0,
    StreamingPosition1 = 1,
    StreamingPosition2 = 2,
    StreamingPosition3 = 3,
    StreamingPositionAuto = 4,
    StreamingPositionNone = 5,
};

// "Action". 5: none (a control request without an action).
enum StreamingAction : std::int32_t {
    StreamingActionPause = 0,
    StreamingActionResume = 1,
    StreamingActionMute = 2,
    StreamingActionUnmute = 3,
    StreamingActionStopAll = 4,
    StreamingActionNone = 5,
    StreamingActionSeek = 6,
    StreamingActionVolume = 7,
};

// "State" of "Streaming.StateNotify".
enum StreamingState : std::int32_t {
    StreamingStatePlaying = 0,
    StreamingStatePaused = 1,
    StreamingStateStopped = 2,
    StreamingStateMute = 3,
    StreamingStateUnmute = 4,
    StreamingStateNone = 5,
    StreamingStateSeek = 6,
    StreamingStateVolume = 7,
};

// "Reason" of "Streaming.StateNotify".
enum StreamingReason : std::int32_t {
    StreamingReasonRequestFail = 0,
    StreamingReasonMuteIsOn = 1,
    StreamingReasonNone = 2,
};

// "Focus" where a record may lack it (it travels as a JSON boolean).
enum StreamingFocus : std::int32_t {
    StreamingFocusFalse = 0,
    StreamingFocusTrue = 1,
    StreamingFocusNone = 2,
};

// Client role: answers and notifications.

struct StreamingOpenResponseParm {
    std::int32_t id = 0;
    std::string clientID;
    bool isAccept = true;
    bool isSupportFileSharing = false;
    std::vector<std::string> supportFileType;
};

struct StreamingCloseResponseParm {
    std::int32_t id = 0;
    std::string clientID;
};

// The answer to "Streaming.Start", "Streaming.Stop" or "Streaming.Control".
struct StreamingResultResponseParm {
    std::int32_t id = 0;
    std::string sessionID;  // of the request that the answer answers
    bool ok = false;        // the result was the text "OK"
};

struct StreamingSetupNotificationParm {
    std::string clientID;
    std::string sessionID;
    std::string sdp;
    std::string ice;
    std::int32_t type = StreamingTypeNone;
};

struct StreamingRequestControlNotificationParm {
    std::string clientID;
    std::string sessionID;
    std::int32_t action = StreamingActionNone;
};

struct StreamingStateNotifyNotificationParm {
    std::string clientID;
    std::string sessionID;
    std::int32_t state = StreamingStateNone;
    std::int32_t focus = StreamingFocusNone;
    std::int32_t position = StreamingPositionNone;
    std::int32_t reason = StreamingReasonNone;
    std::string value;
};

// Server role: accepted requests.

struct StreamingOpenRequestParm {
    std::int32_t id = 0;
    std::string sessionID;
};

struct StreamingCloseRequestParm {
    std::int32_t id = 0;
    std::string sessionID;
};

struct StreamingStartRequestParm {
    std::int32_t id = 0;
    std::string sessionID;
    bool focus = false;  // false when the request has no "Focus"
    std::int32_t position = StreamingPositionNone;
    std::int32_t type = StreamingTypeNone;
};

struct StreamingStopRequestParm {
    std::int32_t id = 0;
    std::string sessionID;
};

struct StreamingControlRequestParm {
    std::int32_t id = 0;
    std::string sessionID;
    std::int32_t action = StreamingActionNone;
    std::int32_t focus = StreamingFocusNone;
    std::int32_t position = StreamingPositionNone;
    std::string fileIndex = "-1";
    std::string fileMatrix;
};

}  // namespace wirelesscollaborationprotocol
