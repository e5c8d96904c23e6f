// The Wi-Fi manager over the WLAN controller and the simulated WLAN service: the retry policy,
// the system state, leaving a network, and the beacon scan.
#include "sender/discovery/wifi_manager.h"
#include "sender/platform/win32/win32_wlan_manager.h"
#include "wlanapi/simulation.h"

#include "tests/sender/discovery/fake_wifi_device_controller.h"
#include "tests/support/qt_log_capture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using compat::wlanapi::sim::Call;
using compat::wlanapi::sim::ConnectOutcome;
using compat::wlanapi::sim::Network;
using compat::wlanapi::sim::Service;
using Sender::WifiManagerState;
using State = WifiManagerState;

// Takes an optional because getState() gives no value once the manager is closed.
std::string text(std::optional<State> state) {
    return state ? "state " + std::to_string(static_cast<int>(*state)) : "no state machine";
}

// The owner's side: counts every report.
class Owner : public Sender::WifiManager::WifiManagerCallback {
public:
    struct Counts {
        int connectSuccess = 0;
        int connectFail = 0;
        int disconnectSuccess = 0;
        int disconnectFail = 0;
        int beaconData = 0;
    };

    void connectSuccess() override {
        change([](Counts& c) { ++c.connectSuccess; });
    }
    void connectFail() override {
        change([](Counts& c) { ++c.connectFail; });
    }
    void disconnectSuccess() override {
        change([](Counts& c) { ++c.disconnectSuccess; });
    }
    void disconnectFail() override {
        change([](Counts& c) { ++c.disconnectFail; });
    }
    void getWifiBeaconDataSuccess() override {
        change([](Counts& c) { ++c.beaconData; });
    }

    Counts counts() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mCounts;
    }

    // Returns true as soon as the counts satisfy the condition, also when the report came before
    // the call, and false when the limit passes. The condition runs under the lock, so it must not
    // call counts(), which takes the same mutex.
    bool await(const std::function<bool(const Counts&)>& wanted, std::chrono::milliseconds limit = 5s) {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, limit, [&] { return wanted(mCounts); });
    }

private:
    // Reports may arrive on another thread than the test's, so the count changes under the mutex
    // that await() and counts() take, and waiters are woken after the change.
    void change(const std::function<void(Counts&)>& update) {
        std::lock_guard<std::mutex> lock(mMutex);
        update(mCounts);
        mChanged.notify_all();
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    Counts mCounts;
};

Network network(const std::string& ssid, std::vector<std::uint8_t> elements = {}, LONG rssi = -50) {
    Network result;
    result.ssid = ssid;
    result.rssi = rssi;
    result.informationElements = std::move(elements);
    return result;
}

class WifiManagerTest : public ::testing::Test {
protected:
    void SetUp() override { mSim->setNetworks(mItf, {network("Room"), network("Office"), network("Lobby")}); }

    // A test that has already reset its manager skips the shutdown, but the handle check runs for
    // each test: whatever was opened on the service must have been given back.
    void TearDown() override {
        if (mManager) {
            mManager->stop();
            mManager->close();
            mManager.reset();
        }
        EXPECT_EQ(mSim->openHandles(), 0u);
    }

    void makeManager(bool withOwner = true) {
        // Uses the real WLAN controller on top of the simulated service, so requests and
        // notifications take the whole path, not a fake's shortcut.
        mManager = std::make_unique<Sender::WifiManager>(std::make_unique<SenderPlatform::Win32WlanManager>());
        if (withOwner) {
            mManager->setControlCallback(&mOwner);
        }
    }

    void startManager(bool withOwner = true) {
        makeManager(withOwner);
        ASSERT_TRUE(mManager->open());
        ASSERT_TRUE(mManager->start());
        settle();
    }

