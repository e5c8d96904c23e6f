#pragma once

#include "library/sondrik/sondrik.h"
#include "sender/discovery/device_info.h"
#include "sender/discovery/device_list_manager.h"
#include "sender/discovery/mdns.h"
#include "sender/discovery/monotonic_clock.h"
#include "sender/discovery/wifi_beacon_raw_data.h"
#include "sender/session/condition.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Sender {

// Finds the receivers in reach, by mDNS and in Wi-Fi beacons, and keeps the list that the user
// interface shows. Four threads: device life time (every second), mDNS (a query, up to 20 receive
// attempts 10 ms apart, a 500 ms pause), Wi-Fi beacons (asks its handler for a scan every 5 s
// while the beacon state is on) and search (every 5 s, or at once in quick-report mode, hands the
// descriptions of the last 15 s to the device database).
class DeviceDiscovery : public libsondrik::Sondrik::SondrikCallBacks {
public:
    // Implemented by the owner.
    class DeviceDiscoveryCallbackFunctionHandler {
    public:
        // `list` is valid during the call only, and the list lock is held: copy and return.
        // Called on the search thread after each refresh while the update report is on.
        virtual void searchDeviceResult(const std::list<DeviceInfo>* list) = 0;
        // Asks for a Wi-Fi beacon scan, whose result comes back through importWifiBeaconData,
        // normally within the call. Called on the beacon thread.
        virtual void searchWifiBeaconRequest() = 0;

    protected:
        ~DeviceDiscoveryCallbackFunctionHandler() = default;
    };

    static constexpr std::uint16_t kLifeTimeSeconds = 15;
    static constexpr std::size_t kMdnsBufferSize = 2048;

    explicit DeviceDiscovery(MonotonicClock clock = {});
    ~DeviceDiscovery();
    DeviceDiscovery(const DeviceDiscovery&) = delete;
    DeviceDiscovery& operator=(const DeviceDiscovery&) = delete;

    // True when all four threads run; false when the mDNS socket or buffer cannot be made, or
    // when it is open already (a second open needs a close first).
    bool open();
    // Stops what open started; safe after a failed open and when called twice. Never call it on
    // one of the object's own threads.
    void close();

    // Null clears it. May be called from any thread.
    void setCallbackFunctionHandler(DeviceDiscoveryCallbackFunctionHandler* handler);
    void startSearchDevice(bool mdns, bool wifiBeacon);
    void stopSearchDevice();
    void setDeviceDiscoveryUpdateReport(bool on);
    // Turning it on from off requests a scan at once.
    void setWifiBeaconState(bool on);
    void enableQuickReportModeOnce();
    void forceCleanDeviceList();
    void importWifiBeaconData(std::vector<WifiBeaconRawData> list);

    // The organisation identifier of the receivers' vendor element in beacons (a setting that the
    // owner reads); without one no beacon element matches.
    void setWifiBeaconOui(std::optional<WifiBeaconOui> oui);

    // For each record of an mDNS answer: stores the receiver descriptions it carries.
    int mdnsRecordHandler(const MdnsRecord& record);

    // libsondrik::Sondrik::SondrikCallBacks
    void sondrikInitializationComplete() override;
    void onPairingInfoChanged() override;
    void onKnownDeviceListRefreshed() override;
    void onJsonStringsImported() override;

private:
    bool openMdnsSocket();
    void closeMdnsSocket();
    void searchTask();
    void mdnsMonitorTask();
    void wifiBeaconMonitorTask();
    void wifiBeaconParser(const std::uint8_t* elements, std::size_t length, std::int32_t rssi);
    void quickReportCheck();
    std::shared_ptr<DeviceListManager> deviceListManager() const;

    const MonotonicClock mClock;
    std::unique_ptr<libsondrik::Sondrik> mSondrik;
    std::atomic<DeviceDiscoveryCallbackFunctionHandler*> mHandler{nullptr};

    std::thread mSearchThread;
    std::atomic<bool> mSearchRunning{false};
    SenderCommon::Condition mSearchCondition;

    SOCKET mMdnsSocket = INVALID_SOCKET;
    bool mWinsockStarted = false;
    std::thread mMdnsThread;
    std::atomic<bool> mMdnsRunning{false};
    std::unique_ptr<std::uint8_t[]> mMdnsBuffer;
    const char* const mServiceName = "_hlz_pairing._tcp.local.";
    MdnsRecordCallback mRecordCallback = nullptr;
    SenderCommon::Condition mMdnsCondition;

    std::thread mBeaconThread;
    std::atomic<bool> mBeaconRunning{false};
    SenderCommon::Condition mBeaconCondition;

    std::list<DeviceInfo> mDeviceList;
    std::mutex mDeviceListMutex;

    // Replaced only by open while no thread runs; read from the threads and the owner's threads.
    std::shared_ptr<DeviceListManager> mDeviceListManager;
    mutable std::mutex mDeviceListManagerMutex;

    std::atomic<bool> mUpdateReport{false};
    std::atomic<bool> mQuickReportOnce{false};
    std::atomic<bool> mMdnsSearch{false};
    std::atomic<bool> mWifiBeaconState{false};

    std::optional<WifiBeaconOui> mWifiBeaconOui;
    std::mutex mWifiBeaconOuiMutex;
    std::atomic<bool> mMissingOuiLogged{false};
};

}  // namespace Sender
