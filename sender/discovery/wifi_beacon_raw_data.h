#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace Sender {

// What a Wi-Fi scan keeps of one network for discovery.
struct WifiBeaconRawData {
    std::int32_t rssi = 0;                          // dBm
    std::vector<std::uint8_t> informationElements;  // raw, as scanned
};

// The three-byte organisation identifier that marks the receivers' vendor element.
using WifiBeaconOui = std::array<std::uint8_t, 3>;

}  // namespace Sender
