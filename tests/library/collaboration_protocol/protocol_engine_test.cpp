// The engine on its own: request ids, sending, routing, matching answers, refusals and logging.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "library/collaboration_protocol/authentication_module.h"
#include "library/collaboration_protocol/basic_module.h"
#include "library/collaboration_protocol/state_machine.h"
#include "tests/library/collaboration_protocol/harness/harness.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;
using jsonrpcpp::Json;
using wcptest::SingleEngine;

// Both roles are plain ints, so that case tables and loops can carry one to the SingleEngine
// constructor.
constexpr int kClient = wcp::Protocol::RoleClient;
constexpr int kServer = wcp::Protocol::RoleServer;

// A request as this engine's modules would have sent it.
void sendRequest(SingleEngine& engine, int id, const std::string& method) {
    // The caller picks the id, so nothing is drawn from the engine's own counter. Handing the text
    // to onMessageSend as a TypeRequest message puts it on the pending list, which is what lets a
    // later result() with the same id find it.
    const std::string text =
        Json{{"id", id}, {"jsonrpc", "2.0"}, {"method", method}, {"params", Json::object()}}.dump();
    wcp::ChannelMessage message(wcp::ChannelMessage::TypeRequest, text);
    engine.protocol.onMessageSend(&message);
}

// Builds the text of a successful answer. The id has to equal that of a request sent before, or
// the engine has nothing to match it with; the value may be an object or a bare string such as
// "OK".
std::string result(int id, const Json& value) {
    return Json{{"id", id}, {"jsonrpc", "2.0"}, {"result", value}}.dump();
}

TEST(ProtocolEngine, RequestIdsComeFromOneCounterSharedByEveryModule) {
    SingleEngine engine(kClient);
    ASSERT_TRUE(engine.start());
    // Three different senders each take one id in call order: the Authentication module's open
    // gets 0, the Basic module's sync gets 1 and the engine's own connect gets 2.
    EXPECT_TRUE(engine.protocol.getAuthenticationModule()->open(wcp::LoginTypeNone));
    EXPECT_TRUE(engine.protocol.getBasicModule()->sync());
    EXPECT_TRUE(engine.protocol.connect());
    // Asking for an id sends nothing, so the call returns 3 while the pending count below stays at
    // the three requests really sent.
    EXPECT_EQ(engine.protocol.nextRequestId(), 3);
    std::vector<int> ids;
    for (const Json& sent : engine.sentJson()) {
        ids.push_back(sent.at("id").get<int>());
    }
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(engine.protocol.pendingRequestCount(), 3u);
    EXPECT_EQ(engine.protocol.getVersion(), "0.2.20210830.37");
}

TEST(ProtocolEngine, ConnectAndDisconnectSendTheirExactRequestsInTheClientRoleOnly) {
    SingleEngine client(kClient);
    client.platform.identity.userName = "Zo\xC3\xAB";
    ASSERT_TRUE(client.start());
    EXPECT_TRUE(client.protocol.connect());
    EXPECT_TRUE(client.protocol.disconnect(5));
    // The comparison is on whole texts, so it also fixes the member order: Json keeps object keys
    // sorted, which puts OS before SenderName. The client number 5 passed to disconnect travels as
    // the string "5".
    EXPECT_EQ(client.channel.sentMessages(),
              (std::vector<std::string>{
                  "{\"id\":0,\"jsonrpc\":\"2.0\",\"method\":\"Basic.Connect\",\"params\":{\"OS\":\"Linux\","
                  "\"SenderName\":\"Test Sender\",\"SenderUUID\":\"0f1e2d3c-sender\",\"SenderVersion\":\"1.0.0\","
                  "\"SupportProtocolsVersion\":[\"1.0\"],\"UserName\":\"Zo\xC3\xAB\",\"VenderName\":\"Quorvane\"}}",
                  R"({"id":1,"jsonrpc":"2.0","method":"Basic.Disconnect","params":{"ClientID":"5"}})"}));

    // In the server role both calls return false, and the empty channel shows that they are
    // refused before a text goes out.
    SingleEngine server(kServer);
    ASSERT_TRUE(server.start());
    EXPECT_FALSE(server.protocol.connect());
    EXPECT_FALSE(server.protocol.disconnect(5));
    EXPECT_TRUE(server.channel.sentMessages().empty());
}

