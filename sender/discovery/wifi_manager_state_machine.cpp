/*
 * Handles Wi-Fi events one at a time on a thread of its own, choosing what to do from a table of
 * state, event and action. setEvent puts events in a queue; eventHandleTask takes them out in
 * order and handleEvent runs the matching action, which moves the state, calls the controller or
 * queues a follow-up event. The outcome of a connection attempt comes back as later events, posted
 * by the WifiManager that owns the machine. Events queued before start wait for the thread, and
 * stop discards those still unhandled.
 */
#include "sender/discovery/wifi_manager_state_machine.h"

#include "sender/discovery/wifi_manager.h"
#include "sender/platform/wifi_device_controller.h"

#include <QDebug>

namespace Sender {

namespace {

using State = WifiManagerState;
using Event = WifiManagerEvent;

// Logs an action's name with "++" on entry and "--" on exit.
class ActionTrace {
public:
    // Keeps the pointer without copying the text, so the name must outlive the object; the actions
    // pass string literals. The destructor writes the exit line on whichever path the action
    // returns.
    explicit ActionTrace(const char* name) : mName(name) {
        qDebug().noquote() << "WifiManagerStateMachine::" << mName << "++";
    }
    ~ActionTrace() { qDebug().noquote() << "WifiManagerStateMachine::" << mName << "--"; }
    ActionTrace(const ActionTrace&) = delete;
    ActionTrace& operator=(const ActionTrace&) = delete;

private:
    const char* mName;
};

int valueOf(State state) {
    return static_cast<int>(state);
}
int valueOf(Event event) {
    return static_cast<int>(event);
}

}  // namespace

using Machine = WifiManagerStateMachine;
using Entry = WifiManagerActionEntry;

// The first row that matches is taken; the None row ends the table.
const WifiManagerActionEntry WifiManagerStateMachine::kActionTable[] = {
    {State::Init, Event::Check, &Machine::action_Init_Check},
    {State::CheckWifiState, Event::Check, &Machine::action_CheckWifiState_Check},
    {State::CheckWifiState, Event::PowerOff, &Machine::action_CheckWifiState_PowerOff},
    {State::CheckWifiState, Event::Disconnected, &Machine::action_CheckWifiState_Disconnected},
    {State::CheckWifiState, Event::Connecting, &Machine::action_CheckWifiState_Connecting},
    {State::CheckWifiState, Event::Connected, &Machine::action_CheckWifiState_Connected},
    {State::PowerOff, Event::Check, &Machine::action_PowerOff_Check},
    {State::PowerOff, Event::PowerOn, &Machine::action_PowerOff_PowerOn},
    {State::Disconnect, Event::Check, &Machine::action_Disconnect_Check},
    {State::Disconnect, Event::PowerOff, &Machine::action_Disconnect_PowerOff},
    {State::Disconnect, Event::Connecting, &Machine::action_Disconnect_Connecting},
    {State::Disconnect, Event::Connected, &Machine::action_Disconnect_Connected},
    {State::Disconnect, Event::ConnectByManager, &Machine::action_Disconnect_ConnectByManager},
    {State::Disconnect, Event::DisconnectByManager, &Machine::action_Disconnect_DisconnectByManager},
    {State::Disconnect, Event::Retry, &Machine::action_Disconnect_Retry},
    {State::Connecting, Event::Check, &Machine::action_Connecting_Check},
    {State::Connecting, Event::PowerOff, &Machine::action_Connecting_PowerOff},
    {State::Connecting, Event::Connected, &Machine::action_Connecting_Connected},
    {State::Connecting, Event::Disconnected, &Machine::action_Connecting_Disconnected},
    {State::Connecting, Event::ConnectByManager, &Machine::action_Connecting_ConnectByManager},
    {State::Connecting, Event::ConnectFail, &Machine::action_Connecting_ConnectFail},
    {State::Connecting, Event::DisconnectByManager, &Machine::action_Connecting_DisconnectByManager},
    {State::Connected, Event::Check, &Machine::action_Connected_Check},
    {State::Connected, Event::PowerOff, &Machine::action_Connected_PowerOff},
    {State::Connected, Event::Disconnected, &Machine::action_Connected_Disconnectd},
    {State::Connected, Event::Connecting, &Machine::action_Connected_Connecting},
    {State::Connected, Event::Connected, &Machine::action_Connected_Connected},
    {State::Connected, Event::ConnectByManager, &Machine::action_Connected_ConnectByManager},
    // An attempt that ends on another network reports its failure after the system's report of
    // the connection has moved the machine here: the request goes on with its retries from here.
    {State::Connected, Event::ConnectFail, &Machine::action_Connected_ConnectFail},
    {State::Connected, Event::Retry, &Machine::action_Connected_Retry},
    {State::Connected, Event::DisconnectByManager, &Machine::action_Connected_DisconnectByManager},
    {State::None, Event::Check, &Machine::action_None_None},
};

// Does not start the thread. The actions reach the controller and the target SSID through the
// owner, so it must outlive the thread.
WifiManagerStateMachine::WifiManagerStateMachine(WifiManager* owner) : mOwner(owner) {
    mActionTable = kActionTable;
    qDebug().noquote() << "WifiManagerStateMachine::"
                       << "setActionHandlerTable";
}

WifiManagerStateMachine::~WifiManagerStateMachine() {
    // Destroying a std::thread that is still joinable ends the program, so it is joined first.
    stop();
}

bool WifiManagerStateMachine::start() {
    // A joinable thread means that the machine was started and not stopped since; a second one
    // would handle events in parallel and break their order.
    if (mThread.joinable()) {
        return false;
    }
    // Set before the thread exists, because the loop tests it first and would otherwise end at
    // once.
    mRunning = true;
    mThread = std::thread(&WifiManagerStateMachine::eventHandleTask, this);
    return true;
}

bool WifiManagerStateMachine::stop() {
    // A thread cannot join itself. Nothing is changed in this case, so the event loop goes on.
    if (mThread.joinable() && mThread.get_id() == std::this_thread::get_id()) {
        qDebug().noquote() << "WifiManagerStateMachine::"
                           << "stop"
                           << "ERROR!!! called on the event thread";
        return false;
    }
    // Cleared before the wake-up, so that a thread blocked in the wait sees it and leaves. An
    // action already running is completed, and the join waits for it.
    mRunning = false;
    mWakeUp.notify();
    if (mThread.joinable()) {
        mThread.join();
    }
    {
        std::lock_guard<std::mutex> lock(mEventQueueMutex);
        // Events left over are dropped, so a later start does not act on them. The current state
        // is kept.
        mEventQueue.clear();
        mHandling = false;
    }
    // Releases callers of waitForIdle, since the emptied queue now counts as idle.
    mIdle.notify_all();
    return true;
}

// Returns without waiting for the event to be handled; the result does not tell whether the state
// has a row for it. Actions call this too, from the event thread.
bool WifiManagerStateMachine::setEvent(Event event) {
    qDebug().noquote() << "WifiManagerStateMachine::"
                       << "setEvent"
                       << "event = " << valueOf(event);
    {
        std::lock_guard<std::mutex> lock(mEventQueueMutex);
        mEventQueue.push_back(event);
    }
    // Comes after the push, so the woken thread finds the event. There is one notify for each
    // event, matching the loop, which takes one event per wake-up.
    mWakeUp.notify();
    return true;
}

void WifiManagerStateMachine::setState(State state) {
    mCurrentState = state;
    qDebug().noquote() << "WifiManagerStateMachine::"
                       << "setState"
                       << "Current state = " << valueOf(state);
}

WifiManagerState WifiManagerStateMachine::getState() const {
    return mCurrentState;
}

// False when the limit passes first. Both conditions are needed, as an event being handled has
// already left the queue. Called from inside an action, for example in an owner callback set off
// by connectAction, it waits out the whole limit, because mHandling stays set until that action
// returns.
bool WifiManagerStateMachine::waitForIdle(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mEventQueueMutex);
    return mIdle.wait_for(lock, limit, [&] { return mEventQueue.empty() && !mHandling; });
}

