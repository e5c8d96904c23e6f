/*
 * Reads a receiver's JSON text into a database entry and an id. A bad text or address ends the
 * reading with no result, while the other fields fall back to defaults on their own. The helpers
 * above readDeviceDescription() each turn one kind of value into a usable one without throwing,
 * and the address is parsed first because the id may be derived from it.
 */
#include "library/sondrik/device_description.h"

#include "library/sondrik/ip.h"
#include "library/sondrik/sha1.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace libsondrik {

namespace {

using nlohmann::json;

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

const json* member(const json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// A missing member and one that is not a string both give an empty text.
std::string textOr(const json& object, const char* key) {
    const json* value = member(object, key);
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

// A decimal integer text in the 32-bit range (an optional sign, then digits only); else 0.
std::int32_t decimalTextOrZero(const std::string& text) {
    std::size_t position = 0;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    if (position == text.size()) {
        return 0;
    }
    // The negative side reaches one further: "-2147483648" is accepted, while "2147483648" gives
    // 0.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(kInt32Min) : kInt32Max;
    std::int64_t magnitude = 0;
    for (; position < text.size(); ++position) {
        const char c = text[position];
        if (c < '0' || c > '9') {
            return 0;
        }
        magnitude = magnitude * 10 + (c - '0');
        // Checked after each digit, so that a long text stops here before the 64-bit magnitude can
        // overflow.
        if (magnitude > limit) {
            return 0;
        }
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// A JSON number as a 32-bit integer: booleans count as 0 and 1, fractions are cut, values beyond
// the 32-bit range are held at its ends; anything else is 0.
std::int32_t saturatedInt32(const json& value) {
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    // Comes before the signed test, which is true for unsigned numbers too; reading a huge one as
    // signed could make it negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number > static_cast<std::uint64_t>(kInt32Max) ? kInt32Max : static_cast<std::int32_t>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        return number < kInt32Min ? kInt32Min : number > kInt32Max ? kInt32Max : static_cast<std::int32_t>(number);
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isnan(number)) {
            return 0;
        }
        // Both ends are handled before the cast, because casting a double outside the 32-bit range
        // is undefined.
        if (number <= static_cast<double>(kInt32Min)) {
            return kInt32Min;
        }
        if (number >= static_cast<double>(kInt32Max)) {
            return kInt32Max;
        }
        return static_cast<std::int32_t>(number);
    }
    return 0;
}

// Element 0 of inner array `which` of "color_info_t"; NONE when missing, malformed or outside 0-7.
ColorInfo colorAt(const json& object, std::size_t which) {
    const json* pair = member(object, "color_info_t");
    if (pair == nullptr || !pair->is_array() || pair->size() <= which) {
        return colorInfo(NONE);
    }
    const json& inner = (*pair)[which];
    if (!inner.is_array() || inner.empty()) {
        return colorInfo(NONE);
    }
    const json& index = inner[0];
    // Compared at full width before narrowing, so that 4294967297 does not become index 1.
    if (index.is_number_unsigned() && index.get<std::uint64_t>() < static_cast<std::uint64_t>(kColorCount)) {
        return colorInfo(static_cast<std::int32_t>(index.get<std::uint64_t>()));
    }
    if (index.is_number_integer()) {
        const auto value = index.get<std::int64_t>();
        if (value >= 0 && value < kColorCount) {
            return colorInfo(static_cast<std::int32_t>(value));
        }
    }
    return colorInfo(NONE);
}

}  // namespace

std::optional<DeviceDescription> readDeviceDescription(const std::string& text) {
    // With exceptions off, broken text comes back as a discarded value.
    const json object = json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
        return std::nullopt;
    }
    const json* addressText = member(object, "ipaddr");
    if (addressText == nullptr || !addressText->is_string()) {
        return std::nullopt;
    }
    ip::Address address;
    try {
        address = ip::parse(addressText->get<std::string>());
    } catch (const ip::invalid_format_exception&) {
        return std::nullopt;
    }

    DeviceDescription description;
    SondrikDeviceEntry& entry = description.entry;
    entry.hostname = textOr(object, "hostname");
    entry.ssid = textOr(object, "ssid");
    // The signal value is expected as text, such as "-60"; a JSON number is not a string and so
    // ends up as 0.
    entry.rssi = decimalTextOrZero(textOr(object, "rssi"));
    entry.ipv4FromMdns = ip::toUint32(address);
    // The text carries a single address, which fills both fields.
    entry.ipv4FromWifiBeacon = entry.ipv4FromMdns;
    entry.color1 = colorAt(object, 0);
    entry.color2 = colorAt(object, 1);
    const json* age = member(object, "age");
    // Held at the signed maximum: an age of 3000000000 is stored as 2147483647.
    entry.age = age != nullptr ? static_cast<std::uint32_t>(saturatedInt32(*age)) : 0u;

    const json* id = member(object, "id");
    // Any string is taken as the id, an empty one included.
    if (id != nullptr && id->is_string()) {
        description.id = id->get<std::string>();
    } else {
        description.id = Sha1::hex(ip::toString(address) + entry.ssid);
        description.idFromAddress = true;
    }
    return description;
}

}  // namespace libsondrik
