// The Moderation module's client role over a sender and a receiver engine in the state Work.

#include <gtest/gtest.h>

#include <functional>

#include "library/collaboration_protocol/modules/moderation_values.h"
#include "tests/library/collaboration_protocol/modules/module_session.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;
using jsonrpcpp::Json;
using wcptest::ModuleSession;

// GoogleTest builds a new fixture for each TEST_F, so request ids, records and log lines start
// afresh in each test. Within one test they carry on, and the helpers below rely on the difference
// between what session.clear() forgets and what it keeps.
class ModerationModuleTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against
    // engines that have not reached their working state.
    void SetUp() override { ASSERT_TRUE(session.ready()); }

    // Sends a request through the sender's module, lets the receiver see it, forgets it all and
    // returns its id.
    std::int32_t sent(const std::function<bool(wcp::ModerationModule&)>& send) {
        // This is an EXPECT because the ASSERT macros return without a value and do not compile in
        // a function that returns the id.
        EXPECT_TRUE(send(*session.senderModeration));
        // The id is taken from the JSON that went out and has to be read before the clear, which
        // empties the list of sent messages.
        const std::int32_t id = session.lastSenderSent().at("id");
        session.clear();
        return id;
    }

    // A request answered with the result; the sender's handler calls.
    std::vector<std::string> answered(const std::function<bool(wcp::ModerationModule&)>& send, const Json& result) {
        // The inner call finishes first, so the request is already sent and its traces cleared
        // when the answer arrives. The list of calls then holds only what this answer caused.
        session.answer(sent(send), result);
        return sender.calls;
    }

    // Members are initialised in the order of their declaration, so the session has to stand above
    // the reference that is bound to its recorder.
    ModuleSession session;
    wcptest::ModerationRecorder& sender = session.senderModerationHandler;
};

// Parameters are compared as whole JSON objects, so a surplus key fails the test just as a missing
// one does. That matters here because many rows are about keys that must be left out.
TEST_F(ModerationModuleTest, RequestsGoOutWithTheirExactParameters) {
    struct Case {
        const char* what;
        std::function<bool(wcp::ModerationModule&)> send;
        const char* method;
        Json params;
    };
    // In roleChange the second argument is the login type and the last one the role. Only role 1
    // looks at the login type: 1 sends the pin hash, 0 sends "none". Roles 0 and 2 send no
    // verification key, even with login type 2. In control the arguments after the three ids are
    // action, focus, position and permission: 9, 1, 4, 3 becomes lock, true, auto, "3". Action 11
    // and position 5 have no text and their keys are dropped, while focus 7 is still written as
    // "none".
    const Case cases[] = {
        {"open", [](auto& m) { return m.open(7); }, "Moderation.Open", {{"ClientID", "7"}}},
        {"start", [](auto& m) { return m.start(-7); }, "Moderation.Start", {{"ClientID", "-7"}}},
        {"list sync", [](auto& m) { return m.listSync(7); }, "Moderation.ListSync", {{"ClientID", "7"}}},
        {"moderator with password",
         [](auto& m) { return m.roleChange(7, 1, "typed", "pin-hash", 1); },
         "Moderation.RoleChange",
         {{"ClientID", "7"}, {"Role", "moderator"}, {"VerificationOfPinHash", "pin-hash"}}},
        {"moderator without password",
         [](auto& m) { return m.roleChange(7, 0, "typed", "pin-hash", 1); },
         "Moderation.RoleChange",
         {{"ClientID", "7"}, {"Role", "moderator"}, {"VerificationOfNone", "none"}}},
        {"attendee",
         [](auto& m) { return m.roleChange(7, 2, "typed", "pin-hash", 0); },
         "Moderation.RoleChange",
         {{"ClientID", "7"}, {"Role", "attendee"}}},
        {"presenter",
         [](auto& m) { return m.roleChange(7, 1, "typed", "pin-hash", 2); },
         "Moderation.RoleChange",
         {{"ClientID", "7"}, {"Role", "presenter"}}},
        {"control with every key",
         [](auto& m) { return m.control(7, 8, 9, 9, 1, 4, 3); },
         "Moderation.Control",
         {{"Action", "lock"},
          {"ClientID", "7"},
          {"Focus", "true"},
          {"Permission", "3"},
          {"Position", "auto"},
          {"PresenterID", "8"},
          {"SessionID", "9"}}},
        {"control without action and position",
         [](auto& m) { return m.control(7, 8, 9, 11, 7, 5, -4); },
         "Moderation.Control",
         {{"ClientID", "7"}, {"Focus", "none"}, {"Permission", "-4"}, {"PresenterID", "8"}, {"SessionID", "9"}}},
        {"control focus false",
         [](auto& m) { return m.control(7, 8, 9, 0, 0, 0, 0); },
         "Moderation.Control",
         {{"Action", "pause"},
          {"ClientID", "7"},
          {"Focus", "false"},
          {"Permission", "0"},
          {"Position", "0"},
          {"PresenterID", "8"},
          {"SessionID", "9"}}},
        {"password change",
         [](auto& m) { return m.passwordChange(7, 1, "old", "new"); },
         "Moderation.PasswordChange",
         {{"ClientID", "7"}, {"LoginType", "password"}, {"NewPassword", "new"}, {"Password", "old"}}},
        {"password removed",
         [](auto& m) { return m.passwordChange(7, 0, "old", "new"); },
         "Moderation.PasswordChange",
         {{"ClientID", "7"}, {"LoginType", "none"}, {"Password", "old"}}},
        {"other login type",
         [](auto& m) { return m.passwordChange(7, 5, "old", "new"); },
         "Moderation.PasswordChange",
         {{"ClientID", "7"}, {"Password", "old"}}},
    };
    for (const Case& c : cases) {
        // The check for exactly one sent message works only if the previous row's message is gone.
        session.clear();
        ASSERT_TRUE(c.send(*session.senderModeration)) << c.what;
        ASSERT_EQ(session.senderSent().size(), 1u) << c.what;
        EXPECT_EQ(session.lastSenderSent().at("method"), c.method) << c.what;
        EXPECT_EQ(session.lastSenderSent().at("params"), c.params) << c.what;
    }

    session.clear();
    // The count is taken before the notification, because the requests in the table above were
    // never answered here and zero cannot be assumed.
    const std::size_t pending = session.pair.sender.pendingRequestCount();
    ASSERT_TRUE(session.senderModeration->setupNotify(7, 9, 1, "v=0", ""));
    // The raw text is compared this time, which also shows that the message has no "id" member,
    // that an empty ICE is still written, and that type 1 becomes "screen".
    EXPECT_EQ(
        session.pair.senderChannel.sentMessages().back(),
        R"({"jsonrpc":"2.0","method":"Moderation.Setup","params":{"ClientID":"7","ICE":"","SDP":"v=0","SessionID":"9","Type":"screen"}})");
    // A JSON-RPC notification gets no answer, so it must not leave an entry among the pending
    // requests.
    EXPECT_EQ(session.pair.sender.pendingRequestCount(), pending);
}

