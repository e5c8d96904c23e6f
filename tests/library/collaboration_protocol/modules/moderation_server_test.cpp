// The Moderation module's server role: the receiver's engine parses the eight requests.

#include <gtest/gtest.h>

#include <functional>

#include "tests/library/collaboration_protocol/modules/module_session.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;
using jsonrpcpp::Json;
using wcptest::ModuleSession;

// Holds one sender and receiver pair for a test. Requests leave from the sender side, the
// receiver's module parses them, and the recorder behind receiver keeps what its handler was
// given, so the tests judge parsing by the recorded calls and copies.
class ModerationServerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can dereference
    // the session's module pointers without checking them again.
    void SetUp() override { ASSERT_TRUE(session.ready()); }

    ModuleSession session;
    // Must stay below session: members are initialised in the order of declaration, and this
    // reference binds to a member of that object.
    wcptest::ModerationRecorder& receiver = session.receiverModerationHandler;
};

// Sends six requests through the sender's own module and two as raw JSON, then compares the
// receiver's records field by field with the arguments that went in.
TEST_F(ModerationServerTest, TheEightRequestsBecomeRecords) {
    wcp::ModerationModule& client = *session.senderModeration;
    ASSERT_TRUE(client.open(7));
    // Read straight after open, because the next call would replace the last sent message and its
    // id.
    const std::int32_t openId = session.lastSenderSent().at("id");
    ASSERT_TRUE(client.start(7));
    ASSERT_TRUE(client.listSync(7));
    // Role 1 arrives as the moderator role. The empty string and "pin-hash" go to different
    // members, and the checks below make sure that they are not swapped.
    ASSERT_TRUE(client.roleChange(7, 1, "", "pin-hash", 1));
    // The arguments in order are client 7, presenter 8, session 9, action 7 (disconnect all),
    // focus 0 (false), position 3 and permission 12.
    ASSERT_TRUE(client.control(7, 8, 9, 7, 0, 3, 12));
    ASSERT_TRUE(client.passwordChange(7, 1, "old", "new"));
    // Carries the six client calls over to the receiver before the two raw requests are sent,
    // which gives the order expected in calls.
    session.pump();
    session.senderRequests("Moderation.Close", {{"ClientID", "7"}});
    session.senderRequests("Moderation.Stop", {{"ClientID", "7"}});

    // Comparing the whole list catches a missing, extra or reordered call at once. If a record is
    // missing all the same, at(0) below throws instead of reading past the end.
    EXPECT_EQ(receiver.calls,
              (std::vector<std::string>{"openRequest", "startRequest", "listSyncRequest", "roleChangeRequest",
                                        "controlRequest", "passwordChangeRequest", "closeRequest", "stopRequest"}));
    // The message id is kept in the record along with the parameters. Client ids travel as text,
    // so open(7) is recorded as "7".
    EXPECT_EQ(receiver.openRequests.at(0).id, openId);
    EXPECT_EQ(receiver.openRequests.at(0).clientID, "7");
    EXPECT_EQ(receiver.startRequests.at(0).clientID, "7");
    EXPECT_EQ(receiver.listSyncRequests.at(0).clientID, "7");
    EXPECT_EQ(receiver.closeRequests.at(0).clientID, "7");
    EXPECT_EQ(receiver.stopRequests.at(0).clientID, "7");

    const wcp::ModerationRoleChangeRequestParm& role = receiver.roleChangeRequests.at(0);
    EXPECT_EQ(role.role, wcp::ModerationRoleModerator);
    EXPECT_EQ(role.verificationOfPinHash, "pin-hash");
    EXPECT_EQ(role.verificationOfNone, "");

    const wcp::ModerationControlRequestParm& control = receiver.controlRequests.at(0);
    EXPECT_EQ(control.clientID, "7");
    EXPECT_EQ(control.presenterID, "8");
    EXPECT_EQ(control.sessionID, "9");
    EXPECT_EQ(control.action, wcp::ModerationActionDisconnectAll);
    EXPECT_EQ(control.focus, wcp::ModerationFocusFalse);
    EXPECT_EQ(control.position, wcp::ModerationPosition3);
    EXPECT_EQ(control.permission, 12);

    const wcp::ModerationPasswordChangeRequestParm& password = receiver.passwordChangeRequests.at(0);
    EXPECT_EQ(password.loginType, wcp::ModerationLoginTypePassword);
    EXPECT_EQ(password.password, "old");
    EXPECT_EQ(password.newPassword, "new");

    // The module answers none of them itself.
    EXPECT_EQ(session.receiverErrorCount(), 0u);
}

