// The WLAN controller against the simulated WLAN service.
#include "sender/platform/win32/win32_wlan_manager.h"
#include "sender/platform/platform_log.h"
#include "sender/platform/wifi_device_controller_factory.h"
#include "tests/sender/platform/test_log.h"
#include "wlanapi/simulation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using compat::wlanapi::sim::Call;
using compat::wlanapi::sim::ConnectOutcome;
using compat::wlanapi::sim::Network;
using compat::wlanapi::sim::Profile;
using compat::wlanapi::sim::Service;
using SenderPlatform::WifiBeaconData;
using SenderPlatform::Win32WlanManager;

// Every report of the three callbacks, in order, as text.
class Reports : public SenderPlatform::WifiDeviceControllerControlCallback,
                public SenderPlatform::WifiDeviceControllerWifiBeaconDataCallback,
                public SenderPlatform::WifiDeviceControllerSystemWifiStateNotifyCallback {
public:
    // Reports become short texts, so a test can compare a whole sequence at once, including the
    // order between different callbacks.
    void connectResult(int interfaceIndex, int result) override {
        add("connectResult " + std::to_string(interfaceIndex) + " " + std::to_string(result));
    }
    void disconnectResult(int result) override { add("disconnectResult " + std::to_string(result)); }
    void scancomplete(int interfaceIndex) override { add("scancomplete " + std::to_string(interfaceIndex)); }
    void scanfailed(int interfaceIndex, int reason) override {
        add("scanfailed " + std::to_string(interfaceIndex) + " " + std::to_string(reason));
    }
    void wifiBeaconData(const std::vector<WifiBeaconData>* list) override {
        // List, thread and report are stored under one lock, so a reader that sees the report also
        // finds the matching beacons.
        std::lock_guard<std::mutex> lock(mMutex);
        // Copied because the list belongs to the controller.
        mBeacons = *list;
        mBeaconThread = std::this_thread::get_id();
        mReports.push_back("wifiBeaconData " + std::to_string(list->size()));
    }
    void updateSystemWifiState(int state) override { add("state " + std::to_string(state)); }

    // Swapping empties the stored list, so each call returns only what came since the one before.
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<std::string> taken;
        taken.swap(mReports);
        return taken;
    }

    std::vector<WifiBeaconData> beacons() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mBeacons;
    }

    std::thread::id beaconThread() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mBeaconThread;
    }

private:
    // Reports may arrive on the service's thread while the test thread reads, hence the lock.
    void add(std::string report) {
        std::lock_guard<std::mutex> lock(mMutex);
        mReports.push_back(std::move(report));
    }

    std::mutex mMutex;
    std::vector<std::string> mReports;
    std::vector<WifiBeaconData> mBeacons;
    std::thread::id mBeaconThread;
};

using Texts = std::vector<std::string>;

Network network(const std::string& ssid, bool secured = false) {
    Network result;
    result.ssid = ssid;
    result.securityEnabled = secured;
    return result;
}

class WlanControllerTest : public ::testing::Test {
protected:
    // The log callback is a global pointer that the controller logs through. It is set before any
    // controller exists and cleared afterwards, so that it does not carry over into other tests.
    void SetUp() override {
        SenderSystem::gPlatformLogCallback = &testsupport::recordLog;
        testsupport::clearLoggedLines();
    }

    void TearDown() override { SenderSystem::gPlatformLogCallback = nullptr; }

    // One object takes the three kinds of callback, which puts their reports into a single ordered
    // list. They are attached after construction, so initialisation itself reports nothing here.
    std::unique_ptr<Win32WlanManager> makeController() {
        auto controller = std::make_unique<Win32WlanManager>();
        controller->setcontrolcallback(&mReports);
        controller->setwifibeaconcallback(&mReports);
        controller->setsystemcallback(&mReports);
        return controller;
    }

    // Notifications are delivered asynchronously. Waiting for the service to be idle first keeps a
    // late report from being missed here and turning up in the next check.
    Texts settle() {
        EXPECT_TRUE(mSim->waitUntilIdle());
        return mReports.take();
    }

