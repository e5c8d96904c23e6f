/*
 * Turns mDNS records and Wi-Fi beacon elements into description strings, stores them time-stamped
 * in the DeviceListManager, and has the search thread pass the current ones to the Sondrik
 * database, whose refresh callback rebuilds the list given to the handler. The three loops here
 * each sleep on their own condition, so a notify either ends a thread or brings its next round
 * forward. close joins each of these threads before it releases what that thread works with. The
 * switches are atomics, while the device list, the manager pointer and the beacon identifier have
 * a mutex each.
 */
#include "sender/discovery/device_discovery.h"

#include "sender/discovery/pairing_info.h"
#include "sender/discovery/wifi_beacon_parser.h"

#include <ws2tcpip.h>

#include <QDebug>

#include <cstring>
#include <new>

namespace Sender {

namespace {

// The one discovery object of the process, for the record callback of the mDNS client.
std::atomic<DeviceDiscovery*> gDeviceDiscovery{nullptr};

// The mDNS client calls a plain function, so the object is found through the global pointer; while
// that is null, the record is dropped.
int deviceDiscoveryRecordCallback(const MdnsRecord& record, void*) {
    if (DeviceDiscovery* discovery = gDeviceDiscovery.load()) {
        discovery->mdnsRecordHandler(record);
    }
    return 0;
}

// A description lives 15 s in the list, so with this period about three search rounds see it
// before it expires.
constexpr std::uint32_t kSearchPeriodMs = 5000;
constexpr std::uint32_t kBeaconPeriodMs = 5000;
constexpr std::uint32_t kMdnsPauseMs = 500;
constexpr std::uint32_t kMdnsReceiveWaitMs = 10;
// 20 waits of 10 ms make about 200 ms of listening per query; with the 500 ms pause, a new query
// goes out roughly every 700 ms.
constexpr int kMdnsReceiveAttempts = 20;

// close notifies even if no thread is waiting, so a notification can be left over. Unless it is
// used up here, the first wait of the next run would return at once.
void drainStoredNotifications(SenderCommon::Condition& condition) {
    while (condition.waitFor(0)) {
    }
}

// Joining a thread that was never started or is already joined throws, so the test lets close run
// after a failed open or a second time.
void joinThread(std::thread& thread) {
    if (thread.joinable()) {
        thread.join();
    }
}

}  // namespace

// An empty clock is replaced by the steady clock. The same clock stamps the descriptions and
// drives the manager's life time, so the two stay comparable.
DeviceDiscovery::DeviceDiscovery(MonotonicClock clock)
    : mClock(clock ? std::move(clock) : MonotonicClock(steadyClockNanoseconds)) {
    gDeviceDiscovery = this;
}

DeviceDiscovery::~DeviceDiscovery() {
    close();
    DeviceDiscovery* self = this;
    // Clears the pointer only if it still names this object; a later instance that has taken it
    // over keeps its records. This follows close, when the mDNS thread can no longer be inside the
    // callback.
    gDeviceDiscovery.compare_exchange_strong(self, nullptr);
}

// Hands out a copy of the shared pointer, so the caller's manager stays alive even if open
// replaces the member meanwhile.
std::shared_ptr<DeviceListManager> DeviceDiscovery::deviceListManager() const {
    std::lock_guard<std::mutex> lock(mDeviceListManagerMutex);
    return mDeviceListManager;
}

bool DeviceDiscovery::open() {
    qDebug().noquote() << "DeviceDiscovery::"
                       << "open"
                       << "++";
    // An open that failed after starting its manager counts as open too: it needs a close before
    // the next attempt.
    const std::shared_ptr<DeviceListManager> previous = deviceListManager();
    if ((previous != nullptr && previous->running()) || mSearchThread.joinable() || mMdnsThread.joinable() ||
        mBeaconThread.joinable()) {
        qDebug().noquote() << "DeviceDiscovery::"
                           << "open"
                           << " already open: close it first";
        return false;
    }

    auto manager = std::make_shared<DeviceListManager>(kLifeTimeSeconds, mClock);
    manager->start();
    {
        // Published before the threads start, because searchTask takes its copy just once, on
        // entry.
        std::lock_guard<std::mutex> lock(mDeviceListManagerMutex);
        mDeviceListManager = manager;
    }

    // The failure returns from here on undo nothing themselves; close releases whatever had been
    // set up by then.
    if (!openMdnsSocket()) {
        qDebug().noquote() << "DeviceDiscovery::"
                           << "open"
                           << " create mdns socket fail!";
        return false;
    }
    // The nothrow form yields null instead of an exception, which is what the test below relies
    // on.
    mMdnsBuffer.reset(new (std::nothrow) std::uint8_t[kMdnsBufferSize]);
    if (!mMdnsBuffer) {
        qDebug().noquote() << "DeviceDiscovery::"
                           << "open"
                           << " create mdns buffer fail!";
        return false;
    }

    drainStoredNotifications(mSearchCondition);
    drainStoredNotifications(mMdnsCondition);
    drainStoredNotifications(mBeaconCondition);

    mRecordCallback = deviceDiscoveryRecordCallback;
    // Set before the thread starts; otherwise its loop could read false and leave at once. The
    // other two threads follow the same order.
    mMdnsRunning = true;
    mMdnsThread = std::thread(&DeviceDiscovery::mdnsMonitorTask, this);

    mBeaconRunning = true;
    mBeaconThread = std::thread(&DeviceDiscovery::wifiBeaconMonitorTask, this);

    // Must exist before the search thread runs, since searchTask uses it without a null test.
    mSondrik = std::make_unique<libsondrik::Sondrik>("127.0.0.1", this, mClock);

    mSearchRunning = true;
    mSearchThread = std::thread(&DeviceDiscovery::searchTask, this);
    qDebug().noquote() << "DeviceDiscovery::"
                       << "open"
                       << "--";
    return true;
}

bool DeviceDiscovery::openMdnsSocket() {
    WSADATA data{};
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0) {
        return false;
    }
    // Recorded before the socket is made, because a successful WSAStartup needs its WSACleanup
    // even when a later step fails.
    mWinsockStarted = true;

