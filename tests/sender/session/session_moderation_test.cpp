// Moderation between the session controller and the fake receiver: opening and starting it, the
// role requests with each answer status, the role notifications, the presenter list, the
// moderator's requests, a password change, the end of moderation with the connection, and no
// password in any log line.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "tests/sender/session/moderation_recorder.h"
#include "tests/sender/session/session_fixture.h"
#include "tests/sender/source_provider/fake_receiver/moderation_script.h"
#include "tests/support/qt_log_capture.h"

namespace sessiontest {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace script = fakereceiver::moderation;

// The results the tests expect from the controller's calls; 0 means the call was accepted. That
// moderation is open is tested before the role: controlModeration gives kNotInitialised before the
// start is answered and kNotModerator to an attendee afterwards.
constexpr int kAlreadySet = -32764;
constexpr int kNotInitialised = -32765;
constexpr int kNotModerator = -32767;
constexpr int kFailure = -32768;

// Distinct texts that a log line must never hold.
const char* const kModeratorPassword = "Mod-Secret-4817";
const char* const kNewPassword = "New-Secret-9273";

// Adds moderation to the fixture. A test scripts the answers, connects, makes a request or sends a
// notification, calls drain so that the effects have settled, and then compares reports() and
// sent() as whole lists, which also catches anything surplus.
class SessionModeration : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // A failed assertion in the base SetUp leaves only that function, so without this check
        // the next line could use a controller that was never created.
        if (HasFatalFailure()) {
            return;
        }
        // From here on the reports go to mModeration, not to the base's mRecorder, so the tests
        // must wait on mModeration. It is set before any connection, so no report of the session
        // is missed.
        mController->setCallbackFunctionHandler(&mModeration);
    }

    void TearDown() override {
        // The base clears only its own recorder's reaction; this one may refer to locals of a test
        // body that has already returned.
        mModeration.setReaction(nullptr);
        SessionFixture::TearDown();
    }

    // A login, then "Moderation.Open" answered with the status and "Moderation.Start" with a
    // moderator password of that length (0: none; -1: not answered).
    void scriptModeration(int passwordLength, const std::string& openStatus = "success") {
        scriptLogin();
        mReceiver->answer("Moderation.Open", script::statusAnswer(openStatus));
        // With -1 the start stays unanswered, which holds the controller between the open and the
        // settings report.
        if (passwordLength >= 0) {
            mReceiver->answer("Moderation.Start", script::startAnswer(passwordLength));
        }
    }

    bool connectToModeration(int passwordLength) {
        scriptModeration(passwordLength);
        // The settings report comes only with the start's answer, so a length of -1 would make
        // this wait fail.
        return connectNow() == 0 && mModeration.await("moderationSettingsNotify(");
    }

    // Waits until the controller has handled everything the receiver sent before: the report of
    // a lock request, which follows them on the one link, marks it. The lock reports are left out
    // of reports().
    bool drain() {
        // Earlier drains, or a lock request of the test itself, leave the same report behind, so
        // the mark is one report more than were there before. A lock request still on its way
        // would be taken for the mark; a test that sends one must await its effect first.
        const std::size_t before = mModeration.count("moderationLockNotify(true)");
        mReceiver->send(script::requestControl("lock"));
        return waitUntil([&] { return mModeration.count("moderationLockNotify(true)") > before; }, 10s);
    }

    // The reports from the moderation on, without the connection's and drain's.
    std::vector<std::string> reports() const {
        std::vector<std::string> moderation;
        for (const std::string& call : mModeration.calls()) {
            // rfind with position 0 is a test for a prefix. A test that cares about lock reports
            // has to count them itself, since they are dropped here.
            if (call.rfind("session", 0) != 0 && call != "moderationLockNotify(true)") {
                moderation.push_back(call);
            }
        }
        return moderation;
    }

    // Waits until the receiver got the method's n-th message; its answer, sent at once, then comes
    // before anything the receiver sends later.
    bool awaitReceived(const std::string& method, std::size_t n) const {
        // n counts from the start of the test, not from this call, and messages of an earlier
        // connection count as well.
        return waitUntil([&] { return sent(method).size() >= n; }, 10s);
    }

    std::vector<json> sent(const std::string& method) const {
        std::vector<json> found;
        for (const json& message : mReceiver->messages()) {
            if (message.value("method", "") == method) {
                found.push_back(message);
            }
        }
        return found;
    }

    // Asks for the moderator role with the password; the receiver grants it and confirms.
    void becomeModerator(const std::string& password) {
        // The assertions below leave only this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test too.
        mReceiver->answer("Moderation.RoleChange", script::statusAnswer("success"));
        // Ana with ID 5 is this sender itself, so the list that gets reported holds Ben alone.
        mReceiver->answer("Moderation.ListSync",
                          script::listSyncAnswer(json::array(
                              {script::client("Ana", "5", json::array()), script::client("Ben", "6", json::array())})));
        ASSERT_EQ(mController->requestRole(1, password), 0);
        // The list sync goes out only after the role's answer was handled. Waiting for it ensures
        // that the confirmation below meets a granted request; without one it would not be
        // reported.
        ASSERT_TRUE(awaitMessage("Moderation.ListSync")) << "the role's answer syncs the list";
        mReceiver->send(script::roleNotify("moderator"));
        ASSERT_TRUE(mModeration.await("moderationRequestModeratorResult(true)"));
    }

    ModerationRecorder mModeration;
};

