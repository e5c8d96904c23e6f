/*
 * Lets a test arrange and observe the simulated WLAN service. Model changes and reads go to the
 * one ServiceState under its mutex, and those aimed at an interface run through onInterface, which
 * finds it by GUID. Edits to fields or lists post nothing themselves, while joins, lost links,
 * radio switches and scan ends are handed to ServiceState, which sends their notifications. The
 * notifier is used without the mutex.
 */
#include "wlanapi/simulation.h"
#include "compat/wlanapi/src/service_state.h"

#include <algorithm>

namespace compat::wlanapi::sim {

using detail::InterfaceModel;
using detail::JoinTarget;
using detail::ServiceState;

namespace {

// Runs `change` on the interface under the service's lock; nothing when it is unknown.
template <typename Change>
void onInterface(const GUID& interfaceGuid, Change change) {
    // The mutex is not recursive and stays held while `change` runs, so `change` must not call a
    // Service method that locks it, or the thread deadlocks. The interface pointer aims into the
    // `interfaces` vector and must not be kept beyond the call.
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (InterfaceModel* itf = state.findInterface(interfaceGuid)) {
        change(state, *itf);
    }
}

}  // namespace

Service& Service::instance() {
    static Service service;
    return service;
}

GUID Service::defaultInterface() {
    return GUID{0x5f3c0a21, 0x8d4e, 0x4b7a, {0x9c, 0x61, 0x2e, 0x0b, 0x7d, 0x9a, 0x4c, 0x10}};
}

void Service::reset() {
    ServiceState& state = ServiceState::instance();
    {
        // The inner scope releases the mutex before the notifier is cleared, so clear does not run
        // while this thread holds the model.
        std::lock_guard<std::mutex> lock(state.mutex);
        state.resetModel();
    }
    state.notifier.clear();
}

GUID Service::addInterface(const std::wstring& description, WLAN_INTERFACE_STATE interfaceState) {
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    InterfaceModel itf;
    itf.guid = defaultInterface();
    // Offsets the first GUID field by the count plus one, so the first interface in an empty model
    // gets Data1 0x5f3c0a22, not the default 0x5f3c0a21. Removals can make the result collide:
    // with ...22 removed and ...23 left, the count of 1 gives ...23 again, and the loop moves on
    // to ...24.
    itf.guid.Data1 += static_cast<std::uint32_t>(state.interfaces.size()) + 1;
    while (state.findInterface(itf.guid) != nullptr) {
        ++itf.guid.Data1;
    }
    itf.description = description;
    itf.state = interfaceState;
    itf.radioOn = interfaceState != wlan_interface_state_not_ready;
    state.interfaces.push_back(itf);
    return itf.guid;
}

void Service::removeInterface(const GUID& interfaceGuid) {
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.interfaces.erase(std::remove_if(state.interfaces.begin(), state.interfaces.end(),
                                          [&](const InterfaceModel& itf) { return itf.guid == interfaceGuid; }),
                           state.interfaces.end());
}

void Service::removeAllInterfaces() {
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.interfaces.clear();
}

void Service::setInterfaceState(const GUID& interfaceGuid, WLAN_INTERFACE_STATE interfaceState) {
    // Writes the state alone: `connection` and `radioOn` keep their values, so a test that needs
    // them to agree must set them by other calls.
    onInterface(interfaceGuid, [&](ServiceState&, InterfaceModel& itf) { itf.state = interfaceState; });
}

void Service::setNetworks(const GUID& interfaceGuid, std::vector<Network> networks) {
    onInterface(interfaceGuid, [&](ServiceState&, InterfaceModel& itf) { itf.networks = std::move(networks); });
}

void Service::addProfile(const GUID& interfaceGuid, Profile profile) {
    // Duplicates are not checked; when two profiles share an SSID, joinNetwork uses the one added
    // first.
    onInterface(interfaceGuid, [&](ServiceState&, InterfaceModel& itf) { itf.profiles.push_back(std::move(profile)); });
}

void Service::scriptConnectOutcomes(const GUID& interfaceGuid, std::vector<ConnectOutcome> outcomes) {
    // Replaces outcomes that are still queued instead of adding to them; an empty vector clears
    // the queue.
    onInterface(interfaceGuid,
                [&](ServiceState&, InterfaceModel& itf) { itf.outcomes.assign(outcomes.begin(), outcomes.end()); });
}

void Service::joinNetwork(const GUID& interfaceGuid, const std::string& ssid) {
    onInterface(interfaceGuid, [&](ServiceState& state, InterfaceModel& itf) {
        // Models a join by the system itself: the mode stays automatic, and the profile name stays
        // empty when no profile has this SSID.
        JoinTarget target;
        target.ssid = ssid;
        for (const Profile& profile : itf.profiles) {
            if (profile.ssid == ssid) {
                target.profile = profile.name;
                break;
            }
        }
        // The outcome is fixed to Join here, since outcomeOf serves requests made by clients.
        state.join(itf, target, ConnectOutcome{ConnectOutcome::Kind::Join, {}});
    });
}

void Service::dropConnection(const GUID& interfaceGuid) {
    onInterface(interfaceGuid, [](ServiceState& state, InterfaceModel& itf) { state.loseLink(itf); });
}

void Service::setRadio(const GUID& interfaceGuid, bool on) {
    onInterface(interfaceGuid, [&](ServiceState& state, InterfaceModel& itf) { state.setRadio(itf, on); });
}

std::optional<std::string> Service::connectedSsid(const GUID& interfaceGuid) const {
    // Stays empty both for an unknown interface and for one without a connection, so the caller
    // cannot tell these apart.
    std::optional<std::string> ssid;
    onInterface(interfaceGuid, [&](ServiceState&, InterfaceModel& itf) {
        if (itf.connection) {
            ssid = itf.connection->ssid;
        }
    });
    return ssid;
}

void Service::setScanBehaviour(bool endAtOnce, bool succeed) {
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.scansEndAtOnce = endAtOnce;
    state.scansSucceed = succeed;
}

void Service::finishScans(const GUID& interfaceGuid, bool succeed) {
    onInterface(interfaceGuid, [&](ServiceState& state, InterfaceModel& itf) { state.finishScans(itf, succeed); });
}

void Service::failCall(Call call, DWORD error, int times) {
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Holds one armed failure for each call: arming the same call again replaces both its error
    // and its remaining count.
    state.failures[call] = {error, times};
}

void Service::clearFailures() {
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.failures.clear();
}

void Service::setShortConnectionRecords(bool on) {
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.shortConnectionRecords = on;
}

void Service::injectNotification(const Notification& notification) {
    ServiceState::instance().notifier.post(notification);
}

int Service::callCount(Call call) const {
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Uses find because operator[] would insert an entry for a call that was never made.
    const auto found = state.calls.find(call);
    return found == state.calls.end() ? 0 : found->second;
}

std::vector<ConnectRequest> Service::connectRequests() const {
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The copy is made before the lock is released, so the caller can read it while new requests
    // arrive.
    return state.connectRequests;
}

std::size_t Service::openHandles() const {
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.handles.size();
}

std::size_t Service::outstandingAllocations() const {
    ServiceState& state = ServiceState::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.allocations.size();
}

bool Service::waitUntilIdle(std::chrono::milliseconds limit) {
    // Waits without holding the model's mutex, so other threads can still use the model meanwhile.
    return ServiceState::instance().notifier.waitUntilIdle(limit);
}

}  // namespace compat::wlanapi::sim
