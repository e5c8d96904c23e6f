// Our stand-in for the WLAN API: the calls, records and notifications that the WLAN controller
// uses, under their Windows names. There is no Wi-Fi radio to drive here: every call is served by
// the simulated WLAN service of this layer (wlanapi/simulation.h), which tests fill and drive.
// Nothing outside this layer depends on the numeric values below. The enumerations have a fixed
// underlying type, so that a value the service reports beyond them can still be held and refused.
#pragma once

#include "win32/base.h"

using UCHAR = unsigned char;
using PHANDLE = HANDLE*;

// Further errors the service answers with.
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_NOT_FOUND = 1168;
constexpr DWORD ERROR_INVALID_STATE = 5023;

// ---- 802.11 basics ---------------------------------------------------------------------------

constexpr ULONG DOT11_SSID_MAX_LENGTH = 32;

// An SSID: uSSIDLength bytes of ucSSID count; the bytes after them are undefined, and a 32-byte
// SSID has no terminating NUL.
struct DOT11_SSID {
    ULONG uSSIDLength;
    UCHAR ucSSID[DOT11_SSID_MAX_LENGTH];
};
using PDOT11_SSID = DOT11_SSID*;

using DOT11_MAC_ADDRESS = UCHAR[6];

enum DOT11_BSS_TYPE : int {
    dot11_BSS_type_infrastructure = 1,
    dot11_BSS_type_independent = 2,
    dot11_BSS_type_any = 3,
};

enum DOT11_RADIO_STATE : int {
    dot11_radio_state_unknown = 0,
    dot11_radio_state_on = 1,
    dot11_radio_state_off = 2,
};

// Only ever passed as null here.
struct DOT11_BSSID_LIST;
struct WLAN_RAW_DATA;

// ---- Interfaces --------------------------------------------------------------------------------

constexpr DWORD WLAN_MAX_NAME_LENGTH = 256;

enum WLAN_INTERFACE_STATE : int {
    wlan_interface_state_not_ready = 0,
    wlan_interface_state_connected = 1,
    wlan_interface_state_ad_hoc_network_formed = 2,
    wlan_interface_state_disconnecting = 3,
    wlan_interface_state_disconnected = 4,
    wlan_interface_state_associating = 5,
    wlan_interface_state_discovering = 6,
    wlan_interface_state_authenticating = 7,
};

struct WLAN_INTERFACE_INFO {
    GUID InterfaceGuid;
    WCHAR strInterfaceDescription[WLAN_MAX_NAME_LENGTH];
    WLAN_INTERFACE_STATE isState;
};

// Variable-length: dwNumberOfItems entries follow the header, and the service allocates exactly
// that many (none at all for an empty list).
struct WLAN_INTERFACE_INFO_LIST {
    DWORD dwNumberOfItems;
    DWORD dwIndex;
    WLAN_INTERFACE_INFO InterfaceInfo[1];
};

// ---- Scanned networks ------------------------------------------------------------------------

// One BSS of the service's list. The raw information elements of its beacon or probe response
// lie ulIeSize bytes long at ulIeOffset bytes from the start of this entry.
struct WLAN_BSS_ENTRY {
    DOT11_SSID dot11Ssid;
    DOT11_MAC_ADDRESS dot11Bssid;
    DOT11_BSS_TYPE dot11BssType;
    LONG lRssi;              // dBm
    ULONG uLinkQuality;      // 0 to 100
    ULONGLONG ullTimestamp;  // the beacon's timestamp field, microseconds
    ULONG ulIeOffset;
    ULONG ulIeSize;
};

// Variable-length: dwNumberOfItems entries, then their information elements; dwTotalSize bytes
// in all.
struct WLAN_BSS_LIST {
    DWORD dwTotalSize;
    DWORD dwNumberOfItems;
    WLAN_BSS_ENTRY wlanBssEntries[1];
};

constexpr DWORD WLAN_AVAILABLE_NETWORK_CONNECTED = 0x1;
constexpr DWORD WLAN_AVAILABLE_NETWORK_HAS_PROFILE = 0x2;

using WLAN_SIGNAL_QUALITY = ULONG;

// A network in reach, once per saved profile that names it, or once without a profile name.
struct WLAN_AVAILABLE_NETWORK {
    WCHAR strProfileName[WLAN_MAX_NAME_LENGTH];  // empty without a profile
    DOT11_SSID dot11Ssid;
    DOT11_BSS_TYPE dot11BssType;
    WLAN_SIGNAL_QUALITY wlanSignalQuality;
    BOOL bSecurityEnabled;
    DWORD dwFlags;
};

