// The calls of wlanapi.h, served by the simulated service.
#include "compat/wlanapi/src/service_state.h"
#include "wlanapi.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

using compat::wlanapi::detail::InterfaceModel;
using compat::wlanapi::detail::JoinTarget;
using compat::wlanapi::detail::ServiceState;
namespace sim = compat::wlanapi::sim;

namespace {

// The SSID of a request: its length bytes, when it fits the field.
bool readRequestedSsid(const DOT11_SSID* ssid, std::string& text) {
    // An SSID of 1 to 32 bytes passes, so a length of 33 is refused here rather than cut short. A
    // false return leaves `text` untouched; each caller decides whether that is an error or simply
    // no match.
    if (ssid == nullptr || ssid->uSSIDLength == 0 || ssid->uSSIDLength > DOT11_SSID_MAX_LENGTH) {
        return false;
    }
    // The field carries no terminator, so the length alone bounds the copy, and zero bytes inside
    // an SSID are kept.
    text.assign(reinterpret_cast<const char*>(ssid->ucSSID), ssid->uSSIDLength);
    return true;
}

// Looks the handle and the interface up; an error when either is unknown.
DWORD lookUp(ServiceState& state, HANDLE handle, const GUID* guid, InterfaceModel*& itf) {
    // The handle is checked before the interface, so a call with both wrong reports the handle. On
    // success `itf` points into the service's own interface list and may be used only while the
    // caller still holds state.mutex.
    if (!state.validHandle(handle)) {
        return ERROR_INVALID_HANDLE;
    }
    if (guid == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    itf = state.findInterface(*guid);
    return itf == nullptr ? ERROR_NOT_FOUND : ERROR_SUCCESS;
}

// The BSS type filters on its own, but `securityEnabled` counts only together with an SSID: with a
// null `ssid`, open and secured networks both pass. An SSID that is empty or too long matches
// nothing, so the caller ends up with an empty list and not an error.
bool matchesFilter(const sim::Network& network, const DOT11_SSID* ssid, DOT11_BSS_TYPE bssType, BOOL securityEnabled) {
    if (bssType != dot11_BSS_type_any && network.bssType != bssType) {
        return false;
    }
    if (ssid == nullptr) {
        return true;
    }
    std::string wanted;
    // Comparing with FALSE first turns a BOOL such as 2 into plain true. A search for "cafe" with
    // the flag set thus skips an open "cafe".
    return readRequestedSsid(ssid, wanted) && network.ssid == wanted &&
           network.securityEnabled == (securityEnabled != FALSE);
}

}  // namespace

// Like the other calls that pass through enter(), this one is counted before its arguments are
// checked, so a rejected call still shows in callCount and can use up a scripted failure. Client
// versions 1 and 2 are accepted and echoed as the negotiated version; on an error neither output
// is written.
DWORD WlanOpenHandle(DWORD dwClientVersion, PVOID, PDWORD pdwNegotiatedVersion, PHANDLE phClientHandle) {
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (const auto error = state.enter(sim::Call::OpenHandle)) {
        return *error;
    }
    if (pdwNegotiatedVersion == nullptr || phClientHandle == nullptr || dwClientVersion < 1 || dwClientVersion > 2) {
        return ERROR_INVALID_PARAMETER;
    }
    // A handle is a running number and not an address, so it must never be dereferenced;
    // membership in `handles` is what makes it valid. ServiceState::resetModel empties that set
    // without winding nextHandle back, so it does not bring an old handle back to life.
    const HANDLE handle = reinterpret_cast<HANDLE>(state.nextHandle);
    state.nextHandle += 0x10;
    state.handles.insert(handle);
    *pdwNegotiatedVersion = dwClientVersion;
    *phClientHandle = handle;
    return ERROR_SUCCESS;
}

// Closing takes two steps: the handle leaves the set under the lock, so later calls with it fail,
// and then its registration is removed. When this returns on a thread other than the delivery
// thread, no callback of the client is still running and its context may be released. A scripted
// failure returns before either step and leaves the handle open.
DWORD WlanCloseHandle(HANDLE hClientHandle, PVOID) {
    ServiceState& state = ServiceState::instance();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (const auto error = state.enter(sim::Call::CloseHandle)) {
            return *error;
        }
        // The erase is also the validity check: closing the same handle twice gives
        // ERROR_INVALID_HANDLE the second time.
        if (state.handles.erase(hClientHandle) == 0) {
            return ERROR_INVALID_HANDLE;
        }
    }
    // Without the service's lock: the callback it waits for may be calling in.
    state.notifier.unsubscribe(hClientHandle, nullptr);
    return ERROR_SUCCESS;
}