TEST_F(ModerationModuleTest, RefusalsSendNothingAndTakeNoId) {
    wcp::ModerationModule& module = *session.senderModeration;
    // The call itself takes an id, so the next request should carry the one after it. If the call
    // returns 4, the open further down must go out as 5; a refused call that had used up an id
    // would push it to 6.
    const std::int32_t next = session.pair.sender.nextRequestId() + 1;
    // Roles run from 0 to 2, so 3 and -1 are just past either end.
    EXPECT_FALSE(module.roleChange(7, 1, "", "pin", 3));
    EXPECT_FALSE(module.roleChange(7, 1, "", "pin", -1));
    // Login type 2 is refused for a moderator only; the table in the previous test sends an
    // attendee with the same value.
    EXPECT_FALSE(module.roleChange(7, 2, "", "pin", 1));
    // Setup types run from 1 to 9. Both 0 and 10 are refused, and each logs the value it was
    // given.
    EXPECT_FALSE(module.setupNotify(7, 9, 0, "v=0", ""));
    EXPECT_FALSE(module.setupNotify(7, 9, 10, "v=0", ""));
    EXPECT_TRUE(session.senderSent().empty());
    wcptest::TestPlatform& log = session.pair.senderPlatform;
    EXPECT_EQ(log.countLines(wcp::LogLevel::Error, "ModerationModule::roleChange Can not request for role (3)."), 1u);
    EXPECT_EQ(log.countLines(wcp::LogLevel::Error, "ModerationModule::roleChange Can not request for role (-1)."), 1u);
    EXPECT_EQ(log.countLines(wcp::LogLevel::Error, "ModerationModule::roleChange Un-handle this loginType (2)."), 1u);
    EXPECT_EQ(log.countLines(wcp::LogLevel::Error, "ModerationModule::setupNotify not handle type, type = 0"), 1u);
    EXPECT_EQ(log.countLines(wcp::LogLevel::Error, "ModerationModule::setupNotify not handle type, type = 10"), 1u);
    ASSERT_TRUE(module.open(7));
    // This proves that none of the five refusals above took an id.
    EXPECT_EQ(session.lastSenderSent().at("id"), next);

    // In a server-role engine every request is refused (only roleChange says why); the setup
    // notification goes out from either role.
    wcp::ModerationModule& server = *session.receiverModeration;
    session.clear();
    EXPECT_FALSE(server.open(7));
    EXPECT_FALSE(server.start(7));
    EXPECT_FALSE(server.listSync(7));
    EXPECT_FALSE(server.roleChange(7, 1, "", "pin", 1));
    EXPECT_FALSE(server.control(7, 8, 9, 0, 0, 0, 0));
    EXPECT_FALSE(server.passwordChange(7, 1, "old", "new"));
    // The total is checked beside the exact text, so the five other refused calls are shown to log
    // no error at all.
    EXPECT_EQ(session.pair.receiverPlatform.countLines(wcp::LogLevel::Error), 1u);
    EXPECT_EQ(
        session.pair.receiverPlatform.countLines(wcp::LogLevel::Error, "This function only serves for the Client."),
        1u);
    EXPECT_TRUE(session.receiverSent().empty());
    EXPECT_TRUE(server.setupNotify(7, 9, 9, "", "{}"));
    // The notification reaches the sender's recorder only once the messages between the two
    // engines have been moved along.
    session.pump();
    ASSERT_EQ(sender.setups.size(), 1u);
    // Type 9 was sent and arrives as the video type, so the value survives its way through the
    // text form. The empty SDP does not stop the notification from being reported.
    EXPECT_EQ(sender.setups[0].type, wcp::ModerationSessionTypeVideo);
    EXPECT_EQ(sender.setups[0].ice, "{}");
}

