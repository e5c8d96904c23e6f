/*
 * Checks how the device database merges, orders, ages and prunes the reports it receives as JSON
 * texts. The import helper adds reports to the current list and returns how many were accepted,
 * whether they made a new entry or updated one. provideJsonStrings runs a whole cycle instead: it
 * wipes the list, imports, chooses the own colours, prunes and reports through the callbacks.
 * advanceSeconds moves the time, so ages come out exact. Entries are looked up by host name, and
 * the one with an empty name is the own device.
 */
#include "tests/library/sondrik/sondrik_fixture.h"

#include "library/sondrik/ip.h"

#include <vector>

namespace {

using nlohmann::json;
using sondrik_test::SondrikTest;

// The id is 40 lower-case hexadecimal digits and differs between two databases with the same
// address. A malformed address makes the constructor throw, so no half-built database remains.
TEST_F(SondrikTest, ConstructionDrawsAnIdAndRejectsAMalformedOwnAddress) {
    EXPECT_EQ(mDatabase->id().size(), 40u);
    EXPECT_EQ(mDatabase->id().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(libsondrik::Sondrik("127.0.0.1", nullptr).id(), mDatabase->id());
    EXPECT_THROW(libsondrik::Sondrik("127.0.0", nullptr), ip::invalid_format_exception);
    EXPECT_NE(trace().find("Given IP address: 127.0.0.1"), std::string::npos);
}

// Both reports have age 9, so neither is ignored as the younger one. Whatever the order, each
// address ends up in its own field, and the SSID and the signal of -57 come from the beacon. The
// host name and the colours stay those of the report that came first.
TEST_F(SondrikTest, MdnsAndBeaconReportsOfOneDeviceMergeInEitherOrder) {
    const std::string mdns = describe("rx", {{"hostname", "from mdns"},
                                             {"ipaddr", "10.0.0.5"},
                                             {"rssi", "-100"},
                                             {"age", 9},
                                             {"color_info_t", {{2}, {5}}}});
    const std::string beacon = describe("rx", {{"hostname", "from beacon"},
                                               {"ipaddr", "192.168.8.1"},
                                               {"ssid", "RoomNet"},
                                               {"rssi", "-57"},
                                               {"age", 9},
                                               {"color_info_t", {{3}, {4}}}});
    struct Case {
        std::vector<std::string> order;
        const char* hostname;
        const char* color1;
    };
    // The colour shows who came first: index 2 of the mDNS report is #ff7f00, index 3 of the
    // beacon is #ffff00.
    const Case cases[] = {{{mdns, beacon}, "from mdns", "#ff7f00"}, {{beacon, mdns}, "from beacon", "#ffff00"}};
    for (const Case& c : cases) {
        // Each call wipes the list first, so the second order starts without the first one's
        // entry.
        mDatabase->provideJsonStrings({c.order.begin(), c.order.end()});
        auto entries = entriesByHost();
        entries.erase("");  // the own entry of the colour choice
        ASSERT_EQ(entries.size(), 1u);
        const auto& entry = entries.begin()->second;
        EXPECT_EQ(entry.hostname, c.hostname);
        EXPECT_EQ(entry.ipv4FromMdns, "10.0.0.5");
        EXPECT_EQ(entry.ipv4FromWifiBeacon, "192.168.8.1");
        EXPECT_EQ(entry.ssid, "RoomNet");
        EXPECT_EQ(entry.rssi, -57);
        EXPECT_STREQ(entry.color1.hex, c.color1);
    }
}

TEST_F(SondrikTest, AYoungerReportIsIgnoredAnOlderOneUpdates) {
    // Against the stored age of 10, the report with 9 is dropped and the one with 11 is accepted,
    // which makes two of three.
    EXPECT_EQ(import({describe("rx", {{"hostname", "first"}, {"age", 10}}),
                      describe("rx", {{"ipaddr", "10.0.0.2"}, {"age", 9}}),
                      describe("rx", {{"ipaddr", "10.0.0.3"}, {"age", 11}, {"hostname", "later"}})}),
              2);
    EXPECT_NE(trace().find("Duplicate entry with younger age found. Device id = rx. Ignoring this entry."),
              std::string::npos);
    const auto entries = entriesByHost();
    ASSERT_EQ(entries.count("first"), 1u);
    // The accepted update replaces this address but not the host name, which stays "first"
    // although the update brought another.
    EXPECT_EQ(entries.at("first").ipv4FromMdns, "10.0.0.3");
    EXPECT_EQ(entries.at("first").ipv4FromWifiBeacon, "10.0.0.1");
}

TEST_F(SondrikTest, MissingAgeBecomesTheSecondsSinceStartPlusOne) {
    // A report without an age now gets 41 + 1 = 42.
    advanceSeconds(41);
    // A report with age 42 equals the replaced age of the first one and so updates it;
    // age 41 would be younger and be ignored.
    EXPECT_EQ(import({R"({"id":"rx","ipaddr":"10.0.0.1"})", describe("rx", {{"ipaddr", "10.0.0.2"}, {"age", 41}}),
                      describe("rx", {{"ipaddr", "10.0.0.3"}, {"age", 42}})}),
              2);
    EXPECT_NE(trace().find("WARNING: no ``age'' field found in JSON string"), std::string::npos);
    EXPECT_EQ(mDatabase->getDeviceList()->front().ipv4FromMdns, "10.0.0.3");
}

TEST_F(SondrikTest, DevicesWithoutIdAreTellApartByAddressAndSsid) {
    // The missing id is replaced by one derived from the address and the SSID. The third report
    // matches the second in both, so it is accepted as an update: three reports, two entries.
    EXPECT_EQ(import({R"({"ipaddr":"10.0.0.1","ssid":"A","hostname":"a"})",
                      R"({"ipaddr":"10.0.0.1","ssid":"B","hostname":"b"})",
                      R"({"ipaddr":"10.0.0.1","ssid":"B","hostname":"b again"})"}),
              3);
    EXPECT_EQ(entriesByHost().size(), 2u);
    EXPECT_NE(trace().find("Old format of pariing info string detected. Generating a SHA1 for the device."),
              std::string::npos);
}

// The reports arrive as b, c, a, d. The signal puts a (-40) first and c (-100) last; b and d tie
// at -57, and there the higher id, d, goes first.
TEST_F(SondrikTest, ListIsOrderedByStrongestSignalThenDescendingId) {
    import({describe("b", {{"rssi", "-57"},
                           { "hostname",
                             "b" }}),
            describe("c", {{"rssi", "-100"},
                           { "hostname",
                             "c" }}),
            describe("a", {{"rssi", "-40"},
                           { "hostname",
                             "a" }}),
            describe("d", {{"rssi", "-57"},
                           { "hostname",
                             "d" }})});
    std::vector<std::string> order;
    const auto list = mDatabase->getDeviceList();
    for (const auto& info : *list) {
        order.push_back(info.hostname);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a", "d", "b", "c"}));
}

TEST_F(SondrikTest, PruningDropsEntriesOlderThanTheMaximumAge) {
    import({describe("old", {{ "hostname", "old" }})});
    // One second is enough to put the two entries on either side of the limit.
    advanceSeconds(1);
    import({describe("young", {{ "hostname", "young" }})});
    advanceSeconds(600);
    // By now the entries are 601 and 600 seconds old. Only an age above the limit is dropped, so
    // the one at exactly 600 stays.
    mDatabase->pruneDeviceList(600);
    const auto entries = entriesByHost();
    EXPECT_EQ(entries.count("old"), 0u);
    EXPECT_EQ(entries.count("young"), 1u);
    EXPECT_NE(trace().find("This entry is already 601 seconds old... Time to let go!"), std::string::npos);
}

TEST_F(SondrikTest, EveryCycleStartsEmptyAndReportsThroughTheCallbacks) {
    mCallbacks.database = mDatabase.get();  // the lock is released during callbacks
    // A cycle without any report still runs to its end: it reports one import, one refresh and one
    // pairing change.
    mDatabase->provideJsonStrings({});
    EXPECT_EQ(mCallbacks.imports, 1);
    EXPECT_EQ(mCallbacks.refreshes, 1);  // the prune's only
    EXPECT_EQ(mCallbacks.lastListSize, 0);
    EXPECT_EQ(mCallbacks.pairingChanges, 1);

    mDatabase->provideJsonStrings({describe("first", {{"hostname", "first"}}), "garbage"});
    EXPECT_EQ(mCallbacks.imports, 2);
    // Two more than before: one for the accepted report and one for the prune. The unreadable text
    // adds none and does not stop the cycle.
    EXPECT_EQ(mCallbacks.refreshes, 3);
    EXPECT_EQ(mCallbacks.lastListSize, 1);  // the own entry of the last cycle was wiped

    mDatabase->provideJsonStrings({describe("second", {{"hostname", "second"}})});
    const auto entries = entriesByHost();
    // Entries do not carry over, so a device missing from the latest reports disappears with the
    // next cycle, however young it is.
    EXPECT_EQ(entries.count("first"), 0u);
    EXPECT_EQ(entries.count("second"), 1u);
    EXPECT_NE(trace().find("Sender detected. Wiping out the contents of the list..."), std::string::npos);
    EXPECT_EQ(mCallbacks.initialisations, 0);
}

}  // namespace