    // Controllers are locals of the tests and therefore gone before the reports object and the
    // simulation are destroyed.
    compat::wlanapi::sim::Scope mSim;
    const GUID mItf = Service::defaultInterface();
    Reports mReports;
};

TEST_F(WlanControllerTest, FactoryMakesAnInitialisedController) {
    auto controller = SenderPlatform::WifiDeviceControllerFactory().createWifiDeviceController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->getSystemWifiState(), SenderPlatform::kSystemWifiStateDisconnected);
    // The log shows the service's own value, where 4 is disconnected; getSystemWifiState
    // translates that into the controller's numbering, where disconnected is 2.
    EXPECT_TRUE(testsupport::anyLineContains("GUID: {5F3C0A21-8D4E-4B7A-9C61-2E0B7D9A4C10} State: 4"));
    controller.reset();
    EXPECT_EQ(mSim->openHandles(), 0u);
}

TEST_F(WlanControllerTest, FailedInitialisationLeavesEveryOperationFailing) {
    // Initialisation opens a handle, lists the interfaces and registers for notifications. Failing
    // each in turn shows that stopping at any of the three leaves the controller refusing.
    const std::pair<Call, const char*> failures[] = {
        {Call::OpenHandle, "initialization WlanOpenHandle fail"},
        {Call::EnumInterfaces, "initialization WlanEnumInterfaces fail"},
        {Call::RegisterNotification, "initialization WlanRegisterNotification fail"},
    };
    for (const auto& [call, logged] : failures) {
        SCOPED_TRACE(logged);
        mSim->reset();
        testsupport::clearLoggedLines();
        // The network is there to be joined, so the refused connect below cannot be put down to a
        // missing network.
        mSim->setNetworks(mItf, {network("Open")});
        // The call fails once and would work again afterwards; the operations below must refuse
        // because of the controller's own state.
        mSim->failCall(call, ERROR_ACCESS_DENIED, 1);
        auto controller = makeController();
        EXPECT_TRUE(testsupport::anyLineContains(logged));

        controller->scan(0);
        EXPECT_FALSE(controller->connect(0, "Open", "", "", "", ""));
        EXPECT_FALSE(controller->autoConnect(0, "Open"));
        controller->disconnect(0);
        controller->connectToDefaultNetwork(0);
        EXPECT_EQ(controller->getSystemWifiState(), 0);
        EXPECT_EQ(controller->getCurrentSSID(0), "");
        EXPECT_EQ(controller->getWifiBeacon(0), SenderPlatform::kWifiResultBssListUnreadable);
        // Each operation logs under its own method name, so these texts have to match the method
        // names exactly.
        for (const char* operation : {"scan", "connect", "autoConnect", "disconnect", "connectToDefaultNetwork",
                                      "getSystemWifiState", "getCurrentSSID", "getWifiBeacon"}) {
            EXPECT_TRUE(
                testsupport::anyLineContains(std::string("Win32WlanManager::") + operation + " ERROR - Not Initializ."))
                << operation;
        }
        // The refusals must happen before the service is asked for anything.
        EXPECT_EQ(mSim->callCount(Call::Scan) + mSim->callCount(Call::Connect) + mSim->callCount(Call::Disconnect), 0);
        controller.reset();
        // When a later step than opening fails, the handle is already open and still has to be
        // closed.
        EXPECT_EQ(mSim->openHandles(), 0u);
        EXPECT_EQ(mSim->outstandingAllocations(), 0u);
    }
}

