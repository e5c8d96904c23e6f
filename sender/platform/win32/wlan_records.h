#pragma once

#include "wlanapi.h"

#include <cstring>
#include <optional>
#include <string>

namespace SenderPlatform {

// Reading the WLAN service's records without trusting their lengths.

// The SSID's bytes as the service reports them, never more than the field holds.
std::string ssidBytes(const DOT11_SSID& ssid);
// Text up to its first NUL.
std::string upToNul(const std::string& text);
// A name field of the service, which need not end in a NUL.
std::wstring nameField(const WCHAR (&field)[WLAN_MAX_NAME_LENGTH]);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
std::string guidText(const GUID& guid);
// "00:1A:2B:3C:4D:5E"
std::string bssidText(const DOT11_MAC_ADDRESS& bssid);
// The system Wi-Fi state of an interface state; kSystemWifiStateNone beyond the known ones.
int systemWifiStateOf(WLAN_INTERFACE_STATE state);

// The notification's record, when it carries a whole one.
template <typename Record>
std::optional<Record> recordOf(const WLAN_NOTIFICATION_DATA& data) {
    if (data.pData == nullptr || data.dwDataSize < sizeof(Record)) {
        return std::nullopt;
    }
    Record record;
    std::memcpy(&record, data.pData, sizeof(Record));
    return record;
}

}  // namespace SenderPlatform
