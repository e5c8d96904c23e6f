// The session state machine's rows, the records its client actions build, and its refusals.

#include <gtest/gtest.h>

#include "library/collaboration_protocol/state_machine.h"
#include "tests/library/collaboration_protocol/harness/harness.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;
namespace State = wcp::SessionState;
namespace Event = wcp::SessionEvent;
using jsonrpcpp::Json;
using wcptest::makeResponse;
using wcptest::SingleEngine;

constexpr int kClient = wcp::Protocol::RoleClient;
constexpr int kServer = wcp::Protocol::RoleServer;

// An event without a row is not an error. setEvent returns true, but the state, the handlers and
// the channel stay untouched, in both roles.
TEST(StateMachine, EventsWithoutARowAreIgnored) {
    struct Case {
        std::int32_t state;
        std::int32_t event;
    };
    for (int role : {kClient, kServer}) {
        for (const Case c : {Case{State::ConnectionInit, Event::Init}, Case{State::Work, Event::Accept},
                             Case{State::Work, Event::Success}, Case{State::End, Event::Failure},
                             Case{State::End, Event::Disconnect}, Case{State::AuthenticationSync, Event::Reject}}) {
            SingleEngine engine(role);
            ASSERT_TRUE(engine.start());
            engine.moveTo(c.state);
            engine.clear();
            // A real message is passed along, so it is the missing row that keeps the event from
            // having an effect and not a missing answer.
            EXPECT_TRUE(engine.protocol.setEvent(c.event, makeResponse(0, {{"ClientID", "1"}})));
            EXPECT_EQ(engine.protocol.getState(), c.state) << "role " << role << " event " << c.event;
            EXPECT_TRUE(engine.handlers.calls.empty());
            EXPECT_TRUE(engine.channel.sentMessages().empty());
        }
    }
}

// Each failure ends the session in Disconnect; the client closes the channel on every one, the
// server on all but a failure in Connect.
TEST(StateMachine, FailuresEndTheSessionAndCloseTheChannel) {
    // Only the server's behaviour needs a column, because the client closes the channel in every
    // one of these states.
    struct Case {
        std::int32_t state;
        bool serverCloses;
    };
    for (const Case c : {Case{State::ConnectionInit, true}, Case{State::AuthenticationOpen, true},
                         Case{State::Connect, false}, Case{State::Work, true}}) {
        for (int role : {kClient, kServer}) {
            SingleEngine engine(role);
            ASSERT_TRUE(engine.start());
            engine.moveTo(c.state);
            engine.clear();
            // A null message is enough for these failure rows, in contrast to the actions further
            // down that have to read a member.
            EXPECT_TRUE(engine.protocol.setEvent(Event::Failure, nullptr));
            EXPECT_EQ(engine.protocol.getState(), State::Disconnect);
            const bool closes = role == kClient || c.serverCloses;
            const auto& calls = engine.handlers.calls;
            // Counting the calls, instead of just looking for one, also catches a channel that is
            // closed twice.
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "closeChannel"), closes ? 1 : 0)
                << "role " << role << " state " << c.state;
            // Disconnect is not the last state. One more Success event takes the session to End,
            // whether or not the channel was closed before.
            engine.protocol.setEvent(Event::Success, nullptr);
            EXPECT_EQ(engine.protocol.getState(), State::End);
        }
    }
}