DWORD WlanEnumInterfaces(HANDLE hClientHandle, PVOID, WLAN_INTERFACE_INFO_LIST** ppInterfaceList) {
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (const auto error = state.enter(sim::Call::EnumInterfaces)) {
        return *error;
    }
    if (!state.validHandle(hClientHandle)) {
        return ERROR_INVALID_HANDLE;
    }
    if (ppInterfaceList == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    // The block holds the two leading fields and exactly `count` entries. With no interfaces it is
    // just those fields, and the call still succeeds with a list the client has to free.
    const std::size_t count = state.interfaces.size();
    auto* list = static_cast<WLAN_INTERFACE_INFO_LIST*>(
        state.allocate(offsetof(WLAN_INTERFACE_INFO_LIST, InterfaceInfo) + count * sizeof(WLAN_INTERFACE_INFO)));
    if (list == nullptr) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    list->dwNumberOfItems = static_cast<DWORD>(count);
    list->dwIndex = 0;
    for (std::size_t i = 0; i < count; ++i) {
        WLAN_INTERFACE_INFO& info = list->InterfaceInfo[i];
        info.InterfaceGuid = state.interfaces[i].guid;
        compat::wlanapi::detail::fillName(info.strInterfaceDescription, state.interfaces[i].description);
        info.isState = state.interfaces[i].state;
    }
    *ppInterfaceList = list;
    return ERROR_SUCCESS;
}

// One call serves two purposes: a source mask other than WLAN_NOTIFICATION_SOURCE_NONE registers
// or replaces the callback, while NONE removes it. The two paths differ in locking, because only
// removal waits for a running callback.
DWORD WlanRegisterNotification(HANDLE hClientHandle, DWORD dwNotifSource, BOOL bIgnoreDuplicate,
                               WLAN_NOTIFICATION_CALLBACK funcCallback, PVOID pCallbackContext, PVOID,
                               PDWORD pdwPrevNotifSource) {
    ServiceState& state = ServiceState::instance();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (const auto error = state.enter(sim::Call::RegisterNotification)) {
            return *error;
        }
        if (!state.validHandle(hClientHandle)) {
            return ERROR_INVALID_HANDLE;
        }
        if (dwNotifSource != WLAN_NOTIFICATION_SOURCE_NONE) {
            if (funcCallback == nullptr) {
                return ERROR_INVALID_PARAMETER;
            }
            // Subscribing does not wait for callbacks, so it can run under state.mutex, and
            // holding that lock keeps the handle from being closed between the check above and the
            // registration. The lock order is state.mutex first, then the notifier's own; the
            // notifier holds neither while it runs a callback.
            state.notifier.subscribe(hClientHandle, dwNotifSource, bIgnoreDuplicate != FALSE, funcCallback,
                                     pCallbackContext, pdwPrevNotifSource);
            return ERROR_SUCCESS;
        }
    }
    // Reached only for WLAN_NOTIFICATION_SOURCE_NONE, after the block above has released
    // state.mutex. A callback still running may itself be waiting for that mutex in another call,
    // and waiting for it with the mutex held would deadlock.
    state.notifier.unsubscribe(hClientHandle, pdwPrevNotifSource);
    return ERROR_SUCCESS;
}

DWORD WlanScan(HANDLE hClientHandle, const GUID* pInterfaceGuid, const DOT11_SSID* pDot11Ssid, const WLAN_RAW_DATA*,
               PVOID) {
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (const auto error = state.enter(sim::Call::Scan)) {
        return *error;
    }
    InterfaceModel* itf = nullptr;
    if (const DWORD error = lookUp(state, hClientHandle, pInterfaceGuid, itf); error != ERROR_SUCCESS) {
        return error;
    }
    std::string ssid;
    // A null SSID is fine and means no particular network. One that is given is only checked for
    // its length; it does not narrow the scan.
    if (pDot11Ssid != nullptr && !readRequestedSsid(pDot11Ssid, ssid)) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!itf->radioOn) {
        return ERROR_INVALID_STATE;
    }
    // Success means the scan was started. Its result comes as a notification, which is already
    // queued at this point when scans end at once, so a client may see it delivered before this
    // call returns.
    state.startScan(*itf);
    return ERROR_SUCCESS;
}

