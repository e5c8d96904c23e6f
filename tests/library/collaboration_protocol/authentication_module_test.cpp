// The Authentication module: its three requests, the events its answers raise, and the server
// side's reading of the requests.

#include <gtest/gtest.h>

#include "library/collaboration_protocol/authentication_module.h"
#include "library/collaboration_protocol/state_machine.h"
#include "tests/library/collaboration_protocol/harness/harness.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;
namespace State = wcp::SessionState;
using jsonrpcpp::Json;
using wcptest::SingleEngine;

constexpr int kClient = wcp::Protocol::RoleClient;
constexpr int kServer = wcp::Protocol::RoleServer;

// The first argument picks the login type: 0 is none, 1 is password and 2 is token. Refused calls
// use up no id. The seven accepted calls carry ids 0 to 6 in order, although four refused ones are
// mixed in between them.
TEST(AuthenticationClient, SendsItsRequestsInTheirExactForm) {
    SingleEngine engine(kClient);
    ASSERT_TRUE(engine.start());
    wcp::AuthenticationModule& auth = *engine.protocol.getAuthenticationModule();
    EXPECT_TRUE(auth.open(0));
    EXPECT_TRUE(auth.open(1));
    EXPECT_TRUE(auth.open(2));
    EXPECT_FALSE(auth.open(3));
    // A login of type none has no challenge to exchange, so sync refuses type 0 with a message of
    // its own. Type 9 below fails as an unknown type instead.
    EXPECT_FALSE(auth.sync(0, "r", "c"));
    EXPECT_TRUE(auth.sync(2, "response", "challenge"));
    EXPECT_FALSE(auth.sync(9, "r", "c"));
    // The type decides which argument travels. Type 0 sends the fixed word "none" and drops both
    // strings. Types 1 and 2 send only the last argument, as VerificationOfPinHash or
    // VerificationOfClient, so "not sent" must not turn up in the list below.
    EXPECT_TRUE(auth.verify(0, "x", "y"));
    EXPECT_TRUE(auth.verify(1, "not sent", "4711"));
    EXPECT_TRUE(auth.verify(2, "", "token"));
    EXPECT_FALSE(auth.verify(5, "", "z"));
    // Comparing the whole list checks the order and the exact text, and also that neither start()
    // nor a refused call sent anything. SenderUUID is no argument of sync; the module adds it
    // itself.
    EXPECT_EQ(
        engine.channel.sentMessages(),
        (std::vector<std::string>{
            R"({"id":0,"jsonrpc":"2.0","method":"Authentication.Open","params":{"LoginType":["none"]}})",
            R"({"id":1,"jsonrpc":"2.0","method":"Authentication.Open","params":{"LoginType":["password"]}})",
            R"({"id":2,"jsonrpc":"2.0","method":"Authentication.Open","params":{"LoginType":["token"]}})",
            R"({"id":3,"jsonrpc":"2.0","method":"Authentication.Sync","params":{"ChallengeOfClient":"challenge",)"
            R"("ResponseOfServer":"response","SenderUUID":"0f1e2d3c-sender"}})",
            R"({"id":4,"jsonrpc":"2.0","method":"Authentication.Verify","params":{"VerificationOfNone":"none"}})",
            R"({"id":5,"jsonrpc":"2.0","method":"Authentication.Verify","params":{"VerificationOfPinHash":"4711"}})",
            R"({"id":6,"jsonrpc":"2.0","method":"Authentication.Verify","params":{"VerificationOfClient":"token"}})"}));
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error, "AuthenticationModule::open unknow auth type = 3"), 1u);
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error,
                                         "AuthenticationModule::sync sync function should not have type of none."),
              1u);
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error, "AuthenticationModule::sync unknow auth type = 9"), 1u);
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error,
                                         "AuthenticationModule::verify Un-handle this authentication type (5)."),
              1u);

    // In the server role the same calls fail even with valid types. Each refusal logs one error,
    // hence the count of 2, and nothing reaches the channel.
    SingleEngine server(kServer);
    ASSERT_TRUE(server.start());
    EXPECT_FALSE(server.protocol.getAuthenticationModule()->open(0));
    EXPECT_FALSE(server.protocol.getAuthenticationModule()->verify(1, "", "1"));
    EXPECT_EQ(server.platform.countLines(wcp::LogLevel::Error, "This function only serves for the Client."), 2u);
    EXPECT_TRUE(server.channel.sentMessages().empty());
}