// One way of starting moderation. A length of 0 goes with the open mode, any other length with a
// password. The name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
struct OpenCase {
    const char* name;
    int passwordLength;
    const char* settings;
    bool openMode;
    friend void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }
};

class ModerationStart : public SessionModeration, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(ModerationStart, ASuccessfulOpenDrawsStartWhoseAnswerReportsTheSettings) {
    const OpenCase& c = GetParam();
    // What the user interface finds when it hears of the settings.
    std::atomic<bool> openAtReport{false};
    // Starts as the opposite of what is expected, so the check below fails if the reaction never
    // ran.
    std::atomic<bool> openModeAtReport{!c.openMode};
    std::atomic<bool> reacted{false};
    // The reaction asks the controller from within the report, which shows that the state is
    // already set when the user interface hears of it. The values are atomic because the report
    // need not come on the test's thread.
    mModeration.setReaction([&](const std::string& call) {
        if (call.rfind("moderationSettingsNotify(", 0) == 0) {
            openAtReport = mController->isModerationOpen();
            openModeAtReport = mController->isModerationOpenMode();
            // Set last, so that whoever sees it true also sees the two values above.
            reacted = true;
        }
    });
    ASSERT_TRUE(connectToModeration(c.passwordLength)) << ::testing::PrintToString(mModeration.calls());
    // The report can be recorded before the reaction has finished, so having awaited the report is
    // not enough.
    ASSERT_TRUE(waitUntil([&] { return reacted.load(); }, 10s));
    EXPECT_EQ(reports(), std::vector<std::string>{c.settings});
    EXPECT_TRUE(openAtReport);
    EXPECT_EQ(openModeAtReport, c.openMode);
    EXPECT_TRUE(mController->isModerationOpen());
    EXPECT_EQ(mController->isModerationOpenMode(), c.openMode);
    const std::vector<json> open = sent("Moderation.Open");
    const std::vector<json> start = sent("Moderation.Start");
    ASSERT_EQ(open.size(), 1u);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(open[0]["params"]["ClientID"], "5");
    EXPECT_EQ(start[0]["params"]["ClientID"], "5");
    // Attendee after the open: the moderator's operations are refused.
    EXPECT_EQ(mController->controlModeration(6, 2, 0, 0, 5, 0), kNotModerator);
    EXPECT_EQ(mController->releaseModerator(), kNotModerator);
}