struct WLAN_AVAILABLE_NETWORK_LIST {
    DWORD dwNumberOfItems;
    DWORD dwIndex;
    WLAN_AVAILABLE_NETWORK Network[1];
};

// ---- Connections -----------------------------------------------------------------------------

enum WLAN_CONNECTION_MODE : int {
    wlan_connection_mode_profile = 0,
    wlan_connection_mode_temporary_profile = 1,
    wlan_connection_mode_discovery_secure = 2,
    wlan_connection_mode_discovery_unsecure = 3,
    wlan_connection_mode_auto = 4,
    wlan_connection_mode_invalid = 5,
};

struct WLAN_CONNECTION_PARAMETERS {
    WLAN_CONNECTION_MODE wlanConnectionMode;
    LPCWSTR strProfile;      // the profile mode's saved profile; null otherwise
    PDOT11_SSID pDot11Ssid;  // required by the discovery modes
    DOT11_BSSID_LIST* pDesiredBssidList;
    DOT11_BSS_TYPE dot11BssType;
    DWORD dwFlags;
};

enum WLAN_INTF_OPCODE : int {
    wlan_intf_opcode_current_connection = 7,
};

enum WLAN_OPCODE_VALUE_TYPE : int {
    wlan_opcode_value_type_query_only = 0,
    wlan_opcode_value_type_set_by_group_policy = 1,
    wlan_opcode_value_type_set_by_user = 2,
    wlan_opcode_value_type_invalid = 3,
};

struct WLAN_ASSOCIATION_ATTRIBUTES {
    DOT11_SSID dot11Ssid;
    DOT11_BSS_TYPE dot11BssType;
    DOT11_MAC_ADDRESS dot11Bssid;
    WLAN_SIGNAL_QUALITY wlanSignalQuality;
};

// What wlan_intf_opcode_current_connection answers while the interface is connected.
struct WLAN_CONNECTION_ATTRIBUTES {
    WLAN_INTERFACE_STATE isState;
    WLAN_CONNECTION_MODE wlanConnectionMode;
    WCHAR strProfileName[WLAN_MAX_NAME_LENGTH];
    WLAN_ASSOCIATION_ATTRIBUTES wlanAssociationAttributes;
};

// ---- Notifications ---------------------------------------------------------------------------

constexpr DWORD WLAN_NOTIFICATION_SOURCE_NONE = 0x0;
constexpr DWORD WLAN_NOTIFICATION_SOURCE_ACM = 0x8;   // automatic configuration module
constexpr DWORD WLAN_NOTIFICATION_SOURCE_MSM = 0x10;  // media-specific module
constexpr DWORD WLAN_NOTIFICATION_SOURCE_ALL = 0xFFFF;

enum WLAN_NOTIFICATION_ACM : int {
    wlan_notification_acm_scan_complete = 7,
    wlan_notification_acm_scan_fail = 8,         // data: WLAN_REASON_CODE
    wlan_notification_acm_connection_start = 9,  // data: WLAN_CONNECTION_NOTIFICATION_DATA
    wlan_notification_acm_connection_complete = 10,
    wlan_notification_acm_connection_attempt_fail = 11,
    wlan_notification_acm_disconnecting = 20,
    wlan_notification_acm_disconnected = 21,
};

enum WLAN_NOTIFICATION_MSM : int {
    wlan_notification_msm_associating = 1,
    wlan_notification_msm_associated = 2,
    wlan_notification_msm_connected = 4,           // data: WLAN_MSM_NOTIFICATION_DATA
    wlan_notification_msm_radio_state_change = 7,  // data: WLAN_PHY_RADIO_STATE
    wlan_notification_msm_disconnected = 10,       // data: WLAN_MSM_NOTIFICATION_DATA
};

using WLAN_REASON_CODE = DWORD;
constexpr WLAN_REASON_CODE WLAN_REASON_CODE_SUCCESS = 0;
constexpr WLAN_REASON_CODE WLAN_REASON_CODE_UNKNOWN = 0x10001;

struct WLAN_NOTIFICATION_DATA {
    DWORD NotificationSource;
    DWORD NotificationCode;
    GUID InterfaceGuid;
    DWORD dwDataSize;
    PVOID pData;  // dwDataSize bytes, or null; valid during the callback only
};
using PWLAN_NOTIFICATION_DATA = WLAN_NOTIFICATION_DATA*;