TEST_F(ModerationModuleTest, SecretsNeverReachTheLog) {
    wcp::ModerationModule& module = *session.senderModeration;
    // All four secrets contain the same digits, so a single search of a log finds any of them,
    // whichever call let it through.
    ASSERT_TRUE(module.roleChange(7, 1, "typed-4711", "hash-4711", 1));
    ASSERT_TRUE(module.passwordChange(7, 1, "old-4711", "new-4711"));
    // The messages have to arrive before the search, otherwise the receiver's log would not yet
    // show how it treats incoming secrets.
    session.pump();
    for (wcptest::TestPlatform* platform : {&session.pair.senderPlatform, &session.pair.receiverPlatform}) {
        const std::string log = platform->logText();
        EXPECT_EQ(log.find("4711"), std::string::npos) << log;
    }
    // The masked form has to be present as well, since a log that recorded no messages would also
    // pass the search above. The key stays readable and only its value is replaced.
    EXPECT_EQ(session.pair.senderPlatform.countLines(wcp::LogLevel::Verbose, R"("VerificationOfPinHash":"********")"),
              1u);
    // Keys are written in alphabetical order, which is why NewPassword and Password stand side by
    // side and can be matched as one piece of text.
    EXPECT_EQ(session.pair.senderPlatform.countLines(wcp::LogLevel::Verbose,
                                                     R"("NewPassword":"********","Password":"********")"),
              1u);
    // The typed password itself is never sent.
    EXPECT_EQ(session.pair.senderChannel.sentMessages().front().find("typed"), std::string::npos);
}

TEST_F(ModerationModuleTest, EachAnswerMapsOnlyTheStatusTextsItKnows) {
    // The order of these texts is tied to the status lists below: position 2, "invalid_password",
    // is status 2 for a role change but 6 for an open. The capitalised "Success" and the empty
    // text check that nothing but an exact match counts.
    const std::vector<std::string> texts = {
        "success",           "reach_limit",        "invalid_password", "session_started",
        "client_disconnect", "unsupported_module", "Success",          ""};
    struct Answer {
        std::function<bool(wcp::ModerationModule&)> send;
        const char* call;
        std::vector<int> statuses;  // for each text above
    };
    // The value 6 stands for every text that the given kind of answer does not know.
    // "session_started", for instance, gives 3 for a role change and 6 in the other three rows.
    const Answer answers[] = {
        {[](auto& m) { return m.open(7); }, "openResponse", {0, 1, 6, 6, 6, 5, 6, 6}},
        {[](auto& m) { return m.roleChange(7, 0, "", "", 1); }, "roleChangeResponse", {0, 6, 2, 3, 6, 6, 6, 6}},
        {[](auto& m) { return m.control(7, 8, 9, 0, 0, 0, 0); }, "controlResponse", {0, 6, 6, 6, 4, 5, 6, 6}},
        {[](auto& m) { return m.passwordChange(7, 1, "a", "b"); }, "passwordChangeResponse", {0, 6, 2, 6, 6, 6, 6, 6}},
    };
    for (const Answer& a : answers) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::int32_t id = sent(a.send);
            // The answer names client "70" although the request was for 7, so the check below can
            // tell which of the two the record was filled from.
            session.answer(id, {{"ClientID", "70"}, {"Status", texts[i]}});
            ASSERT_EQ(sender.calls, std::vector<std::string>{a.call}) << texts[i];
            // Both numbers start at -1, which no row expects as a status, so a value that was
            // never filled in cannot pass as a match.
            int status = -1;
            std::string clientID;
            std::int32_t recordId = -1;
            // The kind of answer is recognised by which recorder list has an entry. Emptying the
            // list after reading is therefore required: session.clear() leaves these lists alone,
            // and a leftover open record would be picked again in the rounds for the other kinds.
            // Role and password changes share statusResponses and both end in the last branch.
            if (!sender.openResponses.empty()) {
                status = sender.openResponses.back().status;
                clientID = sender.openResponses.back().clientID;
                recordId = sender.openResponses.back().id;
                sender.openResponses.clear();
            } else if (!sender.controlResponses.empty()) {
                const wcp::ModerationControlResponseParm& record = sender.controlResponses.back();
                status = record.status;
                clientID = record.clientID;
                recordId = record.id;
                // The answer carries neither of these ids, so they have to come from the
                // remembered request, like the client id.
                EXPECT_EQ(record.presenterID, "8");
                EXPECT_EQ(record.sessionID, "9");
                sender.controlResponses.clear();
            } else {
                status = sender.statusResponses.back().status;
                clientID = sender.statusResponses.back().clientID;
                recordId = sender.statusResponses.back().id;
                sender.statusResponses.clear();
            }
            EXPECT_EQ(status, a.statuses[i]) << a.call << " " << texts[i];
            EXPECT_EQ(clientID, "7") << "the request's id, not the answer's";
            EXPECT_EQ(recordId, id);
        }
    }

    // Without "ClientID" in the result these answers are not reported.
    EXPECT_TRUE(answered([](auto& m) { return m.open(7); }, {{"Status", "success"}}).empty());
    // A null result and a plain text have no "ClientID" either and end the same way. An open
    // answer that has the key but lacks "Status" is treated differently: the malformed cases
    // further down expect an error line for it.
    EXPECT_TRUE(answered([](auto& m) { return m.control(7, 8, 9, 0, 0, 0, 0); }, nullptr).empty());
    EXPECT_TRUE(answered([](auto& m) { return m.passwordChange(7, 0, "a", ""); }, "success").empty());
}