    mMdnsSocket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (mMdnsSocket == INVALID_SOCKET) {
        return false;
    }
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 lets the system pick a free port, so the socket does not compete for the mDNS port
    // with another program on this machine.
    any.sin_port = 0;
    u_long nonBlocking = 1;
    // A time to live of 1 keeps the queries on the local network segment.
    const unsigned char ttl = 1;
    const unsigned char loop = 1;
    ip_mreq group{};
    group.imr_multiaddr.s_addr = inet_addr("224.0.0.251");
    group.imr_interface.s_addr = htonl(INADDR_ANY);
    // A socket that blocked would hold the mDNS thread in its receive, so it counts as a failure.
    if (bind(mMdnsSocket, reinterpret_cast<const sockaddr*>(&any), sizeof(any)) == SOCKET_ERROR ||
        ioctlsocket(mMdnsSocket, FIONBIO, &nonBlocking) == SOCKET_ERROR ||
        setsockopt(mMdnsSocket, IPPROTO_IP, IP_MULTICAST_TTL, reinterpret_cast<const char*>(&ttl), sizeof(ttl)) ==
            SOCKET_ERROR ||
        setsockopt(mMdnsSocket, IPPROTO_IP, IP_MULTICAST_LOOP, reinterpret_cast<const char*>(&loop), sizeof(loop)) ==
            SOCKET_ERROR ||
        setsockopt(mMdnsSocket, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&group), sizeof(group)) ==
            SOCKET_ERROR) {
        closesocket(mMdnsSocket);
        mMdnsSocket = INVALID_SOCKET;
        return false;
    }
    return true;
}

// Socket and Winsock are tested separately, so this fits an open that stopped at either stage, and
// a repeated call does nothing.
void DeviceDiscovery::closeMdnsSocket() {
    if (mMdnsSocket != INVALID_SOCKET) {
        closesocket(mMdnsSocket);
        mMdnsSocket = INVALID_SOCKET;
    }
    if (mWinsockStarted) {
        WSACleanup();
        mWinsockStarted = false;
    }
}