TEST(ProtocolEngine, RefusesToSendATextThatIsNotUtf8) {
    SingleEngine engine(kClient);
    // The byte FF cannot occur in UTF-8 at all, so the connect request built from this name has no
    // valid text form.
    engine.platform.identity.userName = "bad \xFF name";
    ASSERT_TRUE(engine.start());
    EXPECT_FALSE(engine.protocol.connect());
    EXPECT_TRUE(engine.channel.sentMessages().empty());
    // The refused request must not stay on the pending list, because an answer to something that
    // was not sent would never arrive to remove it.
    EXPECT_EQ(engine.protocol.pendingRequestCount(), 0u);
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error, "not valid UTF-8"), 1u);
}

// How the engine answers a request, by role, state and method.
TEST(ProtocolEngine, AnswersRequestsForModulesItCannotServe) {
    // The answer is compared as the full text, so a change in code, wording or echoed id shows up.
    struct Case {
        int role;
        std::int32_t state;
        const char* method;
        const char* answer;  // empty: none
    };
    // The state decides between the two errors. Outside Work, a module other than Basic or
    // Authentication gets -32006; in Work the same Streaming.Open gets -32601, because no such
    // module exists. Module names are case-sensitive: "basic.Connect" is refused as a foreign
    // module. A name without a dot, sent in Work, also ends in "Method not found".
    const Case cases[] = {
        {kClient, wcp::SessionState::Connect, "Streaming.Open",
         R"({"error":{"code":-32006,"message":"Invalid Module Request"},"id":3,"jsonrpc":"2.0"})"},
        {kServer, wcp::SessionState::AuthenticationOpen, "Moderation.Setup",
         R"({"error":{"code":-32006,"message":"Invalid Module Request"},"id":3,"jsonrpc":"2.0"})"},
        {kClient, wcp::SessionState::ConnectionInit, "basic.Connect",
         R"({"error":{"code":-32006,"message":"Invalid Module Request"},"id":3,"jsonrpc":"2.0"})"},
        {kClient, wcp::SessionState::Work, "Streaming.Open",
         R"({"error":{"code":-32601,"message":"Method not found"},"id":3,"jsonrpc":"2.0"})"},
        {kServer, wcp::SessionState::Work, "NoDot",
         R"({"error":{"code":-32601,"message":"Method not found"},"id":3,"jsonrpc":"2.0"})"},
        // Basic and Authentication take their requests in any state; these lack their params.
        {kServer, wcp::SessionState::ConnectionInit, "Basic.Connect", ""},
        {kClient, wcp::SessionState::End, "Authentication.Open", ""},
    };
    for (const Case& c : cases) {
        // Each case gets its own engine, since moveTo changes the session state and an earlier
        // case would otherwise decide where the next one starts.
        SingleEngine engine(c.role);
        ASSERT_TRUE(engine.start());
        engine.moveTo(c.state);
        ASSERT_EQ(engine.protocol.getState(), c.state);
        // Getting to the wanted state can itself leave messages on the channel. They are dropped
        // here, so that what is counted below was caused by the one request.
        engine.clear();
        // The request has no params member, which is what leaves the last two cases without an
        // answer although their modules accept requests in any state.
        engine.receive(Json{{"id", 3}, {"jsonrpc", "2.0"}, {"method", c.method}});
        const std::vector<std::string> sent = engine.channel.sentMessages();
        // An empty channel is mapped to the empty string, both to match the "none" cases and
        // because front() on an empty vector is undefined.
        EXPECT_EQ(sent.empty() ? "" : sent.front(), c.answer) << c.method << " in state " << c.state;
        EXPECT_LE(sent.size(), 1u);
    }
}

