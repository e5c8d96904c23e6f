// The session controller's moderation on its own, with no receiver: the list the user interface
// shows, the reports of the receiver's moderation answers and requests, and the moderator's peer
// connection, whose completed ICE never opens a stream.
#include "sender/session/moderation_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sender/session/session_controller.h"
#include "tests/sender/session/gui_application.h"
#include "tests/sender/session/moderation_recorder.h"
#include "win32/simulation.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;
namespace sim = compat::win32::sim;
using sessiontest::ModerationRecorder;

// Only the fields that the list rules look at can be chosen here; the type is a screen and the
// position 0 for every session. The values fill the struct in its declared order, so a new field
// in ModerationSessionInfo has to be matched here.
wcp::ModerationSessionInfo session(const std::string& id, int state, int audio, bool focus = false) {
    return {id,
            wcp::ModerationSessionTypeScreen,
            state,
            audio,
            focus ? wcp::ModerationFocusTrue : wcp::ModerationFocusFalse,
            wcp::ModerationPosition0};
}

// "id:audio,audio;id:audio" for a list, to compare whole lists at a glance.
std::string summary(const std::vector<wcp::ModerationClientInfo>& clients) {
    // The ";" goes in front of every client but the first, and a client without sessions keeps its
    // bare "id:", so that it still shows. Client "4" with audio 0 and client "6" with audio 2 and
    // 0 give "4:0;6:2,0"; an empty list gives an empty text.
    std::string text;
    for (const wcp::ModerationClientInfo& client : clients) {
        text += (text.empty() ? "" : ";") + client.clientID + ":";
        for (std::size_t i = 0; i < client.sessions.size(); ++i) {
            text += (i == 0 ? "" : ",") + std::to_string(client.sessions[i].audio);
        }
    }
    return text;
}

constexpr int kOnline = wcp::ModerationSessionStateOnline;
constexpr int kPlaying = wcp::ModerationSessionStatePlaying;
constexpr int kPaused = wcp::ModerationSessionStatePaused;

// Each case feeds a raw client list to moderationListForUi with 5 as this sender's id and compares
// the summary. An audio value of 2 in the expected text stands for a session whose audio control
// was taken away, whether it was 0 or 1 before.
TEST(ModerationList, LeavesThisSenderOutAndTakesAudioControlWhereItCannotApply) {
    struct Case {
        const char* name;
        std::vector<wcp::ModerationClientInfo> clients;
        const char* shown;
    };
    // The full-screen case traced: client 4 has the focus, so it keeps its 0, client 6's playing
    // session goes from 1 to 2 and its online session stays 0. With two focused sessions the later
    // one decides, so client 6 keeps its 0 and client 4's playing session becomes 2.
    const Case cases[] = {
        {"the second of three is this sender",
         {{"A", "4", {session("1", kPlaying, 0)}},
          {"Me", "5", {session("2", kPlaying, 0)}},
          {"C", "6", {session("3", kPlaying, 1)}}},
         "4:0;6:1"},
        {"only the first of two entries with this sender's id",
         {{"Me", "5", {}}, {"Again", "5", {session("1", kOnline, 0)}}},
         "5:0"},
        {"ids that are not decimal integers match nothing",
         {{"Space", " 5", {}}, {"Suffix", "5a", {}}, {"Word", "five", {}}},
         " 5:;5a:;five:"},
        {"one client full screen: the others' playing sessions lose audio control, online ones keep it",
         {{"A", "4", {session("1", kPlaying, 0, true)}},
          {"B", "6", {session("2", kPlaying, 1), session("3", kOnline, 0)}}},
         "4:0;6:2,0"},
        {"no focus: only paused sessions lose audio control",
         {{"A", "4", {session("1", kPaused, 1), session("2", kPlaying, 1)}}, {"B", "6", {session("3", kOnline, 0)}}},
         "4:2,1;6:0"},
        {"the last focused session names the full-screen client",
         {{"A", "4", {session("1", kPlaying, 0, true)}}, {"B", "6", {session("2", kPlaying, 0, true)}}},
         "4:2;6:0"},
        {"this sender's own focus does not count",
         {{"Me", "5", {session("1", kPlaying, 0, true)}}, {"B", "6", {session("2", kPlaying, 0)}}},
         "6:0"},
        {"an empty list", {}, ""},
    };
    for (const Case& c : cases) {
        // This sender's id is an integer while the clients carry theirs as text, which is why the
        // table has ids such as " 5" and "5a" that a lenient conversion would take for 5.
        const std::vector<wcp::ModerationClientInfo> shown = Sender::moderationListForUi(c.clients, 5);
        EXPECT_EQ(summary(shown), c.shown) << c.name;
    }
    // The summary leaves out names, session ids and states, so a second list checks that they pass
    // through unchanged.
    const std::vector<wcp::ModerationClientInfo> names =
        Sender::moderationListForUi({{"A", "4", {}}, {"B", "6", {session("9", kPaused, 0)}}}, 5);
    // Fatal on purpose: the lines below index the second entry.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].clientName, "B");
    EXPECT_EQ(names[1].sessions[0].sessionID, "9");
    EXPECT_EQ(names[1].sessions[0].state, kPaused);
}

