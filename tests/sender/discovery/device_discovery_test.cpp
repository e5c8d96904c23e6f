#include "sender/discovery/device_discovery.h"
#include "sender/discovery/mdns_recent_queries.h"

#include "tests/sender/discovery/dns_message.h"
#include "tests/sender/discovery/fake_responder.h"
#include "tests/sender/discovery/recording_handler.h"
#include "tests/support/network_namespace.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using discovery_test::DeviceList;
using discovery_test::FakeResponder;
using discovery_test::findHost;
using discovery_test::hasHost;
using discovery_test::RecordingHandler;

const Sender::WifiBeaconOui kOui{0x12, 0x34, 0x56};

// A scanned network whose vendor element carries `json`.
Sender::WifiBeaconRawData beacon(const std::string& json, std::int32_t rssi) {
    Sender::WifiBeaconRawData network;
    network.rssi = rssi;
    const std::string elements = std::string("\x00\x04Net1\xdd", 7) + static_cast<char>(json.size() + 3) +
                                 std::string(kOui.begin(), kOui.end()) + json;
    network.informationElements.assign(elements.begin(), elements.end());
    return network;
}

class DeviceDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string error = testsupport::enterPrivateNetworkNamespace(withMulticastRoute());
        if (!error.empty()) {
            GTEST_SKIP() << "Skipped: no private network namespace could be made (" << error
                         << "); discovery sends multicast, so it runs only inside one.";
        }
        mDiscovery.setCallbackFunctionHandler(&mHandler);
    }

    void TearDown() override { mDiscovery.close(); }

    virtual bool withMulticastRoute() const { return true; }

    // The discovery's clock runs with the steady clock, moved ahead by what a test adds here.
    std::atomic<std::int64_t> mClockAhead{0};
    RecordingHandler mHandler;
    Sender::DeviceDiscovery mDiscovery{[this] { return Sender::steadyClockNanoseconds() + mClockAhead.load(); }};
};

TEST_F(DeviceDiscoveryTest, ASecondOpenIsRefusedUntilClosed) {
    ASSERT_TRUE(mDiscovery.open());
    EXPECT_FALSE(mDiscovery.open());
    mDiscovery.close();
    mDiscovery.close();
    EXPECT_TRUE(mDiscovery.open());
}

class DeviceDiscoveryWithoutMulticastTest : public DeviceDiscoveryTest {
protected:
    bool withMulticastRoute() const override { return false; }
};

TEST_F(DeviceDiscoveryWithoutMulticastTest, OpenFailsWhenTheGroupCannotBeJoinedAndCloseStillWorks) {
    EXPECT_FALSE(mDiscovery.open());
    EXPECT_FALSE(mDiscovery.open());  // the life-time thread still runs
    mDiscovery.close();
    mDiscovery.close();
}

TEST_F(DeviceDiscoveryTest, TurningTheBeaconStateOnRequestsAScanAtOnce) {
    mDiscovery.setWifiBeaconState(true);  // the beacon thread's first pass then requests a scan
    ASSERT_TRUE(mDiscovery.open());
    ASSERT_TRUE(mHandler.awaitBeaconRequests(1, 2s));
    mDiscovery.setWifiBeaconState(false);
    mDiscovery.setWifiBeaconState(true);
    ASSERT_TRUE(mHandler.awaitBeaconRequests(2, 2s));
    mDiscovery.stopSearchDevice();  // leaves the beacon state alone
    mDiscovery.setWifiBeaconState(true);
    EXPECT_FALSE(mHandler.awaitBeaconRequests(3, 300ms));
    EXPECT_TRUE(mHandler.awaitBeaconRequests(3, 10s));  // the 5-second period
}