void WifiManagerStateMachine::eventHandleTask() {
    qDebug().noquote() << "WifiManagerStateMachine::eventHandleTask"
                       << "entry";
    while (mRunning) {
        mWakeUp.wait();
        // Tested again after the wait, because stop wakes the thread without queuing an event.
        // Events still in the queue are then left for stop to clear.
        if (!mRunning) {
            break;
        }
        Event event = Event::None;
        {
            std::lock_guard<std::mutex> lock(mEventQueueMutex);
            if (mEventQueue.empty()) {
                // A wake-up with no event behind it goes back to waiting.
                continue;
            }
            event = mEventQueue.front();
            mEventQueue.pop_front();
            // Set under the same lock as the removal, so waitForIdle cannot see an empty queue and
            // take the machine for idle while this event is still to be handled.
            mHandling = true;
        }
        // Runs without the queue lock, since actions queue follow-up events through setEvent,
        // which takes it.
        handleEvent(event);
        {
            std::lock_guard<std::mutex> lock(mEventQueueMutex);
            // Follow-up events from the action are in the queue by now, so a chain such as Check
            // in Init followed by Disconnected does not look idle halfway.
            mHandling = false;
        }
        mIdle.notify_all();
    }
    qDebug().noquote() << "WifiManagerStateMachine::eventHandleTask"
                       << "leave";
}