TEST(ProtocolEngine, RoutesBasicConnectToTheBasicModuleInAnyState) {
    SingleEngine engine(kServer);
    ASSERT_TRUE(engine.start());
    // With complete params the request reaches the application's handler, unlike the bare
    // Basic.Connect in the table above.
    engine.receive(
        R"({"id":0,"jsonrpc":"2.0","method":"Basic.Connect","params":{"OS":"Linux","SenderName":"S",)"
        R"("SenderUUID":"u","SenderVersion":"1","SupportProtocolsVersion":["1.0"],"UserName":"Bob","VenderName":"V"}})");
    // Delivering the request does not move the session on; the engine is still in the state that
    // start left it in.
    EXPECT_EQ(engine.protocol.getState(), wcp::SessionState::ConnectionInit);
    ASSERT_EQ(engine.handlers.connectRequests.size(), 1u);
    EXPECT_EQ(engine.handlers.connectRequests[0].userName, "Bob");
}

TEST(ProtocolEngine, MatchesAnswersToPendingRequestsByIntegerId) {
    SingleEngine engine(kClient);
    ASSERT_TRUE(engine.start());
    // The Basic module reports answers to the handler object set on it, and the
    // configSyncResponses checked below are recorded there.
    engine.protocol.getBasicModule()->setModuleFunctionHandler(&engine.handlers);
    // Ids 2 and 4 are both pending, and 4 is answered first. An engine that paired answers with
    // requests by their order would take the wrong one and fail the id check.
    sendRequest(engine, 2, "Basic.ConfigSync");
    sendRequest(engine, 4, "Basic.ConfigSync");
    const Json features = {{"Features", Json::array({{{"Name", "A"}, {"Value", "1"}}})}};

    engine.receive(result(4, features));
    ASSERT_EQ(engine.handlers.configSyncResponses.size(), 1u);
    EXPECT_EQ(engine.handlers.configSyncResponses[0].id, 4);
    EXPECT_EQ(engine.protocol.pendingRequestCount(), 1u);

    // Null and string ids match nothing.
    engine.receive(R"({"jsonrpc":"2.0","result":{},"id":null})");
    // The string "2" is not the integer 2, so the request with id 2 must still be waiting
    // afterwards.
    engine.receive(R"({"jsonrpc":"2.0","result":{},"id":"2"})");
    EXPECT_EQ(engine.protocol.pendingRequestCount(), 1u);
    EXPECT_EQ(engine.handlers.configSyncResponses.size(), 1u);

    // The older request can still be answered after the newer one and the two unmatched answers,
    // and this empties the list.
    engine.receive(result(2, features));
    EXPECT_EQ(engine.handlers.configSyncResponses.size(), 2u);
    EXPECT_EQ(engine.protocol.pendingRequestCount(), 0u);

    // An error reply ends its request; a request without a refusal of its own reports nothing.
    sendRequest(engine, 5, "Basic.ConfigSync");
    // The request leaves the list just as with a result, but the count of recorded responses stays
    // at 2, so the handler does not hear of the error.
    engine.receive(R"({"jsonrpc":"2.0","error":{"code":-32601,"message":"Method not found"},"id":5})");
    EXPECT_EQ(engine.protocol.pendingRequestCount(), 0u);
    EXPECT_EQ(engine.handlers.configSyncResponses.size(), 2u);

    engine.platform.clearLog();
    // Id 2 was answered already, so this duplicate meets an empty pending list and is logged as an
    // error. The log was cleared just before, so the count covers this one message.
    engine.receive(result(2, features));
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error,
                                         "Protocol::handleResponseMessage wait response list size is 0"),
              1u);
}

TEST(ProtocolEngine, AnswersForOptionalModulesReachThemOnlyInWork) {
    SingleEngine engine(kClient);
    ASSERT_TRUE(engine.start());
    // Connect comes before Work, so an answer for an optional module must not be passed on yet.
    engine.moveTo(wcp::SessionState::Connect);
    sendRequest(engine, 7, "Streaming.Start");
    engine.platform.clearLog();
    engine.receive(result(7, "OK"));
    // The request is taken off the list even though its answer goes no further. The absent warning
    // shows that the engine did not go on to look for the Streaming module.
    EXPECT_EQ(engine.protocol.pendingRequestCount(), 0u);
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Warning), 0u);

    engine.moveTo(wcp::SessionState::Work);
    sendRequest(engine, 8, "Streaming.Start");
    engine.receive(result(8, "OK"));
    // In Work the same exchange does get as far as the module lookup. The lookup fails, as no
    // Streaming module exists here, and the warning is the visible proof of the routing.
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Warning, "can't find the Streaming module to handle request"),
              1u);
}

