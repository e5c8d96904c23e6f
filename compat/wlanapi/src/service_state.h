// The simulated WLAN service's model: interfaces, what is in reach of them, profiles, open
// handles, armed failures and the memory handed out; and the sequences of notifications that
// its events send. Every member but the notifier is guarded by `mutex`.
#pragma once

#include "compat/wlanapi/src/notifier.h"
#include "wlanapi.h"
#include "wlanapi/simulation.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace compat::wlanapi::detail {

struct Connection {
    std::string ssid;
    std::wstring profile;
    WLAN_CONNECTION_MODE mode = wlan_connection_mode_auto;
    std::array<std::uint8_t, 6> bssid{};
    bool securityEnabled = false;
    ULONG linkQuality = 0;
};

struct InterfaceModel {
    GUID guid{};
    std::wstring description;
    WLAN_INTERFACE_STATE state = wlan_interface_state_disconnected;
    bool radioOn = true;
    std::optional<Connection> connection;
    std::vector<sim::Network> networks;
    std::vector<sim::Profile> profiles;
    std::deque<sim::ConnectOutcome> outcomes;
    int pendingScans = 0;
};

// What a connection request or the system's own join aims at.
struct JoinTarget {
    std::string ssid;
    std::wstring profile;
    WLAN_CONNECTION_MODE mode = wlan_connection_mode_auto;
};

class ServiceState {
public:
    static ServiceState& instance();

    std::mutex mutex;
    std::vector<InterfaceModel> interfaces;
    std::set<HANDLE> handles;
    std::uintptr_t nextHandle = 0x1000;
    std::map<sim::Call, int> calls;
    std::map<sim::Call, std::pair<DWORD, int>> failures;
    std::vector<sim::ConnectRequest> connectRequests;
    std::unordered_set<void*> allocations;
    bool scansEndAtOnce = true;
    bool scansSucceed = true;
    bool shortConnectionRecords = false;
    Notifier notifier;

    // The rest need `mutex` held.
    void resetModel();
    InterfaceModel* findInterface(const GUID& guid);
    // Counts the call; answers the error of an armed failure.
    std::optional<DWORD> enter(sim::Call call);
    bool validHandle(HANDLE handle) const;
    // Zeroed, tracked until WlanFreeMemory.
    void* allocate(std::size_t size);

    void startScan(InterfaceModel& itf);
    void finishScans(InterfaceModel& itf, bool succeed);
    void join(InterfaceModel& itf, const JoinTarget& target, std::optional<sim::ConnectOutcome> outcome);
    // The outcome of a request made by a client: scripted, or what the network in reach allows.
    sim::ConnectOutcome outcomeOf(InterfaceModel& itf, const JoinTarget& target);
    void loseLink(InterfaceModel& itf);
    void setRadio(InterfaceModel& itf, bool on);

private:
    void post(const InterfaceModel& itf, DWORD source, DWORD code, std::vector<std::uint8_t> data = {});
};

// Writes `ssid` as the service reports it: its full length, its first 32 bytes, and filler in
// the undefined bytes after them.
void fillSsid(DOT11_SSID& target, const std::string& ssid);
// Copies `text` with its terminating NUL when it fits, cut to the field without one otherwise.
void fillName(WCHAR (&target)[WLAN_MAX_NAME_LENGTH], const std::wstring& text);
const sim::Network* findNetwork(const InterfaceModel& itf, const std::string& ssid);

}  // namespace compat::wlanapi::detail
