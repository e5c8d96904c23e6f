/*
 * Stands in for the WLAN controller in state machine tests, with no radio behind it. A test sets
 * systemState and connectAccepted, lets the state machine run, then reads the counters and the
 * last credentials. The remaining calls do nothing or return a fixed answer.
 */
#pragma once

#include "sender/platform/wifi_device_controller.h"

#include <atomic>
#include <mutex>
#include <string>

namespace discovery_test {

// Counts what the state machine asks of the WLAN controller and answers as told.
class FakeWifiDeviceController : public SenderPlatform::WifiDeviceController {
public:
    void scan(int) override {}
    bool connect(int, const std::string& ssid, const std::string& password, const std::string&, const std::string&,
                 const std::string&) override {
        // The two strings are not atomic, so both are assigned under the lock. The attempt is
        // counted even when connectAccepted makes the call fail.
        std::lock_guard<std::mutex> lock(mMutex);
        ++connects;
        lastSsid = ssid;
        lastPassword = password;
        return connectAccepted;
    }
    void connectToDefaultNetwork(int) override {}
    bool autoConnect(int, const std::string&) override { return false; }
    void disconnect(int) override { ++disconnects; }
    int getSystemWifiState() override {
        ++checks;
        return systemState;
    }
    std::string getCurrentSSID(int) override { return {}; }
    int getWifiBeacon(int) override { return 0; }
    void setcontrolcallback(SenderPlatform::WifiDeviceControllerControlCallback*) override {}
    void setwifibeaconcallback(SenderPlatform::WifiDeviceControllerWifiBeaconDataCallback*) override {}
    void setsystemcallback(SenderPlatform::WifiDeviceControllerSystemWifiStateNotifyCallback*) override {}

    // Zeroes the counters between phases of a test but leaves systemState and connectAccepted as
    // set.
    void resetCounts() {
        std::lock_guard<std::mutex> lock(mMutex);
        connects = 0;
        disconnects = 0;
        checks = 0;
        lastSsid.clear();
    }

    std::atomic<int> systemState{0};
    std::atomic<bool> connectAccepted{true};
    std::atomic<int> connects{0};
    std::atomic<int> disconnects{0};
    std::atomic<int> checks{0};
    // Hold this while reading lastSsid or lastPassword if connect may run on another thread.
    std::mutex mMutex;
    std::string lastSsid;
    std::string lastPassword;
};

}  // namespace discovery_test