TEST_F(WlanControllerTest, WithoutAnInterfaceNothingIsReadPastTheList) {
    // Having no interface is not a failed initialisation: operations on index 0 are refused, but
    // the controller stays usable, as the adapter added below shows.
    mSim->removeAllInterfaces();
    auto controller = makeController();
    EXPECT_TRUE(testsupport::anyLineContains("initialization no wireless interface"));
    controller->scan(0);
    EXPECT_FALSE(controller->connect(0, "Open", "", "", "", ""));
    controller->disconnect(0);
    EXPECT_EQ(controller->getSystemWifiState(), 0);
    EXPECT_EQ(controller->getCurrentSSID(0), "");
    EXPECT_EQ(controller->getWifiBeacon(0), SenderPlatform::kWifiResultBssListUnreadable);
    EXPECT_EQ(mSim->callCount(Call::Scan) + mSim->callCount(Call::Connect) + mSim->callCount(Call::Disconnect), 0);
    EXPECT_EQ(settle(), Texts{});

    // An adapter that appears later is found by the next fresh enumeration.
    const GUID added = mSim->addInterface(L"Plugged in", wlan_interface_state_connected);
    // This call lists the interfaces anew and keeps the result, so index 0 now names the new
    // adapter and the disconnect after it reaches the service.
    EXPECT_EQ(controller->getSystemWifiState(), SenderPlatform::kSystemWifiStateConnected);
    controller->disconnect(0);
    EXPECT_EQ(mSim->callCount(Call::Disconnect), 1);
    mSim->removeInterface(added);
    controller.reset();
    EXPECT_EQ(mSim->outstandingAllocations(), 0u);
}