    // Until neither the service nor the state machine has anything left to do.
    void settle() {
        // Work bounces between the two sides: a service notification posts an event, and the
        // event's action may call the service again. One wait on each is therefore not enough.
        // Both are polled again without waiting, and two calm rounds in a row are needed; if the
        // machine starts a connect just after the service was found idle, the poll fails and calm
        // goes back to 0.
        for (int calm = 0; calm < 2;) {
            ASSERT_TRUE(mSim->waitUntilIdle(5s));
            ASSERT_TRUE(mManager->waitForIdle(5s));
            calm = mSim->waitUntilIdle(0ms) && mManager->waitForIdle(0ms) ? calm + 1 : 0;
        }
    }

    std::string state() { return text(mManager->getState()); }

    // Members are destroyed in reverse order, so the simulated service, the log and the owner all
    // outlive the manager that uses them.
    compat::wlanapi::sim::Scope mSim;
    const GUID mItf = Service::defaultInterface();
    testsupport::QtLogCapture mLog;
    Owner mOwner;
    std::unique_ptr<Sender::WifiManager> mManager;
};

TEST_F(WifiManagerTest, StartFollowsTheSystemState) {
    // A scan is expected in Disconnect, Connecting and Connected. With the radio off, or with no
    // interface to read a state from, it must be refused with a warning.
    const struct {
        const char* name;
        std::function<void(Service&, const GUID&)> setUp;
        State expected;
        bool scans;
    } cases[] = {
        {"Disconnected", nullptr, State::Disconnect, true},
        {"Connected", [](Service& s, const GUID& itf) { s.joinNetwork(itf, "Office"); }, State::Connected, true},
        {"Connecting", [](Service& s, const GUID& itf) { s.setInterfaceState(itf, wlan_interface_state_associating); },
         State::Connecting, true},
        {"RadioOff", [](Service& s, const GUID& itf) { s.setRadio(itf, false); }, State::PowerOff, false},
        {"NoInterface", [](Service& s, const GUID&) { s.removeAllInterfaces(); }, State::CheckWifiState, false},
    };
    for (const auto& start : cases) {
        SCOPED_TRACE(start.name);
        mSim->reset();
        mSim->setNetworks(mItf, {network("Office")});
        if (start.setUp) {
            start.setUp(*mSim, mItf);
            // Lets the set-up's own notifications finish first, so the manager has to find the
            // state by itself when it starts.
            ASSERT_TRUE(mSim->waitUntilIdle());
        }
        startManager();
        EXPECT_EQ(state(), text(start.expected));
        EXPECT_EQ(mManager->startWifiBeaconScanner(), start.scans);
        EXPECT_EQ(mLog.contains("WARNING !!! Wifi device not ready !"), !start.scans);
        mManager->stop();
        mManager->close();
        mManager.reset();
        // One log serves all cases, so a warning left from this one would spoil the next check.
        mLog.clear();
    }
}