TEST_F(ModerationModuleTest, StartStopAndCloseAnswersBecomeRecords) {
    struct Start {
        Json result;
        int loginType;
        std::uint64_t length;
    };
    // The length is read only when the login type is exactly "password", so the text "not read"
    // does no harm beside "PASSWORD". A fraction is cut off, 6.9 giving 6. The value
    // 18446744073709551615 is the largest that fits in 64 unsigned bits and would be lost on the
    // way through a signed integer or a double.
    const Start starts[] = {
        {{{"LoginType", "password"}, {"PasswordLength", 6}}, 1, 6},
        {{{"LoginType", "password"}, {"PasswordLength", 6.9}}, 1, 6},
        {{{"LoginType", "password"}, {"PasswordLength", 18446744073709551615ULL}}, 1, 18446744073709551615ULL},
        {{{"LoginType", "PASSWORD"}, {"PasswordLength", "not read"}}, 0, 0},
        {{{"LoginType", "none"}}, 0, 0},
    };
    for (const Start& s : starts) {
        // Each round clears the list of calls before answering, so one entry here means one report
        // for this answer. The start records themselves pile up, and for that reason the checks
        // below use back().
        EXPECT_EQ(answered([](auto& m) { return m.start(7); }, s.result), std::vector<std::string>{"startResponse"});
        // None of the results holds a client id, so the "7" comes from the request.
        EXPECT_EQ(sender.startResponses.back().clientID, "7");
        EXPECT_EQ(sender.startResponses.back().loginType, s.loginType) << s.result;
        EXPECT_EQ(sender.startResponses.back().passwordLength, s.length) << s.result;
    }

    // Only the exact text "OK" counts as success. Lower case or a trailing space is still a valid
    // answer, reported with ok set to false.
    for (const auto& [result, ok] :
         std::vector<std::pair<std::string, bool>>{{"OK", true}, {"ok", false}, {"OK ", false}}) {
        // No operation sends "Moderation.Stop"; its answer is handled all the same.
        const std::int32_t id = session.senderRequests("Moderation.Stop", {{"ClientID", "7"}});
        // This removes the traces of the request just sent, so the single call expected below is
        // the one caused by the answer.
        session.clear();
        session.answer(id, result);
        ASSERT_EQ(sender.calls, std::vector<std::string>{"stopResponse"});
        EXPECT_EQ(sender.stopResponses.back().ok, ok) << result;
        EXPECT_EQ(sender.stopResponses.back().clientID, "7");
    }

    const std::int32_t id = session.senderRequests("Moderation.Close", {{"ClientID", "7"}});
    session.clear();
    session.answer(id, {{"ClientID", "71"}});
    ASSERT_EQ(sender.closeResponses.size(), 1u);
    // Unlike the start and stop records, the close record takes the client id from the answer: 71,
    // although the request said 7.
    EXPECT_EQ(sender.closeResponses[0].clientID, "71");
    EXPECT_EQ(sender.closeResponses[0].id, id);
}

TEST_F(ModerationModuleTest, ParticipantListsKeepTheirOrderAndDefaults) {
    // The first client has three sessions that are read in different ways: one with every key, one
    // with only the required keys, and one whose texts are partly unknown. The second client has
    // an empty session list, which is valid, while a client without the key is malformed.
    const Json clients = Json::array({{{"ClientID", "1"},
                                       {"ClientName", "Ann"},
                                       {"Sessions",
                                        {{{"Audio", "mute"},
                                          {"Focus", "true"},
                                          {"Position", "2"},
                                          {"SessionID", "11"},
                                          {"SessionType", "window"},
                                          {"State", "playing"}},
                                         {{"SessionID", "12"}, {"SessionType", "none"}, {"State", "online"}},
                                         {{"Audio", "unmute"},
                                          {"Focus", "TRUE"},
                                          {"Position", "left"},
                                          {"SessionID", "13"},
                                          {"SessionType", "tape"},
                                          {"State", "rewinding"}}}}},
                                      {{"ClientID", "2"}, {"ClientName", "Bo"}, {"Sessions", Json::array()}}});

    session.answer(sent([](auto& m) { return m.listSync(7); }), {{"Clients", clients}});
    ASSERT_EQ(sender.listSyncResponses.size(), 1u);
    // This refers into the recorder's list, which the second answer at the end of the test makes
    // longer. It must not be used after that point, because the growth may move the records.
    const std::vector<wcp::ModerationClientInfo>& synced = sender.listSyncResponses[0].clients;
    // The size is asserted rather than expected, since the lines below index into the list.
    ASSERT_EQ(synced.size(), 2u);
    EXPECT_EQ(synced[0].clientID, "1");
    EXPECT_EQ(synced[0].clientName, "Ann");
    EXPECT_EQ(synced[1].clientName, "Bo");
    EXPECT_TRUE(synced[1].sessions.empty());
    ASSERT_EQ(synced[0].sessions.size(), 3u);
    const wcp::ModerationSessionInfo& full = synced[0].sessions[0];
    EXPECT_EQ(full.sessionID, "11");
    EXPECT_EQ(full.sessionType, wcp::ModerationSessionTypeWindow);
    EXPECT_EQ(full.state, wcp::ModerationSessionStatePlaying);
    EXPECT_EQ(full.audio, wcp::ModerationAudioMuted);
    EXPECT_EQ(full.focus, wcp::ModerationFocusTrue);
    EXPECT_EQ(full.position, wcp::ModerationPosition2);
    // Missing keys have their own defaults: a sync answer without "Audio" counts as muted, while
    // focus and position become none.
    const wcp::ModerationSessionInfo& bare = synced[0].sessions[1];
    EXPECT_EQ(bare.sessionType, wcp::ModerationSessionTypeNone);
    EXPECT_EQ(bare.audio, wcp::ModerationAudioMuted);
    EXPECT_EQ(bare.focus, wcp::ModerationFocusNone);
    EXPECT_EQ(bare.position, wcp::ModerationPositionNone);
    // An unknown text does not drop the entry or the list. Each field falls back on its own:
    // "tape" and "rewinding" become unknown, "TRUE" is no focus because case matters, and "left"
    // becomes the automatic position.
    const wcp::ModerationSessionInfo& odd = synced[0].sessions[2];
    EXPECT_EQ(odd.sessionType, wcp::ModerationSessionTypeUnknown);
    EXPECT_EQ(odd.state, wcp::ModerationSessionStateUnknown);
    EXPECT_EQ(odd.audio, wcp::ModerationAudioNotMuted);
    EXPECT_EQ(odd.focus, wcp::ModerationFocusNone);
    EXPECT_EQ(odd.position, wcp::ModerationPositionAuto);
    // Only "tape" is counted, because a sync answer accepts "none" as a session type.
    EXPECT_EQ(session.pair.senderPlatform.countLines(
                  wcp::LogLevel::Error, "ModerationModule::jsonResponseMessageHandler not support session type"),
              1u);
    EXPECT_EQ(session.pair.senderPlatform.countLines(
                  wcp::LogLevel::Error, "ModerationModule::jsonResponseMessageHandler not support session state"),
              1u);

    // The same list as a notification: no "none" type, and an absent "Audio" is not given.
    session.clear();
    session.receiverNotifies("Moderation.ListNotify", {{"Clients", clients}});
    ASSERT_EQ(sender.listNotifies.size(), 1u);
    const std::vector<wcp::ModerationClientInfo>& notified = sender.listNotifies[0].clients;
    ASSERT_EQ(notified.size(), 2u);
    // The same "none" that was accepted in the answer is an unknown type in a notification.
    EXPECT_EQ(notified[0].sessions[1].sessionType, wcp::ModerationSessionTypeUnknown);
    EXPECT_EQ(notified[0].sessions[1].audio, wcp::ModerationAudioNotGiven);
    EXPECT_EQ(notified[0].sessions[0].audio, wcp::ModerationAudioMuted);
    // Here both "none" and "tape" are unsupported, hence two lines where the answer gave one.
    EXPECT_EQ(session.pair.senderPlatform.countLines(wcp::LogLevel::Error,
                                                     "jsonNotificationMessageHandler not support session type"),
              2u);

    // An empty list is reported like any other.
    session.clear();
    session.answer(sent([](auto& m) { return m.listSync(7); }), {{"Clients", Json::array()}});
    // The count is two because session.clear() forgets the list of calls but keeps the records, so
    // the first sync answer is still at index 0.
    ASSERT_EQ(sender.listSyncResponses.size(), 2u);
    EXPECT_TRUE(sender.listSyncResponses[1].clients.empty());
}