// Builds one block in two passes: the first picks the matching networks and adds up their
// information elements, the second fills the entries and packs the element bytes behind the last
// of them. One WlanFreeMemory on the list therefore releases everything.
DWORD WlanGetNetworkBssList(HANDLE hClientHandle, const GUID* pInterfaceGuid, const DOT11_SSID* pDot11Ssid,
                            DOT11_BSS_TYPE dot11BssType, BOOL bSecurityEnabled, PVOID, WLAN_BSS_LIST** ppWlanBssList) {
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (const auto error = state.enter(sim::Call::GetNetworkBssList)) {
        return *error;
    }
    InterfaceModel* itf = nullptr;
    if (const DWORD error = lookUp(state, hClientHandle, pInterfaceGuid, itf); error != ERROR_SUCCESS) {
        return error;
    }
    if (ppWlanBssList == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!itf->radioOn) {
        return ERROR_INVALID_STATE;
    }
    // These pointers refer to the interface's own networks, which stay put because state.mutex is
    // held until the list is complete.
    std::vector<const sim::Network*> chosen;
    std::size_t elementBytes = 0;
    for (const sim::Network& network : itf->networks) {
        if (matchesFilter(network, pDot11Ssid, dot11BssType, bSecurityEnabled)) {
            chosen.push_back(&network);
            elementBytes += network.informationElements.size();
        }
    }
    // With two matches carrying 10 and 20 element bytes, the block is entriesEnd + 30 bytes long;
    // the first elements start at entriesEnd and the second at entriesEnd + 10.
    const std::size_t entriesEnd = offsetof(WLAN_BSS_LIST, wlanBssEntries) + chosen.size() * sizeof(WLAN_BSS_ENTRY);
    const std::size_t total = entriesEnd + elementBytes;
    auto* list = static_cast<WLAN_BSS_LIST*>(state.allocate(total));
    if (list == nullptr) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    list->dwTotalSize = static_cast<DWORD>(total);
    list->dwNumberOfItems = static_cast<DWORD>(chosen.size());
    auto* base = reinterpret_cast<std::uint8_t*>(list);
    std::size_t elementsAt = entriesEnd;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const sim::Network& network = *chosen[i];
        WLAN_BSS_ENTRY& entry = list->wlanBssEntries[i];
        compat::wlanapi::detail::fillSsid(entry.dot11Ssid, network.ssid);
        std::copy(network.bssid.begin(), network.bssid.end(), entry.dot11Bssid);
        entry.dot11BssType = network.bssType;
        entry.lRssi = network.rssi;
        entry.uLinkQuality = network.linkQuality;
        entry.ullTimestamp = network.timestamp;
        const std::size_t entryAt = static_cast<std::size_t>(reinterpret_cast<std::uint8_t*>(&entry) - base);
        entry.ulIeSize = static_cast<ULONG>(network.informationElements.size());
        // The offset counts from the start of its own entry, not of the list, hence the
        // subtraction of entryAt. For the second of two entries it is one WLAN_BSS_ENTRY smaller
        // than a distance measured from the first. An entry without elements reports offset 0.
        entry.ulIeOffset = entry.ulIeSize == 0 ? 0 : static_cast<ULONG>(elementsAt - entryAt);
        if (entry.ulIeSize != 0) {
            std::memcpy(base + elementsAt, network.informationElements.data(), entry.ulIeSize);
        }
        elementsAt += entry.ulIeSize;
    }
    *ppWlanBssList = list;
    return ERROR_SUCCESS;
}

