/*
 * Holds the simulated service's model and turns each change of it into notifications. The calls of
 * wlanapi.h look up an interface and then use startScan, join or loseLink, which update the
 * InterfaceModel and pass payloads built by the helpers here to post. post only queues, so no
 * client code runs inside these methods, and the order of the post calls is the order clients see.
 * Because delivery comes later, a client that queries from a callback sees the model as it is by
 * then, not as it was when the notification was posted.
 */
#include "compat/wlanapi/src/service_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace compat::wlanapi::detail {

namespace {

constexpr UCHAR kUndefinedByte = 0xA5;

// Copies the object representation, so Record must be a flat structure without pointers to data of
// its own.
template <typename Record>
std::vector<std::uint8_t> bytesOf(const Record& record) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    return {bytes, bytes + sizeof(record)};
}

// `target` supplies the name and mode, `network` only the security flag. A null network, one not
// in reach, is reported as unsecured.
std::vector<std::uint8_t> connectionData(const JoinTarget& target, const sim::Network* network,
                                         WLAN_REASON_CODE reason) {
    WLAN_CONNECTION_NOTIFICATION_DATA data{};
    data.wlanConnectionMode = target.mode;
    fillName(data.strProfileName, target.profile);
    fillSsid(data.dot11Ssid, target.ssid);
    data.dot11BssType = dot11_BSS_type_infrastructure;
    data.bSecurityEnabled = network != nullptr && network->securityEnabled ? TRUE : FALSE;
    data.wlanReasonCode = reason;
    return bytesOf(data);
}

// Built from the connection's own copy of the BSS data, so a disconnect can still be described
// after the network has gone out of reach.
std::vector<std::uint8_t> msmData(const Connection& connection) {
    WLAN_MSM_NOTIFICATION_DATA data{};
    data.wlanConnectionMode = connection.mode;
    fillName(data.strProfileName, connection.profile);
    fillSsid(data.dot11Ssid, connection.ssid);
    data.dot11BssType = dot11_BSS_type_infrastructure;
    std::copy(connection.bssid.begin(), connection.bssid.end(), data.dot11MacAddr);
    data.bSecurityEnabled = connection.securityEnabled ? TRUE : FALSE;
    data.wlanReasonCode = WLAN_REASON_CODE_SUCCESS;
    return bytesOf(data);
}

// Only the software switch follows `on`; the hardware switch always reads as on.
std::vector<std::uint8_t> radioData(bool on) {
    WLAN_PHY_RADIO_STATE data{};
    data.dwPhyIndex = 0;
    data.dot11SoftwareRadioState = on ? dot11_radio_state_on : dot11_radio_state_off;
    data.dot11HardwareRadioState = dot11_radio_state_on;
    return bytesOf(data);
}

}  // namespace

// The reported length is the true one, even beyond the field: 40 bytes give uSSIDLength 40 with
// the first 32 copied. A 5-byte SSID is followed by 27 filler bytes, so a reader that ignores the
// length gets junk instead of a neat terminator.
void fillSsid(DOT11_SSID& target, const std::string& ssid) {
    target.uSSIDLength = static_cast<ULONG>(ssid.size());
    const std::size_t copied = std::min<std::size_t>(ssid.size(), DOT11_SSID_MAX_LENGTH);
    std::memcpy(target.ucSSID, ssid.data(), copied);
    std::memset(target.ucSSID + copied, kUndefinedByte, DOT11_SSID_MAX_LENGTH - copied);
}

// A name that fills the field gets no terminator, so readers must stop at WLAN_MAX_NAME_LENGTH.
void fillName(WCHAR (&target)[WLAN_MAX_NAME_LENGTH], const std::wstring& text) {
    const std::size_t copied = std::min<std::size_t>(text.size(), WLAN_MAX_NAME_LENGTH);
    std::wmemcpy(target, text.data(), copied);
    if (copied < WLAN_MAX_NAME_LENGTH) {
        target[copied] = L'\0';
    }
}

// Several BSSs may share an SSID; the first in the list wins, and its address and quality become
// those of the connection.
const sim::Network* findNetwork(const InterfaceModel& itf, const std::string& ssid) {
    for (const sim::Network& network : itf.networks) {
        if (network.ssid == ssid) {
            return &network;
        }
    }
    return nullptr;
}

ServiceState& ServiceState::instance() {
    static ServiceState state;
    return state;
}

// Leaves nextHandle and the notifier as they are; clearing queued notifications and registrations
// is not done here.
void ServiceState::resetModel() {
    interfaces.clear();
    InterfaceModel itf;
    itf.guid = sim::Service::defaultInterface();
    itf.description = L"Simulated wireless adapter";
    interfaces.push_back(std::move(itf));
    handles.clear();
    calls.clear();
    failures.clear();
    connectRequests.clear();
    scansEndAtOnce = true;
    scansSucceed = true;
    shortConnectionRecords = false;
    // Memory still handed out stays tracked: its owners free it later.
}

InterfaceModel* ServiceState::findInterface(const GUID& guid) {
    for (InterfaceModel& itf : interfaces) {
        if (itf.guid == guid) {
            return &itf;
        }
    }
    return nullptr;
}

// A failure is stored as the error and the number of calls left. With 2 left, two calls fail and
// the third passes; a negative count is never lowered and fails until cleared.
std::optional<DWORD> ServiceState::enter(sim::Call call) {
    ++calls[call];
    const auto armed = failures.find(call);
    if (armed == failures.end() || armed->second.second == 0) {
        return std::nullopt;
    }
    if (armed->second.second > 0) {
        --armed->second.second;
    }
    return armed->second.first;
}

bool ServiceState::validHandle(HANDLE handle) const {
    return handles.count(handle) != 0;
}