TEST_F(WifiManagerTest, FailedAttemptsAreRetriedThreeTimes) {
    using Kind = ConnectOutcome::Kind;
    // A scripted outcome is used up by one connection request; when the list is empty, requests
    // succeed.
    const ConnectOutcome fail{Kind::Fail, {}};
    const ConnectOutcome lobby{Kind::LandOn, "Lobby"};
    // The limit is one first attempt and three retries. Three failures use up the script and the
    // fourth request joins, giving 4 requests and a success; a fourth failure ends it with one
    // connectFail. Landing on another network counts as a failed attempt too, but leaves the
    // machine in Connected, since the system really is on Lobby.
    const struct {
        const char* name;
        std::vector<ConnectOutcome> outcomes;
        int successes;
        int failures;
        std::size_t requests;
        State after;
    } cases[] = {
        {"JoinedAtOnce", {}, 1, 0, 1, State::Connected},
        {"ThreeFailuresThenJoined", {fail, fail, fail}, 1, 0, 4, State::Connected},
        {"FourFailures", {fail, fail, fail, fail}, 0, 1, 4, State::Disconnect},
        {"AnotherNetworkThenJoined", {lobby}, 1, 0, 2, State::Connected},
        {"AnotherNetworkFourTimes", {lobby, lobby, lobby, lobby}, 0, 1, 4, State::Connected},
    };
    for (const auto& policy : cases) {
        SCOPED_TRACE(policy.name);
        mSim->reset();
        mSim->setNetworks(mItf, {network("Room"), network("Lobby")});
        mSim->scriptConnectOutcomes(mItf, policy.outcomes);
        Owner owner;
        makeManager(false);
        mManager->setControlCallback(&owner);
        ASSERT_TRUE(mManager->open());
        ASSERT_TRUE(mManager->start());
        settle();
        ASSERT_EQ(state(), text(State::Disconnect));

        ASSERT_TRUE(mManager->connectToTarget("Room"));
        // Waits for either verdict, so a wrong one shows up in the counts below instead of as a
        // timeout.
        ASSERT_TRUE(owner.await([](const Owner::Counts& c) { return c.connectSuccess + c.connectFail > 0; }))
            << "the owner was never told";
        // Lets any surplus report or request arrive before the counts are compared, as the verdict
        // alone does not show that nothing follows.
        settle();
        EXPECT_EQ(owner.counts().connectSuccess, policy.successes);
        EXPECT_EQ(owner.counts().connectFail, policy.failures);
        EXPECT_EQ(mSim->connectRequests().size(), policy.requests);
        EXPECT_EQ(state(), text(policy.after));
        // The request ends with its verdict, whether success or failure, and the target is
        // cleared.
        EXPECT_EQ(mManager->getTargetWifiSSID(), "");
        // The owner is local to this loop body and the manager was given its address, so the
        // manager has to go first.
        mManager->stop();
        mManager->close();
        mManager.reset();
    }
}

TEST_F(WifiManagerTest, JoiningFromAnotherNetworkCountsNoFailure) {
    mSim->joinNetwork(mItf, "Office");
    startManager();
    ASSERT_EQ(state(), text(State::Connected));
    ASSERT_TRUE(mManager->connectToTarget("Room"));
    ASSERT_TRUE(mOwner.await([](const Owner::Counts& c) { return c.connectSuccess > 0; }));
    settle();
    EXPECT_EQ(mOwner.counts().connectSuccess, 1);
    // Leaving Office raises a disconnect while Room is being joined. Taken for a failed attempt,
    // it would trigger a retry and a second request.
    EXPECT_EQ(mSim->connectRequests().size(), 1u) << "the old network's disconnect is no failed attempt";
    EXPECT_EQ(mSim->connectedSsid(mItf), std::optional<std::string>("Room"));
    EXPECT_EQ(state(), text(State::Connected));
}

TEST_F(WifiManagerTest, AReportAfterTheRequestEndedReachesNoOne) {
    // Four failures use up the first attempt and all three retries, so the request is over before
    // the system acts on its own.
    mSim->scriptConnectOutcomes(mItf, std::vector<ConnectOutcome>(4, {ConnectOutcome::Kind::Fail, {}}));
    startManager();
    ASSERT_TRUE(mManager->connectToTarget("Room"));
    ASSERT_TRUE(mOwner.await([](const Owner::Counts& c) { return c.connectFail > 0; }));
    settle();
    // The system later joins the given-up network on its own.
    mSim->joinNetwork(mItf, "Room");
    settle();
    // The late join still moves the machine to Connected, but with no request open it must not
    // turn into a success for the owner.
    EXPECT_EQ(mOwner.counts().connectSuccess, 0);
    EXPECT_EQ(mOwner.counts().connectFail, 1);
    EXPECT_EQ(mSim->connectRequests().size(), 4u);
    EXPECT_EQ(state(), text(State::Connected));
}

