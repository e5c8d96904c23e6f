// A receiver announced by python3-zeroconf, a responder written elsewhere, is found and dropped
// again, inside a network namespace of the test's own.
#include "sender/discovery/device_discovery.h"

#include "tests/sender/discovery/child_process.h"
#include "tests/sender/discovery/recording_handler.h"
#include "tests/support/network_namespace.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using discovery_test::DeviceList;
using discovery_test::findHost;
using discovery_test::hasHost;

// The responder's two lines of output set the pace: "ready" comes before the search starts, and
// "stopped" before the wait for the receiver to vanish.
TEST(DiscoveryEndToEnd, FindsAZeroconfReceiverAndDropsItOnceItStops) {
    // Comes before the fork and before discovery opens its sockets, so that both sides end up in
    // the same namespace.
    const std::string error = testsupport::enterPrivateNetworkNamespace();
    if (!error.empty()) {
        GTEST_SKIP() << "Skipped: no private network namespace could be made (" << error
                     << "); the end-to-end test sends multicast only inside one.";
    }

    // A failed ASSERT returns from the test at once; the destructor then ends the responder.
    discovery_test::ChildProcess responder;
    ASSERT_TRUE(responder.start({"/usr/bin/python3", SENDER_TEST_SOURCE_DIR "/zeroconf_responder.py", "Room 42",
                                 "room42.local.",
                                 R"({"id":"rx-42","hostname":"Room 42","ipaddr":"127.0.0.1","ssid":"RoomNet",)"
                                 R"("age":30,"color_info_t":[[2,0,0],[5,0,0]]})",
                                 testsupport::kTestLinkResponderAddress}));
    std::string line;
    ASSERT_TRUE(responder.readLine(line, 30s)) << "the zeroconf responder did not start";
    ASSERT_EQ(line, "ready");

    discovery_test::RecordingHandler handler;
    Sender::DeviceDiscovery discovery;
    discovery.setCallbackFunctionHandler(&handler);
    ASSERT_TRUE(discovery.open());
    discovery.setDeviceDiscoveryUpdateReport(true);
    discovery.enableQuickReportModeOnce();
    // Taken before the search starts, so the measured time includes the first query and its
    // answer.
    const auto start = std::chrono::steady_clock::now();
    discovery.startSearchDevice(true, false);

    const auto found = handler.awaitReport(hasHost("Room 42"), 0, 10s);
    ASSERT_TRUE(found) << "the receiver was not found within 10 s";
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, 2500ms) << "quick-report mode should report within about a second";
    const Sender::DeviceInfo& room = *findHost(*found, "Room 42");
    EXPECT_EQ(room.mdnsIp, "127.0.0.1");
    // The description says "RoomNet", yet a receiver known only through mDNS is listed with no
    // network name and with a signal strength of -100.
    EXPECT_EQ(room.ssid, "");
    EXPECT_EQ(room.rssi, -100);
    // The first number of each color_info_t entry picks the colour: 2 gives #ff7f00 and 5 gives
    // #0000ff.
    EXPECT_EQ(room.color1, "#ff7f00");
    EXPECT_EQ(room.color2, "#0000ff");

    // End of file on its input is what tells the responder to finish and print "stopped".
    responder.closeInput();
    ASSERT_TRUE(responder.readLine(line, 20s));
    EXPECT_EQ(line, "stopped");
    ASSERT_TRUE(responder.waitForExit(10s));
    // Counted only after the exit, so that earlier reports are passed over in the wait below.
    const std::size_t reportsAtStop = handler.reportCount();
    // An empty list satisfies this too, since findHost then returns null.
    const auto gone = handler.awaitReport([](const DeviceList& list) { return findHost(list, "Room 42") == nullptr; },
                                          reportsAtStop, 40s);
    EXPECT_TRUE(gone) << "the receiver was still listed 40 s after its responder stopped";
    discovery.close();
}

}  // namespace