TEST(ProtocolEngine, DropsUnreadableTextsAndAnswersParseErrorsInTheServerRoleOnly) {
    for (int role : {kClient, kServer}) {
        SingleEngine engine(role);
        ASSERT_TRUE(engine.start());
        // The keep-alive counter is first driven up to 3000, so that the 0 expected after the next
        // text proves a reset and not a counter that never ran.
        engine.platform.advance(3000);
        ASSERT_EQ(engine.protocol.keepaliveCheckCount(), 3000u);
        engine.clear();

        // An unfinished object cannot be parsed, yet it resets the keep-alive counter: any
        // arriving text shows that the peer is alive, readable or not.
        engine.receive("{");
        EXPECT_EQ(engine.protocol.keepaliveCheckCount(), 0u);
        EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error), 1u);
        EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error, "Protocol::onMessageReceive jsonEty is null"), 1u);
        const std::vector<Json> sent = engine.sentJson();
        // Only the server reports the parse error to its peer. Its id is null, because no request
        // id could be read from the broken text.
        if (role == kServer) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].at("error").at("code"), -32700);
            EXPECT_EQ(sent[0].at("error").at("message"), "Parse error");
            EXPECT_TRUE(sent[0].at("id").is_null());
        } else {
            EXPECT_TRUE(sent.empty());
        }

        engine.clear();
        // A bare number is valid JSON but no JSON-RPC message. It is dropped with one error line,
        // and here the server stays silent too.
        engine.receive("5");
        EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error), 1u);
        EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error, "jsonEty is null"), 1u);
        EXPECT_TRUE(engine.channel.sentMessages().empty());

        engine.clear();
        // The JSON is well formed but names the wrong protocol version. This path logs two things,
        // the reason for the rejection and then the same "jsonEty is null" line as the other
        // unreadable texts.
        engine.receive(R"({"jsonrpc":"1.0","method":"x","id":2})");
        EXPECT_EQ(
            engine.platform.countLines(wcp::LogLevel::Error, "json string parse exception. error = Invalid request"),
            1u);
        EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error, "jsonEty is null"), 1u);
    }
}

TEST(ProtocolEngine, DropsBatchesWithOneLogLine) {
    SingleEngine engine(kServer);
    ASSERT_TRUE(engine.start());
    engine.clear();
    engine.receive(R"([{"jsonrpc":"2.0","method":"Basic.UpdateInfo","params":{"Password":"s3cret"}}])");
    // Counting the error lines without a text first, and then with the full text, shows that the
    // drop is logged once and that no other error accompanies it.
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error), 1u);
    EXPECT_EQ(engine.platform.countLines(
                  wcp::LogLevel::Error,
                  R"(un-handle json message type, drop this message. message = [{"jsonrpc":"2.0","method":)"
                  R"("Basic.UpdateInfo","params":{"Password":"********"}}])"),
              1u);
    EXPECT_TRUE(engine.channel.sentMessages().empty());
}