TEST_F(WlanControllerTest, SystemStateFollowsTheFirstInterface) {
    auto controller = makeController();
    // Nine service states fold into five results: 1 not ready, 2 disconnected or disconnecting, 3
    // on the way to a connection, 4 connected in either form, and 0 for a value outside the
    // enumeration such as 42.
    const std::pair<WLAN_INTERFACE_STATE, int> states[] = {
        {wlan_interface_state_not_ready, 1},        {wlan_interface_state_disconnecting, 2},
        {wlan_interface_state_disconnected, 2},     {wlan_interface_state_associating, 3},
        {wlan_interface_state_discovering, 3},      {wlan_interface_state_authenticating, 3},
        {wlan_interface_state_connected, 4},        {wlan_interface_state_ad_hoc_network_formed, 4},
        {static_cast<WLAN_INTERFACE_STATE>(42), 0},
    };
    for (const auto& [interfaceState, expected] : states) {
        mSim->setInterfaceState(mItf, interfaceState);
        EXPECT_EQ(controller->getSystemWifiState(), expected) << interfaceState;
    }
    // The second interface is connected and would give 4; the expected 2 comes from the first.
    mSim->addInterface(L"Second", wlan_interface_state_connected);
    mSim->setInterfaceState(mItf, wlan_interface_state_disconnected);
    EXPECT_EQ(controller->getSystemWifiState(), 2) << "only the first interface counts";

    mSim->failCall(Call::EnumInterfaces, ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(controller->getSystemWifiState(), 0);
    EXPECT_TRUE(testsupport::anyLineContains("getSystemWifiState ERROR - WlanEnumInterfaces fail"));
    // A failed enumeration also drops the interface list kept so far. scan does not fetch a new
    // one, so it finds no interface until getSystemWifiState succeeds again below.
    controller->scan(0);
    EXPECT_TRUE(testsupport::anyLineContains("scan ERROR - no wireless interface")) << "no list remains";
    EXPECT_EQ(controller->getSystemWifiState(), 2);
}

TEST_F(WlanControllerTest, OneScanIsPendingAtATime) {
    auto controller = makeController();
    // The scan may complete before the request to start it returns. The pending mark has to be set
    // beforehand, or the completion would find nothing to report.
    controller->scan(0);
    EXPECT_EQ(settle(), Texts{"scancomplete 0"}) << "a scan that ends at once still finds itself pending";

    // From here on scans stay open until finishScans or an injected notification ends them.
    mSim->setScanBehaviour(false, true);
    controller->scan(0);
    controller->scan(0);
    // The first scan of the test and the first of these two; the third request is turned away
    // while one is pending.
    EXPECT_EQ(mSim->callCount(Call::Scan), 2);
    EXPECT_TRUE(testsupport::anyLineContains("Win32WlanManager::scan wifi is Scannig"));
    mSim->finishScans(mItf, false);
    EXPECT_EQ(settle(), Texts{"scanfailed 0 -32768"});

    controller->scan(0);
    // The first completion clears the pending mark, so the second has no request to answer and one
    // report is expected, not two.
    mSim->finishScans(mItf, true);
    mSim->finishScans(mItf, true);
    EXPECT_EQ(settle(), Texts{"scancomplete 0"}) << "a scan the system made on its own reports nothing";

    // A scan the system made on its own ends a pending request just as well.
    controller->scan(0);
    mSim->injectNotification({WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_scan_complete, mItf, {}});
    EXPECT_EQ(settle(), Texts{"scancomplete 0"});

    mSim->failCall(Call::Scan, ERROR_ACCESS_DENIED, 1);
    controller->scan(0);
    EXPECT_TRUE(testsupport::anyLineContains("scan ERROR - WlanScan fail"));
    controller->scan(0);
    // Seven scan requests were made: the one turned away as already pending did not reach the
    // service, while the one the service refused did count.
    EXPECT_EQ(mSim->callCount(Call::Scan), 6) << "a refused scan is not pending";
}

// mode and profile are what the connect request must contain for the given networks and saved
// profiles.
struct RequestCase {
    const char* name;
    std::vector<Network> networks;
    std::vector<Profile> profiles;
    std::string target;
    WLAN_CONNECTION_MODE mode;
    std::wstring profile;
};

TEST_F(WlanControllerTest, RequestsUseTheSavedProfileOfAnOpenNetworkOnly) {
    // An SSID of 32 bytes fills its field and leaves no room for a terminator; code that looked
    // for one would read past it. The profile name of WLAN_MAX_NAME_LENGTH does the same to its
    // own field.
    const std::string full(32, 'F');
    const std::wstring longProfile(WLAN_MAX_NAME_LENGTH, L'p');
    // A saved profile is used when the network is open and the profile belongs to that SSID. It is
    // matched by SSID, not by name: "Room profile" is found for "Room". A secured network, or one
    // with just a foreign profile, gets an unsecured discovery request with an empty profile name.
    const RequestCase cases[] = {
        {"OpenWithProfile",
         {network("Room")},
         {{L"Room profile", "Room"}},
         "Room",
         wlan_connection_mode_profile,
         L"Room profile"},
        {"OpenWithoutProfile", {network("Room")}, {}, "Room", wlan_connection_mode_discovery_unsecure, L""},
        {"SecuredWithProfile",
         {network("Room", true)},
         {{L"Room profile", "Room"}},
         "Room",
         wlan_connection_mode_discovery_unsecure,
         L""},
        {"OtherNetworkProfile",
         {network("Room"), network("Hall")},
         {{L"Hall profile", "Hall"}},
         "Room",
         wlan_connection_mode_discovery_unsecure,
         L""},
        {"SsidFillingTheField", {network(full)}, {{L"Full", full}}, full, wlan_connection_mode_profile, L"Full"},
        {"ProfileNameFillingTheField",
         {network("Room")},
         {{longProfile, "Room"}},
         "Room",
         wlan_connection_mode_profile,
         longProfile},
    };
    for (const RequestCase& request : cases) {
        SCOPED_TRACE(request.name);
        mSim->reset();
        mSim->setNetworks(mItf, request.networks);
        for (const Profile& profile : request.profiles) {
            mSim->addProfile(mItf, profile);
        }
        auto controller = makeController();
        EXPECT_TRUE(controller->connect(0, request.target, "", "", "", ""));
        const auto requests = mSim->connectRequests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].mode, request.mode);
        EXPECT_EQ(requests[0].profile, request.profile);
        EXPECT_EQ(requests[0].ssid, request.target);
        EXPECT_EQ(requests[0].bssType, dot11_BSS_type_infrastructure);
        EXPECT_EQ(requests[0].flags, 0u);
        EXPECT_FALSE(requests[0].desiredBssidList);
        // Lets the join finish and throws its reports away; this test is about the request alone.
        settle();
        // The controller keeps its interface list allocated while it lives, so it must be gone
        // before the count can be 0.
        controller.reset();
        EXPECT_EQ(mSim->outstandingAllocations(), 0u);
    }
}