// What the client's AuthenticationOpen actions hand to the authentication handler.
TEST(StateMachine, ClientOpenActionsReadTheLoginTypesAndLength) {
    // The fields from loginTypes to needs are what the handler's record must contain; next is the
    // state after the event.
    struct Case {
        std::int32_t event;
        Json result;
        std::vector<std::int32_t> loginTypes;
        std::int64_t passwordLength;
        bool needs;
        std::int32_t next;
    };
    // The names none, password and token become 0, 1 and 2, and unknown names are dropped. The
    // list is split at commas without trimming, so "password, token" yields only 1.
    // NeedAuthentication leaves out none, and NoneAuthentication ignores the answer and reports
    // type 0 with length 0. A missing length counts as 0, 6.9 is cut to 6 and true becomes 1.
    const Case cases[] = {
        {Event::NeedAuthentication,
         {{"LoginType", "password,token"}, {"PasswordLength", 4}},
         {1, 2},
         4,
         true,
         State::AuthenticationSync},
        {Event::NeedAuthentication, {{"LoginType", "password, token"}}, {1}, 0, true, State::AuthenticationSync},
        {Event::NeedAuthentication,
         {{"LoginType", "none,password"}, {"PasswordLength", 6.9}},
         {1},
         6,
         true,
         State::AuthenticationSync},
        {Event::NeedAuthentication, {{"PasswordLength", true}}, {}, 1, true, State::AuthenticationSync},
        {Event::NoneAuthentication,
         {{"LoginType", "password"}, {"PasswordLength", 4}},
         {0},
         0,
         false,
         State::AuthenticationVerify},
        {Event::Failure, {{"LoginType", "none,password,token,other"}}, {0, 1, 2}, 0, false, State::Disconnect},
    };
    for (const Case& c : cases) {
        SingleEngine engine(kClient);
        ASSERT_TRUE(engine.start());
        engine.moveTo(State::AuthenticationOpen);
        EXPECT_TRUE(engine.protocol.setEvent(c.event, makeResponse(0, c.result))) << c.result;
        // Asserted rather than expected, because the next line reads the first record. Each event
        // must hand over exactly one.
        ASSERT_EQ(engine.handlers.openResponses.size(), 1u) << c.result;
        const auto& record = engine.handlers.openResponses[0];
        EXPECT_EQ(record.loginTypes, c.loginTypes) << c.result;
        EXPECT_EQ(record.passwordLength, c.passwordLength) << c.result;
        EXPECT_EQ(record.needAuthentication, c.needs) << c.result;
        EXPECT_EQ(engine.protocol.getState(), c.next) << c.result;
    }
}

// Actions that need a member fail: they log, call nothing and leave the state.
TEST(StateMachine, ClientActionsRefuseAnswersTheyCannotRead) {
    struct Case {
        std::int32_t state;
        std::int32_t event;
        Json result;  // null: no message
        const char* logged;
    };
    // A missing member and an unreadable one are logged differently: no ClientID gives "Can't
    // find", while the number 5 in its place gives "invalid", since a string is needed. A wrong
    // optional member is enough to refuse the whole answer, as with IsAccept "yes". The length "4"
    // is refused for being a string, and 1e300 because it does not fit a 64-bit integer.
    const Case cases[] = {
        {State::Connect,
         Event::Accept,
         {{"IsAccept", true}},
         "clientAction_Connect_Accept Can't find the ClientID in the JSON message.\n"},
        {State::Connect, Event::Accept, nullptr, "clientAction_Connect_Accept The JSON message was invalid.\n"},
        {State::Connect,
         Event::Accept,
         {{"ClientID", 5}},
         "clientAction_Connect_Accept The JSON message was invalid.\n"},
        {State::Connect,
         Event::Accept,
         {{"ClientID", "5"}, {"IsAccept", "yes"}},
         "clientAction_Connect_Accept The JSON message was invalid.\n"},
        {State::Connect, Event::Reject, nullptr, "clientAction_Connect_Reject The JSON message was invalid.\n"},
        {State::AuthenticationSync, Event::Success, Json::object(),
         "clientAction_AuthenticationSync_Success Can't find the ResponseOfClient in the JSON message.\n"},
        {State::AuthenticationVerify,
         Event::Success,
         {{"Other", "x"}},
         "clientAction_AuthenticationVerify_Success Can't find the "
         "VerificationOfNone/VerificationOfServer/VerificationOfPingResult in the JSON message.\n"},
        {State::AuthenticationVerify,
         Event::Success,
         {{"VerificationOfNone", 1}},
         "clientAction_AuthenticationVerify_Success The JSON message was invalid.\n"},
        {State::AuthenticationOpen,
         Event::NeedAuthentication,
         {{"LoginType", "password"}, {"PasswordLength", "4"}},
         "clientAction_AuthenticationOpen_NeedAuthentication The JSON message was invalid.\n"},
        {State::AuthenticationOpen,
         Event::NeedAuthentication,
         {{"LoginType", "password"}, {"PasswordLength", 1e300}},
         "clientAction_AuthenticationOpen_NeedAuthentication The JSON message was invalid.\n"},
        {State::Work, Event::Disconnect, 5, "clientAction_Work_Disconnect The JSON message was invalid.\n"},
    };
    for (const Case& c : cases) {
        SingleEngine engine(kClient);
        ASSERT_TRUE(engine.start());
        engine.moveTo(c.state);
        engine.clear();
        // A null Json stands for no message at all, whereas the empty object of the
        // AuthenticationSync case is a real message that just lacks its member.
        EXPECT_FALSE(engine.protocol.setEvent(c.event, c.result.is_null() ? nullptr : makeResponse(0, c.result)));
        EXPECT_EQ(engine.protocol.getState(), c.state) << c.logged;
        EXPECT_TRUE(engine.handlers.calls.empty()) << c.logged;
        const auto lines = engine.platform.logLines();
        std::vector<std::string> errors;
        for (const auto& line : lines) {
            if (line.level == wcp::LogLevel::Error) {
                errors.push_back(line.text);
            }
        }
        // The order matters: first the action names its reason, then the state machine reports
        // that the action failed. Comparing the whole list also rules out further errors.
        EXPECT_EQ(errors, (std::vector<std::string>{c.logged, "StateMachine::setEvent action function fail\n"}));
    }
}

