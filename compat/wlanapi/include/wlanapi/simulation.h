// The simulated WLAN service behind the calls of wlanapi.h: wireless interfaces with a radio,
// the networks in reach, saved profiles, scans and connections, and the notifications a real
// service sends, delivered on a thread of the service. Tests fill and drive it; the program on
// Linux meets it in its default state (one interface, radio on, disconnected, nothing in reach),
// so joining a network is only ever simulated there. Thread-safe.
#pragma once

#include "win32/simulation_scope.h"
#include "wlanapi.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace compat::wlanapi::sim {

// The calls of wlanapi.h, for counting them and for making them fail.
enum class Call {
    OpenHandle,
    CloseHandle,
    EnumInterfaces,
    RegisterNotification,
    Scan,
    GetNetworkBssList,
    GetAvailableNetworkList,
    Connect,
    Disconnect,
    QueryInterface,
};

// One BSS in reach of an interface.
struct Network {
    // Raw bytes. A longer SSID is reported with its full length and its first 32 bytes, as a
    // faulty driver would.
    std::string ssid;
    std::array<std::uint8_t, 6> bssid{};
    DOT11_BSS_TYPE bssType = dot11_BSS_type_infrastructure;
    LONG rssi = -50;
    ULONG linkQuality = 80;
    ULONGLONG timestamp = 0;  // microseconds
    bool securityEnabled = false;
    std::vector<std::uint8_t> informationElements;
};

struct Profile {
    std::wstring name;
    std::string ssid;
};

// What the next connection request of an interface ends in. Without a scripted outcome a request
// joins when its network is in reach and may be joined that way (a profile, or discovery of an
// unsecured network for an open one), and fails otherwise.
struct ConnectOutcome {
    enum class Kind { Join, Fail, LandOn };
    Kind kind = Kind::Join;
    std::string ssid;  // LandOn: the network joined instead of the requested one
};

// A connection request as the service accepted it.
struct ConnectRequest {
    GUID interfaceGuid{};
    WLAN_CONNECTION_MODE mode = wlan_connection_mode_invalid;
    std::wstring profile;
    std::string ssid;
    DOT11_BSS_TYPE bssType = dot11_BSS_type_any;
    DWORD flags = 0;
    bool desiredBssidList = false;
};

// A notification as delivered: `data` are the bytes behind pData (none: pData is null).
struct Notification {
    DWORD source = WLAN_NOTIFICATION_SOURCE_NONE;
    DWORD code = 0;
    GUID interfaceGuid{};
    std::vector<std::uint8_t> data;
};

class Service {
public:
    static Service& instance();

    // The default state: one interface (defaultInterface()) with its radio on, disconnected,
    // nothing in reach, no profiles; every call succeeds; scans end at once, successfully; no
    // handle open, no notification queued; every count at zero.
    void reset();

    static GUID defaultInterface();
    GUID addInterface(const std::wstring& description, WLAN_INTERFACE_STATE state = wlan_interface_state_disconnected);
    void removeInterface(const GUID& interfaceGuid);
    void removeAllInterfaces();
    // Only the state WlanEnumInterfaces reports; no notification.
    void setInterfaceState(const GUID& interfaceGuid, WLAN_INTERFACE_STATE state);

    // What is in reach; also the BSS list a scan leaves.
    void setNetworks(const GUID& interfaceGuid, std::vector<Network> networks);
    void addProfile(const GUID& interfaceGuid, Profile profile);
    void scriptConnectOutcomes(const GUID& interfaceGuid, std::vector<ConnectOutcome> outcomes);

    // The system acting on its own. Each sends what a real service sends, in its order:
    // joining: connection start, the old network's disconnect, connected, connection complete;
    // losing the link: disconnected (MSM), disconnected (ACM);
    // radio off: the link lost as above, a pending scan failed, the radio state; radio on: the
    // radio state, then the adapter's report that it is disconnected.
    void joinNetwork(const GUID& interfaceGuid, const std::string& ssid);
    void dropConnection(const GUID& interfaceGuid);
    void setRadio(const GUID& interfaceGuid, bool on);
    std::optional<std::string> connectedSsid(const GUID& interfaceGuid) const;

    // Scans end at once with the outcome set here (the default), or stay pending until
    // finishScans.
    void setScanBehaviour(bool endAtOnce, bool succeed);
    // Ends the interface's pending scans, or reports a scan the system made on its own.
    void finishScans(const GUID& interfaceGuid, bool succeed);

    // The next `times` calls (all, with -1) fail with `error` until clearFailures.
    void failCall(Call call, DWORD error, int times = -1);
    void clearFailures();

    // Current-connection queries answer a record one byte short of whole, as a faulty service
    // would.
    void setShortConnectionRecords(bool on);

    // Queued behind what is queued already and delivered as given.
    void injectNotification(const Notification& notification);

    int callCount(Call call) const;
    std::vector<ConnectRequest> connectRequests() const;
    std::size_t openHandles() const;
    // Lists and records handed out and not yet freed.
    std::size_t outstandingAllocations() const;

    // Waits until every queued notification has been delivered and no callback runs.
    bool waitUntilIdle(std::chrono::milliseconds limit = std::chrono::seconds(5));

private:
    Service() = default;
};

// Resets the service for the life of the scope, and again at its end.
using Scope = win32::SimulationScope<Service>;

}  // namespace compat::wlanapi::sim