TEST_F(WlanControllerTest, RefusedRequestsLeaveNoTarget) {
    mSim->setNetworks(mItf, {network("Room"), network("Lobby")});
    auto controller = makeController();
    // A non-empty password makes connect refuse outright, before any request is made.
    EXPECT_FALSE(controller->connect(0, "Room", "secret", "", "", ""));
    EXPECT_TRUE(testsupport::anyLineContains("connect WARNING - authentication not implement"));
    // 33 bytes is one more than an SSID can have. It is refused rather than cut, as a cut name
    // would be a different network.
    EXPECT_FALSE(controller->connect(0, std::string(33, 'x'), "", "", "", ""));
    EXPECT_TRUE(testsupport::anyLineContains("autoConnect ERROR - ssid longer than 32 bytes"));
    EXPECT_TRUE(mSim->connectRequests().empty());
    // With no target set, a connection the system makes is only a state.
    mSim->joinNetwork(mItf, "Lobby");
    // Had one of the refused calls left "Room" as target, this join of "Lobby" would have added a
    // failed connectResult.
    EXPECT_EQ(settle(), (Texts{"state 3", "state 4"}));

    mSim->failCall(Call::Connect, ERROR_ACCESS_DENIED, 1);
    EXPECT_FALSE(controller->connect(0, "Room", "", "", "", ""));
    EXPECT_TRUE(testsupport::anyLineContains("autoConnect ERROR - WlanConnect fail"));
    EXPECT_EQ(settle(), Texts{}) << "a refused request reports nothing";
}

// setUp brings the service into a starting state and its reports are discarded; expected covers
// what act causes and nothing before it.
struct OutcomeCase {
    const char* name;
    std::function<void(Win32WlanManager&, Service&)> setUp;
    std::function<void(Win32WlanManager&, Service&)> act;
    Texts expected;
};

TEST_F(WlanControllerTest, SystemReportsBecomeStatesAndResults) {
    const GUID itf = mItf;
    const auto joinTarget = [](Win32WlanManager& controller, Service&) {
        EXPECT_TRUE(controller.connect(0, "Room", "", "", "", ""));
    };
    // States follow the system's connection, while a connectResult appears only when connect has
    // set a target. That is why the same join of "Office" gives two reports without a target, and
    // a join of "Room" on request gives three.
    const OutcomeCase cases[] = {
        {"JoiningTheTarget", nullptr, joinTarget, {"state 3", "state 4", "connectResult 0 0"}},
        {"JoiningTheTargetFromAnotherNetwork",
         [&](Win32WlanManager&, Service& s) { s.joinNetwork(itf, "Office"); },
         joinTarget,
         {"state 3", "state 4", "connectResult 0 0"}},
        {"LandingOnAnotherNetwork",
         [&](Win32WlanManager&, Service& s) {
             // The system does end up connected, hence state 4, but to "Lobby" instead of "Room",
             // so the request itself counts as failed.
             s.scriptConnectOutcomes(itf, {{ConnectOutcome::Kind::LandOn, "Lobby"}});
         },
         joinTarget,
         {"state 3", "state 4", "connectResult 0 -32767"}},
        {"FailedAttempt",
         [&](Win32WlanManager&, Service& s) {
             // The failure arrives as a connectResult alone; no state 2 follows the state 3
             // reported at the start.
             s.scriptConnectOutcomes(itf, {{ConnectOutcome::Kind::Fail, {}}});
         },
         joinTarget,
         {"state 3", "connectResult 0 -32767"}},
        {"SystemJoinWithoutTarget",
         nullptr,
         [&](Win32WlanManager&, Service& s) { s.joinNetwork(itf, "Office"); },
         {"state 3", "state 4"}},
        {"LinkLostWithoutTarget",
         [&](Win32WlanManager&, Service& s) { s.joinNetwork(itf, "Office"); },
         [&](Win32WlanManager&, Service& s) { s.dropConnection(itf); },
         {"state 2"}},
        {"RequestedDisconnect",
         [&](Win32WlanManager&, Service& s) { s.joinNetwork(itf, "Office"); },
         [&](Win32WlanManager& controller, Service&) { controller.disconnect(0); },
         {"state 2", "disconnectResult 0"}},
        {"DefaultNetworkIsADisconnect",
         [&](Win32WlanManager&, Service& s) { s.joinNetwork(itf, "Office"); },
         [&](Win32WlanManager& controller, Service&) { controller.connectToDefaultNetwork(0); },
         {"state 2", "disconnectResult 0"}},
        {"RadioOffWhileConnected",
         [&](Win32WlanManager&, Service& s) { s.joinNetwork(itf, "Office"); },
         [&](Win32WlanManager&, Service& s) { s.setRadio(itf, false); },
         {"state 2", "state 1"}},
        {"RadioOnAgain",
         [&](Win32WlanManager&, Service& s) { s.setRadio(itf, false); },
         [&](Win32WlanManager&, Service& s) { s.setRadio(itf, true); },
         {"state 2"}},
    };
    for (const OutcomeCase& outcome : cases) {
        SCOPED_TRACE(outcome.name);
        mSim->reset();
        mSim->setNetworks(mItf, {network("Room"), network("Office"), network("Lobby")});
        auto controller = makeController();
        // Some cases pass nullptr, which makes an empty std::function; calling that would throw.
        if (outcome.setUp) {
            outcome.setUp(*controller, *mSim);
            // Drains the reports of the preparation so that they do not mix with those of act.
            settle();
        }
        outcome.act(*controller, *mSim);
        EXPECT_EQ(settle(), outcome.expected);
        controller.reset();
        EXPECT_EQ(mSim->outstandingAllocations(), 0u);
    }
}

