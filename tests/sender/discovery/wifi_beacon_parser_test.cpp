/*
 * Feeds hand-built beacon bytes to the parser and compares the JSON descriptions that come back,
 * then checks how six hex digits become an organisation identifier. The builders stack up:
 * vendor() puts three identifier bytes before a JSON text, element() adds the id and length bytes,
 * and join() strings elements into one buffer. Every description case passes the same signal
 * strength, -57, and the same kOui, so the expected strings differ only by what the elements hold.
 */
#include "sender/discovery/wifi_beacon_parser.h"

#include "tests/support/qt_log_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const Sender::WifiBeaconOui kOui{0x12, 0x34, 0x56};

// One information element: id, length and payload.
std::vector<std::uint8_t> element(std::uint8_t id, const std::string& payload, int declaredLength = -1) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(2 + payload.size());
    bytes.push_back(id);
    // A negative declaredLength writes the true payload size; another value lets the length byte
    // claim more than follows, as when 40 is declared for 8 bytes.
    bytes.push_back(static_cast<std::uint8_t>(declaredLength < 0 ? payload.size() : declaredLength));
    for (const char c : payload) {
        bytes.push_back(static_cast<std::uint8_t>(c));
    }
    return bytes;
}

std::string vendor(const std::string& json, const std::string& oui = "\x12\x34\x56") {
    return oui + json;
}

std::vector<std::uint8_t> join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> bytes;
    for (const auto& part : parts) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

TEST(WifiBeaconParser, DescriptionsFromMatchingVendorElements) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> elements;
        std::vector<std::string> stored;
    };
    // Expected texts list their keys in alphabetical order and carry rssi as a string, whatever
    // order the element used. A length running past the buffer does not by itself drop an element:
    // with 200 declared and 10 bytes present, the JSON is complete and is still returned, while
    // the one declared as 40 fails because its JSON breaks off.
    const Case cases[] = {
        {"rssi added, ssid kept",
         join({element(0, "RoomNet"), element(221, vendor(R"({"ssid":"RoomNet","ipaddr":"192.168.8.1"})"))}),
         {R"({"ipaddr":"192.168.8.1","rssi":"-57","ssid":"RoomNet"})"}},
        {"own rssi kept", element(221, vendor(R"({"rssi":"-30"})")), {R"({"rssi":"-30"})"}},
        {"two matching elements",
         join({element(221, vendor(R"({"a":1})")), element(221, vendor(R"({"b":2})"))}),
         {R"({"a":1,"rssi":"-57"})", R"({"b":2,"rssi":"-57"})"}},
        {"another organisation", element(221, vendor(R"({"a":1})", "\x12\x34\x57")), {}},
        {"vendor element shorter than 3", element(221, "\x12\x34"), {}},
        {"another element id", element(220, vendor(R"({"a":1})")), {}},
        {"bad JSON, the walk goes on",
         join({element(221, vendor("{")), element(221, vendor(R"({"b":2})"))}),
         {R"({"b":2,"rssi":"-57"})"}},
        {"parsed up to a NUL",
         element(221, vendor(std::string("{\"a\":1}") + std::string(1, '\0') + "zz")),
         {R"({"a":1,"rssi":"-57"})"}},
        {"last element cut short",
         join({element(221, vendor(R"({"a":1})")), element(221, vendor(R"({"b":)"), 40)}),
         {R"({"a":1,"rssi":"-57"})"}},
        {"cut element whose JSON is whole", element(221, vendor(R"({"c":3})"), 200), {R"({"c":3,"rssi":"-57"})"}},
        {"one byte left", join({element(221, vendor(R"({"a":1})")), {221}}), {R"({"a":1,"rssi":"-57"})"}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sender::wifiBeaconDescriptions(c.elements.data(), c.elements.size(), -57, kOui), c.stored) << c.what;
    }
}

TEST(WifiBeaconParser, AnUnreadableDescriptionIsLoggedAsRefused) {
    testsupport::QtLogCapture log;
    // The second text is valid JSON but an array, not an object, and is refused like the broken
    // one, hence two log lines.
    const auto elements = join({element(221, vendor("{\"a\":")), element(221, vendor("[1]"))});
    EXPECT_TRUE(Sender::wifiBeaconDescriptions(elements.data(), elements.size(), -57, kOui).empty());
    EXPECT_EQ(log.count("Wifi Beacon Json string parse exception. error = "), 2);
}

TEST(WifiBeaconParser, OrganisationIdentifierFromSixHexDigits) {
    EXPECT_EQ(Sender::parseWifiBeaconOui("123456"), kOui);
    EXPECT_EQ(Sender::parseWifiBeaconOui("a1B2c3"), (Sender::WifiBeaconOui{0xa1, 0xb2, 0xc3}));
    for (const char* bad : {"", "12345", "1234567", "12345g", "12 456", "0x1234"}) {
        EXPECT_FALSE(Sender::parseWifiBeaconOui(bad)) << bad;
    }
}

}  // namespace