TEST_F(DeviceDiscoveryTest, BeaconReceiverIsReportedAtOnceInQuickReportMode) {
    mHandler.setScan(&mDiscovery, {beacon(R"({"id":"rx-1","hostname":"Unmarked","ipaddr":"10.0.0.9"})", -40)});
    mDiscovery.setWifiBeaconState(true);  // the beacon thread's first pass then requests a scan
    ASSERT_TRUE(mDiscovery.open());
    mDiscovery.setDeviceDiscoveryUpdateReport(true);
    ASSERT_TRUE(mHandler.awaitScansDelivered(1, 2s));  // no identifier set: nothing is taken

    mHandler.setScan(&mDiscovery, {beacon(R"({"id":"rx-2","hostname":"Room 7","ssid":"Net1","ipaddr":"192.168.8.1",)"
                                          R"("color_info_t":[[4],[7]]})",
                                          -57)});
    mDiscovery.setWifiBeaconOui(kOui);
    mDiscovery.enableQuickReportModeOnce();
    mDiscovery.setWifiBeaconState(false);
    const auto start = std::chrono::steady_clock::now();
    mDiscovery.setWifiBeaconState(true);
    const auto report = mHandler.awaitReport(hasHost("Room 7"), 0, 3s);
    ASSERT_TRUE(report) << "no report within 3 s";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_FALSE(findHost(*report, "Unmarked"));
    const Sender::DeviceInfo& room = *findHost(*report, "Room 7");
    EXPECT_EQ(room.ssid, "Net1");
    EXPECT_EQ(room.wifiIp, "192.168.8.1");
    EXPECT_EQ(room.rssi, -57);
    EXPECT_EQ(room.color1, "#00ff00");
    EXPECT_EQ(room.color2, "#8b00ff");
    EXPECT_EQ(room.index, 0);
}

TEST_F(DeviceDiscoveryTest, AReceiverLeavesAfterItsLifeTimeAndTheSearchStillReportsEveryFiveSeconds) {
    ASSERT_TRUE(mDiscovery.open());
    mDiscovery.setDeviceDiscoveryUpdateReport(true);
    mDiscovery.setWifiBeaconOui(kOui);
    mDiscovery.enableQuickReportModeOnce();
    mDiscovery.importWifiBeaconData({beacon(R"({"id":"rx","hostname":"Room","ipaddr":"10.0.0.1"})", -50)});
    ASSERT_TRUE(mHandler.awaitReport(hasHost("Room"), 0, 3s));
    const auto found = std::chrono::steady_clock::now();
    const std::size_t reportsWhenFound = mHandler.reportCount();

    // Nothing wakes the search now: its next pass comes with the period, after the life-time thread
    // has dropped the description, and hands the database an empty list, which is still reported.
    mClockAhead += std::int64_t{15} * 1000000000;
    const auto emptied =
        mHandler.awaitReport([](const DeviceList& list) { return list.empty(); }, reportsWhenFound, 8s);
    ASSERT_TRUE(emptied) << "no empty report within 8 s of the life time running out";
    EXPECT_GE(std::chrono::steady_clock::now() - found, 4500ms);
}

TEST_F(DeviceDiscoveryTest, OnlyAnswersToRecentQueriesReachTheListAndQueriesComeFromTheLinksAddress) {
    FakeResponder responder([](std::uint16_t id) {
        const auto longGone = static_cast<std::uint16_t>(id - Sender::kMdnsRecentQueryCount);
        return std::vector<FakeResponder::Answer>{
            {0ms, discovery_test::pairingAnswerFor(longGone, "Stale")},
            {0ms, discovery_test::pairingAnswerFor(static_cast<std::uint16_t>(id + 1), "Unasked")},
            {0ms, discovery_test::pairingAnswer(id, {R"(PAIRING_INFO={"id":"rx","hostname":"Room 42","ssid":"Net",)"
                                                     R"("ipaddr":"10.0.0.5","color_info_t":[[2],[5]]})"})},
        };
    });
    ASSERT_TRUE(responder.ready());
    ASSERT_TRUE(mDiscovery.open());
    mDiscovery.setDeviceDiscoveryUpdateReport(true);
    mDiscovery.enableQuickReportModeOnce();
    mDiscovery.startSearchDevice(true, false);

    const auto report = mHandler.awaitReport(hasHost("Room 42"), 0, 5s);
    ASSERT_TRUE(report);
    const Sender::DeviceInfo& room = *findHost(*report, "Room 42");
    EXPECT_EQ(room.mdnsIp, "10.0.0.5");
    EXPECT_EQ(room.ssid, "");
    EXPECT_EQ(room.rssi, -100);
    EXPECT_EQ(room.color1, "#ff7f00");
    EXPECT_EQ(room.color2, "#0000ff");
    const auto query = responder.firstQuery();
    ASSERT_EQ(query.size(), 41u);
    EXPECT_EQ((query[39] << 8) | query[40], 0x8001);
    // Responders ignore queries from 0.0.0.0 or from off the link; this one is a real host's.
    EXPECT_EQ(responder.firstQuerier(), testsupport::kTestLinkSenderAddress);

    // Queries keep coming while the search is on, and stop with it.
    EXPECT_TRUE(responder.awaitQueries(responder.queries() + 3, 5s));
    mDiscovery.stopSearchDevice();
    responder.awaitQueries(responder.queries() + 1, 1s);  // one may already be on its way
    const int queries = responder.queries();
    EXPECT_FALSE(responder.awaitQueries(queries + 1, 1500ms));
    // Over several passes, the answers to queries never sent or long gone were dropped every time:
    // the next search, with the queries stopped, shows what was kept.
    const auto last = mHandler.awaitReport([](const DeviceList&) { return true; }, mHandler.reportCount(), 6s);
    ASSERT_TRUE(last);
    EXPECT_TRUE(findHost(*last, "Room 42"));
    EXPECT_FALSE(findHost(*last, "Stale"));
    EXPECT_FALSE(findHost(*last, "Unasked"));
}

