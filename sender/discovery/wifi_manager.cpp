/*
 * Turns the owner's join, leave and scan requests into state machine events or controller calls,
 * and the controller's reports into further events and owner callbacks. connectToTarget stores the
 * SSID and queues an event; the machine's thread later reads the SSID back and calls the
 * controller, whose result arrives in connectResult, which ends the request or queues a retry.
 * open must come before start, and queued events wait until start runs the thread. Where two
 * mutexes are nested, mStateMachineMutex is taken first and mRequestMutex inside it.
 */
#include "sender/discovery/wifi_manager.h"

#include <QDebug>
#include <QString>

#include <new>

namespace Sender {

namespace {

using State = WifiManagerState;
using Event = WifiManagerEvent;

// States in which the radio is on and a request or a scan may be made.
bool radioReady(State state) {
    return state == State::Disconnect || state == State::Connecting || state == State::Connected;
}

void logNotOpen(const char* operation) {
    qDebug().noquote() << "WifiManager::" << operation << "ERROR !!! "
                       << "Wifi Manager didn't to open !";
}

}  // namespace

// The controller must not be null, since it is used at once. Registration is done in the body,
// when the mutexes and the other members exist, so a report that arrives straight away finds them
// usable.
WifiManager::WifiManager(std::unique_ptr<SenderPlatform::WifiDeviceController> controller)
    : mController(std::move(controller)) {
    mController->setcontrolcallback(this);
    mController->setwifibeaconcallback(this);
    mController->setsystemcallback(this);
}

WifiManager::~WifiManager() {
    std::unique_ptr<WifiManagerStateMachine> machine;
    {
        std::lock_guard<std::mutex> lock(mStateMachineMutex);
        // Taken out under the lock, so a report that arrives from now on finds no machine and its
        // event is dropped.
        machine = std::move(mStateMachine);
    }
    if (machine) {
        // Joins the event thread while the controller still exists, because a running action may
        // still call it. The lock is not held, since that action may need it in postEvent.
        machine->stop();
    }
    mController->setcontrolcallback(nullptr);
    mController->setwifibeaconcallback(nullptr);
    mController->setsystemcallback(nullptr);
    mController.reset();
}

void WifiManager::setControlCallback(WifiManagerCallback* callback) {
    mCallback = callback;
}

// Creates the machine without starting its thread; a repeated call keeps the existing one and
// returns true. With the nothrow form, a failed allocation gives a null pointer, reported as
// false.
bool WifiManager::open() {
    std::lock_guard<std::mutex> lock(mStateMachineMutex);
    if (!mStateMachine) {
        mStateMachine.reset(new (std::nothrow) WifiManagerStateMachine(this));
    }
    if (!mStateMachine) {
        qDebug().noquote() << "WifiManager::"
                           << "open"
                           << "Create WifiManagerStateMachine fail!";
        return false;
    }
    return true;
}

bool WifiManager::start() {
    std::lock_guard<std::mutex> lock(mStateMachineMutex);
    if (!mStateMachine) {
        logNotOpen("start");
        return false;
    }
    mStateMachine->start();
    // Makes the machine read the system's Wi-Fi state and leave Init. The other states in the
    // action table have a Check row too, so a start after stop also brings an outdated state up to
    // date.
    mStateMachine->setEvent(Event::Check);
    return true;
}

WifiManagerStateMachine* WifiManager::stateMachine() {
    std::lock_guard<std::mutex> lock(mStateMachineMutex);
    return mStateMachine.get();
}

// The machine stays in place afterwards: getState still answers and start can run it again,
// whereas close removes it.
bool WifiManager::stop() {
    // Joined without the lock: a running action may post events through this manager.
    if (WifiManagerStateMachine* machine = stateMachine()) {
        machine->stop();
    }
    return true;
}

bool WifiManager::close() {
    std::unique_ptr<WifiManagerStateMachine> machine;
    {
        std::lock_guard<std::mutex> lock(mStateMachineMutex);
        // Only the move is done under the lock. The machine is destroyed as the function returns,
        // and its destructor joins the event thread, which may be waiting for this mutex in
        // postEvent.
        machine = std::move(mStateMachine);
    }
    return true;
}

bool WifiManager::connectToTarget(const std::string& ssid) {
    std::lock_guard<std::mutex> lock(mStateMachineMutex);
    if (!mStateMachine) {
        logNotOpen("connectToTarget");
        return false;
    }
    {
        std::lock_guard<std::mutex> request(mRequestMutex);
        // Stored before the event is queued, because connectAction reads it back on the event
        // thread. A true result means that the request was queued, not that the network was
        // joined.
        mTargetSSID = ssid;
    }
    qDebug().noquote() << "WifiManager::"
                       << "connectToTarget"
                       << "ssid = " << QString::fromStdString(ssid);
    return mStateMachine->setEvent(Event::ConnectByManager);
}

bool WifiManager::disconnect() {
    {
        std::lock_guard<std::mutex> request(mRequestMutex);
        // Cleared even if the device turns out not to be ready: a late connectResult then finds no
        // request, and a Retry still in the queue finds no SSID to connect to.
        mTargetSSID.clear();
        mRetryCount = 0;
    }
    std::lock_guard<std::mutex> lock(mStateMachineMutex);
    if (mStateMachine && radioReady(mStateMachine->getState())) {
        return mStateMachine->setEvent(Event::DisconnectByManager);
    }
    qDebug().noquote() << "WifiManager::"
                       << "disconnect"
                       << "WARNING!!! The wifi device not ready, or not init.";
    return false;
}

bool WifiManager::forceDisconnect() {
    // Posts no event and leaves the target SSID alone; the machine follows when the system's
    // report reaches updateSystemWifiState.
    mController->disconnect(0);
    return true;
}

bool WifiManager::startWifiBeaconScanner() {
    const std::optional<State> state = getState();
    if (!state) {
        logNotOpen("startWifiBeaconScanner");
        return false;
    }
    if (!radioReady(*state)) {
        qDebug().noquote() << "WifiManager::"
                           << "startWifiBeaconScanner"
                           << "WARNING !!! "
                           << "Wifi device not ready !";
        return false;
    }
    // Not under the state machine's lock: the scan may take its time.
    mController->getWifiBeacon(0);
    return true;
}

std::vector<WifiBeaconRawData> WifiManager::getLastWifiBeaconData() {
    std::lock_guard<std::mutex> lock(mWifiBeaconRawDataMutex);
    return mWifiBeaconRawData;
}

std::string WifiManager::getTargetWifiSSID() {
    std::lock_guard<std::mutex> request(mRequestMutex);
    return mTargetSSID;
}

SenderPlatform::WifiDeviceController* WifiManager::getWifiDeviceController() {
    return mController.get();
}

std::optional<WifiManagerState> WifiManager::getState() {
    std::lock_guard<std::mutex> lock(mStateMachineMutex);
    if (!mStateMachine) {
        return std::nullopt;
    }
    return mStateMachine->getState();
}

bool WifiManager::waitForIdle(std::chrono::milliseconds limit) {
    WifiManagerStateMachine* machine = stateMachine();
    // Without a machine there is nothing to wait for, which counts as idle.
    return machine == nullptr || machine->waitForIdle(limit);
}

bool WifiManager::postEvent(Event event) {
    std::lock_guard<std::mutex> lock(mStateMachineMutex);
    if (!mStateMachine) {
        qDebug().noquote() << "WifiManager::"
                           << "postEvent"
                           << "no state machine, event dropped:" << static_cast<int>(event);
        return false;
    }
    return mStateMachine->setEvent(event);
}

// Decides under mRequestMutex but acts after releasing it: postEvent takes mStateMachineMutex,
// which connectToTarget holds while taking mRequestMutex, so nesting them the other way round
// could deadlock. connectAction also calls this when a connection is refused; it then runs on the
// event thread, callbacks included.
void WifiManager::connectResult(int interfaceIndex, int result) {
    enum class Next { Ignore, Success, Retry, GiveUp };
    Next next = Next::Ignore;
    std::string target;
    {
        std::lock_guard<std::mutex> request(mRequestMutex);
        target = mTargetSSID;
        qDebug().noquote() << "WifiManager::"
                           << "connectResult"
                           << "interface_id = " << interfaceIndex << "target SSID = " << QString::fromStdString(target)
                           << "ret = " << result;
        if (mCallback.load() == nullptr) {
            return;
        }
        // A report that finds no request (given up, ended by disconnect, or done) belongs to none.
        if (mTargetSSID.empty()) {
            next = Next::Ignore;
        } else if (result == SenderPlatform::kWifiResultSuccess) {
            mTargetSSID.clear();
            mRetryCount = 0;
            next = Next::Success;
        } else if (mRetryCount >= kMaxRetries) {
            // With kMaxRetries at 3 and a count starting from 0, the first three failures find 0,
            // 1 and 2 and are retried; the fourth finds 3 and ends here.
            mTargetSSID.clear();
            mRetryCount = 0;
            next = Next::GiveUp;
        } else {
            // The target stays set, as the next attempt reads it again.
            ++mRetryCount;
            next = Next::Retry;
        }
    }
    // Loaded again because setControlCallback may have changed it since the test above.
    WifiManagerCallback* callback = mCallback.load();
    switch (next) {
    case Next::Ignore:
        qDebug().noquote() << "WifiManager::"
                           << "connectResult"
                           << "no connection request: report ignored";
        break;
    case Next::Success:
        if (callback != nullptr) {
            callback->connectSuccess();
        }
        break;
    case Next::Retry:
        // The order matters: ConnectFail takes the machine from Connecting to Disconnect, where
        // Retry has a row; in Connecting a Retry would be logged and dropped.
        postEvent(Event::ConnectFail);
        postEvent(Event::Retry);
        break;
    case Next::GiveUp:
        // Has the machine read the real system state again, since the failed attempt may have left
        // it in Connecting.
        postEvent(Event::Check);
        if (callback != nullptr) {
            callback->connectFail();
        }
        break;
    }
}

void WifiManager::disconnectResult(int result) {
    qDebug().noquote() << "WifiManager::"
                       << "disconnectResult"
                       << "ret = " << result;
    WifiManagerCallback* callback = mCallback.load();
    if (callback == nullptr) {
        return;
    }
    if (result == SenderPlatform::kWifiResultSuccess) {
        callback->disconnectSuccess();
    } else {
        callback->disconnectFail();
    }
}

void WifiManager::scancomplete(int interfaceIndex) {
    qDebug().noquote() << "WifiManager::"
                       << "scancomplete"
                       << "interface ID = " << interfaceIndex;
}

void WifiManager::scanfailed(int interfaceIndex, int reason) {
    qDebug().noquote() << "WifiManager::"
                       << "scanfailed"
                       << "interface ID = " << interfaceIndex << "ret = " << reason;
}

void WifiManager::wifiBeaconData(const std::vector<SenderPlatform::WifiBeaconData>* list) {
    if (list == nullptr) {
        return;
    }
    std::size_t size = 0;
    {
        std::lock_guard<std::mutex> lock(mWifiBeaconRawDataMutex);
        // An empty list keeps the previous beacons; the owner is still notified and then fetches
        // the older data.
        if (!list->empty()) {
            mWifiBeaconRawData.clear();
            for (const SenderPlatform::WifiBeaconData& beacon : *list) {
                mWifiBeaconRawData.push_back(WifiBeaconRawData{beacon.rssi, beacon.informationElements});
            }
        }
        size = mWifiBeaconRawData.size();
    }
    qDebug().noquote() << "WifiManager::"
                       << "wifiBeaconData"
                       << "mWifiBeaconRawData size = " << size;
    // Called after the lock is released, because getLastWifiBeaconData, which the owner may call
    // from here, takes the same mutex.
    if (WifiManagerCallback* callback = mCallback.load()) {
        callback->getWifiBeaconDataSuccess();
    }
}

void WifiManager::updateSystemWifiState(int state) {
    qDebug().noquote() << "WifiManager::"
                       << "updateSystemWifiState"
                       << "state = " << state;
    switch (state) {
    case SenderPlatform::kSystemWifiStateNotReady: postEvent(Event::PowerOff); break;
    case SenderPlatform::kSystemWifiStateDisconnected: {
        // One lock covers the state check and the event, so close cannot remove the machine in
        // between. postEvent cannot be used here, as it would lock the same non-recursive mutex
        // again.
        std::lock_guard<std::mutex> lock(mStateMachineMutex);
        if (!mStateMachine) {
            break;
        }
        const State current = mStateMachine->getState();
        // PowerOff has a row for PowerOn and none for Disconnected, so the same report needs a
        // different event there. In Disconnect there is nothing to change and none is queued.
        if (current == State::PowerOff) {
            mStateMachine->setEvent(Event::PowerOn);
        } else if (current != State::Disconnect) {
            mStateMachine->setEvent(Event::Disconnected);
        }
        break;
    }
    case SenderPlatform::kSystemWifiStateConnected: postEvent(Event::Connected); break;
    default: break;
    }
}

}  // namespace Sender
