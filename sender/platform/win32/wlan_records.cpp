/*
 * Turns fixed-size records of the WLAN service into strings and state codes. The functions share
 * no state and return values of their own, which outlast the record they were read from.
 */
#include "sender/platform/win32/wlan_records.h"

#include "sender/platform/wifi_device_controller.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace SenderPlatform {

std::string ssidBytes(const DOT11_SSID& ssid) {
    // A reported length of 40 is cut to 32, the size of ucSSID; NUL bytes within the length are
    // kept.
    const std::size_t length = std::min<std::size_t>(ssid.uSSIDLength, DOT11_SSID_MAX_LENGTH);
    return std::string(reinterpret_cast<const char*>(ssid.ucSSID), length);
}

std::string upToNul(const std::string& text) {
    // Without a NUL, find gives npos and substr keeps the whole text.
    return text.substr(0, text.find('\0'));
}

std::wstring nameField(const WCHAR (&field)[WLAN_MAX_NAME_LENGTH]) {
    return std::wstring(field, wcsnlen(field, WLAN_MAX_NAME_LENGTH));
}

std::string guidText(const GUID& guid) {
    // 38 characters and the NUL take 39 bytes.
    char text[40];
    std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                  guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return text;
}

std::string bssidText(const DOT11_MAC_ADDRESS& bssid) {
    // Exactly 17 characters and the NUL.
    char text[18];
    std::snprintf(text, sizeof(text), "%02X:%02X:%02X:%02X:%02X:%02X", bssid[0], bssid[1], bssid[2], bssid[3], bssid[4],
                  bssid[5]);
    return text;
}

int systemWifiStateOf(WLAN_INTERFACE_STATE state) {
    switch (state) {
    case wlan_interface_state_not_ready: return kSystemWifiStateNotReady;
    case wlan_interface_state_disconnecting:
    case wlan_interface_state_disconnected: return kSystemWifiStateDisconnected;
    case wlan_interface_state_associating:
    case wlan_interface_state_discovering:
    case wlan_interface_state_authenticating: return kSystemWifiStateConnecting;
    case wlan_interface_state_connected:
    case wlan_interface_state_ad_hoc_network_formed: return kSystemWifiStateConnected;
    }
    // Reached only by a value that none of the cases names.
    return kSystemWifiStateNone;
}

}  // namespace SenderPlatform