TEST(ProtocolEngine, MasksSecretsInEveryLineThatLogsAWholeMessage) {
    SingleEngine engine(kClient);
    ASSERT_TRUE(engine.start());
    engine.clear();
    // The two login types put their secret into different members: the password goes out as
    // VerificationOfPinHash and the token as VerificationOfClient. Masking has to know both names.
    engine.protocol.getAuthenticationModule()->verify(wcp::LoginTypePassword, "", "4711");
    engine.protocol.getAuthenticationModule()->verify(wcp::LoginTypeToken, "", "token-4711");
    // The incoming messages take different logging paths: a notification for a module that is
    // absent, one for a module that exists but lacks the method, and a request for an absent
    // module in Work. Each path writes the whole message, so each has to mask it.
    engine.receive(
        R"({"jsonrpc":"2.0","method":"Moderation.Changed","params":{"NewPassword":"4711","Password":"4711"}})");
    engine.receive(R"({"jsonrpc":"2.0","method":"Authentication.Changed","params":{"Password":"4711"}})");
    engine.moveTo(wcp::SessionState::Work);
    engine.receive(R"({"jsonrpc":"2.0","method":"Moderation.Set","id":9,"params":{"Password":"4711"}})");

    const std::string log = engine.platform.logText();
    // "token-4711" contains "4711", so this one search covers the password and the token together.
    // The checks after it make sure that the lines were written masked and not just left out.
    EXPECT_EQ(log.find("4711"), std::string::npos) << log;
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Verbose,
                                         R"(===> {"id":0,"jsonrpc":"2.0","method":"Authentication.Verify",)"
                                         R"("params":{"VerificationOfPinHash":"********"}})"),
              1u);
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Verbose, R"("params":{"VerificationOfClient":"********"}})"),
              1u);
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Verbose,
                                         R"(<=== {"jsonrpc":"2.0","method":"Moderation.Changed","params":)"
                                         R"({"NewPassword":"********","Password":"********"}})"),
              1u);
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Warning,
                                         "can't find the client Moderation module to handle notification"),
              1u);
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error, "Can't find any notification method. message ="), 1u);
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Warning, "can't find the Moderation module to handle request"),
              1u);
    // The secret went out to the peer as it was typed.
    EXPECT_EQ(engine.sentJson()[0].at("params").at("VerificationOfPinHash"), "4711");
}

TEST(ProtocolEngine, AnExceptionOfTheApplicationsHandlerDoesNotLeaveTheReceivePath) {
    // Inherits the constructor of RecordingHandlers and replaces a single callback, so the failure
    // comes from the notification under test alone.
    struct ThrowingHandlers : wcptest::RecordingHandlers {
        using RecordingHandlers::RecordingHandlers;
        void requestModuleNotification(wcp::BasicRequestModuleNotificationParm*) override {
            throw std::runtime_error("handler failed");
        }
    };
    SingleEngine engine(kClient);
    ThrowingHandlers throwing(engine.protocol);
    ASSERT_TRUE(engine.start());
    // The Basic module is there only after a successful start, so the throwing handler cannot be
    // set any earlier.
    engine.protocol.getBasicModule()->setModuleFunctionHandler(&throwing);
    EXPECT_NO_THROW(engine.receive(R"({"jsonrpc":"2.0","method":"Basic.RequestModule",)"
                                   R"("params":{"ClientID":"5","ModelName":"Streaming","Action":"open"}})"));
    // The exception is caught inside the engine and its what() text is added to the log line,
    // which leaves a trace of the application's failure.
    EXPECT_EQ(
        engine.platform.countLines(wcp::LogLevel::Error, "a handler failed on a received message: handler failed"), 1u);
}

TEST(ProtocolEngine, CreatesOptionalModulesOnlyByTheirNamesAndSides) {
    SingleEngine engine(kClient);
    ASSERT_TRUE(engine.start());
    engine.clear();
    // The value 2 is no role, and the lookup returns null without logging anything. A valid role
    // whose module is missing returns null as well, but with a warning that names the side.
    EXPECT_EQ(engine.protocol.getOptionModule("Streaming", 2), nullptr);
    EXPECT_TRUE(engine.platform.logLines().empty());
    EXPECT_EQ(engine.protocol.getOptionModule("Streaming", kClient), nullptr);
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Warning,
                                         "Protocol::getOptionModule can't find the client module : Streaming"),
              1u);
    EXPECT_EQ(engine.protocol.getOptionModule("Streaming", kServer), nullptr);
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Warning, "can't find the server module : Streaming"), 1u);

    engine.clear();
    // Creation is stricter than lookup here: a role outside the known ones is logged as an error
    // together with its number.
    engine.protocol.createOptionalModule("Streaming", 5);
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error, "Protocol::createOptionalModule Unexpected role : (5)"),
              1u);

    // An unknown name makes nothing and logs only the operation's own lines.
    engine.clear();
    engine.protocol.createOptionalModule("Telemetry", 0);
    // The log is checked before the last lookup on purpose: a failed getOptionModule writes a
    // warning of its own, which would break the rule that every line is Verbose.
    for (const auto& line : engine.platform.logLines()) {
        EXPECT_EQ(line.level, wcp::LogLevel::Verbose) << line.text;
    }
    EXPECT_TRUE(engine.platform.hasLine("ModuleName:Telemetry"));
    EXPECT_EQ(engine.protocol.getOptionModule("Telemetry", kClient), nullptr);
}