TEST_F(WlanControllerTest, AnotherNetworkKeepsTheTargetUntilItIsJoined) {
    mSim->setNetworks(mItf, {network("Room"), network("Lobby")});
    // One scripted outcome covers the first request; the later joins are made directly through the
    // service.
    mSim->scriptConnectOutcomes(mItf, {{ConnectOutcome::Kind::LandOn, "Lobby"}});
    auto controller = makeController();
    ASSERT_TRUE(controller->connect(0, "Room", "", "", "", ""));
    EXPECT_EQ(settle(), (Texts{"state 3", "state 4", "connectResult 0 -32767"}));
    mSim->dropConnection(mItf);
    // "Room" is still the target after landing on "Lobby", so losing that link gives a failed
    // result in place of state 2.
    EXPECT_EQ(settle(), (Texts{"connectResult 0 -32767"})) << "while a target is set, a disconnect is a failure";
    mSim->joinNetwork(mItf, "Room");
    // The system makes this join without a new connect call, yet it fulfils the old request and
    // clears the target. The next loss is therefore a plain state 2.
    EXPECT_EQ(settle(), (Texts{"state 3", "state 4", "connectResult 0 0"}));
    mSim->dropConnection(mItf);
    EXPECT_EQ(settle(), (Texts{"state 2"})) << "the target is cleared once joined";
}

TEST_F(WlanControllerTest, RadioSwitchedOnReportsNothingUntilTheServiceSaysMore) {
    auto controller = makeController();
    // Notification data are raw bytes, so the record is copied into a byte vector. Only the
    // software switch varies; the hardware switch stays on.
    const auto radio = [&](DWORD phy, DOT11_RADIO_STATE software) {
        WLAN_PHY_RADIO_STATE state{phy, software, dot11_radio_state_on};
        std::vector<std::uint8_t> data(sizeof(state));
        std::memcpy(data.data(), &state, sizeof(state));
        mSim->injectNotification({WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_radio_state_change, mItf, data});
    };
    radio(0, dot11_radio_state_off);
    EXPECT_EQ(settle(), Texts{"state 1"});
    // Switching on gives no state, as it does not yet say whether a network will be joined.
    // Switching off PHY 1 gives none either, unlike the same change on PHY 0 above.
    radio(0, dot11_radio_state_on);
    radio(1, dot11_radio_state_off);
    EXPECT_EQ(settle(), Texts{});
}

