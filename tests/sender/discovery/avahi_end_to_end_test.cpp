// Receivers announced by avahi-daemon, a second responder written elsewhere, inside a network
// namespace of the test's own: unlike python3-zeroconf, avahi answers only queries that come from
// an address on its link, and refuses TXT strings over 255 bytes.
#include "sender/discovery/device_discovery.h"

#include "tests/sender/discovery/avahi_responder.h"
#include "tests/sender/discovery/recording_handler.h"
#include "tests/support/network_namespace.h"
#include "tests/support/qt_log_capture.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using discovery_test::AvahiResponder;
using discovery_test::DeviceList;
using discovery_test::findHost;
using discovery_test::hasHost;
using discovery_test::pairingInfoTxtStrings;

class AvahiEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string error = testsupport::enterPrivateNetworkNamespace();
        if (!error.empty()) {
            GTEST_SKIP() << "Skipped: no private network namespace could be made (" << error
                         << "); the end-to-end test sends multicast only inside one.";
        }
        mDiscovery.setCallbackFunctionHandler(&mHandler);
    }

    void TearDown() override { mDiscovery.close(); }

    // Opens discovery in quick-report mode and starts the mDNS search.
    void search() {
        ASSERT_TRUE(mDiscovery.open());
        mDiscovery.setDeviceDiscoveryUpdateReport(true);
        mDiscovery.enableQuickReportModeOnce();
        mDiscovery.startSearchDevice(true, false);
    }

    AvahiResponder mAvahi;
    discovery_test::RecordingHandler mHandler;
    Sender::DeviceDiscovery mDiscovery;
};

TEST_F(AvahiEndToEnd, ReceiversAreFoundInSignalOrderAndDroppedOnceTheDaemonStops) {
    ASSERT_TRUE(mAvahi.addService(
        "Room 42", pairingInfoTxtStrings(R"({"id":"rx-42","hostname":"Room 42","ipaddr":"192.0.2.2","ssid":"RoomNet",)"
                                         R"("age":30,"color_info_t":[[2,0,0],[5,0,0]]})")));
    ASSERT_TRUE(mAvahi.addService(
        "Room 7", pairingInfoTxtStrings(R"({"id":"rx-7","hostname":"Room 7","ipaddr":"192.0.2.7","rssi":"-40",)"
                                        R"("color_info_t":[[4],[7]]})")));
    const std::string error = mAvahi.start(20s);
    ASSERT_EQ(error, "");

    const auto start = std::chrono::steady_clock::now();
    search();
    const auto found = mHandler.awaitReport(hasHost("Room 42"), 0, 10s);
    ASSERT_TRUE(found) << "the receiver was not found within 10 s";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms)
        << "quick-report mode should report within about a second";
    const Sender::DeviceInfo& room = *findHost(*found, "Room 42");
    EXPECT_EQ(room.mdnsIp, "192.0.2.2");
    EXPECT_EQ(room.ssid, "");
    EXPECT_EQ(room.rssi, -100);
    EXPECT_EQ(room.color1, "#ff7f00");
    EXPECT_EQ(room.color2, "#0000ff");

    // The stronger signal comes first: Room 7 announces its own, Room 42 has mDNS's -100.
    const auto both = mHandler.awaitReport(
        [](const DeviceList& list) {
            return findHost(list, "Room 42") != nullptr && findHost(list, "Room 7") != nullptr;
        },
        0, 10s);
    ASSERT_TRUE(both);
    ASSERT_EQ(both->size(), 2u);
    EXPECT_EQ(both->front().hostName, "Room 7");
    EXPECT_EQ(both->front().rssi, -40);
    EXPECT_EQ(both->front().mdnsIp, "192.0.2.7");
    EXPECT_EQ(both->back().hostName, "Room 42");

    ASSERT_TRUE(mAvahi.stop(10s));
    const std::size_t reportsAtStop = mHandler.reportCount();
    const auto gone = mHandler.awaitReport([](const DeviceList& list) { return list.empty(); }, reportsAtStop, 40s);
    EXPECT_TRUE(gone) << "the receivers were still listed 40 s after their responder stopped";
}

TEST_F(AvahiEndToEnd, ADescriptionTooLongForOneTxtStringIsLoggedAndRefused) {
    // Avahi refuses a TXT string over 255 bytes, so a longer description spans two strings. Each
    // string is a pair of its own: the first holds an unfinished description, which is logged and
    // dropped, and the rest, without a key, is no pair at all. The receiver is alone on its
    // daemon: avahi answers a query from an ephemeral port in one datagram of at most 512 bytes
    // and leaves out the records that do not fit.
    std::string longDescription = R"({"id":"rx-long","hostname":"Long Room","ipaddr":"192.0.2.9","note":")";
    longDescription += std::string(200, 'x') + R"("})";
    const auto strings = pairingInfoTxtStrings(longDescription);
    ASSERT_EQ(strings.size(), 2u);
    ASSERT_TRUE(mAvahi.addService("Long Room", strings));
    const std::string error = mAvahi.start(20s);
    ASSERT_EQ(error, "");

    testsupport::QtLogCapture log;
    search();
    EXPECT_TRUE(log.awaitCount("mDNS Json string parse exception. error = ", 2, 5s))
        << "the unfinished description was not refused on two passes";
    EXPECT_FALSE(log.contains("mDNS device info = "));

    // Discovery goes on: a receiver of another daemon is found, the long one still is not.
    ASSERT_TRUE(mAvahi.stop(10s));
    AvahiResponder next;
    ASSERT_TRUE(
        next.addService("Room 9", pairingInfoTxtStrings(R"({"id":"rx-9","hostname":"Room 9","ipaddr":"192.0.2.2"})")));
    ASSERT_EQ(next.start(20s), "");
    const auto found = mHandler.awaitReport(hasHost("Room 9"), 0, 10s);
    ASSERT_TRUE(found) << "a later receiver was not found";
    EXPECT_FALSE(findHost(*found, "Long Room"));
}

}  // namespace