TEST(ProtocolEngine, StartRefusesANullChannelAndRefusedTimers) {
    SingleEngine noChannel(kClient);
    // Without a channel the start must leave no trace: no timer runs, the state is still Start and
    // no Basic module has been made.
    EXPECT_FALSE(noChannel.protocol.start(nullptr, 3000, 10000, false));
    EXPECT_EQ(noChannel.platform.runningTimerCount(), 0u);
    EXPECT_EQ(noChannel.protocol.getState(), wcp::SessionState::Start);
    EXPECT_EQ(noChannel.protocol.getBasicModule(), nullptr);

    // A full start runs two timers, as the last check of this test shows, so both refusals are
    // tried. Whichever fails, no timer may be left running and the state must still be Start.
    for (int refused : {1, 2}) {
        SingleEngine engine(kClient);
        engine.platform.refuseTimerStart(refused);
        EXPECT_FALSE(engine.start()) << refused;
        EXPECT_EQ(engine.platform.runningTimerCount(), 0u) << refused;
        EXPECT_EQ(engine.protocol.getState(), wcp::SessionState::Start) << refused;
    }

    SingleEngine started(kClient);
    ASSERT_TRUE(started.start());
    EXPECT_EQ(started.protocol.getState(), wcp::SessionState::ConnectionInit);
    // A second start is refused and must leave the first one untouched: the count stays at 2,
    // neither doubled to 4 nor dropped to 0.
    EXPECT_FALSE(started.start());
    EXPECT_EQ(started.platform.runningTimerCount(), 2u);
}

// Every way out of an operation writes its exit line, a refusal as well as a success.
TEST(ProtocolEngine, TracesTheExitOfAnOperationThatLeavesEarly) {
    SingleEngine engine(kClient);
    EXPECT_FALSE(engine.protocol.start(nullptr, 3000, 10000, false));

    SingleEngine server(kServer);
    EXPECT_FALSE(server.protocol.connect());

    // Collects the entry and exit lines of one operation in log order. The whole line has to be
    // equal, so lines that merely contain the operation's name are not picked up.
    const auto traces = [](const wcptest::TestPlatform& platform, const std::string& operation) {
        std::vector<std::string> lines;
        for (const auto& line : platform.logLines()) {
            if (line.text == operation + "++\n" || line.text == operation + "--\n") {
                EXPECT_EQ(line.level, wcp::LogLevel::Verbose) << line.text;
                lines.push_back(line.text);
            }
        }
        return lines;
    };
    // Exactly one entry followed by one exit is expected, so both a missing exit line and a
    // doubled one fail.
    EXPECT_EQ(traces(engine.platform, "Protocol::start"),
              (std::vector<std::string>{"Protocol::start++\n", "Protocol::start--\n"}));
    EXPECT_EQ(traces(server.platform, "Protocol::connect"),
              (std::vector<std::string>{"Protocol::connect++\n", "Protocol::connect--\n"}));
}

