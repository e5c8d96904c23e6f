/*
 * Checks how one JSON text about a receiver turns into a description: which texts are refused,
 * which defaults replace fields of the wrong type, and how signal strength, age, colours and id
 * are converted. Each test hands a raw text to readDeviceDescription and looks at the returned
 * entry, without building a database. The table tests splice one JSON fragment behind a valid
 * address, because a text without a usable address gives no description and the field under test
 * could not be seen.
 */
#include "library/sondrik/device_description.h"
#include "library/sondrik/sha1.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using libsondrik::readDeviceDescription;

TEST(DeviceDescription, ReadsEveryField) {
    const auto description = readDeviceDescription(
        R"({"id":"dev-1","hostname":"Room 42","ssid":"Net","rssi":"-57","ipaddr":"10.0.0.1","age":5,)"
        R"("color_info_t":[[2,0,0],[5,0,0]],"other":true})");
    // Stops the test here when the result is empty, since the lines below dereference it.
    ASSERT_TRUE(description);
    EXPECT_EQ(description->id, "dev-1");
    EXPECT_FALSE(description->idFromAddress);
    const auto& entry = description->entry;
    EXPECT_EQ(entry.hostname, "Room 42");
    EXPECT_EQ(entry.ssid, "Net");
    EXPECT_EQ(entry.rssi, -57);
    EXPECT_EQ(entry.ipv4FromMdns, 0x0A000001u);
    EXPECT_EQ(entry.ipv4FromWifiBeacon, 0x0A000001u);
    EXPECT_EQ(entry.age, 5u);
    EXPECT_EQ(entry.color1.index, libsondrik::ORANGE);
    EXPECT_STREQ(entry.color1.hex, "#ff7f00");
    EXPECT_EQ(entry.color1.value, 0xff7f00u);
    EXPECT_EQ(entry.color2.index, libsondrik::BLUE);
    EXPECT_STREQ(entry.color2.hex, "#0000ff");
}

TEST(DeviceDescription, SkipsTextsWithoutAUsableAddress) {
    // 167772161 is 0x0A000001, the same address as a number, and is still refused: only dotted
    // text counts. The last case holds a complete address but lacks the closing brace, so the
    // whole text is refused.
    const char* cases[] = {
        "",
        "not json",
        R"([{"ipaddr":"10.0.0.1"}])",
        R"({"hostname":"no address"})",
        R"({"ipaddr":167772161})",
        R"({"ipaddr":"10.0.0"})",
        R"({"ipaddr":"a.b.c.d"})",
        R"({"ipaddr":"10.0.0.1")",
    };
    for (const char* text : cases) {
        EXPECT_FALSE(readDeviceDescription(text)) << text;
    }
}

TEST(DeviceDescription, FieldsOfTheWrongTypeTakeTheirDefaults) {
    // A wrong type costs only its own field, not the description. The bare number -57 is such a
    // case, because rssi is expected as quoted text.
    const auto description =
        readDeviceDescription(R"({"ipaddr":"10.0.0.1","hostname":5,"ssid":null,"rssi":-57,"color_info_t":"red"})");
    ASSERT_TRUE(description);
    EXPECT_EQ(description->entry.hostname, "");
    EXPECT_EQ(description->entry.ssid, "");
    EXPECT_EQ(description->entry.rssi, 0);
    EXPECT_EQ(description->entry.age, 0u);
    EXPECT_EQ(description->entry.color1.index, libsondrik::NONE);
    EXPECT_STREQ(description->entry.color2.hex, "#000000");
}

TEST(DeviceDescription, SignalStrengthIsADecimalTextInRange) {
    struct Case {
        const char* rssi;
        std::int32_t expected;
    };
    // The whole text has to be a number: "-57dBm" and " 5" give 0, not the part that could be
    // read. 2147483648 is one above the 32-bit maximum and also gives 0; it is not clamped.
    const Case cases[] = {
        {"\"-57\"", -57},      {"\"+12\"", 12},
        {"\"0\"", 0},          {"\"abc\"", 0},
        {"\"-57dBm\"", 0},     {"\"\"", 0},
        {"\"-\"", 0},          {"\"-2147483648\"", std::numeric_limits<std::int32_t>::min()},
        {"\" 5\"", 0},         {"-57", 0},
        {"\"2147483648\"", 0},
    };
    for (const Case& c : cases) {
        const auto description = readDeviceDescription(std::string(R"({"ipaddr":"1.2.3.4","rssi":)") + c.rssi + "}");
        ASSERT_TRUE(description) << c.rssi;
        EXPECT_EQ(description->entry.rssi, c.expected) << c.rssi;
    }
}

