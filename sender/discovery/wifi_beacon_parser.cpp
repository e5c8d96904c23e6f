/*
 * Finds receiver descriptions in the information elements of a Wi-Fi beacon. Each element is an id
 * byte, a length byte and a payload; a vendor-specific one whose payload starts with the given
 * three OUI bytes carries JSON after them. parseWifiBeaconOui makes those three bytes from their
 * hex text.
 */
#include "sender/discovery/wifi_beacon_parser.h"

#include "sender/discovery/receiver_description.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <exception>

namespace Sender {

namespace {

constexpr std::uint8_t kVendorSpecificElement = 221;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::vector<std::string> wifiBeaconDescriptions(const std::uint8_t* elements, std::size_t length, std::int32_t rssi,
                                                const WifiBeaconOui& oui) {
    std::vector<std::string> descriptions;
    if (elements == nullptr) {
        return descriptions;
    }
    std::size_t offset = 0;
    // offset never passes length, because it advances only over elements that fit, so the
    // subtraction cannot wrap. A single byte left at the end is ignored.
    while (length - offset >= 2) {
        const std::uint8_t id = elements[offset];
        const std::size_t declared = elements[offset + 1];
        const std::uint8_t* payload = elements + offset + 2;
        const std::size_t available = length - offset - 2;
        // A last element that is cut off is still tried with what is there: declared 40 with 20
        // bytes left gives a payload of 20, of which 17 go to the JSON parser.
        const std::size_t payloadLength = std::min(declared, available);
        if (id == kVendorSpecificElement && payloadLength >= 3 && std::memcmp(payload, oui.data(), 3) == 0) {
            try {
                nlohmann::json description =
                    parseReceiverDescription(reinterpret_cast<const char*>(payload + 3), payloadLength - 3);
                // A value sent by the receiver wins; otherwise the caller's measurement is added
                // as text, so -57 becomes "-57".
                if (!description.contains("rssi")) {
                    description["rssi"] = std::to_string(rssi);
                }
                descriptions.push_back(writeReceiverDescription(description));
            } catch (const std::exception& error) {
                qDebug().noquote() << "Wifi Beacon Json string parse exception. error = "
                                   << QString::fromUtf8(error.what());
            }
        }
        // The element was cut off by the end of the data, so no other can follow.
        if (declared > available) {
            break;
        }
        offset += 2 + declared;
    }
    return descriptions;
}

// Takes exactly six hex digits in either case, without separators: "0a1B2c" gives 0x0A, 0x1B,
// 0x2C. Other text gives nullopt, not a partial result.
std::optional<WifiBeaconOui> parseWifiBeaconOui(const std::string& text) {
    if (text.size() != 6) {
        return std::nullopt;
    }
    WifiBeaconOui oui{};
    for (std::size_t i = 0; i < 3; ++i) {
        const int high = hexDigit(text[2 * i]);
        const int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        oui[i] = static_cast<std::uint8_t>((high << 4) | low);
    }
    return oui;
}

}  // namespace Sender