TEST_F(ModerationModuleTest, NotificationsReachTheHandlerAsRecords) {
    // ICE is left out on purpose: the notification is still accepted and the field is reported as
    // an empty text.
    session.receiverNotifies("Moderation.Setup",
                             {{"ClientID", "7"}, {"SDP", "v=0"}, {"SessionID", "9"}, {"Type", "screen"}});
    ASSERT_EQ(sender.setups.size(), 1u);
    EXPECT_EQ(sender.setups[0].sdp, "v=0");
    EXPECT_EQ(sender.setups[0].ice, "");
    EXPECT_EQ(sender.setups[0].sessionID, "9");
    EXPECT_EQ(sender.setups[0].type, wcp::ModerationSessionTypeScreen);

    session.receiverNotifies("Moderation.RoleNotify",
                             {{"ClientID", "7"}, {"ModeratorName", "Ann"}, {"Role", "moderator"}});
    session.receiverNotifies("Moderation.RoleNotify", {{"ClientID", "7"}, {"Role", "chair"}});
    ASSERT_EQ(sender.roleNotifies.size(), 2u);
    // The second notification has an unknown role and no moderator name. It is reported all the
    // same, with the unknown role and an empty name, and the text that was not understood can be
    // found in the verbose log.
    EXPECT_EQ(sender.roleNotifies[0].role, wcp::ModerationRoleModerator);
    EXPECT_EQ(sender.roleNotifies[0].moderatorName, "Ann");
    EXPECT_EQ(sender.roleNotifies[1].role, wcp::ModerationRoleUnknown);
    EXPECT_EQ(sender.roleNotifies[1].moderatorName, "");
    EXPECT_EQ(session.pair.senderPlatform.countLines(wcp::LogLevel::Verbose,
                                                     "ModerationModule::jsonNotificationMessageHandler rolestr=chair"),
              1u);

    struct Control {
        Json params;
        int action;
        int permission;
    };
    // Only stop, disconnect, lock and unlock keep their own number here. "pause", though a valid
    // action elsewhere, gives 11, and so does a missing action. A missing permission is 0.
    // Otherwise its leading number is read, so "  42abc" gives 42. The lowest 32-bit value is
    // written as -2147483647 - 1 because 2147483648 does not fit in an int before the minus sign
    // is applied.
    const Control controls[] = {
        {{{"Action", "stop"}, {"ClientID", "7"}, {"Permission", "3"}}, 5, 3},
        {{{"Action", "disconnect"}, {"ClientID", "7"}}, 6, 0},
        {{{"Action", "lock"}, {"ClientID", "7"}, {"Permission", "  42abc"}}, 9, 42},
        {{{"Action", "unlock"}, {"ClientID", "7"}, {"Permission", "-2147483648"}}, 10, -2147483647 - 1},
        {{{"Action", "pause"}, {"ClientID", "7"}}, 11, 0},
        {{{"ClientID", "7"}}, 11, 0},
    };
    for (const Control& c : controls) {
        session.clear();
        session.receiverNotifies("Moderation.RequestControl", c.params);
        // The whole list is compared, so a second report or one of another kind would fail too.
        ASSERT_EQ(sender.calls, std::vector<std::string>{"requestControlNotification"}) << c.params;
        EXPECT_EQ(sender.requestControls.back().action, c.action) << c.params;
        EXPECT_EQ(sender.requestControls.back().permission, c.permission) << c.params;
    }

    session.clear();
    // The length is a JSON number here, and when it is missing the change is still reported, with
    // length 0.
    session.receiverNotifies("Moderation.PasswordChange", {{"ClientID", "7"}, {"PasswordLength", 8}});
    session.receiverNotifies("Moderation.PasswordChange", {{"ClientID", "7"}});
    ASSERT_EQ(sender.passwordChanges.size(), 2u);
    EXPECT_EQ(sender.passwordChanges[0].passwordLength, 8u);
    EXPECT_EQ(sender.passwordChanges[1].passwordLength, 0u);
    EXPECT_EQ(sender.passwordChanges[0].clientID, "7");

    // Incomplete notifications of these kinds go unreported without an error.
    session.clear();
    session.receiverNotifies("Moderation.RoleNotify", {{"ClientID", "7"}});
    session.receiverNotifies("Moderation.RequestControl", {{"Action", "stop"}});
    session.receiverNotifies("Moderation.PasswordChange", {{"PasswordLength", 8}});
    session.receiverNotifies("Moderation.Whatever", {{"ClientID", "7"}});
    EXPECT_TRUE(sender.calls.empty());
    // The total has to be checked before the setup notifications that follow, since each of them
    // adds an error line.
    EXPECT_EQ(session.pair.senderPlatform.countLines(wcp::LogLevel::Error), 0u);

    // A setup notification that cannot be used is refused aloud.
    session.receiverNotifies("Moderation.Setup", {{"ClientID", "7"}, {"SDP", "v=0"}, {"SessionID", "9"}});
    // This one has neither an SDP nor a usable type, since "none" cannot be set up; the one before
    // it has no type at all. Neither is reported, and together they leave the two different error
    // lines checked below.
    session.receiverNotifies("Moderation.Setup", {{"ClientID", "7"}, {"SessionID", "9"}, {"Type", "none"}});
    EXPECT_TRUE(sender.calls.empty());
    EXPECT_EQ(session.pair.senderPlatform.countLines(
                  wcp::LogLevel::Error, "ModerationModule::jsonNotificationMessageHandler Invalid notification."),
              1u);
    EXPECT_EQ(
        session.pair.senderPlatform.countLines(
            wcp::LogLevel::Error, "ModerationModule::jsonNotificationMessageHandler Can't find the parameter of type."),
        1u);
}