// Zeroed, so fields a caller leaves out read as 0, and recorded so that WlanFreeMemory accepts the
// address.
void* ServiceState::allocate(std::size_t size) {
    void* memory = std::calloc(1, size);
    if (memory != nullptr) {
        allocations.insert(memory);
    }
    return memory;
}

void ServiceState::post(const InterfaceModel& itf, DWORD source, DWORD code, std::vector<std::uint8_t> data) {
    sim::Notification notification;
    notification.source = source;
    notification.code = code;
    notification.interfaceGuid = itf.guid;
    notification.data = std::move(data);
    notifier.post(std::move(notification));
}

void ServiceState::startScan(InterfaceModel& itf) {
    ++itf.pendingScans;
    if (scansEndAtOnce) {
        finishScans(itf, scansSucceed);
    }
}

void ServiceState::finishScans(InterfaceModel& itf, bool succeed) {
    // However many scans are pending, they end together with one notification; with none pending,
    // that notification is still sent.
    itf.pendingScans = 0;
    if (succeed) {
        post(itf, WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_scan_complete);
    } else {
        post(itf, WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_scan_fail, bytesOf(WLAN_REASON_CODE_UNKNOWN));
    }
}

sim::ConnectOutcome ServiceState::outcomeOf(InterfaceModel& itf, const JoinTarget& target) {
    // A scripted outcome is used up by one request and applies whether or not the network is in
    // reach.
    if (!itf.outcomes.empty()) {
        sim::ConnectOutcome scripted = itf.outcomes.front();
        itf.outcomes.pop_front();
        return scripted;
    }
    const sim::Network* network = findNetwork(itf, target.ssid);
    bool joins = network != nullptr;
    if (joins && target.mode == wlan_connection_mode_discovery_unsecure) {
        joins = !network->securityEnabled;
    }
    sim::ConnectOutcome natural;
    natural.kind = joins ? sim::ConnectOutcome::Kind::Join : sim::ConnectOutcome::Kind::Fail;
    return natural;
}

void ServiceState::join(InterfaceModel& itf, const JoinTarget& target, std::optional<sim::ConnectOutcome> outcome) {
    // Settled before anything is posted, so a scripted outcome is consumed exactly once per join,
    // unless the caller passed its own.
    const sim::ConnectOutcome result = outcome ? *outcome : outcomeOf(itf, target);
    post(itf, WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_connection_start,
         connectionData(target, findNetwork(itf, target.ssid), WLAN_REASON_CODE_SUCCESS));
    itf.state = wlan_interface_state_associating;
    // The old connection goes before the result is known, so a failed attempt also leaves the
    // interface disconnected.
    if (itf.connection) {
        post(itf, WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_disconnected, msmData(*itf.connection));
        itf.connection.reset();
    }
    if (result.kind == sim::ConnectOutcome::Kind::Fail) {
        itf.state = wlan_interface_state_disconnected;
        post(itf, WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_connection_attempt_fail,
             connectionData(target, findNetwork(itf, target.ssid), WLAN_REASON_CODE_UNKNOWN));
        return;
    }
    JoinTarget joined = target;
    // The landing network was not asked for, so the requested profile must not be credited with
    // it. The connection start above still names the requested network, while the completion names
    // this one.
    if (result.kind == sim::ConnectOutcome::Kind::LandOn) {
        joined.ssid = result.ssid;
        joined.profile.clear();
        joined.mode = wlan_connection_mode_auto;
    }
    const sim::Network* network = findNetwork(itf, joined.ssid);
    Connection connection;
    connection.ssid = joined.ssid;
    connection.profile = joined.profile;
    connection.mode = joined.mode;
    // A scripted outcome can join a network that is not in reach; the connection then keeps its
    // default address, security and quality.
    if (network != nullptr) {
        connection.bssid = network->bssid;
        connection.securityEnabled = network->securityEnabled;
        connection.linkQuality = network->linkQuality;
    }
    itf.connection = connection;
    itf.state = wlan_interface_state_connected;
    post(itf, WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_connected, msmData(connection));
    post(itf, WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_connection_complete,
         connectionData(joined, network, WLAN_REASON_CODE_SUCCESS));
}

void ServiceState::loseLink(InterfaceModel& itf) {
    if (!itf.connection) {
        return;
    }
    // Copied first because both notifications describe the connection that the next line removes.
    const Connection old = *itf.connection;
    itf.connection.reset();
    itf.state = wlan_interface_state_disconnected;
    JoinTarget left;
    left.ssid = old.ssid;
    left.profile = old.profile;
    left.mode = old.mode;
    post(itf, WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_disconnected, msmData(old));
    post(itf, WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_disconnected,
         connectionData(left, findNetwork(itf, old.ssid), WLAN_REASON_CODE_SUCCESS));
}

void ServiceState::setRadio(InterfaceModel& itf, bool on) {
    if (on == itf.radioOn) {
        return;
    }
    itf.radioOn = on;
    // The link and the pending scans end before the radio state is posted, so clients hear the
    // consequences first. not_ready is set last because loseLink leaves the state at disconnected.
    if (!on) {
        loseLink(itf);
        if (itf.pendingScans > 0) {
            finishScans(itf, false);
        }
        post(itf, WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_radio_state_change, radioData(false));
        itf.state = wlan_interface_state_not_ready;
        return;
    }
    post(itf, WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_radio_state_change, radioData(true));
    itf.state = wlan_interface_state_disconnected;
    // An empty Connection stands for no network: this reports the adapter's state after the radio
    // comes on, not the loss of a link.
    post(itf, WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_disconnected, msmData(Connection{}));
}

}  // namespace compat::wlanapi::detail
