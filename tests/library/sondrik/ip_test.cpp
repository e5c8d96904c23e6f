/*
 * Checks the path of an IPv4 address from text to octets to a 32-bit number and back, including
 * the exception for malformed texts. Parsing is lenient within a field but strict about the number
 * of fields.
 */
#include "library/sondrik/ip.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(IpSplit, FieldsBetweenDelimiters) {
    struct Case {
        const char* text;
        std::vector<std::string> fields;
    };
    // A delimiter at the end adds no empty field, while a leading or doubled one does. This is why
    // "1.2.3.4." parses as an address further down.
    const Case cases[] = {
        {"10.0.0.1", {"10", "0", "0", "1"}},
        {"a..b", {"a", "", "b"}},
        {"a.b.", {"a", "b"}},
        {".a", {"", "a"}},
        {"", {}},
        {"abc", {"abc"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ip::split(c.text, '.'), c.fields) << c.text;
    }
}

TEST(IpParse, ReadsFieldsTheWayStoiDoes) {
    struct Case {
        const char* text;
        std::array<std::uint8_t, 4> octets;
    };
    // Each field is read as an int and cut to its low eight bits: 300 becomes 44 (300 - 256) and
    // -1 becomes 255. Leading blanks, a plus sign and trailing letters are accepted.
    const Case cases[] = {
        {"10.0.0.1", {10, 0, 0, 1}},       {"192.168.8.1", {192, 168, 8, 1}},    {"300.1.1.1", {44, 1, 1, 1}},
        {" 1.+2.-1.4abc", {1, 2, 255, 4}}, {"2147483647.0.0.0", {255, 0, 0, 0}}, {"1.2.3.4.", {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ip::parse(c.text).octets, c.octets) << c.text;
    }
}

TEST(IpParse, MalformedTextsThrowWithTheText) {
    // 2147483648 no longer fits an int, and the last two texts have a fourth field without a
    // digit.
    const char* cases[] = {"10.0.0", "10.0.0.1.5", "a.b.c.d", "", "1..2.3", "2147483648.0.0.0", "1.2.3.-", "1.2.3. "};
    for (const char* text : cases) {
        try {
            ip::parse(text);
            ADD_FAILURE() << "no exception for " << text;
        } catch (const ip::invalid_format_exception& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Invalid IP address format: ") + text);
            EXPECT_EQ(error.text(), text);
        }
    }
}

TEST(IpParse, ExceptionTextIsCutTo511Characters) {
    // The prefix has 27 characters, so 484 of the 1000 letters remain in the message.
    const std::string text(1000, 'x');
    const ip::invalid_format_exception error(text);
    const std::string message = error.what();
    EXPECT_EQ(message.size(), 511u);
    EXPECT_EQ(message.rfind("Invalid IP address format: xxx", 0), 0u);
}

TEST(IpConversion, NumbersAndTexts) {
    EXPECT_EQ(ip::toUint32(ip::parse("10.0.0.1")), 0x0A000001u);
    EXPECT_EQ(ip::toString(ip::fromUint32(0x7F000001u)), "127.0.0.1");
    EXPECT_EQ(ip::fromUint32(0xC0A80801u), ip::parse("192.168.8.1"));
    EXPECT_EQ(ip::toString(ip::fromUint32(0xFFFFFFFFu)), "255.255.255.255");
    std::ostringstream stream;
    stream << ip::parse("1.2.3.4");
    EXPECT_EQ(stream.str(), "1.2.3.4");
}

}  // namespace