TEST_F(ModerationModuleTest, WithoutAHandlerMessagesAreReadAndDropped) {
    // With the handler gone, one answer and one notification are passed through, so both reading
    // paths have to cope with a null handler.
    session.senderModeration->setModuleFunctionHandler(nullptr);
    session.answer(sent([](auto& m) { return m.open(7); }), {{"ClientID", "7"}, {"Status", "success"}});
    session.receiverNotifies("Moderation.RoleNotify",
                             {{"ClientID", "7"}, {"ModeratorName", "Ann"}, {"Role", "moderator"}});
    EXPECT_TRUE(sender.calls.empty());
    // The name in the log shows that the notification was read in full before it was dropped for
    // want of a handler.
    EXPECT_EQ(session.pair.senderPlatform.countLines(wcp::LogLevel::Verbose, "moderator_name=Ann"), 1u);
    EXPECT_EQ(session.pair.senderPlatform.countLines(wcp::LogLevel::Error), 0u);
}

TEST_F(ModerationModuleTest, MalformedAnswersAndNotificationsAreDroppedWhole) {
    struct Case {
        const char* what;
        std::function<void(ModuleSession&)> inject;
    };
    // The returned function runs much later, inside the loop, so the request and the result are
    // captured by value. Capturing the parameters by reference would leave it with dangling
    // references.
    auto answerTo = [](std::function<bool(wcp::ModerationModule&)> send, Json result) {
        return [send, result](ModuleSession& s) {
            send(*s.senderModeration);
            const std::int32_t id = s.lastSenderSent().at("id");
            s.clear();
            s.answer(id, result);
        };
    };
    // The method is kept as a plain pointer, which is valid because each call passes a string
    // literal, and those live as long as the program.
    auto notify = [](const char* method, Json params) {
        return [method, params](ModuleSession& s) { s.receiverNotifies(method, params); };
    };
    auto listSync = [](wcp::ModerationModule& m) { return m.listSync(7); };
    auto start = [](wcp::ModerationModule& m) { return m.start(7); };
    // This is the smallest session entry that is accepted. Each variant below changes or removes
    // one key, so a rejection can have no other cause.
    const Json session1 = {{"SessionID", "11"}, {"SessionType", "screen"}, {"State", "online"}};
    // The list around the entry is complete and well formed, which leaves the entry itself as the
    // only possible fault.
    auto clientWith = [&](Json sessionEntry) {
        return Json{{"Clients", {{{"ClientID", "1"}, {"ClientName", "Ann"}, {"Sessions", {sessionEntry}}}}}};
    };
    Json focusBoolean = session1;
    // Focus travels as the text "true", so a JSON boolean has the wrong type and spoils the
    // message, whereas an unknown text would only have fallen back to a default.
    focusBoolean["Focus"] = true;
    Json audioNumber = session1;
    audioNumber["Audio"] = 1;
    Json withoutState = session1;
    withoutState.erase("State");
    // The values sit close to accepted ones. A negative length, or 1e30, does not fit an unsigned
    // 64-bit number, while 6.9 is accepted in the start test. The permission "2147483648" is one
    // above the 32-bit maximum of 2147483647, and "all" has no leading number to read. One bad
    // session entry is enough to drop the whole list, including the client around it.
    const Case cases[] = {
        {"open status missing", answerTo([](auto& m) { return m.open(7); }, {{"ClientID", "7"}})},
        {"open status number", answerTo([](auto& m) { return m.open(7); }, {{"ClientID", "7"}, {"Status", 0}})},
        {"start without login type", answerTo(start, {{"PasswordLength", 6}})},
        {"start result null", answerTo(start, nullptr)},
        {"password length missing", answerTo(start, {{"LoginType", "password"}})},
        {"password length text", answerTo(start, {{"LoginType", "password"}, {"PasswordLength", "6"}})},
        {"password length negative", answerTo(start, {{"LoginType", "password"}, {"PasswordLength", -1}})},
        {"password length beyond 64 bits", answerTo(start, {{"LoginType", "password"}, {"PasswordLength", 1e30}})},
        {"password length boolean", answerTo(start, {{"LoginType", "password"}, {"PasswordLength", true}})},
        {"list without clients", answerTo(listSync, Json::object())},
        {"clients as object", answerTo(listSync, {{"Clients", {{"ClientID", "1"}}}})},
        {"client entry as text", answerTo(listSync, {{"Clients", {"Ann"}}})},
        {"client without sessions", answerTo(listSync, {{"Clients", {{{"ClientID", "1"}, {"ClientName", "Ann"}}}}})},
        {"focus as boolean", answerTo(listSync, clientWith(focusBoolean))},
        {"audio as number", answerTo(listSync, clientWith(audioNumber))},
        {"session without state", answerTo(listSync, clientWith(withoutState))},
        {"notified list missing", notify("Moderation.ListNotify", Json::object())},
        {"numeric role", notify("Moderation.RoleNotify", {{"ClientID", "7"}, {"Role", 1}})},
        {"numeric sdp",
         notify("Moderation.Setup", {{"ClientID", "7"}, {"SDP", 0}, {"SessionID", "9"}, {"Type", "screen"}})},
        {"permission without number", notify("Moderation.RequestControl", {{"ClientID", "7"}, {"Permission", "all"}})},
        {"permission past 32 bits",
         notify("Moderation.RequestControl", {{"ClientID", "7"}, {"Permission", "2147483648"}})},
        {"permission as number", notify("Moderation.RequestControl", {{"ClientID", "7"}, {"Permission", 3}})},
        {"notified length as text", notify("Moderation.PasswordChange", {{"ClientID", "7"}, {"PasswordLength", "8"}})},
    };
    for (const Case& c : cases) {
        // A new session for each row keeps the counts below at exactly one; in a shared log the
        // errors would add up from row to row.
        ModuleSession fresh;
        ASSERT_TRUE(fresh.ready());
        c.inject(fresh);
        // This covers the handlers of the whole session, so a broken message must not turn up at
        // another module either.
        EXPECT_EQ(fresh.handlerCallCount(), 0u) << c.what;
        EXPECT_EQ(fresh.pair.senderPlatform.countLines(wcp::LogLevel::Error, "ModerationModule::"), 1u) << c.what;
        EXPECT_EQ(fresh.pair.senderPlatform.countLines(wcp::LogLevel::Error, "dropped a malformed message"), 1u)
            << c.what;
    }

    // No operation sends a stop request; a result that is no text is malformed all the same.
    const std::int32_t id = session.senderRequests("Moderation.Stop", {{"ClientID", "7"}});
    session.clear();
    // An object is malformed here, while a text other than "OK" is a regular answer that is
    // reported as not ok.
    session.answer(id, {{"ok", true}});
    EXPECT_TRUE(sender.calls.empty());
    EXPECT_EQ(session.pair.senderPlatform.countLines(wcp::LogLevel::Error, "dropped a malformed message"), 1u);
}