void DeviceDiscovery::close() {
    qDebug().noquote() << "DeviceDiscovery::"
                       << "close"
                       << "++";
    // The flag is cleared before the notify, so the woken thread reads false and leaves instead of
    // waiting another period.
    mSearchRunning = false;
    mSearchCondition.notify();
    joinThread(mSearchThread);

    // Comes after the join because the search thread calls into this object.
    mSondrik.reset();

    // Also switches the mDNS search off for a later open, which then sends no query until
    // startSearchDevice is called again. The beacon switch keeps its value.
    mMdnsSearch = false;
    mMdnsRunning = false;
    mMdnsCondition.notify();
    joinThread(mMdnsThread);
    // The thread sends and receives on this socket, so it is closed only after the join.
    closeMdnsSocket();

    mBeaconRunning = false;
    mBeaconCondition.notify();
    joinThread(mBeaconThread);

    // Stopped last, once the threads that use it are gone. The pointer stays set until the next
    // open replaces it.
    if (const std::shared_ptr<DeviceListManager> manager = deviceListManager()) {
        manager->stop();
    }
    qDebug().noquote() << "DeviceDiscovery::"
                       << "close"
                       << "--";
}

// The threads load the pointer anew for each use, so a call already under way can still reach the
// former handler after this returns.
void DeviceDiscovery::setCallbackFunctionHandler(DeviceDiscoveryCallbackFunctionHandler* handler) {
    mHandler = handler;
}

// Sets the switches without waking a thread: each loop notices at the end of its current wait, up
// to 500 ms for mDNS and up to 5 s for beacons.
void DeviceDiscovery::startSearchDevice(bool mdns, bool wifiBeacon) {
    qDebug().noquote() << "DeviceDiscovery::"
                       << "startSearchDevice"
                       << "mdns =" << mdns << "wifiBeacon =" << wifiBeacon;
    mMdnsSearch = mdns;
    mWifiBeaconState = wifiBeacon;
}

void DeviceDiscovery::stopSearchDevice() {
    qDebug().noquote() << "DeviceDiscovery::"
                       << "stopSearchDevice";
    mMdnsSearch = false;
}

void DeviceDiscovery::setDeviceDiscoveryUpdateReport(bool on) {
    mUpdateReport = on;
}

void DeviceDiscovery::setWifiBeaconState(bool on) {
    // exchange returns the former state, so only the change from off to on wakes the thread;
    // repeating "on" causes no extra scan.
    const bool was = mWifiBeaconState.exchange(on);
    if (on && !was) {
        mBeaconCondition.notify();
    }
}

void DeviceDiscovery::enableQuickReportModeOnce() {
    // Stays armed until quickReportCheck finds at least one device and uses it up.
    mQuickReportOnce = true;
}

void DeviceDiscovery::forceCleanDeviceList() {
    if (const std::shared_ptr<DeviceListManager> manager = deviceListManager()) {
        manager->forceCleanAllDeviceInfoList();
    }
}

void DeviceDiscovery::setWifiBeaconOui(std::optional<WifiBeaconOui> oui) {
    std::lock_guard<std::mutex> lock(mWifiBeaconOuiMutex);
    mWifiBeaconOui = oui;
}

void DeviceDiscovery::importWifiBeaconData(std::vector<WifiBeaconRawData> list) {
    for (const WifiBeaconRawData& network : list) {
        wifiBeaconParser(network.informationElements.data(), network.informationElements.size(), network.rssi);
    }
    // Checked once after the whole batch, so an early report covers every network of the scan.
    quickReportCheck();
}