// The tests play the connection's part themselves: they call the controller's result and
// notification methods directly and then compare what the recorder got or what the controller's
// getters say.
class SessionModerationUnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        sessiontest::ensureGuiApplication();
        // Set before the controller exists, so that its peer connections find it. The last
        // argument overwrites a value already present, and the variable stays set for later tests
        // in the same process.
        setenv("SENDER_ICE_ADDRESSES", "127.0.0.1", 1);
        controller = std::make_unique<Sender::SessionController>();
        controller->setCallbackFunctionHandler(&recorder);
        ASSERT_EQ(controller->open(), 0);
    }

    void TearDown() override {
        // Detached before closing, so that whatever close() reports no longer reaches the
        // recorder.
        controller->setCallbackFunctionHandler(nullptr);
        controller->close();
        controller.reset();
    }

    // Members are destroyed in reverse order, so the simulation and the recorder both outlive the
    // controller, even if TearDown did not get to reset it.
    sim::Scope simulation;
    ModerationRecorder recorder;
    std::unique_ptr<Sender::SessionController> controller;
};

// Open mode follows the password length: 8 and 4 switch it off, 0 switches it on. The four
// expected lines also show that neither moderationClosed nor moderationOpenFailure makes a report
// of its own, although both leave moderation closed.
TEST_F(SessionModerationUnitTest, TheStartAnswerOpensModerationAndReportsItsSettings) {
    EXPECT_FALSE(controller->isModerationOpen());
    controller->moderationStartResult(false, 8);
    EXPECT_TRUE(controller->isModerationOpen());
    EXPECT_FALSE(controller->isModerationOpenMode());
    controller->moderationPasswordChangeNotification(0);
    EXPECT_TRUE(controller->isModerationOpenMode());
    controller->moderationPasswordChangeNotification(4);
    EXPECT_FALSE(controller->isModerationOpenMode());
    controller->moderationClosed(5);
    EXPECT_FALSE(controller->isModerationOpen());
    controller->moderationStartResult(true, 0);
    // The failure arrives after a start that had opened moderation again, so the check below sees
    // the failure itself clear the state.
    controller->moderationOpenFailure(5);
    EXPECT_FALSE(controller->isModerationOpen());
    EXPECT_EQ(recorder.calls(),
              (std::vector<std::string>{"moderationSettingsNotify(false,8)", "moderationPasswordChangeNotify(0)",
                                        "moderationPasswordChangeNotify(4)", "moderationSettingsNotify(true,0)"}));
}

// Action 5 is passed on with its number, 6 asks for a disconnect, and 9 and 10 become one lock
// report with true or false. Actions 7 and 11 must stay silent, which the empty lists check.
TEST_F(SessionModerationUnitTest, TheModeratorsRequestsBecomeReports) {
    struct Case {
        int action;
        std::vector<std::string> reports;
    };
    const Case cases[] = {{5, {"moderationControlStreamingNotify(5)"}},
                          {6, {"moderationDisconnectNotify"}},
                          {9, {"moderationLockNotify(true)"}},
                          {10, {"moderationLockNotify(false)"}},
                          {7, {}},
                          {11, {}}};
    for (const Case& c : cases) {
        // Without this the lines of the earlier cases would still be in the list and the
        // comparison would fail from the second reporting case on.
        recorder.clear();
        controller->moderationRequestControlNotification(c.action, 1);
        EXPECT_EQ(recorder.calls(), c.reports) << c.action;
    }
}