// These checks call the conversion functions directly, without engines. The numbers are spelled
// out in the tables so that renumbering an enumeration, which would change what goes over the
// wire, fails here.
TEST(ModerationValues, EveryEnumerationIsWrittenAndReadByItsText) {
    const std::vector<std::string> roles = {"attendee", "moderator", "presenter"};
    for (int role = 0; role < 3; ++role) {
        // The text comes back through a pointer that is null for a value without a text, so it may
        // be dereferenced only for values inside the range, here 0 to 2.
        EXPECT_EQ(*wcp::moderationRoleText(role), roles[role]);
        EXPECT_EQ(wcp::readModerationRole(roles[role]), role);
    }
    EXPECT_EQ(wcp::moderationRoleText(3), nullptr);
    EXPECT_EQ(wcp::readModerationRole("Moderator"), wcp::ModerationRoleUnknown);

    struct Action {
        int value;
        const char* text;
        int requested;  // as "Moderation.RequestControl" reads the text
    };
    // The last column differs from the first wherever a requested action is not supported: "mute"
    // is read as 2 in general but as 11 in a control request. Only 5, 6, 9 and 10 are the same in
    // both.
    const Action actions[] = {
        {0, "pause", 11},     {1, "resume", 11}, {2, "mute", 11},      {3, "unmute", 11},
        {4, "start", 11},     {5, "stop", 5},    {6, "disconnect", 6}, {7, "disconnectall", 11},
        {8, "thumbnail", 11}, {9, "lock", 9},    {10, "unlock", 10},
    };
    for (const Action& a : actions) {
        EXPECT_EQ(*wcp::moderationActionText(a.value), a.text);
        EXPECT_EQ(wcp::readModerationAction(a.text), a.value);
        EXPECT_EQ(wcp::readModerationRequestedAction(a.text), a.requested) << a.text;
    }
    for (int action : {-1, 11, 12}) {
        EXPECT_EQ(wcp::moderationActionText(action), nullptr) << action;
    }
    // Near misses such as "lockall" or "Lock" must not be taken for "lock", so neither a longer
    // word nor another case may match.
    for (const char* text : {"lockall", "unlockall", "Lock", ""}) {
        EXPECT_EQ(wcp::readModerationAction(text), wcp::ModerationActionNone) << text;
    }

    // Focus has no null result. Every value except 0 and 1 in this table is written as "none",
    // which is why a control request can send the key at all times while action and position may
    // be left out.
    const std::vector<std::pair<int, std::string>> focusWritten = {
        {0, "false"}, {1, "true"}, {2, "none"}, {-1, "none"}, {7, "none"}};
    for (const auto& [value, text] : focusWritten) {
        EXPECT_EQ(wcp::moderationFocusText(value), text) << value;
    }
    const std::vector<std::pair<std::string, int>> focusRead = {{"false", 0}, {"true", 1}, {"none", 2}, {"TRUE", 2}};
    for (const auto& [text, value] : focusRead) {
        EXPECT_EQ(wcp::readModerationFocus(text), value) << text;
    }

    struct Position {
        const char* text;
        int entry;    // in a session entry
        int control;  // in a server-side control request
    };
    // The two readers agree on the five known texts and differ on the rest: "left" is 4, the
    // automatic position, in a session entry, but 5 in a control request. The text "4" is unknown
    // as well, since value 4 is written "auto".
    const Position positions[] = {
        {"0", 0, 0}, {"1", 1, 1}, {"2", 2, 2}, {"3", 3, 3}, {"auto", 4, 4}, {"left", 4, 5}, {"4", 4, 5},
    };
    for (const Position& p : positions) {
        EXPECT_EQ(wcp::readModerationEntryPosition(p.text), p.entry) << p.text;
        EXPECT_EQ(wcp::readModerationPosition(p.text), p.control) << p.text;
    }
    // This uses the position as an index into the table, so the first five rows have to stay in
    // the order of their values.
    for (int position = 0; position <= 4; ++position) {
        EXPECT_EQ(*wcp::moderationPositionText(position), positions[position].text);
    }
    // Having no text for 5 is what makes a control request with that position go out without the
    // key.
    EXPECT_EQ(wcp::moderationPositionText(5), nullptr);

    // The index is the value of the type. "none" only fills place 0 to keep the others aligned,
    // and the loop starts at 1 because that type has no written form.
    const std::vector<std::string> types = {"none", "screen", "window", "media",   "file",
                                            "text", "camera", "binary", "any2any", "video"};
    for (int type = 1; type <= 9; ++type) {
        EXPECT_EQ(*wcp::moderationSessionTypeText(type), types[type]);
        EXPECT_EQ(wcp::readModerationSessionType(types[type], false), type);
        EXPECT_EQ(wcp::readModerationSessionType(types[type], true), type);
    }
    EXPECT_EQ(wcp::moderationSessionTypeText(0), nullptr);
    EXPECT_EQ(wcp::moderationSessionTypeText(10), nullptr);
    // The flag decides only whether "none" is accepted. With true it is a type of its own, as in a
    // sync answer; with false it is unknown, as in a list notification. The nine other texts read
    // the same either way.
    EXPECT_EQ(wcp::readModerationSessionType("none", true), wcp::ModerationSessionTypeNone);
    EXPECT_EQ(wcp::readModerationSessionType("none", false), wcp::ModerationSessionTypeUnknown);

    const std::vector<std::pair<std::string, int>> states = {
        {"online", 0}, {"playing", 1}, {"paused", 2}, {"stopped", -1}};
    for (const auto& [text, value] : states) {
        EXPECT_EQ(wcp::readModerationSessionState(text), value) << text;
    }
    // Anything other than the exact "mute" counts as not muted, even the empty text. A missing key
    // never gets this far with that meaning: the list test expects muted or not given for it.
    const std::vector<std::pair<std::string, int>> audio = {{"mute", 1}, {"unmute", 0}, {"Mute", 0}, {"", 0}};
    for (const auto& [text, value] : audio) {
        EXPECT_EQ(wcp::readModerationAudio(text), value) << text;
    }
    // The two readers lean in opposite directions on unknown texts. The start answer takes only
    // "password" as 1, the other takes only "none" as 0, so "PASSWORD" and the empty text give 0
    // and 1.
    const std::vector<std::tuple<std::string, int, int>> loginTypes = {
        {"password", 1, 1}, {"none", 0, 0}, {"PASSWORD", 0, 1}, {"", 0, 1}};
    for (const auto& [text, start, requested] : loginTypes) {
        EXPECT_EQ(wcp::readModerationStartLoginType(text), start) << text;
        EXPECT_EQ(wcp::readModerationRequestedLoginType(text), requested) << text;
    }
}

}  // namespace