INSTANTIATE_TEST_SUITE_P(Settings, ModerationStart,
                         ::testing::Values(OpenCase{"WithAPassword", 8, "moderationSettingsNotify(false,8)", false},
                                           OpenCase{"Open", 0, "moderationSettingsNotify(true,0)", true}),
                         [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

TEST_F(SessionModeration, BeforeTheStartIsAnsweredEveryRequestIsRefusedAsNotOpen) {
    // The open succeeds but the start gets no answer, so moderation is not open yet.
    scriptModeration(-1);
    ASSERT_EQ(connectNow(), 0);
    ASSERT_TRUE(awaitMessage("Moderation.Start"));
    EXPECT_FALSE(mController->isModerationOpen());
    EXPECT_EQ(mController->controlModeration(6, 2, 0, 0, 5, 0), kNotInitialised);
    EXPECT_EQ(mController->requestRole(1, kModeratorPassword), kNotInitialised);
    EXPECT_EQ(mController->listSyncModeration(), kNotInitialised);
    EXPECT_EQ(mController->requestThumbnailModeration(), 0) << "its result is ignored";
    // The lock request is reported even while moderation is not open, so drain works here too.
    ASSERT_TRUE(drain());
    EXPECT_TRUE(sent("Moderation.RoleChange").empty());
    // A thumbnail request travels as Moderation.Control, so this also shows that the call which
    // returned 0 sent nothing.
    EXPECT_TRUE(sent("Moderation.Control").empty());
}

class ModerationOpenRefused : public SessionModeration, public ::testing::WithParamInterface<const char*> {};

TEST_P(ModerationOpenRefused, LeavesModerationClosedAndSendsNoStart) {
    // The start's answer is scripted although none should be needed: a start sent by mistake would
    // then open moderation and fail the checks below.
    scriptModeration(0, GetParam());
    ASSERT_EQ(connectNow(), 0);
    ASSERT_TRUE(awaitMessage("Moderation.Open"));
    // The answer to the open is sent before drain's lock request, so the refusal has been handled
    // before the absence of a start is checked.
    ASSERT_TRUE(drain());
    EXPECT_TRUE(sent("Moderation.Start").empty());
    EXPECT_FALSE(mController->isModerationOpen());
    EXPECT_EQ(mController->requestRole(2, ""), kNotInitialised);
}

// No name function is given, so GoogleTest numbers these cases from 0 in the order listed.
INSTANTIATE_TEST_SUITE_P(Statuses, ModerationOpenRefused,
                         ::testing::Values("reach_limit", "unsupported_module", "busy"));

TEST_F(SessionModeration, TheModeratorRoleNeedsThePasswordWhereOneIsSet) {
    ASSERT_TRUE(connectToModeration(8));
    // With a password set, an empty one is refused by the controller itself; the single role
    // change counted below shows that nothing was sent.
    EXPECT_EQ(mController->requestRole(1, ""), kFailure);
    // Sent in order on the one link: the first role change to arrive is the one with the password.
    mReceiver->answer("Moderation.RoleChange", script::statusAnswer("invalid_password"));
    // The password has 15 characters while the receiver announced 8. The request still goes out,
    // so the announced length is not held against the text.
    EXPECT_EQ(mController->requestRole(1, kModeratorPassword), 0);
    ASSERT_TRUE(mModeration.await("moderationRequestModeratorResult(false)"));
    const std::vector<json> roleChanges = sent("Moderation.RoleChange");
    ASSERT_EQ(roleChanges.size(), 1u);
    // The whole object is compared, so an extra field would fail as well. The password arrives
    // exactly as the caller gave it.
    EXPECT_EQ(roleChanges[0]["params"],
              json({{"ClientID", "5"}, {"Role", "moderator"}, {"VerificationOfPinHash", kModeratorPassword}}));
}

TEST_F(SessionModeration, WithoutAPasswordSetTheModeratorRoleIsAskedForWithNone) {
    ASSERT_TRUE(connectToModeration(0));
    mReceiver->answer("Moderation.RoleChange", script::statusAnswer("session_started"));
    EXPECT_EQ(mController->requestRole(1, ""), 0);
    ASSERT_TRUE(mModeration.await("moderationRequestModeratorOccupied"));
    const std::vector<json> roleChanges = sent("Moderation.RoleChange");
    ASSERT_EQ(roleChanges.size(), 1u);
    // VerificationOfNone takes the place of VerificationOfPinHash when no password is set.
    EXPECT_EQ(roleChanges[0]["params"],
              json({{"ClientID", "5"}, {"Role", "moderator"}, {"VerificationOfNone", "none"}}));
}

// One status of the role's answer with the reports it leads to, in two steps. Both lists leave out
// the settings report, which the test puts in front.
struct RoleAnswerCase {
    const char* name;
    const char* status;
    std::vector<std::string> atAnswer;        // reports once the answer is handled
    std::vector<std::string> atConfirmation;  // further reports once the receiver names the moderator
    friend void PrintTo(const RoleAnswerCase& c, std::ostream* out) { *out << c.name; }
};

class ModeratorRoleAnswer : public SessionModeration, public ::testing::WithParamInterface<RoleAnswerCase> {};

TEST_P(ModeratorRoleAnswer, IsReportedAsTheStatusSays) {
    const RoleAnswerCase& c = GetParam();
    ASSERT_TRUE(connectToModeration(8));
    mReceiver->answer("Moderation.RoleChange", script::statusAnswer(c.status));
    // Scripted for all cases, but asked for only when the role is granted.
    mReceiver->answer("Moderation.ListSync", script::listSyncAnswer(json::array()));
    ASSERT_EQ(mController->requestRole(1, kModeratorPassword), 0);
    // Once the request has arrived, its answer is on the link ahead of drain's lock request, so
    // drain also covers the answer.
    ASSERT_TRUE(awaitReceived("Moderation.RoleChange", 1));
    ASSERT_TRUE(drain());
    const bool granted = std::string(c.status) == "success";
    if (granted) {
        // The list sync goes out with the answer; its own answer may come after drain's mark.
        ASSERT_TRUE(mModeration.await("moderationListNotify("));
    }
    // The expected list grows with the test. For "success" it is the settings and
    // moderationListNotify(0) after the answer, and moderationRequestModeratorResult(true) is
    // added after the confirmation. For "invalid_password" it is the settings and the result
    // false, and stays so.
    std::vector<std::string> expected = {"moderationSettingsNotify(false,8)"};
    expected.insert(expected.end(), c.atAnswer.begin(), c.atAnswer.end());
    EXPECT_EQ(reports(), expected);
    // The role's answer alone starts the moderator's peer connection and the list sync.
    EXPECT_EQ(sent("Moderation.ListSync").size(), granted ? 1u : 0u);
    if (granted) {
        // The controller has to set up its peer connection before it can offer, so this wait is
        // twice the usual ten seconds.
        const auto offer = awaitMessage("Moderation.Setup", 20s);
        ASSERT_TRUE(offer) << "the moderator's offer";
        EXPECT_EQ((*offer)["params"]["Type"], "file");
        EXPECT_EQ((*offer)["params"]["SessionID"], "0");
        // This is the name SDP uses for a data channel, so the offer carries one.
        EXPECT_NE((*offer)["params"]["SDP"].get<std::string>().find("webrtc-datachannel"), std::string::npos);
        // Returns 0 as it does before the start, but as moderator the request really goes out,
        // which only the message below can show.
        EXPECT_EQ(mController->requestThumbnailModeration(), 0);
        const auto thumbnail = awaitMessage("Moderation.Control");
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ((*thumbnail)["params"]["Action"], "thumbnail");
        EXPECT_FALSE((*thumbnail)["params"].contains("Position"));
    }
    // Sent after refusals too: a moderator notice without a granted request must not be reported
    // as a success.
    mReceiver->send(script::roleNotify("moderator"));
    ASSERT_TRUE(drain());
    expected.insert(expected.end(), c.atConfirmation.begin(), c.atConfirmation.end());
    EXPECT_EQ(reports(), expected);
}

// The last three statuses lead to no report in either step, so for them the list stays at the
// settings alone.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ModeratorRoleAnswer,
    ::testing::Values(
        RoleAnswerCase{"Success", "success", {"moderationListNotify(0)"}, {"moderationRequestModeratorResult(true)"}},
        RoleAnswerCase{"InvalidPassword", "invalid_password", {"moderationRequestModeratorResult(false)"}, {}},
        RoleAnswerCase{"SessionStarted", "session_started", {"moderationRequestModeratorOccupied"}, {}},
        RoleAnswerCase{"ClientDisconnect", "client_disconnect", {}, {}},
        RoleAnswerCase{"UnsupportedModule", "unsupported_module", {}, {}},
        RoleAnswerCase{"AnyOtherText", "later", {}, {}}),
    [](const ::testing::TestParamInfo<RoleAnswerCase>& info) { return info.param.name; });

TEST_F(SessionModeration, TheReceiversRoleAssignmentsAreConfirmedOnce) {
    ASSERT_TRUE(connectToModeration(0));
    // Two answers for the two confirmations expected below, one for presenter and one for
    // attendee; they are used in order.
    mReceiver->answer("Moderation.RoleChange", script::statusAnswer("success"));
    mReceiver->answer("Moderation.RoleChange", script::statusAnswer("success"));
    mReceiver->send(script::roleNotify("presenter"));
    ASSERT_TRUE(mModeration.await("moderationEnableNotify(true)"));
    // The controller confirms an assigned role with a role change of its own. Its answer must be
    // handled before the notice is repeated, or the repeat would meet a change still under way.
    ASSERT_TRUE(awaitReceived("Moderation.RoleChange", 1));
    ASSERT_TRUE(drain());
    // A repeat of the role already held must bring neither a report nor another role change; the
    // full lists at the end show both.
    mReceiver->send(script::roleNotify("presenter"));
    ASSERT_TRUE(drain());
    // A presenter cannot ask to moderate: the user interface shows the role as taken.
    EXPECT_EQ(mController->requestRole(1, ""), kAlreadySet);
    mReceiver->send(script::roleNotify("attendee"));
    ASSERT_TRUE(mModeration.await("moderationEnableNotify(false)"));
    ASSERT_TRUE(awaitReceived("Moderation.RoleChange", 2));
    ASSERT_TRUE(drain());
    mReceiver->send(script::roleNotify("attendee"));
    ASSERT_TRUE(drain());
    EXPECT_EQ(reports(), (std::vector<std::string>{"moderationSettingsNotify(true,0)", "moderationEnableNotify(true)",
                                                   "moderationEnableNotify(false)"}));
    const std::vector<json> roleChanges = sent("Moderation.RoleChange");
    // Four notices and one refused request, yet only two messages.
    ASSERT_EQ(roleChanges.size(), 2u);
    // A confirmation carries no verification field, unlike a request for the moderator role.
    EXPECT_EQ(roleChanges[0]["params"], json({{"ClientID", "5"}, {"Role", "presenter"}}));
    EXPECT_EQ(roleChanges[1]["params"], json({{"ClientID", "5"}, {"Role", "attendee"}}));
}

TEST_F(SessionModeration, TheListsLeaveThisSenderOut) {
    ASSERT_TRUE(connectToModeration(0));
    // This brings the first of the two lists checked below, from the list sync.
    ASSERT_NO_FATAL_FAILURE(becomeModerator(""));
    // This sender stands in the middle, so the test also shows that removing it keeps the others
    // in the receiver's order: 7, 5, 6 becomes 7, 6.
    mReceiver->send(script::listNotify(json::array(
        {script::client("Cleo", "7", json::array({script::session("71", "screen", "playing", "unmute", "true")})),
         script::client("Ana", "5", json::array({script::session("51", "screen", "playing")})),
         script::client("Ben", "6", json::array({script::session("61", "window", "paused", "mute", "")}))})));
    ASSERT_TRUE(drain());
    const auto lists = mModeration.lists();
    // Checked with ASSERT because the lines below index into the lists.
    ASSERT_EQ(lists.size(), 2u);
    ASSERT_EQ(lists[0].size(), 1u) << "the sync's list without this sender";
    EXPECT_EQ(lists[0][0].clientName, "Ben");
    ASSERT_EQ(lists[1].size(), 2u);
    EXPECT_EQ(lists[1][0].clientID, "7");
    EXPECT_EQ(lists[1][1].clientID, "6");
    // Cleo's session is shown full screen and keeps its audio; Ben's paused window loses its
    // audio control.
    EXPECT_EQ(lists[1][0].sessions[0].focus, 1);
    // "unmute" on a playing screen session becomes 0.
    EXPECT_EQ(lists[1][0].sessions[0].audio, 0);
    EXPECT_EQ(lists[1][1].sessions[0].sessionType, 2);
    EXPECT_EQ(lists[1][1].sessions[0].state, 2);
    // The receiver sent "mute", but for the paused window 2 is reported instead.
    EXPECT_EQ(lists[1][1].sessions[0].audio, 2);
}

TEST_F(SessionModeration, TheModeratorsRequestsAreReported) {
    ASSERT_TRUE(connectToModeration(0));
    // Four of the six actions are reported. "disconnectall" and "pause" come last, so a report of
    // theirs would stand after the unlock's in the list below.
    for (const char* action : {"stop", "disconnect", "lock", "unlock", "disconnectall", "pause"}) {
        mReceiver->send(script::requestControl(action, 1));
    }
    // The unlock follows the lock on the link, so the lock's report is in before drain takes its
    // count. Otherwise drain could take it for its own mark and return too early.
    ASSERT_TRUE(mModeration.await("moderationLockNotify(false)"));
    ASSERT_TRUE(drain());
    const std::vector<std::string> expected = {"moderationSettingsNotify(true,0)",
                                               "moderationControlStreamingNotify(5)", "moderationDisconnectNotify",
                                               "moderationLockNotify(false)"};
    EXPECT_EQ(reports(), expected);
    EXPECT_EQ(mModeration.count("moderationLockNotify(true)"), 2u) << "the request's and drain's";
}

TEST_F(SessionModeration, APasswordChangeAndItsNotificationsNeverLogAPassword) {
    // Starts before the connection, so the log of the login and the start is searched as well.
    testsupport::QtLogCapture log;
    // The announced length is the password's real one, 15, so the settings report matches the
    // password used.
    ASSERT_TRUE(connectToModeration(static_cast<int>(std::string(kModeratorPassword).size())));
    ASSERT_NO_FATAL_FAILURE(becomeModerator(kModeratorPassword));

    // Used one per request in this order: the first change is refused, the second succeeds, and
    // the third removes the password.
    mReceiver->answer("Moderation.PasswordChange", script::statusAnswer("invalid_password"));
    mReceiver->answer("Moderation.PasswordChange", script::statusAnswer("success"));
    mReceiver->answer("Moderation.PasswordChange", script::statusAnswer("success"));
    // Refused: password, length and switch stay.
    EXPECT_EQ(mController->passwordChangeModeration(1, kNewPassword), 0);
    // The next request may go out only after this answer was handled, because the password it
    // sends depends on the outcome.
    ASSERT_TRUE(awaitReceived("Moderation.PasswordChange", 1));
    ASSERT_TRUE(drain());
    EXPECT_FALSE(mController->isModerationOpenMode());
    EXPECT_EQ(mController->passwordChangeModeration(1, kNewPassword), 0);
    ASSERT_TRUE(awaitReceived("Moderation.PasswordChange", 2));
    ASSERT_TRUE(drain());
    EXPECT_FALSE(mController->isModerationOpenMode());
    // The new password is now the current one: removing it sends it as the password.
    EXPECT_EQ(mController->passwordChangeModeration(0, ""), 0);
    ASSERT_TRUE(awaitReceived("Moderation.PasswordChange", 3));
    ASSERT_TRUE(drain());
    EXPECT_TRUE(mController->isModerationOpenMode());
    const std::vector<json> changes = sent("Moderation.PasswordChange");
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0]["params"]["Password"], kModeratorPassword);
    EXPECT_EQ(changes[0]["params"]["NewPassword"], kNewPassword);
    // The second request still gives the old password as the current one, which shows that the
    // refused change did not replace it.
    EXPECT_EQ(changes[1]["params"]["Password"], kModeratorPassword);
    // Removing the password sends no NewPassword; the LoginType "none" says it instead.
    EXPECT_EQ(changes[2]["params"], json({{"ClientID", "5"}, {"Password", kNewPassword}, {"LoginType", "none"}}));

    // Another moderator's change is announced by its length.
    mReceiver->send(script::passwordChangeNotify(6));
    ASSERT_TRUE(mModeration.await("moderationPasswordChangeNotify(6)"));
    // Moderation was open after the removal, so a length of 6 has switched it back to needing a
    // password.
    EXPECT_FALSE(mController->isModerationOpenMode());
    mReceiver->send(script::passwordChangeNotify(0));
    ASSERT_TRUE(mModeration.await("moderationPasswordChangeNotify(0)"));
    EXPECT_TRUE(mController->isModerationOpenMode());

    mReceiver->answer("Moderation.RoleChange", script::statusAnswer("success"));
    EXPECT_EQ(mController->releaseModerator(), 0);
    ASSERT_TRUE(awaitReceived("Moderation.RoleChange", 2));
    // Index 0 is the request that gained the role; the release is an ordinary role change to
    // attendee.
    EXPECT_EQ(sent("Moderation.RoleChange")[1]["params"], json({{"ClientID", "5"}, {"Role", "attendee"}}));
    // The release returns 0 before its answer is in, so the role is checked only after drain.
    ASSERT_TRUE(drain());
    EXPECT_EQ(mController->controlModeration(6, 2, 0, 0, 5, 0), kNotModerator) << "attendee again";

    // With nothing captured, the loop below would pass without having checked a line.
    ASSERT_FALSE(log.lines().empty());
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(kModeratorPassword), std::string::npos) << line;
        EXPECT_EQ(line.find(kNewPassword), std::string::npos) << line;
    }
}