TEST_F(WlanControllerTest, NotificationsWithoutAWholeRecordAreHandledSafely) {
    auto controller = makeController();
    // None of these may cause a report. The 5 bytes of the second would read as PHY 0 followed by
    // the start of "off", but the record takes 12, so it must not become state 1. The others have
    // no data, an unknown code, or a source whose codes are not the ones handled.
    const std::vector<compat::wlanapi::sim::Notification> odd = {
        {WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_radio_state_change, mItf, {}},
        {WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_radio_state_change, mItf, {0, 0, 0, 0, 2}},
        {WLAN_NOTIFICATION_SOURCE_ACM, 999, mItf, {1, 2, 3}},
        {0x4, wlan_notification_acm_connection_complete, mItf, {}},
        {WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_connected, mItf, {}},
    };
    for (const auto& notification : odd) {
        mSim->injectNotification(notification);
    }
    EXPECT_EQ(settle(), Texts{});
    // "Room" is not among the networks here, so the request is accepted but never fulfilled and
    // the target stays set for the disconnect that follows.
    ASSERT_TRUE(controller->connect(0, "Room", "", "", "", ""));
    settle();
    mSim->injectNotification({WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_disconnected, mItf, {7}});
    EXPECT_EQ(settle(), Texts{"connectResult 0 -32767"}) << "a disconnect without a whole record still counts";
}

TEST_F(WlanControllerTest, CurrentSsidIsReadWithinItsLength) {
    auto controller = makeController();
    EXPECT_EQ(controller->getCurrentSSID(0), "") << "not connected";
    // At most 32 bytes are taken, even if the service reports a length of 40. The embedded zero in
    // the last pair shows that the length decides where the name ends; read as a C string it would
    // be just "Of".
    const std::pair<std::string, std::string> ssids[] = {
        {"Office", "Office"},
        {std::string(32, 'A'), std::string(32, 'A')},
        {std::string(40, 'B'), std::string(32, 'B')},
        {std::string("Of\0fice", 7), std::string("Of\0fice", 7)},
    };
    for (const auto& [reported, expected] : ssids) {
        mSim->setNetworks(mItf, {network(reported)});
        mSim->joinNetwork(mItf, reported);
        settle();
        EXPECT_EQ(controller->getCurrentSSID(0), expected);
    }
    mSim->setShortConnectionRecords(true);
    EXPECT_EQ(controller->getCurrentSSID(0), "") << "a record short of whole is not read";
    // The failure is armed before whole records are restored, so the empty result below comes from
    // the failed query and not from a short record.
    mSim->failCall(Call::QueryInterface, ERROR_ACCESS_DENIED, 1);
    mSim->setShortConnectionRecords(false);
    EXPECT_EQ(controller->getCurrentSSID(0), "");
    settle();
    EXPECT_EQ(mSim->outstandingAllocations(), 1u) << "only the kept interface list";
}