TEST(StateMachine, ClientRecordsCarryTheAnswersMembers) {
    SingleEngine engine(kClient);
    ASSERT_TRUE(engine.start());
    engine.moveTo(State::AuthenticationVerify);
    // A failed verification is passed to the handler but does not end the session. The state stays
    // AuthenticationVerify, so the Success below can still follow.
    EXPECT_TRUE(engine.protocol.setEvent(Event::Failure, makeResponse(0, {{"VerificationOfPingResult", "forbidden"}})));
    EXPECT_EQ(engine.protocol.getState(), State::AuthenticationVerify);
    ASSERT_EQ(engine.handlers.verifyResponses.size(), 1u);
    EXPECT_EQ(engine.handlers.verifyResponses[0].verificationOfPingResult, "forbidden");

    EXPECT_TRUE(engine.protocol.setEvent(Event::Success, makeResponse(0, {{"VerificationOfServer", "success"}})));
    ASSERT_EQ(engine.protocol.getState(), State::Connect);
    // The inner pair of version strings becomes a JSON array, which the action has to turn into a
    // vector in the same order.
    const Json accepted = {{"IsAccept", true},  {"ClientID", "17"},       {"ReceiverUUID", "r-1"},
                           {"OS", "RxOS"},      {"ReceiverName", "Room"}, {"ReceiverVersion", "2.0"},
                           {"ModelName", "RX"}, {"VenderName", "V"},      {"SupportProtocolsVersion", {"1.0", "1.1"}}};
    EXPECT_TRUE(engine.protocol.setEvent(Event::Accept, makeResponse(12, accepted)));
    EXPECT_EQ(engine.protocol.getState(), State::Work);
    ASSERT_EQ(engine.handlers.connectReplies.size(), 1u);
    const wcp::BasicConnectResponseParm& reply = engine.handlers.connectReplies[0];
    // The id in the record is taken from the answer, here 12, and not from a counter of the
    // engine.
    EXPECT_EQ(reply.id, 12);
    EXPECT_TRUE(reply.isAccept);
    EXPECT_EQ(reply.clientId, "17");
    EXPECT_EQ(reply.receiverName, "Room");
    EXPECT_EQ(reply.modelName, "RX");
    EXPECT_EQ(reply.supportProtocolsVersion, (std::vector<std::string>{"1.0", "1.1"}));
    // The answer has no reject code, so the record's field is left empty.
    EXPECT_TRUE(reply.rejectCode.empty());

    // Only the exact text "OK" sets the ok flag. With "ok" the flag is false, yet the session ends
    // in Disconnect all the same.
    for (const char* answer : {"OK", "ok"}) {
        SingleEngine working(kClient);
        ASSERT_TRUE(working.start());
        working.moveTo(State::Work);
        working.clear();
        EXPECT_TRUE(working.protocol.setEvent(Event::Disconnect, makeResponse(3, answer)));
        EXPECT_EQ(working.protocol.getState(), State::Disconnect);
        ASSERT_EQ(working.handlers.disconnectReplies.size(), 1u);
        EXPECT_EQ(working.handlers.disconnectReplies[0].ok, std::string(answer) == "OK");
        EXPECT_EQ(working.handlers.disconnectReplies[0].id, 3);
        // The handler gets the reply before the channel is closed, and nothing else is called.
        EXPECT_EQ(working.handlers.calls, (std::vector<std::string>{"disconnectReply", "closeChannel"}));
    }
}

