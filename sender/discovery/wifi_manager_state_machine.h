#pragma once

#include "sender/session/condition.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace Sender {

class WifiManager;
class WifiManagerStateMachine;

enum class WifiManagerState : std::int32_t {
    Init = 0,            // created, nothing known yet
    CheckWifiState = 1,  // the system state is being read
    PowerOff = 2,        // radio off or adapter not ready
    Disconnect = 3,      // radio on, not connected
    Connecting = 4,      // a connection is being made, by this program or by the system
    Connected = 5,       // connected to some network
    None = 6,            // ends the action table; never a current state
};

enum class WifiManagerEvent : std::int32_t {
    Check = 0,
    PowerOff = 1,
    PowerOn = 2,
    Disconnected = 3,
    Connecting = 4,
    Connected = 5,
    ConnectByManager = 6,
    ConnectFail = 7,
    DisconnectByManager = 8,
    Retry = 9,
    None = 10,  // discarded
};

// One row of the action table.
struct WifiManagerActionEntry {
    WifiManagerState state;
    WifiManagerEvent event;
    bool (*action)(WifiManagerStateMachine* machine, const WifiManagerActionEntry* table, WifiManagerState current);
};

// Follows the system's Wi-Fi state and carries out the Wi-Fi manager's connection and
// disconnection requests, one event at a time on a thread of its own. Each (state, event) pair is
// looked up in a fixed action table; a pair without a row is logged and the event is lost.
class WifiManagerStateMachine {
public:
    using State = WifiManagerState;
    using Event = WifiManagerEvent;

    // `owner` gives the target SSID and the WLAN controller; it outlives the machine.
    explicit WifiManagerStateMachine(WifiManager* owner);
    // Stops the thread if it still runs.
    ~WifiManagerStateMachine();
    WifiManagerStateMachine(const WifiManagerStateMachine&) = delete;
    WifiManagerStateMachine& operator=(const WifiManagerStateMachine&) = delete;

    // False when the thread exists already.
    bool start();
    // Joins the thread and drops the queued events. Never call it from an action.
    bool stop();
    // Queues the event behind those waiting; any thread, also an action.
    bool setEvent(Event event);
    void setState(State state);
    State getState() const;
    // Waits until every queued event has been handled; false when `limit` ran out first.
    bool waitForIdle(std::chrono::milliseconds limit);

private:
    static const WifiManagerActionEntry kActionTable[];

    static bool action_Init_Check(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_CheckWifiState_Check(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_CheckWifiState_PowerOff(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_CheckWifiState_Disconnected(WifiManagerStateMachine* machine, const WifiManagerActionEntry*,
                                                   State);
    static bool action_CheckWifiState_Connecting(WifiManagerStateMachine* machine, const WifiManagerActionEntry*,
                                                 State);
    static bool action_CheckWifiState_Connected(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_PowerOff_Check(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_PowerOff_PowerOn(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_Disconnect_Check(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_Disconnect_PowerOff(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_Disconnect_Connecting(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_Disconnect_Connected(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_Disconnect_ConnectByManager(WifiManagerStateMachine* machine, const WifiManagerActionEntry*,
                                                   State);
    static bool action_Disconnect_DisconnectByManager(WifiManagerStateMachine* machine, const WifiManagerActionEntry*,
                                                      State);
    static bool action_Disconnect_Retry(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_Connecting_Check(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_Connecting_PowerOff(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_Connecting_Connected(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_Connecting_Disconnected(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_Connecting_ConnectByManager(WifiManagerStateMachine* machine, const WifiManagerActionEntry*,
                                                   State);
    static bool action_Connecting_ConnectFail(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_Connecting_DisconnectByManager(WifiManagerStateMachine* machine, const WifiManagerActionEntry*,
                                                      State);
    static bool action_Connected_Check(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_Connected_PowerOff(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_Connected_Disconnectd(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_Connected_Connecting(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_Connected_Connected(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_Connected_ConnectByManager(WifiManagerStateMachine* machine, const WifiManagerActionEntry*,
                                                  State);
    static bool action_Connected_ConnectFail(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_Connected_Retry(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);
    static bool action_Connected_DisconnectByManager(WifiManagerStateMachine* machine, const WifiManagerActionEntry*,
                                                     State);
    static bool action_None_None(WifiManagerStateMachine* machine, const WifiManagerActionEntry*, State);

    void eventHandleTask();
    void handleEvent(Event event);
    bool moveTo(State state);
    // CheckWifiState, then a Check posted.
    bool checkAgain();
    // The system state read and the matching event posted.
    bool checkAction();
    bool connectAction();
    bool disconnectAction();

    std::atomic<State> mCurrentState{State::Init};
    std::deque<Event> mEventQueue;
    std::mutex mEventQueueMutex;
    const WifiManagerActionEntry* mActionTable = nullptr;
    WifiManager* const mOwner;
    std::atomic<bool> mRunning{false};
    std::thread mThread;
    SenderCommon::Condition mWakeUp;
    // With the queue's mutex: an event taken and not yet handled.
    bool mHandling = false;
    std::condition_variable mIdle;
};

}  // namespace Sender