// Runs on a thread of the WLAN service.
using WLAN_NOTIFICATION_CALLBACK = void (*)(PWLAN_NOTIFICATION_DATA data, PVOID context);

struct WLAN_CONNECTION_NOTIFICATION_DATA {
    WLAN_CONNECTION_MODE wlanConnectionMode;
    WCHAR strProfileName[WLAN_MAX_NAME_LENGTH];
    DOT11_SSID dot11Ssid;
    DOT11_BSS_TYPE dot11BssType;
    BOOL bSecurityEnabled;
    WLAN_REASON_CODE wlanReasonCode;
    DWORD dwFlags;
};

struct WLAN_MSM_NOTIFICATION_DATA {
    WLAN_CONNECTION_MODE wlanConnectionMode;
    WCHAR strProfileName[WLAN_MAX_NAME_LENGTH];
    DOT11_SSID dot11Ssid;
    DOT11_BSS_TYPE dot11BssType;
    DOT11_MAC_ADDRESS dot11MacAddr;
    BOOL bSecurityEnabled;
    WLAN_REASON_CODE wlanReasonCode;
};

struct WLAN_PHY_RADIO_STATE {
    DWORD dwPhyIndex;
    DOT11_RADIO_STATE dot11SoftwareRadioState;
    DOT11_RADIO_STATE dot11HardwareRadioState;
};

// ---- Calls -------------------------------------------------------------------------------------
// Each answers ERROR_SUCCESS or an error code. Lists and records the service hands out are freed
// with WlanFreeMemory.

DWORD WlanOpenHandle(DWORD dwClientVersion, PVOID pReserved, PDWORD pdwNegotiatedVersion, PHANDLE phClientHandle);
// Unregisters the handle's notifications first, waiting for a callback of it that is running
// (unless called from that callback).
DWORD WlanCloseHandle(HANDLE hClientHandle, PVOID pReserved);
DWORD WlanEnumInterfaces(HANDLE hClientHandle, PVOID pReserved, WLAN_INTERFACE_INFO_LIST** ppInterfaceList);
// WLAN_NOTIFICATION_SOURCE_NONE unregisters, waiting as WlanCloseHandle does.
DWORD WlanRegisterNotification(HANDLE hClientHandle, DWORD dwNotifSource, BOOL bIgnoreDuplicate,
                               WLAN_NOTIFICATION_CALLBACK funcCallback, PVOID pCallbackContext, PVOID pReserved,
                               PDWORD pdwPrevNotifSource);
// Starts a scan; its end arrives as wlan_notification_acm_scan_complete or _scan_fail.
DWORD WlanScan(HANDLE hClientHandle, const GUID* pInterfaceGuid, const DOT11_SSID* pDot11Ssid,
               const WLAN_RAW_DATA* pIeData, PVOID pReserved);
// The BSS list of the last scan. bSecurityEnabled filters only when an SSID is given.
DWORD WlanGetNetworkBssList(HANDLE hClientHandle, const GUID* pInterfaceGuid, const DOT11_SSID* pDot11Ssid,
                            DOT11_BSS_TYPE dot11BssType, BOOL bSecurityEnabled, PVOID pReserved,
                            WLAN_BSS_LIST** ppWlanBssList);
DWORD WlanGetAvailableNetworkList(HANDLE hClientHandle, const GUID* pInterfaceGuid, DWORD dwFlags, PVOID pReserved,
                                  WLAN_AVAILABLE_NETWORK_LIST** ppAvailableNetworkList);
// Accepts or refuses the request; the attempt's outcome arrives as notifications.
DWORD WlanConnect(HANDLE hClientHandle, const GUID* pInterfaceGuid,
                  const WLAN_CONNECTION_PARAMETERS* pConnectionParameters, PVOID pReserved);
DWORD WlanDisconnect(HANDLE hClientHandle, const GUID* pInterfaceGuid, PVOID pReserved);
DWORD WlanQueryInterface(HANDLE hClientHandle, const GUID* pInterfaceGuid, WLAN_INTF_OPCODE OpCode, PVOID pReserved,
                         PDWORD pdwDataSize, PVOID* ppData, WLAN_OPCODE_VALUE_TYPE* pWlanOpcodeValueType);
void WlanFreeMemory(PVOID pMemory);
