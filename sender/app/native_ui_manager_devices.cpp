// The receivers that discovery finds, the device list that QML reads, and joining a receiver's
// Wi-Fi network before connecting.
#include "sender/app/method_trace.h"
#include "sender/app/native_ui_manager.h"
#include "sender/app/ui_decisions.h"

#include <QDebug>

namespace {

constexpr const char* kClassName = "NativeUiManager::";
// Discovery state 1, compared with mUiState in searchDeviceResult: an empty report is dropped in
// this state, and a filled one is announced to QML.
constexpr int kStateStartDeviceDiscovery = 1;
constexpr int kStateWaitConnect = 2;
constexpr int kWifiInterface = 0;

}  // namespace

namespace Sender {

void NativeUiManager::startDeviceDiscovery() {
    MethodTrace trace(kClassName, "startDeviceDiscovery");
    if (mDeviceDiscovery)
        mDeviceDiscovery->startSearchDevice(true, true);
}

void NativeUiManager::stopDeviceDiscovery() {
    MethodTrace trace(kClassName, "stopDeviceDiscovery");
    if (mDeviceDiscovery)
        mDeviceDiscovery->stopSearchDevice();
}

// Returns no list itself. It only turns on update reports in the discovery object; rows come in
// through searchDeviceResult, which announces them with queryDeviceListFinish.
void NativeUiManager::queryDeviceList() {
    MethodTrace trace(kClassName, "queryDeviceList");
    if (mDeviceDiscovery)
        mDeviceDiscovery->setDeviceDiscoveryUpdateReport(true);
}

void NativeUiManager::enableDeviceDiscoveryQuickReportModeOnce() {
    MethodTrace trace(kClassName, "enableDeviceDiscoveryQuickReportModeOnce");
    if (mDeviceDiscovery)
        mDeviceDiscovery->enableQuickReportModeOnce();
}

// Clears the live list first, then the discovery object's own list. mDeviceListCache is left
// alone, so getDevice still returns the old rows until countDeviceList runs again.
void NativeUiManager::forceCleanAllDeviceList() {
    MethodTrace trace(kClassName, "forceCleanAllDeviceList");
    {
        // The lock ends with this block, before discovery is called. std::mutex is not recursive,
        // so a report delivered from inside that call would otherwise block in searchDeviceResult.
        std::lock_guard<std::mutex> lock(mDeviceListMutex);
        mDeviceList.clear();
    }
    if (mDeviceDiscovery)
        mDeviceDiscovery->forceCleanDeviceList();
}

// Copies the live list into mDeviceListCache under the lock and returns the copy's size. QML must
// call this before a round of getDevice calls, so that the indexes stay valid for one snapshot
// even if a new report replaces mDeviceList meanwhile.
int NativeUiManager::countDeviceList() {
    MethodTrace trace(kClassName, "countDeviceList");
    std::lock_guard<std::mutex> lock(mDeviceListMutex);
    mDeviceListCache = mDeviceList;
    qDebug().noquote() << " device list size = " << mDeviceList.size();
    qDebug().noquote() << " device list cahce size = " << mDeviceListCache.size();
    return mDeviceListCache.size();
}

// Reads the snapshot, not the live list. After a count of 3, indexes 0 to 2 give rows, while -1 or
// 3 gives an empty QStringList instead of an assertion.
QStringList NativeUiManager::getDevice(int num) {
    MethodTrace trace(kClassName, "getDevice");
    // An index outside the last count has no row.
    return mDeviceListCache.value(num);
}

void NativeUiManager::connectByDeviceDiscovery(QString wifi_ip, QString mdns_ip, QString host_name, QString ssid) {
    MethodTrace trace(kClassName, "connectByDeviceDiscovery");
    Q_UNUSED(host_name);
    QString currentSsid;
    // Without a manager or controller the current SSID stays empty, and planDeviceConnect decides
    // with that empty value.
    if (mWifiManager && mWifiManager->getWifiDeviceController())
        currentSsid = QString::fromStdString(mWifiManager->getWifiDeviceController()->getCurrentSSID(kWifiInterface));
    qDebug().noquote() << "Target SSID = " << ssid;
    qDebug().noquote() << "Current SSID = " << currentSsid;
    qDebug().noquote() << "wifi_ip = " << wifi_ip;
    qDebug().noquote() << "mdns_ip = " << mdns_ip;

    const DeviceConnectPlan plan = planDeviceConnect(wifi_ip, mdns_ip, ssid, currentSsid);
    // The address is stored before either branch, because a Wi-Fi switch finishes later in
    // connectSuccess, which reads it back through targetAddress.
    setTargetAddress(plan.address);
    if (!plan.switchWifi) {
        connectToTargetWorker();
        return;
    }
    mWifiSwitched = true;
    if (!mWifiManager || !mWifiManager->connectToTarget(ssid.toStdString()))
        qDebug().noquote() << kClassName << "connectByDeviceDiscovery"
                           << "the Wi-Fi manager refused the request";
}

void NativeUiManager::searchDeviceResult(const std::list<DeviceInfo>* list) {
    MethodTrace trace(kClassName, "searchDeviceResult");
    if (!list)
        return;
    // The state is read once so that the empty-report check and the final signal decide on the
    // same value.
    const int state = mUiState;
    // An empty report while discovery has just started must not wipe what QML shows.
    if (list->empty() && state == kStateStartDeviceDiscovery)
        return;
    int size = 0;
    {
        std::lock_guard<std::mutex> lock(mDeviceListMutex);
        // Each report replaces the whole list. An empty report outside the discovery state
        // therefore clears it.
        mDeviceList.clear();
        for (const DeviceInfo& device : *list) {
            qDebug().noquote() << "idx = " << device.index << ","
                               << "wifi ip = " << device.wifiIp << ","
                               << "mdns ip = " << device.mdnsIp << ","
                               << "host name = " << device.hostName << ","
                               << "ssid = " << device.ssid << ","
                               << "color 1 = " << device.color1 << ","
                               << "color 2 = " << device.color2 << ","
                               << "rssi = " << device.rssi;
            // Column order is what QML indexes by: 0 index, 1 Wi-Fi address, 2 mDNS address, 3
            // host name, 4 SSID, 5 and 6 the colors. The rssi value is logged but not stored.
            mDeviceList.append(QStringList{QString::number(device.index), device.wifiIp, device.mdnsIp, device.hostName,
                                           device.ssid, device.color1, device.color2});
        }
        size = mDeviceList.size();
    }
    qDebug().noquote() << "mDeviceList size = " << size;
    // Emitted after the lock is released, since a directly connected slot may call
    // countDeviceList, which takes the same mutex. In other states the list is updated silently.
    if (state == kStateStartDeviceDiscovery || state == kStateWaitConnect)
        emit queryDeviceListFinish();
}

void NativeUiManager::searchWifiBeaconRequest() {
    MethodTrace trace(kClassName, "searchWifiBeaconRequest");
    if (mWifiManager)
        mWifiManager->startWifiBeaconScanner();
}

// Second half of connectByDeviceDiscovery after a network switch: the connection starts with the
// address saved before the switch.
void NativeUiManager::connectSuccess() {
    MethodTrace trace(kClassName, "connectSuccess");
    startConnectWorker(ConnectKind::Wifi, targetAddress());
}

void NativeUiManager::connectFail() {
    MethodTrace trace(kClassName, "connectFail");
    // Drops the saved address so that it can't be reused by a later connection, then reports the
    // failure to QML.
    setTargetAddress(QString());
    emit connectResult(false, false, 0);
}

void NativeUiManager::disconnectSuccess() {
    MethodTrace trace(kClassName, "disconnectSuccess");
    forceCleanAllDeviceList();
    forceCleanAllModerationList();
}

void NativeUiManager::disconnectFail() {
    MethodTrace trace(kClassName, "disconnectFail");
}

void NativeUiManager::getWifiBeaconDataSuccess() {
    MethodTrace trace(kClassName, "getWifiBeaconDataSuccess");
    // Beacon data moves from the Wi-Fi manager to discovery, so both objects must exist; otherwise
    // the data is left where it is.
    if (mWifiManager && mDeviceDiscovery)
        mDeviceDiscovery->importWifiBeaconData(mWifiManager->getLastWifiBeaconData());
}

}  // namespace Sender
