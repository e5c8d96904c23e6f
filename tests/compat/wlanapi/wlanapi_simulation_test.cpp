// The simulated WLAN service behind the WLAN API stand-in: its calls, the notifications it sends
// and their order, its failures on demand, and the waits of unregistering and closing.
#include "wlanapi.h"
#include "wlanapi/simulation.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using compat::wlanapi::sim::Call;
using compat::wlanapi::sim::ConnectOutcome;
using compat::wlanapi::sim::Network;
using compat::wlanapi::sim::Profile;
using compat::wlanapi::sim::Service;

// The length comes from the service and may exceed the array of 32 bytes. Cutting it there keeps
// the copy inside the array: a reported length of 40 gives 32 characters.
std::string ssidOf(const DOT11_SSID& ssid) {
    return std::string(reinterpret_cast<const char*>(ssid.ucSSID), std::min<ULONG>(ssid.uSSIDLength, 32));
}

// What a delivered notification said: its source, code, and the network it names (or the radio
// state).
struct Delivered {
    DWORD source;
    DWORD code;
    std::string subject;
    // Lets whole lists of notifications be compared in one expectation; the output operator below
    // makes a mismatch readable.
    bool operator==(const Delivered& other) const {
        return source == other.source && code == other.code && subject == other.subject;
    }
};

std::ostream& operator<<(std::ostream& out, const Delivered& delivered) {
    return out << "{" << delivered.source << ", " << delivered.code << ", \"" << delivered.subject << "\"}";
}

// Collects notifications on the service's thread and hands them over to the test's thread. The
// list is the only state the two share, and the mutex guards each access to it.
class Recorder {
public:
    // The context is the recorder's address given at registration, so the recorder must live until
    // the handle is closed or unregistered.
    static void callback(PWLAN_NOTIFICATION_DATA data, PVOID context) {
        static_cast<Recorder*>(context)->record(*data);
    }

    // Turns the payload into a text that can be compared. The radio change is tested before the
    // general MSM case because its payload is a different record. A payload that is too small, or
    // comes from another source, leaves the subject empty. Records are copied out with memcpy, so
    // the payload's alignment does not matter.
    void record(const WLAN_NOTIFICATION_DATA& data) {
        std::string subject;
        if (data.NotificationSource == WLAN_NOTIFICATION_SOURCE_ACM &&
            data.dwDataSize >= sizeof(WLAN_CONNECTION_NOTIFICATION_DATA)) {
            WLAN_CONNECTION_NOTIFICATION_DATA record;
            std::memcpy(&record, data.pData, sizeof(record));
            subject = ssidOf(record.dot11Ssid);
        } else if (data.NotificationSource == WLAN_NOTIFICATION_SOURCE_MSM &&
                   data.NotificationCode == wlan_notification_msm_radio_state_change) {
            WLAN_PHY_RADIO_STATE record;
            std::memcpy(&record, data.pData, sizeof(record));
            subject = record.dot11SoftwareRadioState == dot11_radio_state_on ? "radio on" : "radio off";
        } else if (data.NotificationSource == WLAN_NOTIFICATION_SOURCE_MSM &&
                   data.dwDataSize >= sizeof(WLAN_MSM_NOTIFICATION_DATA)) {
            WLAN_MSM_NOTIFICATION_DATA record;
            std::memcpy(&record, data.pData, sizeof(record));
            subject = ssidOf(record.dot11Ssid);
        }
        // The lock is taken after the decoding, which works on local data only.
        std::lock_guard<std::mutex> lock(mMutex);
        mDelivered.push_back({data.NotificationSource, data.NotificationCode, subject});
    }

    // Swapping empties the list under the lock, so each call returns just what arrived since the
    // one before.
    std::vector<Delivered> take() {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<Delivered> taken;
        taken.swap(mDelivered);
        return taken;
    }

private:
    std::mutex mMutex;
    std::vector<Delivered> mDelivered;
};

constexpr DWORD ACM = WLAN_NOTIFICATION_SOURCE_ACM;
constexpr DWORD MSM = WLAN_NOTIFICATION_SOURCE_MSM;

Network network(const std::string& ssid, bool secured = false) {
    Network result;
    result.ssid = ssid;
    result.securityEnabled = secured;
    // The last byte is the length of the SSID, so networks with names of equal length share a
    // BSSID: "Lobby" and "Vault" both end in 5. A test that tells access points apart by BSSID
    // needs names of different lengths.
    result.bssid = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, static_cast<std::uint8_t>(ssid.size())};
    return result;
}