TEST_F(DeviceDiscoveryTest, LateAnswersCountWhileTheirQueryIsYoungerThanTwoSeconds) {
    // Each pass is about 700 ms, so an answer 300 or 600 ms late arrives during the pause and is
    // read after the next query; one 2300 ms late is always older than the window when read.
    FakeResponder responder([](std::uint16_t id) {
        return std::vector<FakeResponder::Answer>{
            {300ms, discovery_test::pairingAnswerFor(id, "Late 300")},
            {600ms, discovery_test::pairingAnswerFor(id, "Late 600")},
            {2300ms, discovery_test::pairingAnswerFor(id, "Too late")},
        };
    });
    ASSERT_TRUE(responder.ready());
    ASSERT_TRUE(mDiscovery.open());
    mDiscovery.setDeviceDiscoveryUpdateReport(true);
    mDiscovery.startSearchDevice(true, false);

    const auto both = [](const DeviceList& list) {
        return findHost(list, "Late 300") != nullptr && findHost(list, "Late 600") != nullptr;
    };
    ASSERT_TRUE(mHandler.awaitReport(both, 0, 8s)) << "the late answers were not taken";
    // By the next search, several answers 2300 ms late have arrived; none was taken.
    ASSERT_TRUE(responder.awaitQueries(6, 5s));
    const auto after = mHandler.awaitReport(both, mHandler.reportCount(), 7s);
    ASSERT_TRUE(after);
    EXPECT_FALSE(findHost(*after, "Too late"));
}

TEST_F(DeviceDiscoveryTest, MdnsQueriesFollowEachOtherAfterTheReceiveAttemptsAndThePause) {
    FakeResponder responder([](std::uint16_t) { return std::vector<FakeResponder::Answer>{}; });
    ASSERT_TRUE(responder.ready());
    ASSERT_TRUE(mDiscovery.open());
    mDiscovery.startSearchDevice(true, false);
    ASSERT_TRUE(responder.awaitQueries(1, 3s));
    const auto first = std::chrono::steady_clock::now();
    ASSERT_TRUE(responder.awaitQueries(4, 5s));
    // Each pass: 20 receive attempts 10 ms apart, then a 500 ms pause.
    EXPECT_GE(std::chrono::steady_clock::now() - first, 3 * 690ms);
}

TEST_F(DeviceDiscoveryTest, TheHandlerCanChangeWhileTheThreadsRun) {
    mHandler.setScan(&mDiscovery, {beacon(R"({"id":"rx","hostname":"Room","ipaddr":"10.0.0.1"})", -50)});
    mDiscovery.setWifiBeaconOui(kOui);
    ASSERT_TRUE(mDiscovery.open());
    mDiscovery.setDeviceDiscoveryUpdateReport(true);
    RecordingHandler other;
    std::atomic<bool> stop{false};
    std::thread toggler([&] {
        for (int i = 0; !stop; ++i) {
            mDiscovery.setCallbackFunctionHandler(i % 3 == 0 ? nullptr : i % 3 == 1 ? &other : &mHandler);
            mDiscovery.setWifiBeaconState(i % 2 == 0);
            mDiscovery.enableQuickReportModeOnce();
            std::this_thread::yield();
        }
    });
    std::this_thread::sleep_for(500ms);
    stop = true;
    toggler.join();

    mDiscovery.setCallbackFunctionHandler(nullptr);
    mDiscovery.setWifiBeaconState(false);
    mDiscovery.setWifiBeaconState(true);
    std::this_thread::sleep_for(200ms);  // let a call that began before the clearing end
    const int requests = mHandler.beaconRequests() + other.beaconRequests();
    const std::size_t reports = mHandler.reportCount() + other.reportCount();
    mDiscovery.enableQuickReportModeOnce();
    mDiscovery.setWifiBeaconState(false);
    mDiscovery.setWifiBeaconState(true);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(mHandler.beaconRequests() + other.beaconRequests(), requests);
    EXPECT_EQ(mHandler.reportCount() + other.reportCount(), reports);
}

}  // namespace
