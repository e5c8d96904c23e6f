// The Wi-Fi state machine's action table, its check and connect actions and its thread, with a
// WLAN controller that only counts.
#include "sender/discovery/wifi_manager_state_machine.h"
#include "sender/discovery/wifi_manager.h"

#include "tests/sender/discovery/fake_wifi_device_controller.h"
#include "tests/support/qt_log_capture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace std::chrono_literals;
using discovery_test::FakeWifiDeviceController;
using Sender::WifiManagerEvent;
using Sender::WifiManagerState;
using State = WifiManagerState;
using Event = WifiManagerEvent;

// Comparing these texts rather than the enums makes a failed check print a readable state number.
std::string text(State state) {
    return "state " + std::to_string(static_cast<int>(state));
}
std::string text(Event event) {
    return "event " + std::to_string(static_cast<int>(event));
}

class WifiStateMachineTest : public ::testing::Test {
protected:
    // The manager owns the fake; mController is a plain pointer kept to read its counters, and is
    // valid only while mManager lives. It is declared before mManager so that it is already set
    // when the manager's unique_ptr is built from it.
    WifiStateMachineTest()
        : mController(new FakeWifiDeviceController), mManager(std::unique_ptr<FakeWifiDeviceController>(mController)) {}

    void SetUp() override {
        // The manager only lends the target SSID and the controller: its own machine never runs.
        ASSERT_TRUE(mManager.open());
        ASSERT_TRUE(mManager.connectToTarget("Room"));
        ASSERT_TRUE(mMachine.start());
    }

    void TearDown() override { mMachine.stop(); }

    // Posts the event in `state` and waits until it and what it posted are handled.
    void run(State state, Event event) {
        // State, counters and log are all prepared before the event is posted, because the
        // machine's thread may handle the event at once and a later reset would wipe its results.
        // The call before this one waited for idle, so nothing old is still running.
        mMachine.setState(state);
        mController->resetCounts();
        mLog.clear();
        mMachine.setEvent(event);
        ASSERT_TRUE(mMachine.waitForIdle(5s));
    }

    testsupport::QtLogCapture mLog;
    FakeWifiDeviceController* mController;
    Sender::WifiManager mManager;
    // Declared last, so it is destroyed first, while the manager it points to still exists.
    Sender::WifiManagerStateMachine mMachine{&mManager};
};

// The counts default to zero, so a row that names only a state also demands that the controller
// was not called.
struct Outcome {
    State after;
    int checks = 0;
    int connects = 0;
    int disconnects = 0;
};

TEST_F(WifiStateMachineTest, EveryPairFollowsTheActionTable) {
    // With the system state unreadable (0), a check stays in CheckWifiState.
    const std::map<std::pair<State, Event>, Outcome> table = {
        {{State::Init, Event::Check}, {State::CheckWifiState, 1}},
        {{State::CheckWifiState, Event::Check}, {State::CheckWifiState, 1}},
        {{State::CheckWifiState, Event::PowerOff}, {State::PowerOff}},
        {{State::CheckWifiState, Event::Disconnected}, {State::Disconnect}},
        {{State::CheckWifiState, Event::Connecting}, {State::Connecting}},
        {{State::CheckWifiState, Event::Connected}, {State::Connected}},
        {{State::PowerOff, Event::Check}, {State::CheckWifiState, 1}},
        {{State::PowerOff, Event::PowerOn}, {State::Disconnect}},
        {{State::Disconnect, Event::Check}, {State::CheckWifiState, 1}},
        {{State::Disconnect, Event::PowerOff}, {State::PowerOff}},
        {{State::Disconnect, Event::Connecting}, {State::Connecting}},
        {{State::Disconnect, Event::Connected}, {State::Connected}},
        {{State::Disconnect, Event::ConnectByManager}, {State::Connecting, 0, 1}},
        {{State::Disconnect, Event::DisconnectByManager}, {State::Disconnect, 0, 0, 1}},
        {{State::Disconnect, Event::Retry}, {State::Connecting, 0, 1}},
        {{State::Connecting, Event::Check}, {State::CheckWifiState, 1}},
        {{State::Connecting, Event::PowerOff}, {State::PowerOff}},
        {{State::Connecting, Event::Connected}, {State::Connected}},
        {{State::Connecting, Event::Disconnected}, {State::Disconnect}},
        {{State::Connecting, Event::ConnectByManager}, {State::Connecting, 0, 1}},
        {{State::Connecting, Event::ConnectFail}, {State::Disconnect}},
        {{State::Connecting, Event::DisconnectByManager}, {State::Connecting, 0, 0, 1}},
        {{State::Connected, Event::Check}, {State::CheckWifiState, 1}},
        {{State::Connected, Event::PowerOff}, {State::PowerOff}},
        {{State::Connected, Event::Disconnected}, {State::Disconnect}},
        {{State::Connected, Event::Connecting}, {State::Connecting}},
        {{State::Connected, Event::Connected}, {State::Connected}},
        {{State::Connected, Event::ConnectByManager}, {State::Connecting, 0, 1}},
        // A join that ended on another network retries from here rather than stalling.
        {{State::Connected, Event::ConnectFail}, {State::Connected}},
        {{State::Connected, Event::Retry}, {State::Connecting, 0, 1}},
        {{State::Connected, Event::DisconnectByManager}, {State::Connected, 0, 0, 1}},
    };
    // Walks every state with every event, so pairs without a row are tested too. The casts rely on
    // the enumerators being consecutive, with Init and Connected, and Check and None, at the ends.
    for (int s = static_cast<int>(State::Init); s <= static_cast<int>(State::Connected); ++s) {
        for (int e = static_cast<int>(Event::Check); e <= static_cast<int>(Event::None); ++e) {
            const auto state = static_cast<State>(s);
            const auto event = static_cast<Event>(e);
            SCOPED_TRACE(text(state) + ", " + text(event));
            const auto row = table.find({state, event});
            // A pair without a row must change nothing: Connected in PowerOff, for instance,
            // leaves PowerOff and calls nothing.
            const Outcome expected = row != table.end() ? row->second : Outcome{state};
            run(state, event);
            EXPECT_EQ(text(mMachine.getState()), text(expected.after));
            EXPECT_EQ(mController->checks, expected.checks);
            EXPECT_EQ(mController->connects, expected.connects);
            EXPECT_EQ(mController->disconnects, expected.disconnects);
            // None is the one event that may lack a row without the error being logged.
            const bool missing = row == table.end() && event != Event::None;
            EXPECT_EQ(mLog.contains("ERROR!!! Can't find the action function !!!"), missing);
        }
    }
}

