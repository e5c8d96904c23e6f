#pragma once

#include <cstdint>
#include <string>

// Enumerations and records of the RemoteStreaming module. A record lives on the module's stack
// for the length of one handler call; identifier fields hold the decimal texts as received.
namespace wirelesscollaborationprotocol {

// "Action" of "RemoteStreaming.RequestControl" and "RemoteStreaming.Control".
enum RemoteStreamingAction : std::int32_t {
    RemoteStreamingActionPause = 0,
    RemoteStreamingActionResume = 1,
    RemoteStreamingActionNone = 2,
};

// "State" of "RemoteStreaming.StateNotify".
enum RemoteStreamingState : std::int32_t {
    RemoteStreamingStatePlaying = 0,
    RemoteStreamingStatePaused = 1,
    RemoteStreamingStateStopped = 2,
    RemoteStreamingStateNone = 3,
};

// Client role: answers and notifications.

struct RemoteStreamingOpenResponseParm {
    std::int32_t id = 0;
    std::string remoteID;
};

struct RemoteStreamingCloseResponseParm {
    std::int32_t id = 0;
    std::string clientID;
    std::string remoteID;
};

// The ids are those of the request; result is true exactly when the answer held "StreamingURL".
struct RemoteStreamingStartResponseParm {
    std::int32_t id = 0;
    std::string clientID;
    std::string remoteID;
    std::string streamingURL;
    bool result = false;
};

// The answer to "RemoteStreaming.Stop" or "RemoteStreaming.Control", with the request's ids.
struct RemoteStreamingResultResponseParm {
    std::int32_t id = 0;
    std::string clientID;
    std::string remoteID;
    bool ok = false;  // the result was the text "OK"
};

// value: the RemoteStreamingAction of a request for control, or the RemoteStreamingState of a
// state notification.
struct RemoteStreamingNotificationParm {
    std::string clientID;
    std::string remoteID;
    std::int32_t value = 0;
};

// Server role: the latest request of each method.

struct RemoteStreamingOpenRequestParm {
    std::int32_t id = 0;
    std::string clientID;
};

struct RemoteStreamingCloseRequestParm {
    std::int32_t id = 0;
    std::string clientID;
    std::string remoteID;
};

struct RemoteStreamingStartRequestParm {
    std::int32_t id = 0;
    std::string clientID;
    std::string remoteID;
};

struct RemoteStreamingStopRequestParm {
    std::int32_t id = 0;
    std::string clientID;
    std::string remoteID;
};

struct RemoteStreamingControlRequestParm {
    std::int32_t id = 0;
    std::string clientID;
    std::string remoteID;
    std::int32_t action = RemoteStreamingActionNone;
};

}  // namespace wirelesscollaborationprotocol