// Lists networks by SSID, where WlanGetNetworkBssList lists each BSS. A network with two saved
// profiles appears twice, once under each profile name, and one without a profile appears once
// with an empty name.
DWORD WlanGetAvailableNetworkList(HANDLE hClientHandle, const GUID* pInterfaceGuid, DWORD, PVOID,
                                  WLAN_AVAILABLE_NETWORK_LIST** ppAvailableNetworkList) {
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (const auto error = state.enter(sim::Call::GetAvailableNetworkList)) {
        return *error;
    }
    InterfaceModel* itf = nullptr;
    if (const DWORD error = lookUp(state, hClientHandle, pInterfaceGuid, itf); error != ERROR_SUCCESS) {
        return error;
    }
    if (ppAvailableNetworkList == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!itf->radioOn) {
        return ERROR_INVALID_STATE;
    }
    // One entry per saved profile of a network in reach, or one without a profile.
    struct Entry {
        const sim::Network* network;
        std::wstring profile;
    };
    std::vector<Entry> entries;
    std::vector<std::string> seen;
    for (const sim::Network& network : itf->networks) {
        // The first BSS with an SSID stands for the whole network. If "cafe" is in reach with
        // quality 40 and then 80, the entry reports 40: list order decides, not signal strength.
        if (std::find(seen.begin(), seen.end(), network.ssid) != seen.end()) {
            continue;
        }
        seen.push_back(network.ssid);
        bool hasProfile = false;
        for (const sim::Profile& profile : itf->profiles) {
            if (profile.ssid == network.ssid) {
                entries.push_back({&network, profile.name});
                hasProfile = true;
            }
        }
        if (!hasProfile) {
            entries.push_back({&network, std::wstring()});
        }
    }
    auto* list = static_cast<WLAN_AVAILABLE_NETWORK_LIST*>(state.allocate(
        offsetof(WLAN_AVAILABLE_NETWORK_LIST, Network) + entries.size() * sizeof(WLAN_AVAILABLE_NETWORK)));
    if (list == nullptr) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    list->dwNumberOfItems = static_cast<DWORD>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        WLAN_AVAILABLE_NETWORK& available = list->Network[i];
        const sim::Network& network = *entries[i].network;
        compat::wlanapi::detail::fillName(available.strProfileName, entries[i].profile);
        compat::wlanapi::detail::fillSsid(available.dot11Ssid, network.ssid);
        available.dot11BssType = network.bssType;
        available.wlanSignalQuality = network.linkQuality;
        available.bSecurityEnabled = network.securityEnabled ? TRUE : FALSE;
        if (!entries[i].profile.empty()) {
            // Setting single bits works because ServiceState::allocate hands out zeroed memory, so
            // dwFlags starts at 0.
            available.dwFlags |= WLAN_AVAILABLE_NETWORK_HAS_PROFILE;
        }
        // The connection is matched by SSID alone, so each entry of the connected network carries
        // the flag, whichever profile was used to join.
        if (itf->connection && itf->connection->ssid == network.ssid) {
            available.dwFlags |= WLAN_AVAILABLE_NETWORK_CONNECTED;
        }
    }
    *ppAvailableNetworkList = list;
    return ERROR_SUCCESS;
}