// A client engine that sent one Authentication request from the state it waits in.
struct Exchange {
    // The state the engine is put in before the request goes out. A row whose next state equals
    // this one expects the answer to change nothing.
    std::int32_t state;
    const char* method;
    // The parameters of the request as sent. They matter when the answer arrives, because the
    // chosen login type is judged against the types that were offered.
    Json params;
    Json result;
    std::int32_t next;  // the state the answer leads to
};

// Plays one row on a fresh engine, so no state or pending request carries over from the row
// before. A failed ASSERT leaves only this helper, and the caller's loop goes on with the next
// row.
void runExchange(const Exchange& e) {
    SingleEngine engine(kClient);
    ASSERT_TRUE(engine.start());
    engine.moveTo(e.state);
    ASSERT_EQ(engine.protocol.getState(), e.state);
    const std::string text = Json{{"id", 0}, {"jsonrpc", "2.0"}, {"method", e.method}, {"params", e.params}}.dump();
    wcp::ChannelMessage request(wcp::ChannelMessage::TypeRequest, text);
    // Hands the protocol a finished request as if it had just been sent, so that the answer with
    // id 0 finds its match. This permits requests that open() would not build, such as one with an
    // empty LoginType list.
    engine.protocol.onMessageSend(&request);
    engine.receive(Json{{"id", 0}, {"jsonrpc", "2.0"}, {"result", e.result}});
    EXPECT_EQ(engine.protocol.getState(), e.next) << e.method << " answered " << e.result;
}

TEST(AuthenticationClient, EachAnswerRaisesItsEvent) {
    // The inner braces make a JSON array, so an offer reads {"LoginType":["none"]}. The answers in
    // the table carry a plain string instead, because the server picks one type.
    const Json none = {{"LoginType", {"none"}}};
    const Json password = {{"LoginType", {"password"}}};
    const Json token = {{"LoginType", {"token"}}};
    // An answer of none leads straight to Verify, even when password was offered. An offer of none
    // answered with password goes to Sync, but answered with token it disconnects. For Sync an
    // empty ResponseOfClient is enough, while a missing one disconnects. For Verify,
    // VerificationOfNone "none" connects although the ping result says "forbidden", and "Success"
    // with a capital letter does not count as success.
    const Exchange exchanges[] = {
        {State::AuthenticationOpen, "Authentication.Open", none, {{"LoginType", "none"}}, State::AuthenticationVerify},
        {State::AuthenticationOpen,
         "Authentication.Open",
         none,
         {{"LoginType", "password"}},
         State::AuthenticationSync},
        {State::AuthenticationOpen,
         "Authentication.Open",
         password,
         {{"LoginType", "none"}},
         State::AuthenticationVerify},
        {State::AuthenticationOpen, "Authentication.Open", none, {{"LoginType", "token"}}, State::Disconnect},
        {State::AuthenticationOpen, "Authentication.Open", none, {{"LoginType", "password,token"}}, State::Disconnect},
        {State::AuthenticationOpen, "Authentication.Open", token, {{"LoginType", "token"}}, State::AuthenticationSync},
        {State::AuthenticationOpen, "Authentication.Open", token, {{"LoginType", "password"}}, State::Disconnect},
        {State::AuthenticationOpen,
         "Authentication.Open",
         {{"LoginType", Json::array()}},
         {{"LoginType", "none"}},
         State::AuthenticationOpen},
        {State::AuthenticationSync,
         "Authentication.Sync",
         Json::object(),
         {{"ResponseOfClient", ""}},
         State::AuthenticationVerify},
        {State::AuthenticationSync, "Authentication.Sync", Json::object(), Json::object(), State::Disconnect},
        {State::AuthenticationVerify,
         "Authentication.Verify",
         Json::object(),
         {{"VerificationOfPingResult", "forbidden"}, {"VerificationOfNone", "none"}},
         State::Connect},
        {State::AuthenticationVerify,
         "Authentication.Verify",
         Json::object(),
         {{"VerificationOfPingResult", "success"}},
         State::Connect},
        {State::AuthenticationVerify,
         "Authentication.Verify",
         Json::object(),
         {{"VerificationOfServer", "success"}},
         State::Connect},
        {State::AuthenticationVerify,
         "Authentication.Verify",
         Json::object(),
         {{"VerificationOfPingResult", "Success"}},
         State::AuthenticationVerify},
        {State::AuthenticationVerify,
         "Authentication.Verify",
         Json::object(),
         {{"Other", "success"}},
         State::AuthenticationVerify},
        {State::Connect, "Authentication.Renew", Json::object(), Json::object(), State::Disconnect},
    };
    for (const Exchange& e : exchanges) {
        runExchange(e);
    }
}