void DeviceDiscovery::wifiBeaconParser(const std::uint8_t* elements, std::size_t length, std::int32_t rssi) {
    std::optional<WifiBeaconOui> oui;
    {
        // Copied out so that the lock is not held during parsing and import.
        std::lock_guard<std::mutex> lock(mWifiBeaconOuiMutex);
        oui = mWifiBeaconOui;
    }
    if (!oui) {
        // exchange lets the first caller alone log this; otherwise every network of every scan
        // would repeat it.
        if (!mMissingOuiLogged.exchange(true)) {
            qDebug().noquote() << "DeviceDiscovery::"
                               << "wifiBeaconParser"
                               << "no organisation identifier for beacons is set (setting \"beacon_oui\"):"
                               << "no beacon element is read";
        }
        return;
    }
    const std::shared_ptr<DeviceListManager> manager = deviceListManager();
    for (std::string& description : wifiBeaconDescriptions(elements, length, rssi, *oui)) {
        qDebug().noquote() << "Wifi Beacon device info = " << QString::fromStdString(description);
        if (manager != nullptr) {
            manager->importDeviceRawInfo(DeviceRawInfo{mClock(), std::move(description)});
        }
    }
}

// Runs on the mDNS thread, inside mdns_answer_receive. The quick-report check is left to the loop,
// after its receive attempts.
int DeviceDiscovery::mdnsRecordHandler(const MdnsRecord& record) {
    const std::shared_ptr<DeviceListManager> manager = deviceListManager();
    for (std::string& description : pairingDescriptionsFromRecord(record)) {
        qDebug().noquote() << "mDNS device info = " << QString::fromStdString(description);
        if (manager != nullptr) {
            manager->importDeviceRawInfo(DeviceRawInfo{mClock(), std::move(description)});
        }
    }
    return 0;
}

void DeviceDiscovery::quickReportCheck() {
    const std::shared_ptr<DeviceListManager> manager = deviceListManager();
    // The exchange comes last on purpose: an empty list leaves the mode armed, and if the mDNS and
    // beacon paths get here together, only one of them takes the flag and wakes the search.
    if (mQuickReportOnce && manager != nullptr && manager->getDeviceInfoListSize() >= 1 &&
        mQuickReportOnce.exchange(false)) {
        mSearchCondition.notify();
    }
}

void DeviceDiscovery::searchTask() {
    qDebug().noquote() << "DeviceDiscovery::searchTask"
                       << "entry";
    const std::shared_ptr<DeviceListManager> manager = deviceListManager();
    while (mSearchRunning) {
        // The result is ignored because a time-out and a notify both lead to a round; only the
        // flag tells a stop from a quick report.
        mSearchCondition.waitFor(kSearchPeriodMs);
        if (!mSearchRunning) {
            break;
        }
        std::list<std::string> descriptions;
        manager->getDeviceList(&descriptions);
        // Tested again because close may have begun while the list was being gathered.
        if (!mSearchRunning) {
            break;
        }
        qDebug().noquote() << "device_list size = " << descriptions.size();
        mSondrik->provideJsonStrings(std::move(descriptions));
    }
    qDebug().noquote() << "DeviceDiscovery::searchTask"
                       << "leave";
}

void DeviceDiscovery::mdnsMonitorTask() {
    qDebug().noquote() << "DeviceDiscovery::mdnsMonitorTask"
                       << "entry";
    while (mMdnsRunning) {
        if (mMdnsSearch) {
            if (mdns_query_send(mMdnsSocket, kMdnsTypePtr, mServiceName, std::strlen(mServiceName), mMdnsBuffer.get(),
                                kMdnsBufferSize) != 0) {
                qDebug().noquote() << "mdns_query_send fail!";
                break;
            }
            if (!mMdnsRunning) {
                break;
            }
            for (int attempt = 0; attempt < kMdnsReceiveAttempts && mMdnsRunning; ++attempt) {
                // Serves as the pause between attempts; a notify ends the listening early, so
                // close need not wait out all 20.
                if (mMdnsCondition.waitFor(kMdnsReceiveWaitMs)) {
                    break;
                }
                // Answers to the queries of the last 2 seconds: one delayed past the next query
                // (Wi-Fi power save) still counts.
                mdns_answer_receive(mMdnsSocket, mMdnsBuffer.get(), kMdnsBufferSize, mRecordCallback, nullptr, true);
            }
            quickReportCheck();
        }
        if (!mMdnsRunning) {
            break;
        }
        mMdnsCondition.waitFor(kMdnsPauseMs);
    }
    qDebug().noquote() << "DeviceDiscovery::mdnsMonitorTask"
                       << "leave";
}