TEST_F(WifiManagerTest, RefusedConnectionRequestsAreRetriedAndReported) {
    // Here the service rejects the call itself, so no connection result can follow; the refusal
    // alone has to drive the retry. A count of -1 refuses every call, and the owner still hears of
    // just one failure.
    const struct {
        const char* name;
        int refusals;
        int successes;
        int failures;
    } cases[] = {
        {"RefusedOnceThenJoined", 1, 1, 0},
        {"AlwaysRefused", -1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mSim->reset();
        mSim->setNetworks(mItf, {network("Room")});
        Owner owner;
        makeManager(false);
        mManager->setControlCallback(&owner);
        ASSERT_TRUE(mManager->open());
        ASSERT_TRUE(mManager->start());
        settle();
        // Set only after the start has settled, so the refusals meet the request made below.
        mSim->failCall(Call::Connect, ERROR_ACCESS_DENIED, c.refusals);

        ASSERT_TRUE(mManager->connectToTarget("Room"));
        ASSERT_TRUE(owner.await([](const Owner::Counts& n) { return n.connectSuccess + n.connectFail > 0; }))
            << "the owner was never told";
        settle();
        EXPECT_EQ(owner.counts().connectSuccess, c.successes);
        EXPECT_EQ(owner.counts().connectFail, c.failures);
        EXPECT_EQ(mManager->getTargetWifiSSID(), "");
        mManager->stop();
        mManager->close();
        mManager.reset();
    }
}

TEST_F(WifiManagerTest, AFailureWithoutAnOwnerIsNotRetried) {
    // Only one failure is scripted, so a retry would have joined and left two requests on record.
    mSim->scriptConnectOutcomes(mItf, {{ConnectOutcome::Kind::Fail, {}}});
    startManager(false);
    ASSERT_TRUE(mManager->connectToTarget("Room"));
    settle();
    EXPECT_EQ(mSim->connectRequests().size(), 1u);
}

TEST_F(WifiManagerTest, RequestsNeedAnOpenManager) {
    makeManager();
    // Before open() each request fails at once, and asking for the target gives an empty name.
    EXPECT_FALSE(mManager->connectToTarget("Room"));
    EXPECT_FALSE(mManager->start());
    EXPECT_FALSE(mManager->disconnect());
    EXPECT_FALSE(mManager->startWifiBeaconScanner());
    EXPECT_EQ(mManager->getTargetWifiSSID(), "");
    EXPECT_TRUE(mLog.contains("ERROR !!! Wifi Manager didn't to open !"));

    ASSERT_TRUE(mManager->open());
    ASSERT_TRUE(mManager->start());
    settle();
    ASSERT_TRUE(mManager->stop());
    ASSERT_TRUE(mManager->close());
    // A closed manager refuses requests just as one that was never opened does, even though it has
    // run in between.
    EXPECT_FALSE(mManager->connectToTarget("Room"));
    EXPECT_FALSE(mManager->disconnect());
    EXPECT_FALSE(mManager->startWifiBeaconScanner());
    // The system's reports after close find no state machine and are dropped.
    mSim->joinNetwork(mItf, "Office");
    mSim->setRadio(mItf, false);
    ASSERT_TRUE(mSim->waitUntilIdle());
    EXPECT_TRUE(mSim->connectRequests().empty());
    // No value at all, rather than the last state the machine had.
    EXPECT_EQ(mManager->getState(), std::nullopt);
}

TEST_F(WifiManagerTest, DisconnectLeavesTheNetworkOnlyWhenTheRadioIsReady) {
    startManager();
    ASSERT_TRUE(mManager->connectToTarget("Room"));
    ASSERT_TRUE(mOwner.await([](const Owner::Counts& c) { return c.connectSuccess > 0; }));
    settle();
    EXPECT_TRUE(mManager->disconnect());
    // disconnect() only starts the leaving; the report comes later, so the test waits for it
    // before looking at the network.
    ASSERT_TRUE(mOwner.await([](const Owner::Counts& c) { return c.disconnectSuccess > 0; }));
    settle();
    EXPECT_EQ(mSim->connectedSsid(mItf), std::nullopt);
    EXPECT_EQ(state(), text(State::Disconnect));
    EXPECT_EQ(mOwner.counts().disconnectSuccess, 1);

    mSim->setRadio(mItf, false);
    settle();
    ASSERT_EQ(state(), text(State::PowerOff));
    // PowerOff has no action for a connect event, so the call succeeds, nothing is asked of the
    // service, and the target stays set until disconnect() clears it.
    EXPECT_TRUE(mManager->connectToTarget("Room")) << "taken, though the machine cannot act on it";
    settle();
    EXPECT_EQ(mManager->getTargetWifiSSID(), "Room");
    mLog.clear();
    EXPECT_FALSE(mManager->disconnect());
    EXPECT_TRUE(mLog.contains("WARNING!!! The wifi device not ready, or not init."));
    EXPECT_EQ(mManager->getTargetWifiSSID(), "") << "the request ends all the same";
}

TEST_F(WifiManagerTest, SystemStatesMoveTheMachine) {
    // Sends a bare notification, without changing the simulated network, for cases where only the
    // manager's reaction matters.
    const auto inject = [this](DWORD source, DWORD code) { mSim->injectNotification({source, code, mItf, {}}); };
    // posted lists the events the machine should be given, as the log prints their numbers. An
    // empty list means the notification must post nothing: a disconnect while already
    // disconnected, or the mere start of a connection.
    const struct {
        const char* name;
        std::function<void()> setUp;
        std::function<void()> act;
        State after;
        std::vector<const char*> posted;
    } cases[] = {
        {"RadioOnAgain",
         [&] { mSim->setRadio(mItf, false); },
         [&] { mSim->setRadio(mItf, true); },
         State::Disconnect,
         {"event = 2"}},
        {"LinkLost",
         [&] { mSim->joinNetwork(mItf, "Office"); },
         [&] { mSim->dropConnection(mItf); },
         State::Disconnect,
         {"event = 3"}},
        {"DisconnectedWhileDisconnected",
         nullptr,
         [&] { inject(WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_disconnected); },
         State::Disconnect,
         {}},
        {"RadioOff", nullptr, [&] { mSim->setRadio(mItf, false); }, State::PowerOff, {"event = 1"}},
        {"ConnectingIsOnlyAState",
         nullptr,
         [&] { inject(WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_connection_start); },
         State::Disconnect,
         {}},
        {"SystemJoin", nullptr, [&] { mSim->joinNetwork(mItf, "Office"); }, State::Connected, {"event = 5"}},
    };
    for (const auto& change : cases) {
        SCOPED_TRACE(change.name);
        mSim->reset();
        mSim->setNetworks(mItf, {network("Office")});
        startManager();
        if (change.setUp) {
            change.setUp();
            settle();
        }
        // Drops the events logged by the start and the set-up, so that only those caused by act()
        // are counted.
        mLog.clear();
        change.act();
        settle();
        EXPECT_EQ(state(), text(change.after));
        // The exact count catches an event posted twice, which the search for each text below
        // would miss.
        EXPECT_EQ(mLog.count("setEvent event ="), static_cast<int>(change.posted.size()));
        for (const char* posted : change.posted) {
            EXPECT_TRUE(mLog.contains(posted)) << posted;
        }
        mManager->stop();
        mManager->close();
        mManager.reset();
    }
}

TEST_F(WifiManagerTest, ForceDisconnectLeavesAtOnceAndClosingAfterItIsClean) {
    startManager();
    ASSERT_TRUE(mManager->connectToTarget("Room"));
    ASSERT_TRUE(mOwner.await([](const Owner::Counts& c) { return c.connectSuccess > 0; }));
    settle();
    // The owner's close: leave the joined network, stop, close, delete.
    EXPECT_TRUE(mManager->forceDisconnect());
    // Checked with no settle() in between: the network must already be left when forceDisconnect()
    // returns.
    EXPECT_EQ(mSim->connectedSsid(mItf), std::nullopt);
    EXPECT_TRUE(mManager->stop());
    EXPECT_TRUE(mManager->close());
    mManager.reset();
    EXPECT_EQ(mSim->openHandles(), 0u);
    // The disconnect report races with stop(), so none or one is accepted, but not two.
    EXPECT_LE(mOwner.counts().disconnectSuccess, 1);
}

TEST_F(WifiManagerTest, BeaconScansHandTheirDataOn) {
    // Two elements in the id, length, payload layout. The scan must hand these bytes on unchanged;
    // nothing here parses them.
    const std::vector<std::uint8_t> elements = {0x00, 0x04, 'R', 'o', 'o', 'm', 0xdd, 0x03, 0x12, 0x34, 0x56};
    mSim->setNetworks(mItf, {network("Room", elements, -57), network("Hall", {}, -80)});
    startManager();
    EXPECT_TRUE(mManager->startWifiBeaconScanner());
    // The owner is told before the scan call returns, so no await() is needed.
    EXPECT_EQ(mOwner.counts().beaconData, 1) << "within the call";
    std::vector<Sender::WifiBeaconRawData> data = mManager->getLastWifiBeaconData();
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].rssi, -57);
    EXPECT_EQ(data[0].informationElements, elements);
    EXPECT_EQ(data[1].rssi, -80);
    EXPECT_TRUE(data[1].informationElements.empty());

    mSim->setNetworks(mItf, {});
    EXPECT_TRUE(mManager->startWifiBeaconScanner());
    // The scan that found nothing still returns true, so its result does not tell whether the data
    // is new.
    EXPECT_EQ(mManager->getLastWifiBeaconData().size(), 2u) << "an empty scan keeps the last data";

    mSim->setRadio(mItf, false);
    settle();
    // Compared with the count after the refusal, to show that the scan was stopped before it
    // reached the service.
    const int scans = mSim->callCount(Call::Scan);
    EXPECT_FALSE(mManager->startWifiBeaconScanner());
    EXPECT_EQ(mSim->callCount(Call::Scan), scans);
}