TEST_F(WlanControllerTest, BeaconsAreDeliveredWithinTheCall) {
    Network room = network("Room");
    room.bssid = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    room.rssi = -57;
    room.linkQuality = 70;
    // Divided by 10000 with the remainder dropped, this gives the 123456789 expected below.
    room.timestamp = 1234567890123ull;
    room.informationElements = {0xdd, 0x05, 0x12, 0x34, 0x56, '{', '}'};
    Network bare = network(std::string(40, 'W'));
    bare.bssid = {0xff, 0xee, 0xdd, 0xcc, 0xbb, 0xaa};
    // The division has to come before the cut to 32 bits: it leaves 2^32 + 5, whose low 32 bits
    // are 5. Cutting first would give another number.
    bare.timestamp = ((1ull << 32) + 5) * 10000;
    mSim->setNetworks(mItf, {room, bare, network("Vault", true)});
    // Keeps the scan that getWifiBeacon starts pending, so it can be counted and ended by hand
    // further down.
    mSim->setScanBehaviour(false, true);
    auto controller = makeController();

    EXPECT_EQ(controller->getWifiBeacon(0), SenderPlatform::kWifiResultSuccess);
    // Taken without waiting for the service, which proves the callback had already run; the thread
    // check adds that it ran on the caller's own thread.
    EXPECT_EQ(mReports.take(), Texts{"wifiBeaconData 3"}) << "delivered before the call returned";
    EXPECT_EQ(mReports.beaconThread(), std::this_thread::get_id());
    EXPECT_EQ(mSim->callCount(Call::Scan), 1);
    const std::vector<WifiBeaconData> beacons = mReports.beacons();
    ASSERT_EQ(beacons.size(), 3u);
    EXPECT_EQ(beacons[0].bssid, "00:1A:2B:3C:4D:5E");
    EXPECT_EQ(beacons[0].ssid, "Room");
    EXPECT_EQ(beacons[0].rssi, -57);
    EXPECT_EQ(beacons[0].linkQuality, 70u);
    EXPECT_EQ(beacons[0].timestamp, 123456789u);
    EXPECT_EQ(beacons[0].informationElements, room.informationElements);
    EXPECT_EQ(beacons[1].bssid, "FF:EE:DD:CC:BB:AA");
    EXPECT_EQ(beacons[1].ssid, std::string(32, 'W'));
    EXPECT_EQ(beacons[1].timestamp, 5u) << "cut to 32 bits";
    EXPECT_TRUE(beacons[1].informationElements.empty());
    EXPECT_EQ(beacons[2].ssid, "Vault");

    mSim->setNetworks(mItf, {});
    // An empty list is a success, unlike a list that could not be read.
    EXPECT_EQ(controller->getWifiBeacon(0), SenderPlatform::kWifiResultSuccess);
    mSim->failCall(Call::GetNetworkBssList, ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(controller->getWifiBeacon(0), SenderPlatform::kWifiResultBssListUnreadable);
    EXPECT_TRUE(testsupport::anyLineContains("getWifiBeacon ERROR - WlanGetNetworkBssList fail"));
    // getWifiBeacon has been called three times. Each reads the list, but the later ones start no
    // new scan while the first is open.
    EXPECT_EQ(mSim->callCount(Call::Scan), 1) << "the first scan is still pending";
    mSim->finishScans(mItf, true);
    EXPECT_EQ(settle(), Texts{"scancomplete 0"}) << "an empty list calls no beacon callback";
    controller.reset();
    EXPECT_EQ(mSim->outstandingAllocations(), 0u);
}

// A system-state callback that holds the service's thread until the test lets it go.
class BlockingReports : public SenderPlatform::WifiDeviceControllerSystemWifiStateNotifyCallback {
public:
    // Signals its entry, then waits for the test. A promise can be set only once, so this object
    // can take a single report; a second would throw.
    void updateSystemWifiState(int) override {
        mEntered.set_value();
        mRelease.get_future().wait();
        mFinished = true;
    }
    std::promise<void> mEntered;
    std::promise<void> mRelease;
    // Written on the service's thread and read on another, so it is atomic.
    std::atomic<bool> mFinished{false};
};

TEST_F(WlanControllerTest, DestructionWaitsForAReportBeingDelivered) {
    // Declared before the controller, so it outlives the controller that calls it.
    BlockingReports reports;
    auto controller = std::make_unique<Win32WlanManager>();
    controller->setsystemcallback(&reports);
    mSim->setRadio(mItf, false);
    // Waits until the callback has really been entered; otherwise the destruction could begin
    // first and there would be nothing to wait for.
    ASSERT_EQ(reports.mEntered.get_future().wait_for(5s), std::future_status::ready);
    // Destruction runs on another thread because it blocks until the callback returns, and this
    // thread is the one that has to release it.
    auto destroyed = std::async(std::launch::async, [&] {
        controller.reset();
        return reports.mFinished.load();
    });
    // A timeout is the wanted result: the destructor is still waiting while the callback is held.
    EXPECT_EQ(destroyed.wait_for(100ms), std::future_status::timeout);
    reports.mRelease.set_value();
    // The flag is read right after the destructor returns, so true means the callback had finished
    // by then.
    EXPECT_TRUE(destroyed.get());
    EXPECT_EQ(mSim->openHandles(), 0u);
}

}  // namespace