TEST(AuthenticationClient, AFailedVerificationReportsItsRecordAndKeepsTheState) {
    SingleEngine engine(kClient);
    ASSERT_TRUE(engine.start());
    engine.moveTo(State::AuthenticationVerify);
    engine.clear();
    // This is the first request the engine sends, so it takes id 0, the id the answer below must
    // carry.
    engine.protocol.getAuthenticationModule()->verify(1, "", "0000");
    engine.receive(R"({"id":0,"jsonrpc":"2.0","result":{"VerificationOfPingResult":"invalid password"}})");
    // A rejected PIN hash does not disconnect: the client stays in Verify, and the handler
    // receives the server's text unchanged.
    EXPECT_EQ(engine.protocol.getState(), State::AuthenticationVerify);
    ASSERT_EQ(engine.handlers.verifyResponses.size(), 1u);
    EXPECT_EQ(engine.handlers.verifyResponses[0].verificationOfPingResult, "invalid password");
}

TEST(AuthenticationClient, WithoutAHandlerAnswersRaiseNothing) {
    SingleEngine engine(kClient);
    ASSERT_TRUE(engine.start());
    engine.moveTo(State::AuthenticationOpen);
    // With a handler, none answered with none would move on to AuthenticationVerify. Without one,
    // the answer is only logged as a warning and the state stays put.
    engine.protocol.getAuthenticationModule()->setModuleFunctionHandler(nullptr);
    engine.protocol.getAuthenticationModule()->open(0);
    engine.receive(R"({"id":0,"jsonrpc":"2.0","result":{"LoginType":"none"}})");
    EXPECT_EQ(engine.protocol.getState(), State::AuthenticationOpen);
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Warning,
                                         "AuthenticationModule::Authentication.Open authentication handler not set !"),
              1u);
}

