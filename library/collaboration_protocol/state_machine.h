#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "library/collaboration_protocol/jsonrpc/entity.h"

namespace wirelesscollaborationprotocol {

class Platform;
class Protocol;
class StateMachine;

namespace SessionState {
enum : std::int32_t {
    Start = 0,
    ConnectionInit = 1,
    AuthenticationOpen = 2,
    AuthenticationSync = 3,
    AuthenticationVerify = 4,
    Connect = 5,
    Work = 6,
    Disconnect = 7,
    End = 8,
};
}  // namespace SessionState

namespace SessionEvent {
enum : std::int32_t {
    Init = 0,
    Success = 1,
    Failure = 2,
    NeedAuthentication = 3,
    NoneAuthentication = 4,
    Accept = 5,
    Reject = 6,
    Disconnect = 7,
};
}  // namespace SessionEvent

// An action sets the next state itself; 1 for done, 0 for failed (the state then stays).
using StateMachineAction = std::int32_t (*)(Protocol* protocol, StateMachine* machine,
                                            std::shared_ptr<jsonrpcpp::Entity> message);

struct StateMachineRow {
    std::int32_t state;
    std::int32_t event;
    StateMachineAction action;
};

// Follows one session from the opening of the link to its end. Each role has a table of rows
// (state, event, action); both list the same pairs in the same order.
class StateMachine {
public:
    static constexpr std::int32_t kActionCount = 16;

    StateMachine(Platform* platform, Protocol* protocol, int role);

    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // Runs the action of the row for the current state and the event, under the mutex. True
    // when no row matches (the event is ignored) or the action succeeded.
    bool setEvent(int event, std::shared_ptr<jsonrpcpp::Entity> message);

    // The current state, written only by actions (under the mutex) and read by anyone.
    std::atomic<std::int32_t> mState;

private:
    Platform* mPlatform;
    Protocol* mProtocol;
    std::int32_t mRole;
    std::mutex mMutex;
    const StateMachineRow* mActionTable;
    std::int32_t mActionCount;
};

// The two tables, kActionCount rows each.
extern const StateMachineRow kClientActionTable[StateMachine::kActionCount];
extern const StateMachineRow kServerActionTable[StateMachine::kActionCount];

}  // namespace wirelesscollaborationprotocol
