#pragma once

#include <QString>

#include <cstdint>

namespace Sender {

// One receiver of the list that discovery hands to its handler.
struct DeviceInfo {
    std::int32_t index = 0;  // left 0 by discovery
    std::int32_t rssi = 0;   // dBm; -100 for a receiver known by mDNS only
    QString wifiIp;          // address announced in a Wi-Fi beacon
    QString mdnsIp;          // address announced over mDNS
    QString hostName;
    QString ssid;
    QString color1;  // hex text, "#ff0000"
    QString color2;
};

}  // namespace Sender