// Success means only that the request was accepted. Whether the interface joined is told by the
// notifications that ServiceState::join queues, and a join that fails still returns ERROR_SUCCESS
// here.
DWORD WlanConnect(HANDLE hClientHandle, const GUID* pInterfaceGuid,
                  const WLAN_CONNECTION_PARAMETERS* pConnectionParameters, PVOID) {
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (const auto error = state.enter(sim::Call::Connect)) {
        return *error;
    }
    InterfaceModel* itf = nullptr;
    if (const DWORD error = lookUp(state, hClientHandle, pInterfaceGuid, itf); error != ERROR_SUCCESS) {
        return error;
    }
    const WLAN_CONNECTION_PARAMETERS* parameters = pConnectionParameters;
    if (parameters == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    JoinTarget target;
    target.mode = parameters->wlanConnectionMode;
    switch (parameters->wlanConnectionMode) {
    case wlan_connection_mode_profile: {
        if (parameters->strProfile == nullptr) {
            return ERROR_INVALID_PARAMETER;
        }
        target.profile = parameters->strProfile;
        // The client names a profile and the saved profile supplies the SSID; pDot11Ssid is not
        // read in this mode. An unknown name is refused before anything is recorded or posted.
        const auto profile = std::find_if(itf->profiles.begin(), itf->profiles.end(),
                                          [&](const sim::Profile& saved) { return saved.name == target.profile; });
        if (profile == itf->profiles.end()) {
            return ERROR_NOT_FOUND;
        }
        target.ssid = profile->ssid;
        break;
    }
    // Discovery works without a profile, so the SSID must come with the request and target.profile
    // stays empty.
    case wlan_connection_mode_discovery_secure:
    case wlan_connection_mode_discovery_unsecure:
        if (!readRequestedSsid(parameters->pDot11Ssid, target.ssid)) {
            return ERROR_INVALID_PARAMETER;
        }
        break;
    // Other modes are refused, among them wlan_connection_mode_auto, which the service itself uses
    // for a connection that landed on another network than the one requested.
    default: return ERROR_NOT_SUPPORTED;
    }
    if (!itf->radioOn) {
        return ERROR_INVALID_STATE;
    }
    // Recorded only after every check has passed, so connectRequests holds accepted requests,
    // including those whose join then fails.
    sim::ConnectRequest request;
    request.interfaceGuid = itf->guid;
    request.mode = target.mode;
    request.profile = target.profile;
    request.ssid = target.ssid;
    request.bssType = parameters->dot11BssType;
    request.flags = parameters->dwFlags;
    request.desiredBssidList = parameters->pDesiredBssidList != nullptr;
    state.connectRequests.push_back(request);
    // Without an outcome given here, join takes the next scripted one or, if there is none,
    // decides by what is in reach.
    state.join(*itf, target, std::nullopt);
    return ERROR_SUCCESS;
}

DWORD WlanDisconnect(HANDLE hClientHandle, const GUID* pInterfaceGuid, PVOID) {
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (const auto error = state.enter(sim::Call::Disconnect)) {
        return *error;
    }
    InterfaceModel* itf = nullptr;
    if (const DWORD error = lookUp(state, hClientHandle, pInterfaceGuid, itf); error != ERROR_SUCCESS) {
        return error;
    }
    // Disconnecting an interface that has no connection also succeeds; loseLink then changes
    // nothing and posts nothing.
    state.loseLink(*itf);
    return ERROR_SUCCESS;
}

DWORD WlanQueryInterface(HANDLE hClientHandle, const GUID* pInterfaceGuid, WLAN_INTF_OPCODE OpCode, PVOID,
                         PDWORD pdwDataSize, PVOID* ppData, WLAN_OPCODE_VALUE_TYPE* pWlanOpcodeValueType) {
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (const auto error = state.enter(sim::Call::QueryInterface)) {
        return *error;
    }
    InterfaceModel* itf = nullptr;
    if (const DWORD error = lookUp(state, hClientHandle, pInterfaceGuid, itf); error != ERROR_SUCCESS) {
        return error;
    }
    if (pdwDataSize == nullptr || ppData == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    // The current connection is the only thing that can be asked for. Without a connection the
    // answer is ERROR_INVALID_STATE and not an empty record.
    if (OpCode != wlan_intf_opcode_current_connection) {
        return ERROR_NOT_SUPPORTED;
    }
    if (!itf->connection) {
        return ERROR_INVALID_STATE;
    }
    // A short record is short in memory too: the block is allocated at the reduced size, and
    // pdwDataSize reports that size. A client that reads a whole structure without checking the
    // size reads past the allocation.
    const std::size_t size =
        state.shortConnectionRecords ? sizeof(WLAN_CONNECTION_ATTRIBUTES) - 1 : sizeof(WLAN_CONNECTION_ATTRIBUTES);
    auto* bytes = static_cast<std::uint8_t*>(state.allocate(size));
    if (bytes == nullptr) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    WLAN_CONNECTION_ATTRIBUTES attributes{};
    attributes.isState = itf->state;
    attributes.wlanConnectionMode = itf->connection->mode;
    compat::wlanapi::detail::fillName(attributes.strProfileName, itf->connection->profile);
    compat::wlanapi::detail::fillSsid(attributes.wlanAssociationAttributes.dot11Ssid, itf->connection->ssid);
    attributes.wlanAssociationAttributes.dot11BssType = dot11_BSS_type_infrastructure;
    std::copy(itf->connection->bssid.begin(), itf->connection->bssid.end(),
              attributes.wlanAssociationAttributes.dot11Bssid);
    attributes.wlanAssociationAttributes.wlanSignalQuality = itf->connection->linkQuality;
    // The record is built whole on the stack and then copied up to `size`, because writing the
    // fields straight into a short block could run over its end.
    std::memcpy(bytes, &attributes, size);
    *pdwDataSize = static_cast<DWORD>(size);
    *ppData = bytes;
    if (pWlanOpcodeValueType != nullptr) {
        *pWlanOpcodeValueType = wlan_opcode_value_type_query_only;
    }
    return ERROR_SUCCESS;
}

void WlanFreeMemory(PVOID pMemory) {
    if (pMemory == nullptr) {
        return;
    }
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Only addresses handed out by ServiceState::allocate are in the set, and each leaves it when
    // freed. A foreign pointer or a second free therefore stops the program at the faulty call
    // instead of corrupting the heap. Null is accepted and ignored above.
    if (state.allocations.erase(pMemory) == 0) {
        std::fputs("WlanFreeMemory: memory the WLAN service did not hand out, or freed twice\n", stderr);
        std::abort();
    }
    std::free(pMemory);
}