// Gives each test a fresh simulated service, one open handle and a recorder registered for both
// sources. Tests change the service through mSim, call the API through mHandle and read the
// outcome with settle().
class WlanApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        DWORD version = 0;
        ASSERT_EQ(WlanOpenHandle(2, nullptr, &version, &mHandle), ERROR_SUCCESS);
        EXPECT_EQ(version, 2u);
        ASSERT_EQ(
            WlanRegisterNotification(mHandle, ACM | MSM, FALSE, &Recorder::callback, &mRecorder, nullptr, nullptr),
            ERROR_SUCCESS);
    }

    // The result is ignored because a test may already have closed the handle. Closing here,
    // before the members are destroyed, stops callbacks from reaching a recorder that is gone.
    void TearDown() override { WlanCloseHandle(mHandle, nullptr); }

    // Notifications arrive on another thread, so the list is complete only once the service is
    // idle. Tests also call this to throw away what their preparation caused.
    std::vector<Delivered> settle() {
        EXPECT_TRUE(mSim->waitUntilIdle());
        return mRecorder.take();
    }

    // Sends a request with the full length of the name but copies at most 32 bytes of it. A name
    // of 33 characters thus reaches the length check of the API without overrunning the array.
    DWORD connect(const std::string& ssid, WLAN_CONNECTION_MODE mode = wlan_connection_mode_discovery_unsecure,
                  const wchar_t* profile = nullptr) {
        DOT11_SSID requested{};
        requested.uSSIDLength = static_cast<ULONG>(ssid.size());
        std::memcpy(requested.ucSSID, ssid.data(), std::min<std::size_t>(ssid.size(), sizeof(requested.ucSSID)));
        WLAN_CONNECTION_PARAMETERS parameters{};
        parameters.wlanConnectionMode = mode;
        parameters.strProfile = profile;
        parameters.pDot11Ssid = &requested;
        parameters.dot11BssType = dot11_BSS_type_infrastructure;
        return WlanConnect(mHandle, &mItf, &parameters, nullptr);
    }

    // Declared first, so the service is set up before the other members and destroyed after them.
    compat::wlanapi::sim::Scope mSim;
    const GUID mItf = Service::defaultInterface();
    HANDLE mHandle = nullptr;
    Recorder mRecorder;
};