// Looks the event up under the state at the time of handling, which may differ from the one when
// it was queued. An event without a row is logged and dropped, and the state stays.
void WifiManagerStateMachine::handleEvent(Event event) {
    if (event == Event::None) {
        return;
    }
    const State current = mCurrentState;
    for (const WifiManagerActionEntry* row = mActionTable; row->state != State::None; ++row) {
        if (row->state == current && row->event == event) {
            // A false result is only logged and undoes nothing: when connectAction fails from
            // Disconnect, the message shows Connecting, because getState is read after the action.
            if (!row->action(this, mActionTable, current)) {
                qDebug().noquote() << "WifiManagerStateMachine::"
                                   << "eventHandleTask"
                                   << " action fail !!!"
                                   << " STATE = " << valueOf(getState()) << ", EVENT = " << valueOf(event);
            }
            return;
        }
    }
    qDebug().noquote() << "WifiManagerStateMachine::"
                       << "eventHandleTask"
                       << "ERROR!!! Can't find the action function !!!"
                       << " STATE = " << valueOf(current) << ", EVENT = " << valueOf(event);
}

bool WifiManagerStateMachine::moveTo(State state) {
    setState(state);
    return true;
}

// Goes through the queue instead of reading the system state directly, so events already waiting
// are handled first. With Connected waiting, a Check in Connected gives the queue Connected,
// Check: the first moves CheckWifiState back to Connected, the second comes here again, and the
// Check queued then reaches checkAction.
bool WifiManagerStateMachine::checkAgain() {
    setState(State::CheckWifiState);
    return setEvent(Event::Check);
}

// Asks the system for its Wi-Fi state and queues the answer as an event. The state is set first
// because CheckWifiState has a row for each of the four answers, while Init, for one, has none.
bool WifiManagerStateMachine::checkAction() {
    setState(State::CheckWifiState);
    const int systemState = mOwner->getWifiDeviceController()->getSystemWifiState();
    switch (systemState) {
    case SenderPlatform::kSystemWifiStateNotReady: setEvent(Event::PowerOff); break;
    case SenderPlatform::kSystemWifiStateDisconnected: setEvent(Event::Disconnected); break;
    case SenderPlatform::kSystemWifiStateConnecting: setEvent(Event::Connecting); break;
    case SenderPlatform::kSystemWifiStateConnected: setEvent(Event::Connected); break;
    // An unknown value queues nothing, so the machine stays in CheckWifiState until another event
    // moves it.
    default:
        qDebug().noquote() << "WifiManagerStateMachine::"
                           << "checkAction"
                           << "Un-handle wifi system state = " << systemState;
        break;
    }
    return true;
}

bool WifiManagerStateMachine::connectAction() {
    // Set before the attempt, so that a ConnectFail queued by a refusal finds its row in
    // Connecting.
    setState(State::Connecting);
    const std::string ssid = mOwner->getTargetWifiSSID();
    // The request can be gone by the time its event is handled, as WifiManager::disconnect clears
    // the SSID from another thread.
    if (ssid.empty()) {
        qDebug().noquote() << "WifiManagerStateMachine::"
                           << "connectAction"
                           << "ERROR !!! target Wifi SSID is invalid !!!";
        return false;
    }
    // True means only that the attempt was accepted; its outcome reaches
    // WifiManager::connectResult later.
    if (!mOwner->getWifiDeviceController()->connect(0, ssid, std::string(), std::string(), std::string(),
                                                    std::string())) {
        qDebug().noquote() << "WifiManagerStateMachine::"
                           << "connectAction"
                           << "ERROR !!! connect fail ! SSID = " << QString::fromStdString(ssid);
        // A request the system refuses is a failed attempt like one that fails later: it is
        // retried, and the owner hears of the end, instead of the request waiting for ever.
        mOwner->connectResult(0, SenderPlatform::kWifiResultConnectFailed);
        // By now connectResult has queued the next step: ConnectFail and Retry after the first
        // three failures of a request, Check after the fourth.
        return false;
    }
    return true;
}

bool WifiManagerStateMachine::disconnectAction() {
    // Leaves the state alone; it changes once the system reports the disconnection and WifiManager
    // queues Disconnected.
    mOwner->getWifiDeviceController()->disconnect(0);
    return true;
}

// Normally the first action to run, set off by the Check that WifiManager::start queues.
bool Machine::action_Init_Check(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Init_Check");
    return machine->checkAction();
}

// Second half of checkAgain, where the system state is actually read.
bool Machine::action_CheckWifiState_Check(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_CheckWifiState_Check");
    return machine->checkAction();
}

bool Machine::action_CheckWifiState_PowerOff(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_CheckWifiState_PowerOff");
    return machine->moveTo(State::PowerOff);
}