TEST_F(SessionModerationUnitTest, TheListReportedIsTheOneTheUserInterfaceShows) {
    // This answer gives the controller its own id, 5, by which the client called "Me" is left out
    // of both lists below.
    controller->connectResult(true, 5, "Room 4");
    // Three clients go in and two come out: client 4 is full screen, so client 6's playing session
    // goes from audio 1 to 2, while client 4 keeps its 0.
    controller->moderationListNotifyNotification(
        {{"A", "4", {session("1", kPlaying, 0, true)}}, {"Me", "5", {}}, {"B", "6", {session("2", kPlaying, 1)}}});
    // A list that holds only this sender is still reported, as an empty one, so that the user
    // interface can clear what it showed.
    controller->moderationListSyncResult({{"Me", "5", {}}});
    ASSERT_EQ(recorder.lists().size(), 2u);
    EXPECT_EQ(summary(recorder.lists()[0]), "4:0;6:2");
    EXPECT_TRUE(recorder.lists()[1].empty());
    EXPECT_EQ(recorder.calls(), (std::vector<std::string>{"moderationListNotify(2)", "moderationListNotify(0)"}));
}

// No requestRole comes first, so a notice that names a moderator and the role answers with results
// 2 and 3 all have to pass without a report.
TEST_F(SessionModerationUnitTest, AModeratorRoleIsGrantedOnlyForThisSendersPendingRequest) {
    controller->moderationRoleNotifyNotification(1, "Mia");
    controller->moderationRoleChangeResult(1, 2);
    controller->moderationRoleChangeResult(1, 3);
    EXPECT_TRUE(recorder.calls().empty()) << "nothing was requested";
}

TEST_F(SessionModerationUnitTest, TheModeratorsPeerConnectionNeverOpensAStream) {
    // The role-change answer makes this sender moderator and starts its data-channel-only peer
    // connection; its completed ICE only marks it ready.
    controller->moderationStartResult(true, 0);
    // Role 1 with result 0 is the granted moderator role; state 3 in the next call is the
    // completed ICE.
    controller->moderationRoleChangeResult(1, 0);
    controller->onDataPlaneConnectionStateChange(3);
    EXPECT_EQ(recorder.count("sessionOpenReslt(true)"), 0u);
    EXPECT_FALSE(controller->getSessionState());
    // The connection ends: the role is none at once, while the moderator's peer connection is
    // ended a little later by the removal of the source. A completion reported in between is
    // still the moderator's.
    controller->channelDisestablished();
    // The same state again, now with the role already gone: a check of the role alone would take
    // this for a stream's connection and report it as open.
    controller->onDataPlaneConnectionStateChange(3);
    EXPECT_EQ(recorder.count("sessionOpenReslt(true)"), 0u);
    EXPECT_FALSE(controller->getSessionState());
}

// The counterpart of the test before: the same state 3 does give one open report here, which shows
// that the zero counts there come from the moderator's connection and not from a state that is
// ignored anyway.
TEST_F(SessionModerationUnitTest, GivingUpTheRoleEndsTheModeratorsPeerConnection) {
    controller->moderationStartResult(true, 0);
    controller->moderationRoleChangeResult(1, 0);
    // The answer to this sender's confirmation as attendee (the receiver took the role away).
    controller->moderationRoleChangeResult(0, 0);
    // With no peer connection of the moderator left, a completed ICE is a stream's again.
    controller->onDataPlaneConnectionStateChange(3);
    EXPECT_EQ(recorder.count("sessionOpenReslt(true)"), 1u);
}

TEST_F(SessionModerationUnitTest, TheConnectionsEndClearsTheModerationState) {
    controller->moderationStartResult(true, 0);
    controller->moderationRoleChangeResult(1, 0);
    // Neither moderationClosed nor an attendee answer comes before this call, so the end of the
    // connection alone has to reset the state.
    controller->channelDisestablished();
    EXPECT_FALSE(controller->isModerationOpen());
    EXPECT_FALSE(controller->isModerationOpenMode());
}

}  // namespace
