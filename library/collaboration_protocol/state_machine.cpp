/*
 * Drives a session by looking up the current state and the incoming event in the table of its role
 * and running the matching action, one event at a time.
 */
#include "library/collaboration_protocol/state_machine.h"

#include "library/collaboration_protocol/platform.h"
#include "library/collaboration_protocol/scope_trace.h"

namespace wirelesscollaborationprotocol {

// Role 0 takes the server table and any other value the client table.
StateMachine::StateMachine(Platform* platform, Protocol* protocol, int role)
    : mState(SessionState::Start),
      mPlatform(platform),
      mProtocol(protocol),
      mRole(role),
      mActionTable(role == 0 ? kServerActionTable : kClientActionTable),
      mActionCount(kActionCount) {}

bool StateMachine::setEvent(int event, std::shared_ptr<jsonrpcpp::Entity> message) {
    const ScopeTrace scope(mPlatform, "StateMachine", "setEvent");
    if (mActionTable == nullptr) {
        return false;
    }
    mPlatform->log(LogLevel::Verbose, "StateMachine::%s state = %d\n", "setEvent", static_cast<int>(mState));
    mPlatform->log(LogLevel::Verbose, "StateMachine::%s event = %d\n", "setEvent", event);
    bool result = true;
    {
        // Held while the action runs and not recursive, so an action or a handler it calls must
        // not call setEvent on this machine from the same thread.
        std::lock_guard<std::mutex> lock(mMutex);
        for (std::int32_t row = 0; row < mActionCount; ++row) {
            const StateMachineRow& entry = mActionTable[row];
            if (entry.state != mState || entry.event != event) {
                continue;
            }
            mPlatform->log(LogLevel::Verbose, "StateMachine::%s find action\n", "setEvent");
            if (entry.action(mProtocol, this, message) != 1) {
                mPlatform->log(LogLevel::Error, "StateMachine::%s action function fail\n", "setEvent");
                result = false;
            }
            // Needed because the action may have changed mState: AuthenticationSync with Success
            // moves to AuthenticationVerify, whose Success row comes later and would run too.
            break;
        }
    }
    return result;
}

}  // namespace wirelesscollaborationprotocol