TEST_F(WifiStateMachineTest, CheckPostsTheEventOfTheSystemState) {
    // The first four values make the check action post a second event, which moves the machine on
    // from CheckWifiState. For 0 and 9 nothing is posted, so it stays there and logs the value.
    const std::pair<int, State> states[] = {
        {1, State::PowerOff},  {2, State::Disconnect},     {3, State::Connecting},
        {4, State::Connected}, {0, State::CheckWifiState}, {9, State::CheckWifiState},
    };
    for (const auto& [systemState, expected] : states) {
        SCOPED_TRACE(systemState);
        mController->systemState = systemState;
        // With system state 1 this goes from Init to CheckWifiState and then to PowerOff; run()
        // returns only after the second step, since it waits for posted events as well.
        run(State::Init, Event::Check);
        EXPECT_EQ(text(mMachine.getState()), text(expected));
        EXPECT_EQ(mLog.contains("Un-handle wifi system state = " + std::to_string(systemState)),
                  expected == State::CheckWifiState);
    }
}

TEST_F(WifiStateMachineTest, ConnectAsksForTheOpenTargetAndStaysConnectingWhenItCannot) {
    run(State::Disconnect, Event::ConnectByManager);
    // The SSID comes from the connectToTarget() call in SetUp, which gave no password.
    EXPECT_EQ(mController->lastSsid, "Room");
    EXPECT_EQ(mController->lastPassword, "");
    EXPECT_FALSE(mLog.contains("action fail"));

    // From here the controller turns requests down. The move to Connecting stands even so; the
    // failure shows only in the log.
    mController->connectAccepted = false;
    run(State::Disconnect, Event::ConnectByManager);
    EXPECT_EQ(text(mMachine.getState()), text(State::Connecting));
    EXPECT_TRUE(mLog.contains("ERROR !!! connect fail ! SSID = Room"));
    EXPECT_TRUE(mLog.contains("action fail !!! STATE = 4 , EVENT = 6"));

    mManager.disconnect();  // ends the request: no target any more
    run(State::Disconnect, Event::ConnectByManager);
    EXPECT_EQ(text(mMachine.getState()), text(State::Connecting));
    // Without a target the action gives up before it reaches the controller, unlike the refusal
    // above, where the controller was asked.
    EXPECT_EQ(mController->connects, 0);
    EXPECT_TRUE(mLog.contains("ERROR !!! target Wifi SSID is invalid !!!"));
    EXPECT_TRUE(mLog.contains("action fail !!!"));
}

TEST_F(WifiStateMachineTest, RetryRunsOnlyAfterTheFailureHasBeenTaken) {
    // Connecting has no row for Retry, so the event is used up without effect and is not kept for
    // later.
    run(State::Connecting, Event::Retry);
    EXPECT_EQ(mController->connects, 0);
    EXPECT_TRUE(mLog.contains("Can't find the action function"));
    // Order decides the result: ConnectFail moves Connecting to Disconnect, and only there does
    // Retry have a row that connects. The machine ends in the state it began in, so the single
    // connect is what proves both events ran.
    mMachine.setEvent(Event::ConnectFail);
    mMachine.setEvent(Event::Retry);
    ASSERT_TRUE(mMachine.waitForIdle(5s));
    EXPECT_EQ(text(mMachine.getState()), text(State::Connecting));
    EXPECT_EQ(mController->connects, 1);
}

TEST_F(WifiStateMachineTest, StopDropsQueuedEventsAndAStartedMachineRefusesAnotherStart) {
    // SetUp has already started the machine.
    EXPECT_FALSE(mMachine.start());
    ASSERT_TRUE(mMachine.stop());
    mMachine.setState(State::Disconnect);
    mMachine.setEvent(Event::Check);
    mMachine.setEvent(Event::PowerOff);
    // The two events are still queued, so the machine does not count as idle and the wait runs
    // out.
    EXPECT_FALSE(mMachine.waitForIdle(50ms)) << "nothing handles events while stopped";
    ASSERT_TRUE(mMachine.stop());
    ASSERT_TRUE(mMachine.start());
    // Idle now means the queued events are gone, not that they ran: Check would have raised the
    // check count, and PowerOff would have changed the state.
    EXPECT_TRUE(mMachine.waitForIdle(5s));
    EXPECT_EQ(text(mMachine.getState()), text(State::Disconnect));
    EXPECT_EQ(mController->checks, 0);
    // Shows that dropping the old events did not leave the machine deaf to later ones.
    run(State::Disconnect, Event::PowerOff);
    EXPECT_EQ(text(mMachine.getState()), text(State::PowerOff)) << "a new start handles new events";
}

}  // namespace
