#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace SenderPlatform {

// One scanned network (BSS) as the beacon-data callback receives it.
struct WifiBeaconData {
    std::string bssid;                              // "00:1A:2B:3C:4D:5E"
    std::string ssid;                               // the raw bytes, up to 32, not necessarily printable
    std::int32_t rssi = 0;                          // dBm
    std::uint32_t linkQuality = 0;                  // 0 to 100
    std::uint32_t timestamp = 0;                    // the beacon's timestamp field in units of 10 ms, cut to 32 bits
    std::vector<std::uint8_t> informationElements;  // raw: id, length, payload, repeated
};

// Results of the controller's operations.
constexpr int kWifiResultSuccess = 0;
constexpr int kWifiResultConnectFailed = -32767;  // the attempt failed or ended on another network
constexpr int kWifiResultScanFailed = -32768;
constexpr int kWifiResultBssListUnreadable = -32764;

// The system's Wi-Fi state.
constexpr int kSystemWifiStateNone = 0;      // not initialised, no interface, or a state beyond these
constexpr int kSystemWifiStateNotReady = 1;  // radio off or adapter unavailable
constexpr int kSystemWifiStateDisconnected = 2;
constexpr int kSystemWifiStateConnecting = 3;
constexpr int kSystemWifiStateConnected = 4;

// Every call comes on the thread of the WLAN service's notifications; the interface index is
// always 0.
class WifiDeviceControllerControlCallback {
public:
    virtual ~WifiDeviceControllerControlCallback() = default;
    // kWifiResultSuccess when the requested network was joined, kWifiResultConnectFailed when the
    // attempt failed or another network was joined.
    virtual void connectResult(int interfaceIndex, int result) = 0;
    // A requested disconnection completed.
    virtual void disconnectResult(int result) = 0;
    virtual void scancomplete(int interfaceIndex) = 0;
    virtual void scanfailed(int interfaceIndex, int reason) = 0;
};

class WifiDeviceControllerWifiBeaconDataCallback {
public:
    virtual ~WifiDeviceControllerWifiBeaconDataCallback() = default;
    // The networks of one scan, on the thread that asked for it; valid during the call only.
    virtual void wifiBeaconData(const std::vector<WifiBeaconData>* list) = 0;
};

class WifiDeviceControllerSystemWifiStateNotifyCallback {
public:
    virtual ~WifiDeviceControllerSystemWifiStateNotifyCallback() = default;
    // The system's new Wi-Fi state (kSystemWifiStateNotReady to kSystemWifiStateConnected).
    virtual void updateSystemWifiState(int state) = 0;
};

// Joins and leaves Wi-Fi networks, scans them with their raw elements and reports the system's
// Wi-Fi state. Every operation acts on the first wireless interface; the interface index is
// accepted and not used. The callbacks must be set before notifications matter and cleared
// before the objects behind them go away.
class WifiDeviceController {
public:
    virtual ~WifiDeviceController() = default;
    // Requests one scan; a second one while the first is pending requests nothing.
    virtual void scan(int interfaceIndex) = 0;
    // Joins the open network `ssid`; a non-empty password is refused. The last three texts are
    // not used. The outcome arrives later as connectResult.
    virtual bool connect(int interfaceIndex, const std::string& ssid, const std::string& password,
                         const std::string& reserved1, const std::string& reserved2, const std::string& reserved3) = 0;
    // Leaves the current network, so that the system rejoins its preferred one.
    virtual void connectToDefaultNetwork(int interfaceIndex) = 0;
    // The connection request itself: by the saved profile of an open network, else by discovery of
    // an unsecured network. False when it cannot be made or the service refuses it.
    virtual bool autoConnect(int interfaceIndex, const std::string& ssid) = 0;
    virtual void disconnect(int interfaceIndex) = 0;
    virtual int getSystemWifiState() = 0;
    // Empty when not connected or on failure.
    virtual std::string getCurrentSSID(int interfaceIndex) = 0;
    // Scans and delivers the service's BSS list to the beacon-data callback before returning;
    // kWifiResultSuccess or kWifiResultBssListUnreadable.
    virtual int getWifiBeacon(int interfaceIndex) = 0;
    // Null clears a callback.
    virtual void setcontrolcallback(WifiDeviceControllerControlCallback* callback) = 0;
    virtual void setwifibeaconcallback(WifiDeviceControllerWifiBeaconDataCallback* callback) = 0;
    virtual void setsystemcallback(WifiDeviceControllerSystemWifiStateNotifyCallback* callback) = 0;
};

}  // namespace SenderPlatform