TEST(StateMachine, ServerActionsSendTheAnswerTheyAreGiven) {
    SingleEngine engine(kServer);
    ASSERT_TRUE(engine.start());
    engine.moveTo(State::AuthenticationOpen);
    engine.clear();
    // The server has no answer to send without a message, so the action fails and the state must
    // not move on. Otherwise the client would wait in a step that the server had already left.
    EXPECT_FALSE(engine.protocol.setEvent(Event::NeedAuthentication, nullptr));
    EXPECT_EQ(engine.protocol.getState(), State::AuthenticationOpen);
    EXPECT_TRUE(engine.channel.sentMessages().empty());
    EXPECT_EQ(
        engine.platform.countLines(wcp::LogLevel::Error,
                                   "serverAction_AuthenticationOpen_NeedAuthentication The JSON message was invalid."),
        1u);

    // The same event succeeds once it comes with an answer, which shows that the refusal left the
    // session usable.
    EXPECT_TRUE(engine.protocol.setEvent(Event::NeedAuthentication, makeResponse(0, {{"LoginType", "password"}})));
    EXPECT_EQ(engine.protocol.getState(), State::AuthenticationSync);
    EXPECT_EQ(engine.channel.sentMessages(),
              std::vector<std::string>{R"({"id":0,"jsonrpc":"2.0","result":{"LoginType":"password"}})"});
    // Answers go out through the same channel as requests but must not be put on the pending list,
    // since nobody replies to them.
    EXPECT_EQ(engine.protocol.pendingRequestCount(), 0u);

    engine.moveTo(State::AuthenticationVerify);
    engine.clear();
    EXPECT_TRUE(
        engine.protocol.setEvent(Event::Failure, makeResponse(2, {{"VerificationOfPingResult", "invalid password"}})));
    EXPECT_EQ(engine.protocol.getState(), State::AuthenticationVerify);
    // The failure is reported to the application as 0 and the answer is still sent, while the
    // state stays put for another attempt.
    EXPECT_EQ(engine.handlers.verifyResults, std::vector<int>{0});
    EXPECT_EQ(engine.channel.sentMessages().size(), 1u);

    engine.moveTo(State::Work);
    // The way to Work leads through a successful verification, which adds the 1 behind the earlier
    // 0.
    EXPECT_EQ(engine.handlers.verifyResults, (std::vector<int>{0, 1}));
    engine.clear();
    EXPECT_TRUE(engine.protocol.setEvent(Event::Disconnect, makeResponse(9, "OK")));
    EXPECT_EQ(engine.channel.sentMessages(), std::vector<std::string>{R"({"id":9,"jsonrpc":"2.0","result":"OK"})"});
    // On this side the handler only sees the channel being closed. The disconnectReply call
    // belongs to the client, which receives the answer that the server sends here.
    EXPECT_EQ(engine.handlers.calls, std::vector<std::string>{"closeChannel"});
    EXPECT_EQ(engine.protocol.getState(), State::Disconnect);
}

}  // namespace