// A controller whose connection request is held until the test lets it go, and then refused.
class HeldRefusal : public discovery_test::FakeWifiDeviceController {
public:
    bool connect(int, const std::string&, const std::string&, const std::string&, const std::string&,
                 const std::string&) override {
        // Tells the test that the machine is now inside the action. A promise can be set only
        // once, so a second connect() on the same controller would throw; the test relies on there
        // being a single request.
        mEntered.set_value();
        mRelease.get_future().wait();
        return false;
    }
    std::promise<void> mEntered;
    std::promise<void> mRelease;
};

TEST(WifiManagerStop, StoppingWhileARefusedRequestIsReportedEnds) {
    testsupport::QtLogCapture log;
    auto* controller = new HeldRefusal;
    // Makes the start settle in Disconnect, a state from which a connect request is acted on.
    controller->systemState = SenderPlatform::kSystemWifiStateDisconnected;
    Sender::WifiManager manager{std::unique_ptr<SenderPlatform::WifiDeviceController>(controller)};
    Owner owner;
    manager.setControlCallback(&owner);
    ASSERT_TRUE(manager.open());
    ASSERT_TRUE(manager.start());
    ASSERT_TRUE(manager.waitForIdle(5s));
    ASSERT_EQ(text(manager.getState()), text(State::Disconnect));

    ASSERT_TRUE(manager.connectToTarget("Room"));
    // Waiting here makes sure stop() meets an action in progress, not an event that is still
    // queued.
    ASSERT_EQ(controller->mEntered.get_future().wait_for(5s), std::future_status::ready);
    // The owner closes while the state machine's action is still inside the request.
    auto stopped = std::async(std::launch::async, [&] { return manager.stop(); });
    EXPECT_EQ(stopped.wait_for(50ms), std::future_status::timeout) << "stop waits for the running action";
    // connect() now returns false, and the machine's thread deals with the refusal while stop()
    // waits for that thread. If stop() held a lock needed on that path, neither would finish, and
    // the limit on the next wait turns such a hang into a failure.
    controller->mRelease.set_value();
    ASSERT_EQ(stopped.wait_for(5s), std::future_status::ready) << "the refusal's retry never got through";
    EXPECT_TRUE(stopped.get());
    EXPECT_TRUE(manager.close());
}

}  // namespace