// Each test gets its own server engine, already started and waiting in AuthenticationOpen, with
// its records cleared after the move.
class AuthenticationServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.start());
        engine.moveTo(State::AuthenticationOpen);
        engine.clear();
    }

    void request(const std::string& method, const Json& params) {
        engine.receive(Json{{"id", 3}, {"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }

    // Gives 0 when nothing has been sent, otherwise the code of the last message's error. A last
    // message without an error makes at() throw, which fails the test.
    int answeredCode() const {
        const Json last = engine.lastSentJson();
        return last.is_null() ? 0 : last.at("error").at("code").get<int>();
    }

    SingleEngine engine{kServer};
};

TEST_F(AuthenticationServer, ReadsTheOfferedLoginTypesWithItsFixedSwitches) {
    request("Authentication.Open", {{"LoginType", {"none", "nonesuch", "token-x", "password"}}});
    ASSERT_EQ(engine.handlers.openRequests.size(), 1u);
    EXPECT_EQ(engine.handlers.openRequests[0].loginTypes, (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(engine.handlers.openRequests[0].id, 3);
    // Reading a valid request sends no answer by itself; at this point the handler has only
    // recorded it.
    EXPECT_EQ(answeredCode(), 0);

    // New switches apply from the next request on, without a restart, and they take part in how
    // the offered names are turned into numbers.
    engine.protocol.getAuthenticationModule()->setSupportedLoginTypes(true, true, true);
    request("Authentication.Open", {{"LoginType", {"none", "token"}}});
    EXPECT_EQ(engine.handlers.openRequests[1].loginTypes, (std::vector<std::int32_t>{1, 2}));
}

TEST_F(AuthenticationServer, RefusesIncompleteRequestsWithAnErrorAndFailure) {
    struct Case {
        const char* method;
        Json params;
        bool handlerSet;
        int code;
    };
    // The codes are those of JSON-RPC: -32602 for invalid parameters, -32603 for an internal
    // error. A Sync request without ChallengeOfClient fails on its parameters. With both keys
    // present but empty it passes that check and fails only on the missing handler.
    const Case cases[] = {
        {"Authentication.Open", {{"LoginType", Json::array()}}, true, -32602},
        {"Authentication.Open", {{"LoginType", {"none"}}}, false, -32603},
        {"Authentication.Sync", {{"ResponseOfServer", ""}}, true, -32602},
        {"Authentication.Sync", {{"ResponseOfServer", ""}, {"ChallengeOfClient", ""}}, false, -32603},
    };
    for (const Case& c : cases) {
        // Every case ends in Disconnect, so each one needs a new server rather than the fixture's
        // engine.
        SingleEngine server(kServer);
        ASSERT_TRUE(server.start());
        server.moveTo(State::AuthenticationOpen);
        if (!c.handlerSet) {
            server.protocol.getAuthenticationModule()->setModuleFunctionHandler(nullptr);
        }
        server.receive(Json{{"id", 3}, {"jsonrpc", "2.0"}, {"method", c.method}, {"params", c.params}});
        const Json answer = server.lastSentJson();
        EXPECT_EQ(answer.at("error").at("code"), c.code) << c.method << c.params;
        EXPECT_EQ(answer.at("id"), 3);
        EXPECT_EQ(server.protocol.getState(), State::Disconnect) << c.method << c.params;
    }
}

TEST_F(AuthenticationServer, ReadsSyncAndVerifyRequests) {
    request("Authentication.Sync", {{"ResponseOfServer", "r"}, {"ChallengeOfClient", "c"}, {"SenderUUID", "u"}});
    ASSERT_EQ(engine.handlers.syncRequests.size(), 1u);
    EXPECT_EQ(engine.handlers.syncRequests[0].responseOfServer, "r");
    EXPECT_EQ(engine.handlers.syncRequests[0].challengeOfClient, "c");
    EXPECT_EQ(engine.handlers.syncRequests[0].senderUUID, "u");

    // With the fixed switches only a login without proof is read.
    request("Authentication.Verify", {{"VerificationOfNone", "none"}, {"VerificationOfPinHash", "1234"}});
    // Only the second switch, the one for password, is on now. The identical request is therefore
    // read for its PIN hash, and VerificationOfNone stays empty in the record.
    engine.protocol.getAuthenticationModule()->setSupportedLoginTypes(false, true, false);
    request("Authentication.Verify", {{"VerificationOfNone", "none"}, {"VerificationOfPinHash", "1234"}});
    ASSERT_EQ(engine.handlers.verifyRequests.size(), 2u);
    EXPECT_EQ(engine.handlers.verifyRequests[0].verificationOfNone, "none");
    EXPECT_EQ(engine.handlers.verifyRequests[0].verificationOfPinHash, "");
    EXPECT_EQ(engine.handlers.verifyRequests[1].verificationOfNone, "");
    EXPECT_EQ(engine.handlers.verifyRequests[1].verificationOfPinHash, "1234");

    // Renew has an answer handled on the client side, but as a request to the server it gets
    // -32601, method not found.
    request("Authentication.Renew", Json::object());
    EXPECT_EQ(answeredCode(), -32601);
    // Without an id the message is a notification. The module knows none, so even the name of a
    // valid request ends in an error line.
    engine.receive(R"({"jsonrpc":"2.0","method":"Authentication.Sync","params":{}})");
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error,
                                         "AuthenticationModule::jsonNotificationMessageHandler Can't find any "
                                         "notification method. message = "),
              1u);
}

}  // namespace