void DeviceDiscovery::wifiBeaconMonitorTask() {
    qDebug().noquote() << "DeviceDiscovery::wifiBeaconMonitorTask"
                       << "entry";
    while (mBeaconRunning) {
        // Loaded into a local so that the null test and the call use the same pointer, even if the
        // handler is changed in between.
        DeviceDiscoveryCallbackFunctionHandler* handler = mHandler.load();
        if (handler != nullptr && mWifiBeaconState) {
            handler->searchWifiBeaconRequest();
        }
        if (!mBeaconRunning) {
            break;
        }
        // Cut short by close, or by setWifiBeaconState when it turns the scan on.
        mBeaconCondition.waitFor(kBeaconPeriodMs);
    }
    qDebug().noquote() << "DeviceDiscovery::wifiBeaconMonitorTask"
                       << "leave";
}

void DeviceDiscovery::sondrikInitializationComplete() {
    qDebug().noquote() << "DeviceDiscovery::"
                       << "sondrikInitializationComplete"
                       << "++";
    qDebug().noquote() << "DeviceDiscovery::"
                       << "sondrikInitializationComplete"
                       << "--";
}

void DeviceDiscovery::onPairingInfoChanged() {
    qDebug().noquote() << "DeviceDiscovery::"
                       << "onPairingInfoChanged"
                       << "++";
    qDebug().noquote() << "DeviceDiscovery::"
                       << "onPairingInfoChanged"
                       << "--";
}

void DeviceDiscovery::onJsonStringsImported() {
    qDebug().noquote() << "DeviceDiscovery::"
                       << "onJsonStringsImported"
                       << "++";
    qDebug().noquote() << "DeviceDiscovery::"
                       << "onJsonStringsImported"
                       << "--";
}

void DeviceDiscovery::onKnownDeviceListRefreshed() {
    qDebug().noquote() << "DeviceDiscovery::"
                       << "onKnownDeviceListRefreshed"
                       << "++";
    std::size_t size = 0;
    // A null result leaves the previous list in place, and the log line below then shows 0. The
    // lock ends with this block: the mutex is not recursive, so still holding it when the handler
    // section locks again would hang the thread.
    if (const std::unique_ptr<std::list<libsondrik::KnownDeviceInfo>> known = mSondrik->getDeviceList()) {
        qDebug().noquote() << "list size = " << known->size();
        std::lock_guard<std::mutex> lock(mDeviceListMutex);
        mDeviceList.clear();
        for (const libsondrik::KnownDeviceInfo& device : *known) {
            DeviceInfo info;
            info.wifiIp = QString::fromStdString(device.ipv4FromWifiBeacon);
            info.mdnsIp = QString::fromStdString(device.ipv4FromMdns);
            info.hostName = QString::fromStdString(device.hostname);
            info.ssid = QString::fromStdString(device.ssid);
            info.color1 = QString::fromLatin1(device.color1.hex);
            info.color2 = QString::fromLatin1(device.color2.hex);
            info.rssi = device.rssi;
            mDeviceList.push_back(std::move(info));
        }
        size = mDeviceList.size();
    }
    qDebug().noquote() << "mDeviceList size = " << size;
    DeviceDiscoveryCallbackFunctionHandler* handler = mHandler.load();
    if (mUpdateReport && handler != nullptr) {
        std::lock_guard<std::mutex> lock(mDeviceListMutex);
        handler->searchDeviceResult(&mDeviceList);
    }
    qDebug().noquote() << "DeviceDiscovery::"
                       << "onKnownDeviceListRefreshed"
                       << "--";
}

}  // namespace Sender
