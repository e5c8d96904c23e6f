#pragma once

#include "library/sondrik/colors.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace libsondrik {

// One receiver as the database keeps it.
struct SondrikDeviceEntry {
    std::string hostname;
    std::string ssid;                      // empty in an mDNS report
    std::uint32_t ipv4FromMdns = 0;        // address as last reported without an SSID
    std::uint32_t ipv4FromWifiBeacon = 0;  // address as last reported with an SSID
    ColorInfo color1;
    ColorInfo color2;
    std::int32_t importTime = 0;  // seconds from the database's start to the import
    std::uint32_t age = 0;        // the reporting device's age value
    std::int32_t rssi = 0;        // dBm
};

// The entries by device id (ordered by byte comparison), under one non-re-entrant lock.
struct SondrikDeviceDb {
    std::mutex mutex;
    std::map<std::string, SondrikDeviceEntry> entries;
};

}  // namespace libsondrik
