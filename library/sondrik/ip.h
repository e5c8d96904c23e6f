#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <ostream>
#include <string>
#include <vector>

// Dotted IPv4 texts, four-byte addresses and 32-bit numbers.
namespace ip {

// Four bytes in text order: the first dotted field is octets[0]. As a number, octets[0] is the
// most significant byte.
struct Address {
    std::array<std::uint8_t, 4> octets{};

    bool operator==(const Address& other) const { return octets == other.octets; }
    bool operator!=(const Address& other) const { return octets != other.octets; }
};

// A malformed address text. what() is "Invalid IP address format: " followed by the text,
// cut to 511 characters.
class invalid_format_exception : public std::exception {
public:
    explicit invalid_format_exception(const std::string& text);
    const char* what() const noexcept override;
    const std::string& text() const noexcept { return mText; }

private:
    std::string mText;
    char mMessage[512];
};

// The fields between delimiters: consecutive delimiters give empty fields, a delimiter at the end
// gives no empty last field, an empty text gives no field.
std::vector<std::string> split(const std::string& text, char delimiter);

// Exactly four dotted fields, each read as a decimal integer the way std::stoi reads it
// (leading white space and a sign allowed, reading stops at the first non-digit); the low
// 8 bits of each value are the byte. Throws invalid_format_exception.
Address parse(const std::string& text);

std::uint32_t toUint32(const Address& address);
Address fromUint32(std::uint32_t value);
std::string toString(const Address& address);
std::ostream& operator<<(std::ostream& stream, const Address& address);

}  // namespace ip