TEST_F(WlanApiTest, HandlesAreCheckedAndClosedOnce) {
    DWORD version = 0;
    HANDLE other = nullptr;
    EXPECT_EQ(WlanOpenHandle(3, nullptr, &version, &other), ERROR_INVALID_PARAMETER);
    // The negotiated version is the one asked for, here 1, while the unknown version 3 is refused.
    ASSERT_EQ(WlanOpenHandle(1, nullptr, &version, &other), ERROR_SUCCESS);
    EXPECT_EQ(version, 1u);
    // The second handle is the fixture's own, which is still open when the test ends.
    EXPECT_EQ(mSim->openHandles(), 2u);
    EXPECT_EQ(WlanCloseHandle(other, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(WlanCloseHandle(other, nullptr), ERROR_INVALID_HANDLE);
    WLAN_INTERFACE_INFO_LIST* list = nullptr;
    EXPECT_EQ(WlanEnumInterfaces(other, nullptr, &list), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WlanScan(other, &mItf, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(mSim->openHandles(), 1u);
}

TEST_F(WlanApiTest, InterfaceListsAreHandedOutAndFreed) {
    mSim->setInterfaceState(mItf, wlan_interface_state_authenticating);
    WLAN_INTERFACE_INFO_LIST* list = nullptr;
    ASSERT_EQ(WlanEnumInterfaces(mHandle, nullptr, &list), ERROR_SUCCESS);
    ASSERT_EQ(list->dwNumberOfItems, 1u);
    EXPECT_TRUE(list->InterfaceInfo[0].InterfaceGuid == mItf);
    EXPECT_EQ(list->InterfaceInfo[0].isState, wlan_interface_state_authenticating);
    EXPECT_EQ(std::wstring(list->InterfaceInfo[0].strInterfaceDescription), L"Simulated wireless adapter");
    // Each list handed out counts as an allocation until WlanFreeMemory takes it back.
    EXPECT_EQ(mSim->outstandingAllocations(), 1u);
    WlanFreeMemory(list);

    mSim->removeAllInterfaces();
    // Having no interface is not an error: the call succeeds with an empty list, and that list
    // must be freed as well. Only a call that names the missing interface fails.
    ASSERT_EQ(WlanEnumInterfaces(mHandle, nullptr, &list), ERROR_SUCCESS);
    EXPECT_EQ(list->dwNumberOfItems, 0u);
    WlanFreeMemory(list);
    EXPECT_EQ(mSim->outstandingAllocations(), 0u);
    EXPECT_EQ(WlanScan(mHandle, &mItf, nullptr, nullptr, nullptr), ERROR_NOT_FOUND);
}

// Declared ahead because the functions in SequenceCase take the test as an argument, while the
// test class needs SequenceCase as its parameter type.
class NotificationOrderTest;

// One scenario: an optional preparation whose notifications are dropped, the action under test,
// and the exact list it must cause. An empty list means that the action must stay silent.
struct SequenceCase {
    const char* name;
    std::function<void(NotificationOrderTest&, Service&)> setUp;
    std::function<void(NotificationOrderTest&, Service&)> act;
    std::vector<Delivered> expected;
};

// The functions in the table are not members, so they cannot reach the protected parts of the
// fixture. This class makes public the few that they need.
class NotificationOrderTest : public WlanApiTest, public ::testing::WithParamInterface<SequenceCase> {
public:
    using WlanApiTest::connect;
    HANDLE handle() const { return mHandle; }
    const GUID& itf() const { return mItf; }
};

TEST_P(NotificationOrderTest, FollowsTheServiceOrder) {
    const SequenceCase& sequence = GetParam();
    mSim->setNetworks(mItf, {network("Home"), network("Office"), network("Lobby"), network("Vault", true)});
    mSim->addProfile(mItf, Profile{L"Vault profile", "Vault"});
    if (sequence.setUp) {
        sequence.setUp(*this, *mSim);
        // Without this the notifications of the preparation would be mixed into those of the
        // action.
        settle();
    }
    sequence.act(*this, *mSim);
    // The whole list is compared, so a missing, extra or misplaced notification fails the case.
    EXPECT_EQ(settle(), sequence.expected);
}

// WlanConnect returning 0 means only that the request was accepted; whether it worked is told by
// the later notifications. Changing from "Home" to "Office" reports the old network's loss through
// MSM alone and between start and connected, whereas an explicit disconnect reports it through MSM
// and then ACM.
const std::vector<SequenceCase> kSequences = {
    {"JoinWhileDisconnected",
     nullptr,
     [](NotificationOrderTest& t, Service&) { EXPECT_EQ(t.connect("Office"), 0u); },
     {{ACM, wlan_notification_acm_connection_start, "Office"},
      {MSM, wlan_notification_msm_connected, "Office"},
      {ACM, wlan_notification_acm_connection_complete, "Office"}}},
    {"JoinWhileOnAnotherNetwork",
     [](NotificationOrderTest& t, Service& s) { s.joinNetwork(t.itf(), "Home"); },
     [](NotificationOrderTest& t, Service&) { EXPECT_EQ(t.connect("Office"), 0u); },
     {{ACM, wlan_notification_acm_connection_start, "Office"},
      {MSM, wlan_notification_msm_disconnected, "Home"},
      {MSM, wlan_notification_msm_connected, "Office"},
      {ACM, wlan_notification_acm_connection_complete, "Office"}}},
    {"NetworkOutOfReachFails",
     nullptr,
     [](NotificationOrderTest& t, Service&) { EXPECT_EQ(t.connect("Nowhere"), 0u); },
     {{ACM, wlan_notification_acm_connection_start, "Nowhere"},
      {ACM, wlan_notification_acm_connection_attempt_fail, "Nowhere"}}},
    {"SecuredNetworkByDiscoveryFails",
     nullptr,
     [](NotificationOrderTest& t, Service&) { EXPECT_EQ(t.connect("Vault"), 0u); },
     {{ACM, wlan_notification_acm_connection_start, "Vault"},
      {ACM, wlan_notification_acm_connection_attempt_fail, "Vault"}}},
    {"SecuredNetworkByProfileJoins",
     nullptr,
     [](NotificationOrderTest& t, Service&) {
         // The same network fails when it is asked for by discovery. Naming its stored profile is
         // what lets the secured network be joined.
         EXPECT_EQ(t.connect("Vault", wlan_connection_mode_profile, L"Vault profile"), 0u);
     },
     {{ACM, wlan_notification_acm_connection_start, "Vault"},
      {MSM, wlan_notification_msm_connected, "Vault"},
      {ACM, wlan_notification_acm_connection_complete, "Vault"}}},
    {"ScriptedLandingOnAnotherNetwork",
     [](NotificationOrderTest& t, Service& s) {
         // The start names the requested "Office" but the completion names "Lobby", so a client
         // has to check the name in the completion and not just its arrival.
         s.scriptConnectOutcomes(t.itf(), {{ConnectOutcome::Kind::LandOn, "Lobby"}});
     },
     [](NotificationOrderTest& t, Service&) { EXPECT_EQ(t.connect("Office"), 0u); },
     {{ACM, wlan_notification_acm_connection_start, "Office"},
      {MSM, wlan_notification_msm_connected, "Lobby"},
      {ACM, wlan_notification_acm_connection_complete, "Lobby"}}},
    {"ScriptedFailureOfAReachableNetwork",
     [](NotificationOrderTest& t, Service& s) {
         // The network is in reach, so the failure can come only from the script. A failure lands
         // nowhere and needs no SSID.
         s.scriptConnectOutcomes(t.itf(), {{ConnectOutcome::Kind::Fail, {}}});
     },
     [](NotificationOrderTest& t, Service&) { EXPECT_EQ(t.connect("Office"), 0u); },
     {{ACM, wlan_notification_acm_connection_start, "Office"},
      {ACM, wlan_notification_acm_connection_attempt_fail, "Office"}}},
    {"Disconnect",
     [](NotificationOrderTest& t, Service& s) { s.joinNetwork(t.itf(), "Home"); },
     [](NotificationOrderTest& t, Service&) { EXPECT_EQ(WlanDisconnect(t.handle(), &t.itf(), nullptr), 0u); },
     {{MSM, wlan_notification_msm_disconnected, "Home"}, {ACM, wlan_notification_acm_disconnected, "Home"}}},
    {"DisconnectWhileDisconnectedSendsNothing",
     nullptr,
     [](NotificationOrderTest& t, Service&) { EXPECT_EQ(WlanDisconnect(t.handle(), &t.itf(), nullptr), 0u); },
     {}},
    {"RadioOffWhileConnected",
     [](NotificationOrderTest& t, Service& s) { s.joinNetwork(t.itf(), "Home"); },
     [](NotificationOrderTest& t, Service& s) { s.setRadio(t.itf(), false); },
     {{MSM, wlan_notification_msm_disconnected, "Home"},
      {ACM, wlan_notification_acm_disconnected, "Home"},
      {MSM, wlan_notification_msm_radio_state_change, "radio off"}}},
    {"RadioOn",
     [](NotificationOrderTest& t, Service& s) { s.setRadio(t.itf(), false); },
     [](NotificationOrderTest& t, Service& s) { s.setRadio(t.itf(), true); },
     {{MSM, wlan_notification_msm_radio_state_change, "radio on"}, {MSM, wlan_notification_msm_disconnected, ""}}},
    {"ScanCompletes",
     nullptr,
     [](NotificationOrderTest& t, Service&) {
         // The call returns before the result is known. The completion names no network, so its
         // subject stays empty.
         EXPECT_EQ(WlanScan(t.handle(), &t.itf(), nullptr, nullptr, nullptr), 0u);
     },
     {{ACM, wlan_notification_acm_scan_complete, ""}}},
    {"ScanFails",
     [](NotificationOrderTest&, Service& s) { s.setScanBehaviour(true, false); },
     [](NotificationOrderTest& t, Service&) {
         // The call still succeeds when the scan is going to fail, and the failure arrives as a
         // notification.
         EXPECT_EQ(WlanScan(t.handle(), &t.itf(), nullptr, nullptr, nullptr), 0u);
     },
     {{ACM, wlan_notification_acm_scan_fail, ""}}},
    {"PendingScanFailsWhenTheRadioGoesOff",
     [](NotificationOrderTest& t, Service& s) {
         // With these settings the scan stays open without a result. The service still counts as
         // idle, so settle() returns after the preparation, and the radio going off then ends the
         // scan.
         s.setScanBehaviour(false, true);
         EXPECT_EQ(WlanScan(t.handle(), &t.itf(), nullptr, nullptr, nullptr), 0u);
     },
     [](NotificationOrderTest& t, Service& s) { s.setRadio(t.itf(), false); },
     {{ACM, wlan_notification_acm_scan_fail, ""}, {MSM, wlan_notification_msm_radio_state_change, "radio off"}}},
};

// The names become parts of test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Sequences, NotificationOrderTest, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

// Each function in the table is called twice, first failing and then succeeding. It must therefore
// free what it obtains and leave a state in which it can run again.
TEST_F(WlanApiTest, EveryCallCanBeMadeToFail) {
    mSim->setNetworks(mItf, {network("Office")});
    // Querying the current connection succeeds only while connected, so the table needs this
    // connection.
    mSim->joinNetwork(mItf, "Office");
    settle();
    const std::vector<std::pair<Call, std::function<DWORD()>>> calls = {
        {Call::OpenHandle,
         [] {
             DWORD version = 0;
             HANDLE handle = nullptr;
             const DWORD result = WlanOpenHandle(2, nullptr, &version, &handle);
             // The function returns just a code, so a handle it opened would be lost if it were
             // not closed here.
             if (result == ERROR_SUCCESS) {
                 WlanCloseHandle(handle, nullptr);
             }
             return result;
         }},
        {Call::EnumInterfaces,
         [&] {
             // Starting from null keeps the free below from getting an uninitialised pointer when
             // the call fails.
             WLAN_INTERFACE_INFO_LIST* list = nullptr;
             const DWORD result = WlanEnumInterfaces(mHandle, nullptr, &list);
             WlanFreeMemory(list);
             return result;
         }},
        {Call::RegisterNotification,
         [&] {
             return WlanRegisterNotification(mHandle, ACM | MSM, FALSE, &Recorder::callback, &mRecorder, nullptr,
                                             nullptr);
         }},
        {Call::Scan, [&] { return WlanScan(mHandle, &mItf, nullptr, nullptr, nullptr); }},
        {Call::GetNetworkBssList,
         [&] {
             WLAN_BSS_LIST* list = nullptr;
             const DWORD result =
                 WlanGetNetworkBssList(mHandle, &mItf, nullptr, dot11_BSS_type_any, FALSE, nullptr, &list);
             WlanFreeMemory(list);
             return result;
         }},
        {Call::GetAvailableNetworkList,
         [&] {
             WLAN_AVAILABLE_NETWORK_LIST* list = nullptr;
             const DWORD result = WlanGetAvailableNetworkList(mHandle, &mItf, 0, nullptr, &list);
             WlanFreeMemory(list);
             return result;
         }},
        {Call::Connect, [&] { return connect("Office"); }},
        {Call::Disconnect, [&] { return WlanDisconnect(mHandle, &mItf, nullptr); }},
        {Call::QueryInterface,
         [&] {
             DWORD size = 0;
             PVOID data = nullptr;
             const DWORD result = WlanQueryInterface(mHandle, &mItf, wlan_intf_opcode_current_connection, nullptr,
                                                     &size, &data, nullptr);
             WlanFreeMemory(data);
             return result;
         }},
    };
    for (const auto& [call, make] : calls) {
        SCOPED_TRACE(static_cast<int>(call));
        // The last argument arms the failure for one call, so the second call goes through.
        mSim->failCall(call, ERROR_ACCESS_DENIED, 1);
        const int before = mSim->callCount(call);
        EXPECT_EQ(make(), ERROR_ACCESS_DENIED);
        EXPECT_EQ(make(), ERROR_SUCCESS) << "a failure armed once lasts one call";
        // A call that was made to fail is counted like any other.
        EXPECT_EQ(mSim->callCount(call), before + 2);
        // The successful disconnect has ended the connection that the later query in the table
        // depends on, so it is joined again.
        if (call == Call::Disconnect) {
            mSim->joinNetwork(mItf, "Office");
        }
    }
    // Without a count the failure stays armed until it is cleared. A failed close leaves the
    // handle open, which is why the third attempt succeeds with the same handle.
    mSim->failCall(Call::CloseHandle, ERROR_ACCESS_DENIED);
    EXPECT_EQ(WlanCloseHandle(mHandle, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(WlanCloseHandle(mHandle, nullptr), ERROR_ACCESS_DENIED) << "armed until cleared";
    mSim->clearFailures();
    EXPECT_EQ(WlanCloseHandle(mHandle, nullptr), ERROR_SUCCESS);
    settle();
    EXPECT_EQ(mSim->outstandingAllocations(), 0u);
}

// A client whose callback holds the service's thread until the test lets it go.
class BlockingClient {
public:
    // Registers its own address as the context, so the object has to stay where it is until its
    // handle is unregistered or closed.
    BlockingClient() {
        DWORD version = 0;
        EXPECT_EQ(WlanOpenHandle(2, nullptr, &version, &mHandle), ERROR_SUCCESS);
        EXPECT_EQ(WlanRegisterNotification(mHandle, ACM, FALSE, &BlockingClient::callback, this, nullptr, nullptr),
                  ERROR_SUCCESS);
    }

    static void callback(PWLAN_NOTIFICATION_DATA, PVOID context) {
        auto* client = static_cast<BlockingClient*>(context);
        // A promise can be fulfilled once. A second run of the callback would throw here, so the
        // client is good for a single notification.
        client->mEntered.set_value();
        client->mRelease.get_future().wait();
        // The lock is taken after the wait, so it is not held while the callback is blocked. The
        // flag is set last and thus means that the callback is about to return.
        std::lock_guard<std::mutex> lock(client->mMutex);
        client->mFinished = true;
    }

    HANDLE mHandle = nullptr;
    std::promise<void> mEntered;
    std::promise<void> mRelease;
    std::mutex mMutex;
    bool mFinished = false;
};

TEST(WlanApiWaits, UnregisteringAndClosingWaitForARunningCallback) {
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "WlanCloseHandle" : "unregistering");
        compat::wlanapi::sim::Scope sim;
        BlockingClient client;
        sim->injectNotification({ACM, wlan_notification_acm_scan_complete, Service::defaultInterface(), {}});
        // Leaving is tested only once the callback is known to be running. Otherwise the call
        // could finish before the notification was delivered and prove nothing.
        ASSERT_EQ(client.mEntered.get_future().wait_for(5s), std::future_status::ready);
        // The call is expected to block, so it runs on a thread of its own while the test keeps
        // the means to release the callback. Its result is true only if the callback had finished
        // by the time the call returned.
        auto leaving = std::async(std::launch::async, [&] {
            const DWORD result = close ? WlanCloseHandle(client.mHandle, nullptr)
                                       : WlanRegisterNotification(client.mHandle, WLAN_NOTIFICATION_SOURCE_NONE, FALSE,
                                                                  nullptr, nullptr, nullptr, nullptr);
            std::lock_guard<std::mutex> lock(client.mMutex);
            return result == ERROR_SUCCESS && client.mFinished;
        });
        // Still blocked after 100 ms is the expected result, so each round takes at least that
        // long.
        EXPECT_EQ(leaving.wait_for(100ms), std::future_status::timeout) << "returned while the callback ran";
        client.mRelease.set_value();
        EXPECT_TRUE(leaving.get());
        // Nothing may reach the client after it has left. If this were delivered, the callback
        // would try to fulfil its promise a second time.
        sim->injectNotification({ACM, wlan_notification_acm_scan_complete, Service::defaultInterface(), {}});
        EXPECT_TRUE(sim->waitUntilIdle());
        // Unregistering leaves the handle open, so only that round has to close it.
        if (!close) {
            WlanCloseHandle(client.mHandle, nullptr);
        }
    }
}

// The callback runs inside the delivery that a close normally waits for. Closing from there must
// not wait for itself, or the service's thread would hang.
TEST(WlanApiWaits, ACallbackMayCloseItsOwnHandle) {
    compat::wlanapi::sim::Scope sim;
    struct Client {
        HANDLE handle = nullptr;
        // Starts as an error, so a callback that did not run cannot be taken for a successful
        // close.
        DWORD result = ERROR_INVALID_STATE;
    } client;
    DWORD version = 0;
    ASSERT_EQ(WlanOpenHandle(2, nullptr, &version, &client.handle), ERROR_SUCCESS);
    // The lambda captures nothing, which lets it convert to the plain function pointer the API
    // takes; the client travels through the context.
    auto callback = [](PWLAN_NOTIFICATION_DATA, PVOID context) {
        auto* self = static_cast<Client*>(context);
        self->result = WlanCloseHandle(self->handle, nullptr);
    };
    ASSERT_EQ(WlanRegisterNotification(client.handle, ACM, FALSE, callback, &client, nullptr, nullptr), ERROR_SUCCESS);
    sim->injectNotification({ACM, wlan_notification_acm_scan_complete, Service::defaultInterface(), {}});
    EXPECT_TRUE(sim->waitUntilIdle());
    EXPECT_EQ(client.result, ERROR_SUCCESS);
    EXPECT_EQ(sim->openHandles(), 0u);
}

TEST_F(WlanApiTest, DuplicatesAreDroppedOnlyWhenAsked) {
    // This replaces the fixture's registration on the same handle. If both stayed active, more
    // than three notifications would arrive.
    ASSERT_EQ(WlanRegisterNotification(mHandle, ACM, TRUE, &Recorder::callback, &mRecorder, nullptr, nullptr),
              ERROR_SUCCESS);
    const compat::wlanapi::sim::Notification complete{ACM, wlan_notification_acm_scan_complete, mItf, {}};
    const compat::wlanapi::sim::Notification fail{ACM, wlan_notification_acm_scan_fail, mItf, {1, 0, 0, 0}};
    // Only a repeat of the notification directly before is dropped: of the four the second goes,
    // while the last is kept because a failure came between.
    for (const auto& notification : {complete, complete, fail, complete}) {
        mSim->injectNotification(notification);
    }
    EXPECT_EQ(settle().size(), 3u);
}

TEST_F(WlanApiTest, BssListCarriesElementsAndFiltersBySecurityOnlyForAnSsid) {
    Network open = network("Open");
    open.rssi = -61;
    open.linkQuality = 77;
    open.timestamp = 123456789;
    open.informationElements = {0x00, 0x04, 'O', 'p', 'e', 'n', 0xdd, 0x01, 0x42};
    // An SSID of 40 characters is longer than the format allows and stands for a driver that
    // reports nonsense.
    Network longName = network(std::string(40, 'L'));
    longName.informationElements = {0x01, 0x00};
    mSim->setNetworks(mItf, {open, network("Vault", true), longName});

    WLAN_BSS_LIST* list = nullptr;
    ASSERT_EQ(WlanGetNetworkBssList(mHandle, &mItf, nullptr, dot11_BSS_type_infrastructure, FALSE, nullptr, &list),
              ERROR_SUCCESS);
    ASSERT_EQ(list->dwNumberOfItems, 3u);
    // This refers into the returned list, so it is valid only until the list is freed.
    const WLAN_BSS_ENTRY& first = list->wlanBssEntries[0];
    EXPECT_EQ(ssidOf(first.dot11Ssid), "Open");
    // "Open" fills indexes 0 to 3, so index 4 is the first byte after it. The filler there is not
    // zero, which exposes code that treats the SSID as a terminated string.
    EXPECT_EQ(first.dot11Ssid.ucSSID[4], 0xA5) << "bytes after the SSID are undefined";
    EXPECT_EQ(first.lRssi, -61);
    EXPECT_EQ(first.uLinkQuality, 77u);
    EXPECT_EQ(first.ullTimestamp, 123456789u);
    // The offset counts from the start of this entry and not from the start of the list.
    const auto* elements = reinterpret_cast<const std::uint8_t*>(&first) + first.ulIeOffset;
    EXPECT_EQ(std::vector<std::uint8_t>(elements, elements + first.ulIeSize), open.informationElements);
    EXPECT_EQ(list->wlanBssEntries[1].ulIeSize, 0u);
    EXPECT_EQ(list->wlanBssEntries[2].dot11Ssid.uSSIDLength, 40u) << "reported as the faulty driver says";
    const auto* last = reinterpret_cast<const std::uint8_t*>(&list->wlanBssEntries[2]);
    // The last entry has 2 bytes of elements, and they must end exactly where the total size says
    // that the list ends.
    EXPECT_EQ(last + list->wlanBssEntries[2].ulIeOffset + 2,
              reinterpret_cast<const std::uint8_t*>(list) + list->dwTotalSize);
    WlanFreeMemory(list);

    DOT11_SSID vault{5, {'V', 'a', 'u', 'l', 't'}};
    // With an SSID the security flag has to match: the secured "Vault" is found with TRUE and not
    // with FALSE. The call above gave FALSE without an SSID and still got all three networks.
    for (const auto& [security, count] : {std::pair<BOOL, DWORD>{TRUE, 1}, {FALSE, 0}}) {
        ASSERT_EQ(WlanGetNetworkBssList(mHandle, &mItf, &vault, dot11_BSS_type_any, security, nullptr, &list),
                  ERROR_SUCCESS);
        EXPECT_EQ(list->dwNumberOfItems, count);
        WlanFreeMemory(list);
    }
    ASSERT_EQ(WlanGetNetworkBssList(mHandle, &mItf, nullptr, dot11_BSS_type_independent, FALSE, nullptr, &list),
              ERROR_SUCCESS);
    EXPECT_EQ(list->dwNumberOfItems, 0u);
    WlanFreeMemory(list);
}

TEST_F(WlanApiTest, AvailableNetworksListEachProfileAndTheConnection) {
    // Two access points carry "Office" and two profiles name it. The list has one entry for each
    // profile in reach, not for each access point, and "Guest" gets one with an empty profile
    // name. The profile for "Far away" is left out because no such network is in reach. That makes
    // 2 + 1 = 3 entries.
    mSim->setNetworks(mItf, {network("Office"), network("Office"), network("Guest")});
    mSim->addProfile(mItf, {L"Office 1", "Office"});
    mSim->addProfile(mItf, {L"Office 2", "Office"});
    mSim->addProfile(mItf, {L"Elsewhere", "Far away"});
    mSim->joinNetwork(mItf, "Office");
    settle();
    WLAN_AVAILABLE_NETWORK_LIST* list = nullptr;
    ASSERT_EQ(WlanGetAvailableNetworkList(mHandle, &mItf, 0, nullptr, &list), ERROR_SUCCESS);
    ASSERT_EQ(list->dwNumberOfItems, 3u);
    const struct {
        const wchar_t* profile;
        const char* ssid;
        DWORD flags;
    } expected[] = {
        {L"Office 1", "Office", WLAN_AVAILABLE_NETWORK_HAS_PROFILE | WLAN_AVAILABLE_NETWORK_CONNECTED},
        {L"Office 2", "Office", WLAN_AVAILABLE_NETWORK_HAS_PROFILE | WLAN_AVAILABLE_NETWORK_CONNECTED},
        {L"", "Guest", 0},
    };
    for (DWORD i = 0; i < 3; ++i) {
        EXPECT_EQ(std::wstring(list->Network[i].strProfileName), expected[i].profile);
        EXPECT_EQ(ssidOf(list->Network[i].dot11Ssid), expected[i].ssid);
        EXPECT_EQ(list->Network[i].dwFlags, expected[i].flags);
    }
    WlanFreeMemory(list);
}

TEST_F(WlanApiTest, CurrentConnectionIsAnsweredOnlyWhileConnected) {
    DWORD size = 0;
    PVOID data = nullptr;
    EXPECT_EQ(WlanQueryInterface(mHandle, &mItf, wlan_intf_opcode_current_connection, nullptr, &size, &data, nullptr),
              ERROR_INVALID_STATE);
    mSim->setNetworks(mItf, {network("Office")});
    // The query below works without waiting for the notifications, so the connection is in place
    // as soon as this returns.
    mSim->joinNetwork(mItf, "Office");
    for (const bool shortRecord : {false, true}) {
        mSim->setShortConnectionRecords(shortRecord);
        ASSERT_EQ(
            WlanQueryInterface(mHandle, &mItf, wlan_intf_opcode_current_connection, nullptr, &size, &data, nullptr),
            ERROR_SUCCESS);
        // A short record is one byte smaller than the structure. The test does not read it as one,
        // and a client has to check the size before doing so.
        EXPECT_EQ(size, sizeof(WLAN_CONNECTION_ATTRIBUTES) - (shortRecord ? 1 : 0));
        if (!shortRecord) {
            const auto* attributes = static_cast<const WLAN_CONNECTION_ATTRIBUTES*>(data);
            EXPECT_EQ(attributes->isState, wlan_interface_state_connected);
            EXPECT_EQ(ssidOf(attributes->wlanAssociationAttributes.dot11Ssid), "Office");
        }
        WlanFreeMemory(data);
    }
    EXPECT_EQ(mSim->connectedSsid(mItf), std::optional<std::string>("Office"));
}

TEST_F(WlanApiTest, RequestsThatCannotBeCarriedAreRefused) {
    mSim->setNetworks(mItf, {network("Office")});
    // An SSID has 1 to 32 bytes, so 33 and 0 are both refused.
    EXPECT_EQ(connect(std::string(33, 'x')), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(connect(""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(connect("Office", wlan_connection_mode_profile, L"No such profile"), ERROR_NOT_FOUND);
    EXPECT_EQ(connect("Office", wlan_connection_mode_auto), ERROR_NOT_SUPPORTED);
    // The radio goes off after the other checks, since from here on the same request for "Office"
    // is refused because of the interface's state.
    mSim->setRadio(mItf, false);
    EXPECT_EQ(connect("Office"), ERROR_INVALID_STATE);
    EXPECT_EQ(WlanScan(mHandle, &mItf, nullptr, nullptr, nullptr), ERROR_INVALID_STATE);
    // The refusals come from the call itself, so none of these requests may have been recorded as
    // a connection attempt.
    EXPECT_TRUE(mSim->connectRequests().empty());
}

}  // namespace
