// A receiver heard both ways: announced by python3-zeroconf, a responder written elsewhere, and
// present in a scan of the simulated radio with its vendor element. The scan runs through the
// Wi-Fi manager and the WLAN controller as the user interface wires them, and the receiver comes
// out as one merged device.
#include "sender/discovery/device_discovery.h"
#include "sender/discovery/wifi_beacon_parser.h"
#include "sender/discovery/wifi_manager.h"
#include "sender/platform/wifi_device_controller_factory.h"
#include "wlanapi/simulation.h"

#include "tests/sender/discovery/child_process.h"
#include "tests/sender/discovery/recording_handler.h"
#include "tests/support/network_namespace.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using discovery_test::DeviceList;
using discovery_test::findHost;

// The owner's wiring: discovery's scan requests go to the Wi-Fi manager, whose data go back to
// discovery within the request.
class Bridge : public discovery_test::RecordingHandler, public Sender::WifiManager::WifiManagerCallback {
public:
    Bridge(Sender::DeviceDiscovery& discovery, Sender::WifiManager& wifi) : mDiscovery(discovery), mWifi(wifi) {}

    // Replaces the recording version, so the request and scan counters of RecordingHandler stay at
    // 0 here; reports are still recorded by the base class.
    void searchWifiBeaconRequest() override { mWifi.startWifiBeaconScanner(); }
    // Called by the Wi-Fi manager when scan data are ready, which closes the loop back to
    // discovery.
    void getWifiBeaconDataSuccess() override { mDiscovery.importWifiBeaconData(mWifi.getLastWifiBeaconData()); }
    void connectSuccess() override {}
    void connectFail() override {}
    void disconnectSuccess() override {}
    void disconnectFail() override {}

private:
    Sender::DeviceDiscovery& mDiscovery;
    Sender::WifiManager& mWifi;
};

// Builds a vendor-specific element, whose number is 0xdd. The length byte covers identifier and
// payload but not the two leading bytes: 3 + 59 = 62 for the first element below. Identifier and
// payload together must stay within 255 bytes to fit it.
std::vector<std::uint8_t> vendorElement(const std::vector<std::uint8_t>& oui, const std::string& payload) {
    std::vector<std::uint8_t> element = {0xdd, static_cast<std::uint8_t>(oui.size() + payload.size())};
    element.insert(element.end(), oui.begin(), oui.end());
    element.insert(element.end(), payload.begin(), payload.end());
    return element;
}

TEST(WifiBeaconEndToEnd, ABeaconAndItsMdnsReportMergeIntoOneDevice) {
    // Has to come before the responder and the discovery threads are started, as they inherit the
    // namespace of the thread that starts them.
    const std::string error = testsupport::enterPrivateNetworkNamespace();
    if (!error.empty()) {
        GTEST_SKIP() << "Skipped: no private network namespace could be made (" << error
                     << "); the test sends multicast only inside one.";
    }
    discovery_test::ChildProcess responder;
    ASSERT_TRUE(responder.start({"/usr/bin/python3", SENDER_TEST_SOURCE_DIR "/zeroconf_responder.py", "Room 77",
                                 "room77.local.",
                                 R"({"id":"rx-77","hostname":"Room 77","ipaddr":"127.0.0.1","age":30,)"
                                 R"("color_info_t":[[2,0,0],[5,0,0]]})",
                                 testsupport::kTestLinkResponderAddress}));
    std::string line;
    // Waits for the responder to report itself ready, so that discovery does not begin to ask
    // before someone can answer.
    ASSERT_TRUE(responder.readLine(line, 30s)) << "the zeroconf responder did not start";
    ASSERT_EQ(line, "ready");

    compat::wlanapi::sim::Scope sim;
    compat::wlanapi::sim::Network room;
    room.ssid = "RoomNet";
    room.rssi = -48;
    room.bssid = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    // Element 0 is the network name, with its length 7 in front.
    room.informationElements = {0x00, 0x07, 'R', 'o', 'o', 'm', 'N', 'e', 't'};
    for (const auto& element :
         {vendorElement({0x65, 0x43, 0x21}, R"({"id":"rx-other","hostname":"Not ours","ipaddr":"10.9.9.9"})"),
          vendorElement({0x12, 0x34, 0x56}, R"({"id":"rx-77","hostname":"Room 77","ipaddr":"10.1.2.3",)"
                                            R"("ssid":"RoomNet","age":30,"color_info_t":[[2,0,0],[5,0,0]]})")}) {
        room.informationElements.insert(room.informationElements.end(), element.begin(), element.end());
    }
    sim->setNetworks(compat::wlanapi::sim::Service::defaultInterface(), {room});

    Sender::WifiManager wifi(SenderPlatform::WifiDeviceControllerFactory().createWifiDeviceController());
    Sender::DeviceDiscovery discovery;
    Bridge bridge(discovery, wifi);
    wifi.setControlCallback(&bridge);
    ASSERT_TRUE(wifi.open());
    ASSERT_TRUE(wifi.start());
    // Opening and starting take effect on other threads, so the state is read only after both the
    // simulation and the manager have gone idle.
    ASSERT_TRUE(sim->waitUntilIdle());
    ASSERT_TRUE(wifi.waitForIdle(5s));
    ASSERT_EQ(wifi.getState(), Sender::WifiManagerState::Disconnect);

    // Set before the search starts, so that scans are matched against 12 34 56 from the beginning.
    discovery.setWifiBeaconOui(Sender::parseWifiBeaconOui("123456"));
    discovery.setCallbackFunctionHandler(&bridge);
    ASSERT_TRUE(discovery.open());
    discovery.setDeviceDiscoveryUpdateReport(true);
    discovery.enableQuickReportModeOnce();
    discovery.startSearchDevice(true, false);
    discovery.setWifiBeaconState(true);

    // The two sources arrive in no fixed order, and an early report may hold the receiver with one
    // address only. The predicate therefore waits for a report with both.
    const auto merged = bridge.awaitReport(
        [](const DeviceList& list) {
            const Sender::DeviceInfo* device = findHost(list, "Room 77");
            return device != nullptr && device->wifiIp == "10.1.2.3" && device->mdnsIp == "127.0.0.1";
        },
        0, 20s);
    // Shut down before the assertions, which leave the test at once when they fail. Discovery goes
    // first, as it is the one that asks the manager for scans, and both must be done with the
    // bridge before it is destroyed.
    discovery.close();
    wifi.stop();
    wifi.close();
    ASSERT_TRUE(merged) << "no report held the receiver with both addresses within 20 s";
    ASSERT_EQ(merged->size(), 1u) << "the element of another maker is not read";
    const Sender::DeviceInfo& device = merged->front();
    EXPECT_EQ(device.ssid, "RoomNet");
    // The mDNS description has no rssi of its own and would bring the default -100; the value of
    // the radio has to win in the merge.
    EXPECT_EQ(device.rssi, -48);
    // Both descriptions carry the same colours: the entry [2,0,0] comes out as #ff7f00 and [5,0,0]
    // as #0000ff.
    EXPECT_EQ(device.color1, "#ff7f00");
    EXPECT_EQ(device.color2, "#0000ff");
    // Shows that the beacon data came through the WLAN interface of the simulation.
    EXPECT_GE(sim->callCount(compat::wlanapi::sim::Call::GetNetworkBssList), 1);
    responder.closeInput();
    EXPECT_TRUE(responder.waitForExit(20s));
}

}  // namespace