TEST(DeviceDescription, AgeIsA32BitIntegerWithoutUndefinedConversions) {
    struct Case {
        const char* age;
        std::uint32_t expected;
    };
    // Unlike rssi, age is read from bare JSON values, and the quoted "7" gives 0. Fractions are
    // cut, 2.9 to 2, and values outside the signed 32-bit range are clamped: 4294967296 to
    // 2147483647, -1e20 to the minimum, seen unsigned as 0x80000000. A negative age in range
    // wraps, so -5 is expected as 4294967291.
    const Case cases[] = {
        {"7", 7u},
        {"true", 1u},
        {"false", 0u},
        {"2.9", 2u},
        {"-5", static_cast<std::uint32_t>(-5)},
        {"\"7\"", 0u},
        {"4294967296", 2147483647u},
        {"18446744073709551615", 2147483647u},
        {"-9223372036854775808", 0x80000000u},
        {"1e20", 2147483647u},
        {"-1e20", 0x80000000u},
        {"2147483647.5", 2147483647u},
    };
    for (const Case& c : cases) {
        const auto description = readDeviceDescription(std::string(R"({"ipaddr":"1.2.3.4","age":)") + c.age + "}");
        ASSERT_TRUE(description) << c.age;
        EXPECT_EQ(description->entry.age, c.expected) << c.age;
    }
}

TEST(DeviceDescription, ColourPairFromElementZeroOfEachInnerArray) {
    struct Case {
        const char* colors;
        std::int32_t color1;
        std::int32_t color2;
    };
    // Only an integer that names a known colour is taken: -1, 9, the text "2" and the fraction 2.0
    // all give NONE. An empty or missing inner array affects its own colour only, and in [2,5] the
    // elements are not arrays, so both colours stay NONE.
    const Case cases[] = {
        {"[[2],[5]]", libsondrik::ORANGE, libsondrik::BLUE},  {"[[9],[2]]", libsondrik::NONE, libsondrik::ORANGE},
        {"[[-1],[7]]", libsondrik::NONE, libsondrik::VIOLET}, {"[[3]]", libsondrik::YELLOW, libsondrik::NONE},
        {"[[],[1]]", libsondrik::NONE, libsondrik::RED},      {"[[\"2\"],[2.0]]", libsondrik::NONE, libsondrik::NONE},
        {"[2,5]", libsondrik::NONE, libsondrik::NONE},        {"{}", libsondrik::NONE, libsondrik::NONE},
    };
    for (const Case& c : cases) {
        const auto description =
            readDeviceDescription(std::string(R"({"ipaddr":"1.2.3.4","color_info_t":)") + c.colors + "}");
        ASSERT_TRUE(description) << c.colors;
        EXPECT_EQ(description->entry.color1.index, c.color1) << c.colors;
        EXPECT_EQ(description->entry.color2.index, c.color2) << c.colors;
    }
}

TEST(DeviceDescription, WithoutATextIdTheAddressAndSsidAreDigested) {
    const auto plain = readDeviceDescription(R"({"ipaddr":"010.0.0.1","ssid":"MeetingRoom"})");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->idFromAddress);
    // The address is digested as re-formatted, not as written.
    EXPECT_EQ(plain->id, libsondrik::Sha1::hex("10.0.0.1MeetingRoom"));
    // The check above relies on the library's own Sha1, so this literal also notices a change in
    // the digest itself.
    EXPECT_EQ(plain->id, "f2d82eecb4e38a052b56211c0354f3dd30656931");

    // A numeric id counts as no id: 17 is not turned into text, and a digest takes its place.
    const auto numericId = readDeviceDescription(R"({"ipaddr":"10.0.0.1","id":17})");
    ASSERT_TRUE(numericId);
    EXPECT_EQ(numericId->id, "ed1665c190146c4dcb8eb871f1d2499d61bb293b");
}

}  // namespace