bool Machine::action_CheckWifiState_Disconnected(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_CheckWifiState_Disconnected");
    return machine->moveTo(State::Disconnect);
}

bool Machine::action_CheckWifiState_Connecting(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_CheckWifiState_Connecting");
    return machine->moveTo(State::Connecting);
}

bool Machine::action_CheckWifiState_Connected(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_CheckWifiState_Connected");
    return machine->moveTo(State::Connected);
}

bool Machine::action_PowerOff_Check(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_PowerOff_Check");
    return machine->checkAgain();
}

// Goes to Disconnect because WifiManager posts PowerOn when the system reports a radio that is on
// but not connected.
bool Machine::action_PowerOff_PowerOn(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_PowerOff_PowerOn");
    return machine->moveTo(State::Disconnect);
}

bool Machine::action_Disconnect_Check(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Disconnect_Check");
    return machine->checkAgain();
}

bool Machine::action_Disconnect_PowerOff(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Disconnect_PowerOff");
    return machine->moveTo(State::PowerOff);
}

bool Machine::action_Disconnect_Connecting(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Disconnect_Connecting");
    return machine->moveTo(State::Connecting);
}

// Only follows the system's report. The owner hears of a successful request from connectResult,
// not from here.
bool Machine::action_Disconnect_Connected(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Disconnect_Connected");
    return machine->moveTo(State::Connected);
}

bool Machine::action_Disconnect_ConnectByManager(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Disconnect_ConnectByManager");
    return machine->connectAction();
}

// The controller is asked even though the machine is already in Disconnect.
bool Machine::action_Disconnect_DisconnectByManager(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Disconnect_DisconnectByManager");
    return machine->disconnectAction();
}

// Second half of the ConnectFail and Retry pair. The SSID is read anew, so a target replaced in
// the meantime is the one tried.
bool Machine::action_Disconnect_Retry(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Disconnect_Retry");
    return machine->connectAction();
}

bool Machine::action_Connecting_Check(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Connecting_Check");
    return machine->checkAgain();
}

bool Machine::action_Connecting_PowerOff(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Connecting_PowerOff");
    return machine->moveTo(State::PowerOff);
}

bool Machine::action_Connecting_Connected(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Connecting_Connected");
    return machine->moveTo(State::Connected);
}

// The request survives this, as the target is untouched. If the attempt's failure is reported
// afterwards, ConnectFail finds no row in Disconnect and is only logged, while the Retry behind it
// still runs.
bool Machine::action_Connecting_Disconnected(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Connecting_Disconnected");
    return machine->moveTo(State::Disconnect);
}

// A new request during an attempt calls connect again without a disconnect before it.
bool Machine::action_Connecting_ConnectByManager(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Connecting_ConnectByManager");
    return machine->connectAction();
}

// Prepares for the Retry queued right behind, which has a row in Disconnect but none in
// Connecting.
bool Machine::action_Connecting_ConnectFail(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Connecting_ConnectFail");
    return machine->moveTo(State::Disconnect);
}

bool Machine::action_Connecting_DisconnectByManager(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Connecting_DisconnectByManager");
    return machine->disconnectAction();
}

bool Machine::action_Connected_Check(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Connected_Check");
    return machine->checkAgain();
}

bool Machine::action_Connected_PowerOff(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Connected_PowerOff");
    return machine->moveTo(State::PowerOff);
}

bool Machine::action_Connected_Disconnectd(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Connected_Disconnectd");
    return machine->moveTo(State::Disconnect);
}

bool Machine::action_Connected_Connecting(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Connected_Connecting");
    return machine->moveTo(State::Connecting);
}

// Keeps the state; the row lets a repeated report of the connection pass without the
// missing-action error.
bool Machine::action_Connected_Connected(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Connected_Connected");
    return machine->moveTo(State::Connected);
}

// Switches networks without asking the controller to disconnect first.
bool Machine::action_Connected_ConnectByManager(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Connected_ConnectByManager");
    return machine->connectAction();
}

// Stays in Connected, as the device is still on a network; the Retry that follows has its own row
// here.
bool Machine::action_Connected_ConnectFail(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Connected_ConnectFail");
    return machine->moveTo(State::Connected);
}

bool Machine::action_Connected_Retry(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Connected_Retry");
    return machine->connectAction();
}

// The machine remains in Connected until the system reports that the network was left.
bool Machine::action_Connected_DisconnectByManager(Machine* machine, const Entry*, State) {
    const ActionTrace trace("action_Connected_DisconnectByManager");
    return machine->disconnectAction();
}

// Fills the action of the table's end row. handleEvent stops at that row's None state before
// calling it.
bool Machine::action_None_None(Machine*, const Entry*, State) {
    return true;
}

}  // namespace Sender