TEST(ProtocolEngine, AfterStopMessagesForBasicAndAuthenticationGoToAnUnknownModule) {
    SingleEngine engine(kClient);
    ASSERT_TRUE(engine.start());
    engine.moveTo(wcp::SessionState::Work);
    // This request is left unanswered across stop, so that its answer can arrive once the modules
    // are gone.
    sendRequest(engine, 0, "Basic.ConfigSync");
    ASSERT_TRUE(engine.protocol.stop());
    EXPECT_EQ(engine.protocol.getBasicModule(), nullptr);
    EXPECT_EQ(engine.protocol.getAuthenticationModule(), nullptr);
    EXPECT_EQ(engine.platform.runningTimerCount(), 0u);
    engine.clear();

    engine.receive(R"({"id":1,"jsonrpc":"2.0","method":"Basic.ConfigSync","params":{"ConfigType":"feature"}})");
    engine.receive(R"({"id":2,"jsonrpc":"2.0","method":"Authentication.Open","params":{"LoginType":["none"]}})");
    // The answer carries no method name. That it is still reported as one for Basic shows that the
    // pending entry outlived stop and supplied the name.
    engine.receive(result(0, {{"Features", Json::array()}}));
    engine.receive(R"({"jsonrpc":"2.0","method":"Basic.UpdateInfo","params":{"ClientID":"5"}})");
    const std::vector<Json> sent = engine.sentJson();
    // Only the two requests get an error back. The answer and the notification are logged but not
    // replied to.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].at("error").at("code"), -32601);
    EXPECT_EQ(sent[1].at("error").at("code"), -32601);
    EXPECT_EQ(engine.protocol.pendingRequestCount(), 0u);
    // One line for the request, one for the answer.
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Warning, "can't find the Basic module to handle request"), 2u);
    EXPECT_EQ(
        engine.platform.countLines(wcp::LogLevel::Warning, "can't find the client Basic module to handle notification"),
        1u);
    EXPECT_TRUE(engine.handlers.configSyncResponses.empty());
}

TEST(ProtocolEngine, KeepsThePendingListConsistentUnderConcurrentSendersAndAnswers) {
    SingleEngine engine(kClient);
    ASSERT_TRUE(engine.start());
    engine.protocol.getBasicModule()->setModuleFunctionHandler(&engine.handlers);
    // The log is not looked at in this test, so its lines need not be captured.
    engine.platform.setLogCapture(false);
    constexpr int kThreads = 4;
    constexpr int kRequestsEach = 100;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        // The lambda captures by reference. That holds because every thread is joined before the
        // engine goes out of scope.
        senders.emplace_back([&] {
            for (int i = 0; i < kRequestsEach; ++i) {
                int id = -1;
                engine.protocol.getBasicModule()->configSync(id, wcp::BasicConfigTypeFeature);
            }
        });
    }
    // Answer every request as it leaves, while the senders still send; a lost request fails the
    // test at the deadline instead of hanging it.
    std::set<int> answered;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The loop ends when 4 * 100 = 400 different ids have been answered, not when the senders have
    // finished.
    while (answered.size() < kThreads * kRequestsEach) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << answered.size() << " requests answered before the deadline";
            break;
        }
        for (const std::string& frame : engine.channel.takeQueued()) {
            // Keep-alive frames can be queued among the requests. They are skipped before the
            // parse, since the lines below rely on a request id.
            if (wcptest::isKeepAliveFrame(frame)) {
                continue;
            }
            const int id = Json::parse(frame).at("id").get<int>();
            // insert() reports false in its second member when the id is already in the set, so
            // two threads that were given the same number are caught here.
            EXPECT_TRUE(answered.insert(id).second) << "id " << id << " sent twice";
            // The answer is handled on this thread while the senders are still adding requests, so
            // the pending list is changed from both sides at once.
            engine.receive(result(id, {{"Features", Json::array()}}));
        }
        std::this_thread::yield();
    }
    // The threads are joined after a missed deadline too, which is why the loop breaks instead of
    // returning: destroying a joinable std::thread ends the program.
    for (std::thread& sender : senders) {
        sender.join();
    }
    // The set is sorted, so its ends are the lowest and highest id. With 400 distinct ids running
    // from 0 to 399, none can have been skipped.
    EXPECT_EQ(*answered.begin(), 0);
    EXPECT_EQ(*answered.rbegin(), kThreads * kRequestsEach - 1);
    // Each answer must have reached the handler once, and the empty pending list shows that no
    // request was left behind.
    EXPECT_EQ(engine.handlers.configSyncResponses.size(), static_cast<std::size_t>(kThreads * kRequestsEach));
    EXPECT_EQ(engine.protocol.pendingRequestCount(), 0u);
}

}  // namespace
