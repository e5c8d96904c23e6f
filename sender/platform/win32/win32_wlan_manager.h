#pragma once

#include "sender/platform/wifi_device_controller.h"
#include "wlanapi.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace SenderPlatform {

// The WLAN controller over the WLAN API: one client handle, the interface list taken at
// initialisation (and again by getSystemWifiState and getCurrentSSID), and the notifications of
// the automatic configuration and media-specific modules, which arrive on a thread of the WLAN
// service and become the callbacks' reports.
class Win32WlanManager : public WifiDeviceController {
public:
    // Initialises at once; after a failed initialisation every operation only logs and fails.
    Win32WlanManager();
    ~Win32WlanManager() override;
    Win32WlanManager(const Win32WlanManager&) = delete;
    Win32WlanManager& operator=(const Win32WlanManager&) = delete;

    void scan(int interfaceIndex) override;
    bool connect(int interfaceIndex, const std::string& ssid, const std::string& password, const std::string& reserved1,
                 const std::string& reserved2, const std::string& reserved3) override;
    void connectToDefaultNetwork(int interfaceIndex) override;
    // A target longer than the 32 bytes a request can carry is refused.
    bool autoConnect(int interfaceIndex, const std::string& ssid) override;
    void disconnect(int interfaceIndex) override;
    int getSystemWifiState() override;
    std::string getCurrentSSID(int interfaceIndex) override;
    // kWifiResultBssListUnreadable also when not initialised or without an interface.
    int getWifiBeacon(int interfaceIndex) override;
    void setcontrolcallback(WifiDeviceControllerControlCallback* callback) override;
    void setwifibeaconcallback(WifiDeviceControllerWifiBeaconDataCallback* callback) override;
    void setsystemcallback(WifiDeviceControllerSystemWifiStateNotifyCallback* callback) override;

private:
    static void notificationCallback(PWLAN_NOTIFICATION_DATA data, PVOID context);

    bool initialization();
    void handleNotification(const WLAN_NOTIFICATION_DATA& data);
    // A disconnection reported between the start of a connection and its end while a target is
    // set: the network being left for the new one, not the attempt's outcome (which follows).
    bool isNetworkLeftForTarget(const WLAN_NOTIFICATION_DATA& data);
    void updateScanResultFromSystem(bool success);
    void updateWifiStateFromSystem(int state);
    // The first interface of the kept list; none, logged, without a list or an interface.
    std::optional<GUID> firstInterface(const char* operation);

    bool mInitialized = false;
    HANDLE mClientHandle = nullptr;
    WLAN_INTERFACE_INFO_LIST* mInterfaceList = nullptr;
    std::mutex mInterfaceListMutex;
    std::string mTargetSSID;
    std::mutex mTargetSSIDMutex;
    std::atomic<bool> mScanning{false};
    std::atomic<bool> mDisconnectRequested{false};
    // From the service's report that a connection starts until its completion or failure.
    std::atomic<bool> mConnectionInProgress{false};
    std::atomic<WifiDeviceControllerControlCallback*> mControlCallback{nullptr};
    std::atomic<WifiDeviceControllerWifiBeaconDataCallback*> mWifiBeaconCallback{nullptr};
    std::atomic<WifiDeviceControllerSystemWifiStateNotifyCallback*> mSystemCallback{nullptr};
};

}  // namespace SenderPlatform
