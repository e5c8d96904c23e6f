#pragma once

#include "sender/discovery/wifi_beacon_raw_data.h"
#include "sender/discovery/wifi_manager_state_machine.h"
#include "sender/platform/wifi_device_controller.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Sender {

// Joins a receiver's Wi-Fi network on the user's request, with retries, leaves it again, and
// collects Wi-Fi beacons for discovery. Owns the WLAN controller and the state machine that
// carries out its requests one at a time; reports to its owner through WifiManagerCallback.
class WifiManager : public SenderPlatform::WifiDeviceControllerControlCallback,
                    public SenderPlatform::WifiDeviceControllerWifiBeaconDataCallback,
                    public SenderPlatform::WifiDeviceControllerSystemWifiStateNotifyCallback {
public:
    // Implemented by the owner. Each call comes on the thread that delivered the controller's
    // report behind it.
    class WifiManagerCallback {
    public:
        // The target network was joined (WLAN notification thread).
        virtual void connectSuccess() = 0;
        // The fourth failed attempt: the request is given up (WLAN notification thread).
        virtual void connectFail() = 0;
        // A disconnection asked for through the state machine or forceDisconnect completed.
        virtual void disconnectSuccess() = 0;
        virtual void disconnectFail() = 0;
        // New beacon data can be fetched with getLastWifiBeaconData (within startWifiBeaconScanner).
        virtual void getWifiBeaconDataSuccess() = 0;

    protected:
        ~WifiManagerCallback() = default;
    };

    // The first attempt and this many retries are made.
    static constexpr std::int32_t kMaxRetries = 3;

    // Takes the controller over and registers with it for its three reports.
    explicit WifiManager(std::unique_ptr<SenderPlatform::WifiDeviceController> controller);
    // Stops the state machine if it still runs, then unregisters from the controller and deletes
    // it, which waits for a report that is being delivered.
    ~WifiManager() override;
    WifiManager(const WifiManager&) = delete;
    WifiManager& operator=(const WifiManager&) = delete;

    void setControlCallback(WifiManagerCallback* callback);
    bool open();
    bool start();
    bool stop();
    bool close();

    // Joins the network `ssid`; false, and nothing requested, before open or after close.
    bool connectToTarget(const std::string& ssid);
    // Ends the current request and leaves the network through the state machine; false when the
    // Wi-Fi device is not ready (or the manager not open).
    bool disconnect();
    // Leaves the network at once, past the state machine.
    bool forceDisconnect();
    // Scans and delivers the result within the call; false in states without a ready radio.
    bool startWifiBeaconScanner();
    std::vector<WifiBeaconRawData> getLastWifiBeaconData();
    std::string getTargetWifiSSID();
    SenderPlatform::WifiDeviceController* getWifiDeviceController();

    // The state machine's state; none before open and after close.
    std::optional<WifiManagerState> getState();
    // Waits until the state machine has handled every queued event.
    bool waitForIdle(std::chrono::milliseconds limit);

    // SenderPlatform::WifiDeviceControllerControlCallback
    void connectResult(int interfaceIndex, int result) override;
    void disconnectResult(int result) override;
    void scancomplete(int interfaceIndex) override;
    void scanfailed(int interfaceIndex, int reason) override;
    // SenderPlatform::WifiDeviceControllerWifiBeaconDataCallback
    void wifiBeaconData(const std::vector<SenderPlatform::WifiBeaconData>* list) override;
    // SenderPlatform::WifiDeviceControllerSystemWifiStateNotifyCallback
    void updateSystemWifiState(int state) override;

private:
    // False, logged, without a state machine.
    bool postEvent(WifiManagerEvent event);
    // For waiting on the machine outside the lock; valid until close, which runs on the thread
    // that calls stop.
    WifiManagerStateMachine* stateMachine();

    std::atomic<WifiManagerCallback*> mCallback{nullptr};
    std::unique_ptr<SenderPlatform::WifiDeviceController> mController;
    std::unique_ptr<WifiManagerStateMachine> mStateMachine;
    std::mutex mStateMachineMutex;
    std::string mTargetSSID;
    std::vector<WifiBeaconRawData> mWifiBeaconRawData;
    std::mutex mWifiBeaconRawDataMutex;
    std::int32_t mRetryCount = 0;
    // Guards mTargetSSID and mRetryCount.
    std::mutex mRequestMutex;
};

}  // namespace Sender