// Each row sends one raw request that is complete enough to be delivered but has absent,
// conflicting or unknown values, and its check states what the record then holds.
TEST_F(ModerationServerTest, RequestsAreReadByTheirOwnRules) {
    struct Case {
        const char* what;
        const char* method;
        Json params;
        // The checks are generic lambdas, each with a type of its own, so std::function is what
        // lets them share one table.
        std::function<void(const wcptest::ModerationRecorder&)> check;
    };
    const Case cases[] = {
        {"both verifications keep only none",
         "Moderation.RoleChange",
         {{"ClientID", "7"}, {"Role", "moderator"}, {"VerificationOfNone", "none"}, {"VerificationOfPinHash", "pin"}},
         [](const auto& r) {
             // When both verifications are present, the none text is kept and the pin hash is left
             // empty, although "pin" was sent.
             EXPECT_EQ(r.roleChangeRequests.back().verificationOfNone, "none");
             EXPECT_EQ(r.roleChangeRequests.back().verificationOfPinHash, "");
         }},
        {"unknown role",
         "Moderation.RoleChange",
         {{"ClientID", "7"}, {"Role", "chair"}},
         [](const auto& r) { EXPECT_EQ(r.roleChangeRequests.back().role, wcp::ModerationRoleUnknown); }},
        {"position without permission",
         "Moderation.Control",
         {{"Position", "auto"}, {"PresenterID", "8"}, {"SessionID", "9"}},
         [](const auto& r) {
             // Absent optional members do not stop a control request. Permission falls back to 0,
             // action and focus to their None values, and the client id to an empty string.
             const wcp::ModerationControlRequestParm& c = r.controlRequests.back();
             EXPECT_EQ(c.position, wcp::ModerationPositionAuto);
             EXPECT_EQ(c.permission, 0);
             EXPECT_EQ(c.action, wcp::ModerationActionNone);
             EXPECT_EQ(c.focus, wcp::ModerationFocusNone);
             EXPECT_EQ(c.clientID, "");
         }},
        {"permission without position",
         "Moderation.Control",
         {{"Action", "thumbnail"}, {"Permission", " -5 apples"}, {"PresenterID", "8"}, {"SessionID", "9"}},
         [](const auto& r) {
             // The number is read from the front of the text: the leading blank is skipped and
             // reading stops after the digits, so " -5 apples" gives -5. Text with no number at
             // the front is a malformed request instead.
             const wcp::ModerationControlRequestParm& c = r.controlRequests.back();
             EXPECT_EQ(c.position, wcp::ModerationPositionNone);
             EXPECT_EQ(c.permission, -5);
             EXPECT_EQ(c.action, wcp::ModerationActionThumbnail);
         }},
        {"unknown texts",
         "Moderation.Control",
         {{"Action", "lockall"}, {"Focus", "TRUE"}, {"Position", "left"}, {"PresenterID", "8"}, {"SessionID", "9"}},
         [](const auto& r) {
             // Texts that match no known value become None, and the request is still delivered.
             // The upper-case "TRUE" is one of them.
             const wcp::ModerationControlRequestParm& c = r.controlRequests.back();
             EXPECT_EQ(c.action, wcp::ModerationActionNone);
             EXPECT_EQ(c.focus, wcp::ModerationFocusNone);
             EXPECT_EQ(c.position, wcp::ModerationPositionNone);
         }},
        {"login type none",
         "Moderation.PasswordChange",
         {{"ClientID", "7"}, {"LoginType", "none"}, {"Password", "old"}},
         [](const auto& r) {
             // "none" is the login type that gives None; the row after this one sends "pin" and
             // still gets the password type. A missing NewPassword reads as empty.
             EXPECT_EQ(r.passwordChangeRequests.back().loginType, wcp::ModerationLoginTypeNone);
             EXPECT_EQ(r.passwordChangeRequests.back().newPassword, "");
         }},
        {"any other login type",
         "Moderation.PasswordChange",
         {{"ClientID", "7"}, {"LoginType", "pin"}, {"NewPassword", "n"}, {"Password", "old"}},
         [](const auto& r) { EXPECT_EQ(r.passwordChangeRequests.back().loginType, wcp::ModerationLoginTypePassword); }},
    };
    for (const Case& c : cases) {
        // Without this the records and log lines of earlier rows would add up, and the counts of 1
        // and 0 below would fail from the second row on.
        session.clear();
        session.senderRequests(c.method, c.params);
        // Fatal on purpose, since the checks call back() on a record list, which is undefined when
        // the list is empty.
        ASSERT_EQ(receiver.calls.size(), 1u) << c.what;
        // The expectations inside the lambdas do not name their row, so the trace adds it to their
        // failure messages.
        SCOPED_TRACE(c.what);
        c.check(receiver);
        EXPECT_EQ(session.receiverErrorCount(), 0u);
    }
}

TEST_F(ModerationServerTest, ARepeatedOpenReplacesTheFirstAndIsReportedAgain) {
    session.senderRequests("Moderation.Open", {{"ClientID", "7"}});
    session.senderRequests("Moderation.Open", {{"ClientID", "8"}});
    ASSERT_EQ(receiver.openRequests.size(), 2u);
    EXPECT_EQ(receiver.openRequests[1].clientID, "8");
    // The first request still occupies its slot when the second arrives, as nothing has answered
    // it. Two opens therefore give one warning, and both reach the handler.
    EXPECT_EQ(session.pair.receiverPlatform.countLines(
                  wcp::LogLevel::Warning, "ModerationModule::jsonRequestMessageHandler mOpenRequest not null"),
              1u);

    // With no handler set, the open from client "9" is not recorded, so the count stays at 2 and
    // the module logs one warning.
    session.receiverModeration->setModuleFunctionHandler(nullptr);
    session.senderRequests("Moderation.Open", {{"ClientID", "9"}});
    EXPECT_EQ(receiver.openRequests.size(), 2u);
    EXPECT_EQ(session.pair.receiverPlatform.countLines(wcp::LogLevel::Warning, "mModuleFunctionHandler null"), 1u);
}

