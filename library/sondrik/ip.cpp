/*
 * Converts IPv4 addresses between dotted text, four octets and a 32-bit number with the first
 * octet on top. parse() splits the text and reads each field, and throws invalid_format_exception
 * when that fails. The way back to text runs through the stream operator, which toString() uses.
 */
#include "library/sondrik/ip.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <sstream>

namespace ip {

invalid_format_exception::invalid_format_exception(const std::string& text) : mText(text) {
    const std::string message = "Invalid IP address format: " + text;
    // A long text is cut to the buffer, with one byte kept for the closing zero.
    const std::size_t length = std::min(message.size(), sizeof(mMessage) - 1);
    std::memcpy(mMessage, message.data(), length);
    mMessage[length] = '\0';
}

const char* invalid_format_exception::what() const noexcept {
    return mMessage;
}

// A delimiter at the very end adds no empty field, so "1.2.3.4." gives four fields; one in the
// middle does, as in "1..3.4".
std::vector<std::string> split(const std::string& text, char delimiter) {
    std::vector<std::string> fields;
    std::istringstream stream(text);
    std::string field;
    while (std::getline(stream, field, delimiter)) {
        fields.push_back(field);
    }
    return fields;
}

namespace {

// Reads a field as std::stoi would; false when it has no digits or leaves the 32-bit range.
bool readDecimal(const std::string& field, std::int32_t& value) {
    std::size_t position = 0;
    while (position < field.size() && std::isspace(static_cast<unsigned char>(field[position]))) {
        ++position;
    }
    bool negative = false;
    if (position < field.size() && (field[position] == '+' || field[position] == '-')) {
        negative = field[position] == '-';
        ++position;
    }
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                        : std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    bool digits = false;
    // Stops at the first other character and ignores the rest, so "12ab" reads as 12.
    while (position < field.size() && std::isdigit(static_cast<unsigned char>(field[position]))) {
        magnitude = magnitude * 10 + (field[position] - '0');
        // Checking at each digit keeps the 64-bit magnitude from overflowing on long input.
        if (magnitude > limit) {
            return false;
        }
        digits = true;
        ++position;
    }
    if (!digits) {
        return false;
    }
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

}  // namespace

Address parse(const std::string& text) {
    const std::vector<std::string> fields = split(text, '.');
    if (fields.size() != 4) {
        throw invalid_format_exception(text);
    }
    Address address;
    for (std::size_t i = 0; i < 4; ++i) {
        std::int32_t value = 0;
        if (!readDecimal(fields[i], value)) {
            throw invalid_format_exception(text);
        }
        // Keeps the low eight bits: 300 is stored as 44.
        address.octets[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFFu);
    }
    return address;
}

std::uint32_t toUint32(const Address& address) {
    return (static_cast<std::uint32_t>(address.octets[0]) << 24) |
           (static_cast<std::uint32_t>(address.octets[1]) << 16) |
           (static_cast<std::uint32_t>(address.octets[2]) << 8) | static_cast<std::uint32_t>(address.octets[3]);
}

Address fromUint32(std::uint32_t value) {
    std::ostringstream text;
    text << (value >> 24) << '.' << ((value >> 16) & 0xFFu) << '.' << ((value >> 8) & 0xFFu) << '.' << (value & 0xFFu);
    // The text has four fields of 0 to 255, so parse() finds no format error here.
    return parse(text.str());
}

std::string toString(const Address& address) {
    std::ostringstream text;
    text << address;
    return text.str();
}

std::ostream& operator<<(std::ostream& stream, const Address& address) {
    // The casts make the octets print as numbers; a std::uint8_t would be written as a character.
    return stream << static_cast<unsigned>(address.octets[0]) << '.' << static_cast<unsigned>(address.octets[1]) << '.'
                  << static_cast<unsigned>(address.octets[2]) << '.' << static_cast<unsigned>(address.octets[3]);
}

}  // namespace ip