TEST_F(SessionModeration, ModerationAndTheModeratorsPeerConnectionEndWithTheConnection) {
    testsupport::QtLogCapture log;
    ASSERT_TRUE(connectToModeration(0));
    ASSERT_NO_FATAL_FAILURE(becomeModerator(""));
    ASSERT_TRUE(awaitMessage("Moderation.Setup", 20s)) << "the moderator's peer connection runs";
    // No close has been logged so far, so one found later belongs to the end of the connection.
    EXPECT_EQ(log.count("): close--"), 0);

    mReceiver->closeLink();
    ASSERT_TRUE(mModeration.await("sessionDisconnectResult(true)"));
    EXPECT_FALSE(mController->isModerationOpen());
    // It was true while connected, since no password was set, so false here shows that the mode
    // was reset and not merely left alone.
    EXPECT_FALSE(mController->isModerationOpenMode());
    // The peer connection may finish closing after the disconnect was reported, so the log is
    // polled.
    ASSERT_TRUE(waitUntil([&] { return log.count("): close--") > 0; }, 10s)) << "the data plane was closed";

    // The next connection starts without moderation and without a role.
    scriptModeration(-1);
    // Without this, the wait for the acceptance would be met by the first connection's report, and
    // the count at the end would find the result from becomeModerator.
    mModeration.clear();
    ASSERT_EQ(connectNow(), 0);
    ASSERT_TRUE(mModeration.await("sessionConnectionAcceptResult(true"));
    // The receiver keeps the first connection's messages, so the start of this connection is the
    // second.
    ASSERT_TRUE(awaitReceived("Moderation.Start", 2));
    EXPECT_FALSE(mController->isModerationOpen());
    // Not kNotModerator: the new connection has no open moderation, so the role is not even looked
    // at.
    EXPECT_EQ(mController->controlModeration(6, 2, 0, 0, 5, 0), kNotInitialised);
    mReceiver->send(script::roleNotify("moderator"));
    ASSERT_TRUE(drain());
    // The role request granted on the first connection must not make a notice on this one count as
    // its confirmation.
    EXPECT_EQ(mModeration.count("moderationRequestModeratorResult(true)"), 0u) << "no request of this connection";
}

}  // namespace
}  // namespace sessiontest