// Contrasts two outcomes: a known method with unusable parameters gets no answer, while an unknown
// method gets an error reply.
TEST_F(ModerationServerTest, IncompleteRequestsAreDroppedAndUnknownMethodsRefused) {
    struct Case {
        const char* method;
        Json params;
    };
    // The rows have an array or null in place of an object, then objects without Role, without
    // PresenterID and without Password.
    const Case incomplete[] = {
        {"Moderation.ListSync", Json::array({"7"})},
        {"Moderation.Start", nullptr},
        {"Moderation.RoleChange", {{"ClientID", "7"}}},
        {"Moderation.Control", {{"ClientID", "7"}, {"SessionID", "9"}}},
        {"Moderation.PasswordChange", {{"ClientID", "7"}, {"NewPassword", "n"}}},
    };
    for (const Case& c : incomplete) {
        session.clear();
        session.senderRequests(c.method, c.params);
        EXPECT_TRUE(receiver.calls.empty()) << c.method;
        EXPECT_TRUE(session.receiverSent().empty()) << c.method;
        // Proves that the request reached the module. Without it, a message lost on the way would
        // pass the two emptiness checks as well.
        EXPECT_EQ(session.pair.receiverPlatform.countLines(
                      wcp::LogLevel::Verbose, std::string("ModerationModule::jsonRequestMessageHandler ") + c.method),
                  1u);
    }

    session.clear();
    const std::int32_t id = session.senderRequests("Moderation.Pause", {{"ClientID", "7"}});
    EXPECT_TRUE(receiver.calls.empty());
    ASSERT_EQ(session.receiverSent().size(), 1u);
    // -32601 is the JSON-RPC code for a method that was not found, and the reply must repeat the
    // id of the request it refuses.
    EXPECT_EQ(session.receiverSent()[0].at("error").at("code"), -32601);
    EXPECT_EQ(session.receiverSent()[0].at("id"), id);
}

// Here the needed members are present but one has the wrong type or an unreadable value, or the
// login type is missing. Unlike incomplete requests, these are logged as errors.
TEST_F(ModerationServerTest, MalformedRequestsAreDroppedWithoutAnAnswer) {
    struct Case {
        const char* what;
        const char* method;
        Json params;
    };
    // "x1" does not start with a number, 99999999999 is above the 32-bit limit of 2147483647, and
    // the last permission is below the 64-bit minimum.
    const Case cases[] = {
        {"numeric client id", "Moderation.Open", {{"ClientID", 7}}},
        {"numeric role", "Moderation.RoleChange", {{"ClientID", "7"}, {"Role", 1}}},
        {"boolean focus", "Moderation.Control", {{"Focus", true}, {"PresenterID", "8"}, {"SessionID", "9"}}},
        {"permission without number",
         "Moderation.Control",
         {{"Permission", "x1"}, {"PresenterID", "8"}, {"SessionID", "9"}}},
        {"permission past 32 bits",
         "Moderation.Control",
         {{"Permission", "99999999999"}, {"PresenterID", "8"}, {"SessionID", "9"}}},
        {"permission past 64 bits",
         "Moderation.Control",
         {{"Permission", "-99999999999999999999"}, {"PresenterID", "8"}, {"SessionID", "9"}}},
        {"password change without login type", "Moderation.PasswordChange", {{"ClientID", "7"}, {"Password", "old"}}},
        {"numeric password",
         "Moderation.PasswordChange",
         {{"ClientID", "7"}, {"LoginType", "none"}, {"Password", 1234}}},
    };
    for (const Case& c : cases) {
        session.clear();
        session.senderRequests(c.method, c.params);
        EXPECT_TRUE(receiver.calls.empty()) << c.what;
        EXPECT_TRUE(session.receiverSent().empty()) << c.what;
        // The first count takes in all error lines and the second just the expected text, so both
        // being 1 means that no other error was logged.
        EXPECT_EQ(session.pair.receiverPlatform.countLines(wcp::LogLevel::Error), 1u) << c.what;
        EXPECT_EQ(session.pair.receiverPlatform.countLines(
                      wcp::LogLevel::Error, "ModerationModule::jsonRequestMessageHandler dropped a malformed message"),
                  1u)
            << c.what;
    }
    // A malformed request leaves its slot alone: the next good one is not reported as a repeat.
    session.clear();
    session.senderRequests("Moderation.Open", {{"ClientID", "7"}});
    EXPECT_EQ(receiver.openRequests.size(), 1u);
    // The first row above was an Open with a numeric id. Had it filled the slot, this count would
    // be 1.
    EXPECT_EQ(session.pair.receiverPlatform.countLines(wcp::LogLevel::Warning, "mOpenRequest not null"), 0u);
}

}  // namespace
