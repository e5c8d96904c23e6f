/*
 * Scans for wireless networks, joins and leaves them and reports the Wi-Fi state through the
 * Windows WLAN API, working on the first interface the system lists. Construction opens the client
 * handle, lists the interfaces and registers for notifications. scan, autoConnect and disconnect
 * only hand a request to the service; its outcome arrives in notificationCallback, passes through
 * handleNotification and the two update methods, and ends in the registered callbacks. mScanning,
 * mTargetSSID and mDisconnectRequested remember what was asked, so that an event can be matched to
 * a request. Notifications come on another thread, hence the mutexes and atomics.
 */
#include "sender/platform/win32/win32_wlan_manager.h"

#include "sender/platform/platform_log.h"
#include "sender/platform/win32/wlan_records.h"

#include <QString>

#include <cstddef>
#include <cstring>
#include <vector>

namespace SenderPlatform {

namespace {

constexpr DWORD kClientVersion = 2;

// The controller the notification callback, a plain function, reaches.
std::atomic<Win32WlanManager*> gWlanManager{nullptr};

void logEnter(const char* operation) {
    SenderSystem::platformLog("Win32WlanManager::%s++\n", operation);
}
void logLeave(const char* operation) {
    SenderSystem::platformLog("Win32WlanManager::%s--\n", operation);
}
void logNotInitialized(const char* operation) {
    SenderSystem::platformLog("Win32WlanManager::%s ERROR - Not Initializ.\n", operation);
}

}  // namespace

Win32WlanManager::Win32WlanManager() {
    logEnter("Win32WlanManager");
    mInitialized = initialization();
    logLeave("Win32WlanManager");
}

Win32WlanManager::~Win32WlanManager() {
    logEnter("~Win32WlanManager");
    mControlCallback = nullptr;
    mWifiBeaconCallback = nullptr;
    mSystemCallback = nullptr;
    if (mClientHandle != nullptr) {
        // Both wait for a notification callback that is running.
        WlanRegisterNotification(mClientHandle, WLAN_NOTIFICATION_SOURCE_NONE, TRUE, nullptr, nullptr, nullptr,
                                 nullptr);
        WlanCloseHandle(mClientHandle, nullptr);
        mClientHandle = nullptr;
    }
    {
        // Taken only after the wait above: a running notification can need this mutex in
        // getCurrentSSID, so holding it while waiting would deadlock.
        std::lock_guard<std::mutex> lock(mInterfaceListMutex);
        WlanFreeMemory(mInterfaceList);
        mInterfaceList = nullptr;
    }
    // Clears the global only if it still points to this object, so that a manager created later
    // stays reachable. The copy is needed because a failed exchange writes into its first
    // argument.
    Win32WlanManager* self = this;
    gWlanManager.compare_exchange_strong(self, nullptr);
    logLeave("~Win32WlanManager");
}

bool Win32WlanManager::initialization() {
    const char* const operation = "initialization";
    DWORD negotiatedVersion = 0;
    HANDLE handle = nullptr;
    if (WlanOpenHandle(kClientVersion, nullptr, &negotiatedVersion, &handle) != ERROR_SUCCESS) {
        SenderSystem::platformLog("Win32WlanManager::%s WlanOpenHandle fail\n", operation);
        return false;
    }
    // Kept at once, so that the destructor closes the handle even when a later step fails.
    mClientHandle = handle;
    {
        std::lock_guard<std::mutex> lock(mInterfaceListMutex);
        if (WlanEnumInterfaces(mClientHandle, nullptr, &mInterfaceList) != ERROR_SUCCESS) {
            mInterfaceList = nullptr;
            SenderSystem::platformLog("Win32WlanManager::%s WlanEnumInterfaces fail\n", operation);
            return false;
        }
        for (DWORD i = 0; i < mInterfaceList->dwNumberOfItems; ++i) {
            const WLAN_INTERFACE_INFO& info = mInterfaceList->InterfaceInfo[i];
            SenderSystem::platformLog("Interface %u GUID: %s State: %d\n", static_cast<unsigned>(i),
                                      guidText(info.InterfaceGuid).c_str(), static_cast<int>(info.isState));
        }
        // Having no interface is not a failure. The manager stays usable, and getSystemWifiState
        // or getCurrentSSID can pick up an adapter added later, because both read the list again.
        if (mInterfaceList->dwNumberOfItems == 0) {
            SenderSystem::platformLog("Win32WlanManager::%s no wireless interface\n", operation);
        }
    }
    // Set before registering, because the first notification may arrive at once and would be
    // dropped while this is null.
    gWlanManager = this;
    if (WlanRegisterNotification(mClientHandle, WLAN_NOTIFICATION_SOURCE_ACM | WLAN_NOTIFICATION_SOURCE_MSM, FALSE,
                                 &Win32WlanManager::notificationCallback, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        SenderSystem::platformLog("Win32WlanManager::%s WlanRegisterNotification fail\n", operation);
        return false;
    }
    return true;
}

// Returns a copy of the GUID rather than a pointer into the list, so callers can use it without
// the lock while another call replaces the list. It reads the list of the last refresh and does
// not ask the system.
std::optional<GUID> Win32WlanManager::firstInterface(const char* operation) {
    std::lock_guard<std::mutex> lock(mInterfaceListMutex);
    if (mInterfaceList == nullptr || mInterfaceList->dwNumberOfItems == 0) {
        SenderSystem::platformLog("Win32WlanManager::%s ERROR - no wireless interface\n", operation);
        return std::nullopt;
    }
    return mInterfaceList->InterfaceInfo[0].InterfaceGuid;
}

void Win32WlanManager::notificationCallback(PWLAN_NOTIFICATION_DATA data, PVOID) {
    Win32WlanManager* manager = gWlanManager.load();
    if (data == nullptr || manager == nullptr) {
        return;
    }
    manager->handleNotification(*data);
}

// Turns service events into the states and scan results the callbacks know; other codes are
// ignored. mConnectionInProgress is true from the start of a connection until it completes, fails
// or the radio is turned off, and isNetworkLeftForTarget relies on it.
void Win32WlanManager::handleNotification(const WLAN_NOTIFICATION_DATA& data) {
    if (data.NotificationSource == WLAN_NOTIFICATION_SOURCE_ACM) {
        switch (data.NotificationCode) {
        case wlan_notification_acm_scan_complete: updateScanResultFromSystem(true); break;
        case wlan_notification_acm_scan_fail: updateScanResultFromSystem(false); break;
        case wlan_notification_acm_connection_start:
            mConnectionInProgress = true;
            updateWifiStateFromSystem(kSystemWifiStateConnecting);
            break;
        case wlan_notification_acm_connection_complete:
            mConnectionInProgress = false;
            updateWifiStateFromSystem(kSystemWifiStateConnected);
            break;
        case wlan_notification_acm_connection_attempt_fail:
            mConnectionInProgress = false;
            updateWifiStateFromSystem(kSystemWifiStateDisconnected);
            break;
        default: break;
        }
        return;
    }
    if (data.NotificationSource != WLAN_NOTIFICATION_SOURCE_MSM) {
        return;
    }
    if (data.NotificationCode == wlan_notification_msm_radio_state_change) {
        const std::optional<WLAN_PHY_RADIO_STATE> radio = recordOf<WLAN_PHY_RADIO_STATE>(data);
        // Only the first PHY and the software switch count: an event for PHY index 1, or one with
        // the hardware switch alone off, changes nothing. An empty record is ignored as well.
        if (radio && radio->dwPhyIndex == 0 && radio->dot11SoftwareRadioState == dot11_radio_state_off) {
            mConnectionInProgress = false;
            updateWifiStateFromSystem(kSystemWifiStateNotReady);
        }
    } else if (data.NotificationCode == wlan_notification_msm_disconnected) {
        // Moving from network A to network B raises a disconnect for A while B is being joined.
        // Passing that on would find mTargetSSID set and report the join of B as failed.
        if (!isNetworkLeftForTarget(data)) {
            updateWifiStateFromSystem(kSystemWifiStateDisconnected);
        }
    }
}

// True needs both a running attempt and a target. disconnect empties the target, so the event it
// causes is still reported. The record serves the log alone: a missing one does not change the
// answer.
bool Win32WlanManager::isNetworkLeftForTarget(const WLAN_NOTIFICATION_DATA& data) {
    if (!mConnectionInProgress) {
        return false;
    }
    std::string target;
    {
        std::lock_guard<std::mutex> lock(mTargetSSIDMutex);
        target = mTargetSSID;
    }
    if (target.empty()) {
        return false;
    }
    const std::optional<WLAN_MSM_NOTIFICATION_DATA> record = recordOf<WLAN_MSM_NOTIFICATION_DATA>(data);
    const std::string left = record ? ssidBytes(record->dot11Ssid) : std::string();
    SenderSystem::platformLog("Win32WlanManager::%s ssid = %s left while joining mTargetSSID = %s\n",
                              "notificationCallback", left.c_str(), target.c_str());
    return true;
}

void Win32WlanManager::updateScanResultFromSystem(bool success) {
    // Reads and clears the flag in one step, so one request yields at most one result, and a scan
    // event that arrives with no request pending goes unreported.
    const bool requested = mScanning.exchange(false);
    WifiDeviceControllerControlCallback* control = mControlCallback.load();
    if (!requested || control == nullptr) {
        return;
    }
    if (success) {
        control->scancomplete(0);
    } else {
        control->scanfailed(0, kWifiResultScanFailed);
    }
}

// Splits a state change into news for the system callback and an answer to a pending request for
// the control callback. Without a system callback it returns early, and the control callback hears
// nothing either. mTargetSSIDMutex is held just to read or clear the target and not during a
// callback, which may itself call autoConnect or disconnect and lock it again.
void Win32WlanManager::updateWifiStateFromSystem(int state) {
    const char* const operation = "updateWifiStateFromSystem";
    std::string target;
    {
        std::lock_guard<std::mutex> lock(mTargetSSIDMutex);
        target = mTargetSSID;
    }
    SenderSystem::platformLog("Win32WlanManager::%s state = %d\n", operation, state);
    SenderSystem::platformLog("Win32WlanManager::%s mTargetSSID = %s\n", operation, target.c_str());
    WifiDeviceControllerSystemWifiStateNotifyCallback* system = mSystemCallback.load();
    if (system == nullptr) {
        return;
    }
    WifiDeviceControllerControlCallback* control = mControlCallback.load();

    // With a target pending, this state means that the attempt failed: the control callback gets
    // that result and the system callback is not told.
    if (state == kSystemWifiStateDisconnected) {
        bool attemptFailed = false;
        {
            std::lock_guard<std::mutex> lock(mTargetSSIDMutex);
            attemptFailed = !mTargetSSID.empty();
            if (attemptFailed && mDisconnectRequested) {
                mTargetSSID.clear();
            }
        }
        if (attemptFailed) {
            if (control != nullptr) {
                control->connectResult(0, kWifiResultConnectFailed);
            }
            return;
        }
        system->updateSystemWifiState(kSystemWifiStateDisconnected);
        // Answers a requested disconnect once; a connection lost for another reason only updates
        // the state.
        if (mDisconnectRequested.exchange(false) && control != nullptr) {
            control->disconnectResult(kWifiResultSuccess);
        }
        return;
    }

    system->updateSystemWifiState(state);
    if (state != kSystemWifiStateConnected) {
        return;
    }
    // The completed connection may be to another network than the one asked for. With the target
    // "Room1", a current SSID of "Room1" clears the target and reports success, while "Home"
    // reports failure. With no target, no connectResult is sent.
    const std::string current = getCurrentSSID(0);
    bool requested = false;
    bool joined = false;
    {
        std::lock_guard<std::mutex> lock(mTargetSSIDMutex);
        requested = !mTargetSSID.empty();
        joined = requested && current == mTargetSSID;
        if (joined) {
            mTargetSSID.clear();
        }
    }
    if (requested && control != nullptr) {
        control->connectResult(0, joined ? kWifiResultSuccess : kWifiResultConnectFailed);
    }
}

void Win32WlanManager::scan(int) {
    const char* const operation = "scan";
    logEnter(operation);
    if (!mInitialized) {
        logNotInitialized(operation);
        return;
    }
    // Claimed before the request, so that a scan that ends at once still finds it pending.
    if (mScanning.exchange(true)) {
        SenderSystem::platformLog("Win32WlanManager::%s wifi is Scannig\n", operation);
        return;
    }
    const std::optional<GUID> itf = firstInterface(operation);
    if (!itf || WlanScan(mClientHandle, &*itf, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        // Gives the claim back; otherwise later scans would be refused until some scan event
        // cleared the flag.
        mScanning = false;
        if (itf) {
            SenderSystem::platformLog("Win32WlanManager::%s ERROR - WlanScan fail\n", operation);
        }
        return;
    }
    logLeave(operation);
}

// A password is refused before any state changes, and the last three arguments are not used. True
// means that the service accepted the request, not that the network was joined; connectResult
// tells that later.
bool Win32WlanManager::connect(int interfaceIndex, const std::string& ssid, const std::string& password,
                               const std::string&, const std::string&, const std::string&) {
    const char* const operation = "connect";
    logEnter(operation);
    if (!mInitialized) {
        logNotInitialized(operation);
        return false;
    }
    if (!password.empty()) {
        SenderSystem::platformLog("Win32WlanManager::%s WARNING - authentication not implement\n", operation);
        return false;
    }
    const bool requested = autoConnect(interfaceIndex, ssid);
    if (requested) {
        logLeave(operation);
    }
    return requested;
}

void Win32WlanManager::connectToDefaultNetwork(int interfaceIndex) {
    const char* const operation = "connectToDefaultNetwork";
    logEnter(operation);
    if (!mInitialized) {
        logNotInitialized(operation);
        return;
    }
    // Names no network: disconnect drops the current connection and a pending target, and the
    // outcome is reported as for any other disconnect.
    disconnect(interfaceIndex);
    logLeave(operation);
}

bool Win32WlanManager::autoConnect(int, const std::string& ssid) {
    const char* const operation = "autoConnect";
    logEnter(operation);
    SenderSystem::platformLog("Win32WlanManager::%s target ssid = %s\n", operation, ssid.c_str());
    if (!mInitialized) {
        logNotInitialized(operation);
        return false;
    }
    // Counts bytes, not characters, and bounds the copy into ucSSID below: eleven characters of
    // three bytes each make 33 bytes and are refused.
    if (ssid.size() > DOT11_SSID_MAX_LENGTH) {
        SenderSystem::platformLog("Win32WlanManager::%s ERROR - ssid longer than 32 bytes\n", operation);
        return false;
    }
    const std::optional<GUID> itf = firstInterface(operation);
    if (!itf) {
        return false;
    }
    {
        // Set before WlanConnect, so that events raised at once are already matched to this
        // target.
        std::lock_guard<std::mutex> lock(mTargetSSIDMutex);
        mTargetSSID = ssid;
    }
    DOT11_SSID requestSsid{};
    requestSsid.uSSIDLength = static_cast<ULONG>(ssid.size());
    std::memcpy(requestSsid.ucSSID, ssid.data(), ssid.size());

    const std::string wanted = upToNul(ssid);
    std::wstring profile;
    WLAN_AVAILABLE_NETWORK_LIST* available = nullptr;
    if (WlanGetAvailableNetworkList(mClientHandle, &*itf, 0, nullptr, &available) == ERROR_SUCCESS) {
        for (DWORD i = 0; i < available->dwNumberOfItems; ++i) {
            const WLAN_AVAILABLE_NETWORK& network = available->Network[i];
            const std::string name = upToNul(ssidBytes(network.dot11Ssid));
            SenderSystem::platformLog("Win32WlanManager::%s available ssid = %s\n", operation, name.c_str());
            SenderSystem::platformLog("Win32WlanManager::%s security enable = %d\n", operation,
                                      static_cast<int>(network.bSecurityEnabled));
            const std::wstring profileName = nameField(network.strProfileName);
            // The first match wins. A secured network, or an open one without a saved profile, is
            // passed over; if none is left, or the list cannot be read, profile stays empty.
            if (profile.empty() && name == wanted && !network.bSecurityEnabled && !profileName.empty()) {
                profile = profileName;
                SenderSystem::platformLog("Win32WlanManager::%s profile name = %s match target ssid\n", operation,
                                          QString::fromStdWString(profile).toStdString().c_str());
                SenderSystem::platformLog("Win32WlanManager::%s find the profile in the saved list.\n", operation);
            }
        }
    }
    WlanFreeMemory(available);

    WLAN_CONNECTION_PARAMETERS parameters{};
    // Profile mode needs a profile name; discovery mode takes none and relies on the SSID.
    // strProfile points into profile, which must live until WlanConnect returns.
    parameters.wlanConnectionMode =
        profile.empty() ? wlan_connection_mode_discovery_unsecure : wlan_connection_mode_profile;
    parameters.strProfile = profile.empty() ? nullptr : profile.c_str();
    parameters.pDot11Ssid = &requestSsid;
    parameters.pDesiredBssidList = nullptr;
    parameters.dot11BssType = dot11_BSS_type_infrastructure;
    parameters.dwFlags = 0;
    if (WlanConnect(mClientHandle, &*itf, &parameters, nullptr) != ERROR_SUCCESS) {
        SenderSystem::platformLog("Win32WlanManager::%s ERROR - WlanConnect fail\n", operation);
        return false;
    }
    logLeave(operation);
    return true;
}

void Win32WlanManager::disconnect(int) {
    const char* const operation = "disconnect";
    logEnter(operation);
    if (!mInitialized) {
        logNotInitialized(operation);
        return;
    }
    {
        // An empty target makes the coming event count as a disconnect rather than as a failed
        // join.
        std::lock_guard<std::mutex> lock(mTargetSSIDMutex);
        mTargetSSID.clear();
    }
    const std::optional<GUID> itf = firstInterface(operation);
    if (!itf) {
        return;
    }
    // Raised before the request, so that a completion reported at once still finds it.
    mDisconnectRequested = true;
    if (WlanDisconnect(mClientHandle, &*itf, nullptr) != ERROR_SUCCESS) {
        // Lowered again, or the next unrelated disconnect would be reported as the answer to this
        // request.
        mDisconnectRequested = false;
        SenderSystem::platformLog("Win32WlanManager::%s ERROR - WlanDisconnect fail\n", operation);
        return;
    }
    logLeave(operation);
}

int Win32WlanManager::getSystemWifiState() {
    const char* const operation = "getSystemWifiState";
    logEnter(operation);
    if (!mInitialized) {
        logNotInitialized(operation);
        return kSystemWifiStateNone;
    }
    int state = kSystemWifiStateNone;
    {
        // The stored state is only as recent as the list, so the list is read again. The lock
        // covers freeing and refilling, so firstInterface cannot read a freed list. If listing
        // fails the pointer stays null, and firstInterface refuses requests until a later refresh
        // succeeds.
        std::lock_guard<std::mutex> lock(mInterfaceListMutex);
        WlanFreeMemory(mInterfaceList);
        mInterfaceList = nullptr;
        if (WlanEnumInterfaces(mClientHandle, nullptr, &mInterfaceList) != ERROR_SUCCESS) {
            mInterfaceList = nullptr;
            SenderSystem::platformLog("Win32WlanManager::%s ERROR - WlanEnumInterfaces fail\n", operation);
            return kSystemWifiStateNone;
        }
        if (mInterfaceList->dwNumberOfItems == 0) {
            SenderSystem::platformLog("Win32WlanManager::%s ERROR - no wireless interface\n", operation);
            return kSystemWifiStateNone;
        }
        state = systemWifiStateOf(mInterfaceList->InterfaceInfo[0].isState);
    }
    SenderSystem::platformLog("Win32WlanManager::%s state = %d\n", operation, state);
    logLeave(operation);
    return state;
}

// Also runs on the notification thread, from updateWifiStateFromSystem. An empty string stands for
// no connection as well as for a failure.
std::string Win32WlanManager::getCurrentSSID(int) {
    const char* const operation = "getCurrentSSID";
    logEnter(operation);
    if (!mInitialized) {
        logNotInitialized(operation);
        return {};
    }
    GUID itf{};
    {
        std::lock_guard<std::mutex> lock(mInterfaceListMutex);
        // A separate pointer keeps the old list in place when the call fails.
        WLAN_INTERFACE_INFO_LIST* fresh = nullptr;
        if (WlanEnumInterfaces(mClientHandle, nullptr, &fresh) != ERROR_SUCCESS) {
            SenderSystem::platformLog("Win32WlanManager::%s ERROR - WlanEnumInterfaces fail\n", operation);
            return {};
        }
        WlanFreeMemory(mInterfaceList);
        mInterfaceList = fresh;
        if (mInterfaceList->dwNumberOfItems == 0) {
            SenderSystem::platformLog("Win32WlanManager::%s ERROR - no wireless interface\n", operation);
            return {};
        }
        itf = mInterfaceList->InterfaceInfo[0].InterfaceGuid;
    }
    DWORD size = 0;
    PVOID data = nullptr;
    std::string ssid;
    // The size is checked before the copy, so a short answer leaves ssid empty instead of being
    // read past its end.
    if (WlanQueryInterface(mClientHandle, &itf, wlan_intf_opcode_current_connection, nullptr, &size, &data, nullptr) ==
            ERROR_SUCCESS &&
        data != nullptr && size >= sizeof(WLAN_CONNECTION_ATTRIBUTES)) {
        WLAN_CONNECTION_ATTRIBUTES attributes;
        std::memcpy(&attributes, data, sizeof(attributes));
        ssid = ssidBytes(attributes.wlanAssociationAttributes.dot11Ssid);
        SenderSystem::platformLog("Win32WlanManager::%s ssid = %s\n", operation, ssid.c_str());
    }
    WlanFreeMemory(data);
    logLeave(operation);
    return ssid;
}

// Delivers the beacons to the callback within this call, on the caller's thread, and returns a
// result code. It also asks for a scan, so a later call can find newer entries and the control
// callback may get a scan result.
int Win32WlanManager::getWifiBeacon(int interfaceIndex) {
    const char* const operation = "getWifiBeacon";
    logEnter(operation);
    if (!mInitialized) {
        logNotInitialized(operation);
        return kWifiResultBssListUnreadable;
    }
    scan(interfaceIndex);
    // What the service holds from its last scan; the one just asked for ends later.
    const std::optional<GUID> itf = firstInterface(operation);
    WLAN_BSS_LIST* list = nullptr;
    if (!itf || WlanGetNetworkBssList(mClientHandle, &*itf, nullptr, dot11_BSS_type_infrastructure, FALSE, nullptr,
                                      &list) != ERROR_SUCCESS) {
        if (itf) {
            SenderSystem::platformLog("Win32WlanManager::%s ERROR - WlanGetNetworkBssList fail\n", operation);
        }
        return kWifiResultBssListUnreadable;
    }
    std::vector<WifiBeaconData> beacons;
    beacons.reserve(list->dwNumberOfItems);
    const auto* base = reinterpret_cast<const std::uint8_t*>(list);
    for (DWORD i = 0; i < list->dwNumberOfItems; ++i) {
        const WLAN_BSS_ENTRY& entry = list->wlanBssEntries[i];
        WifiBeaconData beacon;
        beacon.bssid = bssidText(entry.dot11Bssid);
        beacon.ssid = ssidBytes(entry.dot11Ssid);
        beacon.rssi = entry.lRssi;
        beacon.linkQuality = entry.uLinkQuality;
        beacon.timestamp = static_cast<std::uint32_t>(entry.ullTimestamp / 10000);
        if (entry.ulIeOffset != 0 && entry.ulIeSize != 0) {
            // ulIeOffset counts from the entry but dwTotalSize from the list, so the offset is
            // first moved to the list. An entry at byte 368 with offset 360 and size 200 starts
            // its elements at 728 and ends them at 928; in a list of 900 bytes they are left out,
            // though the beacon is still added.
            const std::size_t entryAt = static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(&entry) - base);
            const std::size_t start = entryAt + entry.ulIeOffset;
            if (start + entry.ulIeSize <= list->dwTotalSize) {
                beacon.informationElements.assign(base + start, base + start + entry.ulIeSize);
            } else {
                SenderSystem::platformLog("Win32WlanManager::%s information elements of %s lie outside the list\n",
                                          operation, beacon.bssid.c_str());
            }
        }
        beacons.push_back(std::move(beacon));
    }
    WifiDeviceControllerWifiBeaconDataCallback* callback = mWifiBeaconCallback.load();
    // No beacons means no callback, yet the result is still success. The vector is local, so the
    // receiver must copy what it wants to keep.
    if (!beacons.empty() && callback != nullptr) {
        callback->wifiBeaconData(&beacons);
    }
    WlanFreeMemory(list);
    logLeave(operation);
    return kWifiResultSuccess;
}

// Like the two setters below, this stores a pointer without owning it, and null ends delivery. A
// running notification may already have loaded the old pointer, so the old object must outlive
// that notification.
void Win32WlanManager::setcontrolcallback(WifiDeviceControllerControlCallback* callback) {
    mControlCallback = callback;
}

void Win32WlanManager::setwifibeaconcallback(WifiDeviceControllerWifiBeaconDataCallback* callback) {
    mWifiBeaconCallback = callback;
}

void Win32WlanManager::setsystemcallback(WifiDeviceControllerSystemWifiStateNotifyCallback* callback) {
    mSystemCallback = callback;
}

}  // namespace SenderPlatform
