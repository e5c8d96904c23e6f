#pragma once

#include "sender/discovery/wifi_beacon_raw_data.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Sender {

// The receiver descriptions in one scanned network's information elements: each vendor-specific
// element (221) whose payload starts with `oui` carries one, which gets "rssi" (the scan's RSSI as
// text) unless it has its own, and is returned as compact JSON. An element that runs past the end
// is cut and ends the walk. A description that cannot be read is logged and left out.
std::vector<std::string> wifiBeaconDescriptions(const std::uint8_t* elements, std::size_t length, std::int32_t rssi,
                                                const WifiBeaconOui& oui);

// Six hexadecimal digits ("a1b2c3") as an organisation identifier; nothing for any other text.
std::optional<WifiBeaconOui> parseWifiBeaconOui(const std::string& text);

}  // namespace Sender
