// The Basic module: its requests and notification, and how it reads answers, notifications
// and, on the server side, requests.

#include <gtest/gtest.h>

#include "library/collaboration_protocol/basic_module.h"
#include "library/collaboration_protocol/state_machine.h"
#include "tests/library/collaboration_protocol/harness/harness.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;
using jsonrpcpp::Json;
using wcptest::SingleEngine;

// These tests drive the Basic module of one protocol engine at a time, first in the client role
// and then in the server role. They call the module or feed it frames, then compare three traces:
// the frames sent, the records and call names left in the recording handlers, and the log lines.
// Each fixture clears those traces at the end of its setup, so the counts and positions in a test
// start from zero. Because request ids run on from 0 within an engine, the order of calls in a
// test decides the ids it expects.
constexpr int kClient = wcp::Protocol::RoleClient;
constexpr int kServer = wcp::Protocol::RoleServer;

// A client engine in the state Work whose Basic module reports to the recording handlers.
class BasicClient : public ::testing::Test {
protected:
    // The handler is set after the move to Work and the traces are cleared last, so nothing that
    // happens on the way up shows in a test's counts.
    void SetUp() override {
        ASSERT_TRUE(engine.start());
        engine.moveTo(wcp::SessionState::Work);
        basic().setModuleFunctionHandler(&engine.handlers);
        engine.clear();
    }

    wcp::BasicModule& basic() { return *engine.protocol.getBasicModule(); }

    // Sends a request of the method and delivers the answer with that result.
    void answer(const std::string& method, const Json& result) {
        // An answer carries an id but no method name. A request with the same id therefore goes
        // out through the engine first, which lets the engine tell which reader the answer belongs
        // to.
        const std::int32_t id = engine.protocol.nextRequestId();
        const std::string text =
            Json{{"id", id}, {"jsonrpc", "2.0"}, {"method", method}, {"params", Json::object()}}.dump();
        // The message skips the module's own request methods, so any method name can be paired
        // with any result, malformed ones included.
        wcp::ChannelMessage message(wcp::ChannelMessage::TypeRequest, text);
        engine.protocol.onMessageSend(&message);
        engine.receive(Json{{"id", id}, {"jsonrpc", "2.0"}, {"result", result}});
    }

    SingleEngine engine{kClient};
};

TEST_F(BasicClient, SendsItsRequestsInTheirExactForm) {
    // The id of the sent request is written back into the parameter record, and this first request
    // gets 0.
    wcp::BasicConfigSyncRequestParm feature;
    EXPECT_TRUE(basic().configSync(&feature));
    EXPECT_EQ(feature.id, 0);
    int otherId = -1;
    // This overload returns the id through its first argument. The type 1 produces a request with
    // no "params" at all, unlike the feature request before it.
    EXPECT_TRUE(basic().configSync(otherId, 1));
    EXPECT_EQ(otherId, 1);
    // This call hands back no id but still uses up number 2, which is why the setup below gets 3.
    EXPECT_TRUE(basic().sync());
    wcp::BasicModuleSetupRequestParm setup;
    // Type 0 is written as "client" and the other values used here as "server", so {1, 7} becomes
    // ["server","server"]. Unknown names such as "Telemetry" are still sent.
    setup.modules = {{"Streaming", "1.0", {0}}, {"Telemetry", "2.0", {1, 7}}, {"Moderation", "1.0", {0, 1}}};
    EXPECT_TRUE(basic().setup(&setup));
    EXPECT_EQ(setup.id, 3);
    EXPECT_TRUE(basic().updateInfoNotify({"5", wcp::BasicUpdateInfoUserName, "Bob"}));
    // An info type of 1 is refused and sends nothing, so the expected list ends with the accepted
    // "UserName" notification.
    EXPECT_FALSE(basic().updateInfoNotify({"5", 1, "Bob"}));

    // The frames are compared as exact text, so key order counts too: the JSON library writes
    // object keys sorted by name.
    EXPECT_EQ(engine.channel.sentMessages(),
              (std::vector<std::string>{
                  R"({"id":0,"jsonrpc":"2.0","method":"Basic.ConfigSync","params":{"ConfigType":"feature"}})",
                  R"({"id":1,"jsonrpc":"2.0","method":"Basic.ConfigSync"})",
                  R"({"id":2,"jsonrpc":"2.0","method":"Basic.ModuleSync","params":{"Modules":[)"
                  R"({"Name":"Streaming","Type":["client"],"Version":["1.0"]},)"
                  R"({"Name":"RemoteControl","Type":["client"],"Version":["1.0"]},)"
                  R"({"Name":"RemoteStreaming","Type":["client"],"Version":["1.0"]},)"
                  R"({"Name":"Moderation","Type":["client"],"Version":["1.0"]}]}})",
                  R"({"id":3,"jsonrpc":"2.0","method":"Basic.ModuleSetup","params":{"Modules":[)"
                  R"({"Name":"Streaming","Type":["client"],"Version":"1.0"},)"
                  R"({"Name":"Telemetry","Type":["server","server"],"Version":"2.0"},)"
                  R"({"Name":"Moderation","Type":["client","server"],"Version":"1.0"}]}})",
                  R"({"jsonrpc":"2.0","method":"Basic.UpdateInfo","params":{"ClientID":"5","UserName":"Bob"}})"}));
    // Requests 0 to 3 still wait for answers. The notification has no id and is not counted.
    EXPECT_EQ(engine.protocol.pendingRequestCount(), 4u);
}

TEST_F(BasicClient, SetupCreatesTheListedOptionalModulesBeforeSending) {
    wcp::BasicModuleSetupRequestParm setup;
    // Each entry tests one path: an unknown name with a valid type, a known name with both types,
    // and a known name with the unknown type 3.
    setup.modules = {{"Telemetry", "1.0", {0}}, {"Streaming", "1.0", {0, 1}}, {"Moderation", "1.0", {3}}};
    EXPECT_TRUE(basic().setup(&setup));
    // Both sides of "Streaming" were asked for and made; the unknown name and type make nothing.
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Verbose, "ModuleName:Streaming"), 2u);
    EXPECT_FALSE(engine.platform.hasLine("ModuleName:Telemetry"));
    EXPECT_FALSE(engine.platform.hasLine("ModuleName:Moderation"));
    EXPECT_NE(engine.protocol.getOptionModule("Streaming", kClient), nullptr);
    EXPECT_NE(engine.protocol.getOptionModule("Streaming", kServer), nullptr);
    EXPECT_EQ(engine.protocol.getOptionModule("Moderation", kClient), nullptr);
    // One local copy of the log serves both searches, so the two iterators can be compared by
    // position.
    const auto lines = engine.platform.logLines();
    const auto created = std::find_if(lines.begin(), lines.end(),
                                      [](const auto& line) { return line.text == "ModuleName:Streaming\n"; });
    // The marker "===>" stands in the log line of an outgoing frame, and its first occurrence is
    // the setup request.
    const auto sent = std::find_if(lines.begin(), lines.end(),
                                   [](const auto& line) { return line.text.find("===>") != std::string::npos; });
    // Creation has to come first, so that the modules already exist when the peer reacts to the
    // setup request.
    EXPECT_LT(created - lines.begin(), sent - lines.begin());
}

TEST(BasicModuleRoles, RequestsAndTheNotificationAreForTheClientRoleOnly) {
    // The engine is started but not moved to another state. Each call below must return false, and
    // the empty list of sent messages shows that none of them got as far as the channel.
    SingleEngine engine(kServer);
    ASSERT_TRUE(engine.start());
    wcp::BasicModule& basic = *engine.protocol.getBasicModule();
    wcp::BasicConfigSyncRequestParm config;
    wcp::BasicModuleSetupRequestParm setup;
    EXPECT_FALSE(basic.configSync(&config));
    EXPECT_FALSE(basic.sync());
    EXPECT_FALSE(basic.setup(&setup));
    EXPECT_FALSE(basic.updateInfoNotify({"5", wcp::BasicUpdateInfoUserName, "Bob"}));
    EXPECT_TRUE(engine.channel.sentMessages().empty());
}

TEST_F(BasicClient, ReadsModuleListsAndFeatures) {
    // The result mixes a known type with the unknown "peer". The unknown one is dropped with a
    // single error line and the entry itself survives, so the types come out as {1}.
    answer("Basic.ModuleSync",
           {{"Modules",
             Json::array({{{"Name", "Streaming"}, {"Version", {"1.0", "1.1"}}, {"Type", {"server", "peer"}}}})}});
    ASSERT_EQ(engine.handlers.moduleSyncResponses.size(), 1u);
    const wcp::ModuleInfo& info = engine.handlers.moduleSyncResponses[0].modules.at(0);
    EXPECT_EQ(info.name, "Streaming");
    EXPECT_EQ(info.versions, (std::vector<std::string>{"1.0", "1.1"}));
    EXPECT_EQ(info.types, std::vector<std::int32_t>{1});
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error,
                                         "BasicModule::jsonResponseMessageHandler not support module type"),
              1u);

    // A setup answer gives "Version" as a single string, where a sync answer gives a list.
    answer("Basic.ModuleSetup",
           {{"Modules", Json::array({{{"Name", "Moderation"}, {"Version", "1.0"}, {"Type", {"client"}}}})}});
    ASSERT_EQ(engine.handlers.moduleSetupResponses.size(), 1u);
    EXPECT_EQ(engine.handlers.moduleSetupResponses[0].modules.at(0).version, "1.0");
    EXPECT_EQ(engine.handlers.moduleSetupResponses[0].modules.at(0).types, std::vector<std::int32_t>{0});

    // The name "A" appears twice. The later value replaces the earlier one, leaving {"A": "2"},
    // and the log line counts the entries after that merge: 1, not 2.
    answer("Basic.ConfigSync",
           {{"Features", Json::array({{{"Name", "A"}, {"Value", "1"}}, {{"Name", "A"}, {"Value", "2"}}})}});
    ASSERT_EQ(engine.handlers.configSyncResponses.size(), 1u);
    EXPECT_EQ(engine.handlers.configSyncResponses[0].features, (std::map<std::string, std::string>{{"A", "2"}}));
    EXPECT_EQ(
        engine.platform.countLines(wcp::LogLevel::Error, "BasicModule::jsonResponseMessageHandler find 1 configs"), 1u);

    // Answers without their list reach no slot.
    answer("Basic.ConfigSync", Json::object());
    answer("Basic.ModuleSync", "OK");
    // The three calls come from the well-formed answers above; the empty object and the plain
    // string "OK" add none.
    EXPECT_EQ(engine.handlers.calls.size(), 3u);
}

TEST_F(BasicClient, TurnsConnectAnswersIntoEvents) {
    struct Case {
        Json result;
        std::int32_t state;              // after the answer
        std::vector<std::string> calls;  // on the engine's handler
    };
    // These are the fields shared by the accepting and the rejecting answer. On its own the set
    // lacks "IsAccept", which makes it the last case.
    const Json identity = {{"ReceiverUUID", "r"},
                           {"OS", "o"},
                           {"ReceiverName", "n"},
                           {"ReceiverVersion", "v"},
                           {"ModelName", "m"},
                           {"VenderName", "d"},
                           {"SupportProtocolsVersion", {"1.0"}}};
    Json accepted = identity;
    accepted["IsAccept"] = true;
    accepted["ClientID"] = "5";
    // A rejection is read without a "ClientID", so only the accepting answer adds one.
    Json rejected = identity;
    rejected["IsAccept"] = false;
    Json withoutName = accepted;
    withoutName.erase("ModelName");
    // An accepted answer creates the Basic module before the reply is reported, and a rejected one
    // reports the reply before closing the channel. An answer missing "ModelName" or "IsAccept"
    // raises no event, so the engine stays in Connect and no handler is called.
    const Case cases[] = {
        {accepted, wcp::SessionState::Work, {"creatBasicModule", "connectReply"}},
        {rejected, wcp::SessionState::Disconnect, {"connectReply", "closeChannel"}},
        {withoutName, wcp::SessionState::Connect, {}},
        {identity, wcp::SessionState::Connect, {}},
    };
    for (const Case& c : cases) {
        // A new engine for each case keeps the states apart and makes the connect request number
        // 0, the id used in the answer below. The fixture's own engine is not used.
        SingleEngine client(kClient);
        ASSERT_TRUE(client.start());
        client.moveTo(wcp::SessionState::Connect);
        // Clearing here removes the calls recorded on the way to Connect, which would otherwise
        // precede the expected ones.
        client.clear();
        ASSERT_TRUE(client.protocol.connect());
        client.receive(Json{{"id", 0}, {"jsonrpc", "2.0"}, {"result", c.result}});
        EXPECT_EQ(client.protocol.getState(), c.state) << c.result;
        EXPECT_EQ(client.handlers.calls, c.calls) << c.result;
    }
}

TEST_F(BasicClient, TurnsTheDisconnectAnswerIntoAnEventAfterDroppingItsHandler) {
    engine.protocol.disconnect(5);
    engine.receive(R"({"id":0,"jsonrpc":"2.0","result":"OK"})");
    // The reply is still recorded after destroyBasicModule because it arrives through the engine's
    // callback handler, not through the module's handler, which is null by then.
    EXPECT_EQ(engine.handlers.calls,
              (std::vector<std::string>{"destroyBasicModule", "disconnectReply", "closeChannel"}));
    EXPECT_EQ(basic().getModuleFunctionHandler(), nullptr);
    EXPECT_EQ(engine.protocol.getState(), wcp::SessionState::Disconnect);
}

TEST_F(BasicClient, ReadsTheReceiversNotifications) {
    struct Case {
        Json params;
        bool reported;
        std::int32_t action;
    };
    // The action words map to 0 to 3 in the order open, close, start, stop. The last two cases
    // must not be reported: "Stop" differs from "stop" in case, and the other has no "ModelName".
    const Case cases[] = {
        {{{"ClientID", "5"}, {"ModelName", "Streaming"}, {"Action", "open"}}, true, 0},
        {{{"ClientID", "5"}, {"ModelName", "Streaming"}, {"Action", "close"}}, true, 1},
        {{{"ClientID", "5"}, {"ModelName", "Streaming"}, {"Action", "start"}}, true, 2},
        {{{"ClientID", "5"}, {"ModelName", "Streaming"}, {"Action", "stop"}}, true, 3},
        {{{"ClientID", "5"}, {"ModelName", "Streaming"}, {"Action", "Stop"}}, false, 0},
        {{{"ClientID", "5"}, {"Action", "stop"}}, false, 0},
    };
    for (const Case& c : cases) {
        // Emptying the list before each frame makes its size tell whether this one case was
        // reported.
        engine.handlers.requestModuleNotifications.clear();
        engine.receive(Json{{"jsonrpc", "2.0"}, {"method", "Basic.RequestModule"}, {"params", c.params}});
        ASSERT_EQ(engine.handlers.requestModuleNotifications.size(), c.reported ? 1u : 0u) << c.params;
        if (c.reported) {
            EXPECT_EQ(engine.handlers.requestModuleNotifications[0].action, c.action);
            EXPECT_EQ(engine.handlers.requestModuleNotifications[0].moduleName, "Streaming");
            EXPECT_EQ(engine.handlers.requestModuleNotifications[0].clientId, "5");
        }
    }
    // The log gathers lines over the whole loop, so the two refused cases together leave one line
    // of each kind.
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error, "Can't find the parameter of action."), 1u);
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error,
                                         "BasicModule::jsonNotificationMessageHandler Invalid notification."),
              1u);

    // A missing "UserName" does not invalidate the notification: it is reported with an empty
    // name.
    engine.receive(R"({"jsonrpc":"2.0","method":"Basic.UpdateInfo","params":{"ClientID":"5"}})");
    ASSERT_EQ(engine.handlers.updateInfoNotifications.size(), 1u);
    EXPECT_TRUE(engine.handlers.updateInfoNotifications[0].userName.empty());
    engine.receive(R"({"jsonrpc":"2.0","method":"Basic.Other"})");
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error, "Notification method not find : Basic.Other"), 1u);
}

// The server side: requests become records; some are refused with error answers.
class BasicServer : public ::testing::Test {
protected:
    // The module's handler is set by hand because no connect request has arrived yet, and the
    // creatBasicModule callback that would set it comes with that request.
    void SetUp() override {
        ASSERT_TRUE(engine.start());
        engine.protocol.getBasicModule()->setModuleFunctionHandler(&engine.handlers);
        engine.clear();
    }

    void request(int id, const std::string& method, const Json& params) {
        engine.receive(Json{{"id", id}, {"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }

    // The error code answered to each request so far, 0 where nothing was answered.
    std::vector<int> errorCodes() const {
        // The list has one entry for each frame sent, not for each request. A request left
        // unanswered adds nothing, and a sent frame without an "error" member adds 0.
        std::vector<int> codes;
        for (const Json& sent : engine.sentJson()) {
            codes.push_back(sent.contains("error") ? sent.at("error").at("code").get<int>() : 0);
        }
        return codes;
    }

    SingleEngine engine{kServer};
};

TEST_F(BasicServer, ReadsConnectAndDisconnectRequestsForTheApplication) {
    Json connect = {{"SenderUUID", "u"},
                    {"OS", "Linux"},
                    {"SenderName", "S"},
                    {"SenderVersion", "1"},
                    {"SupportProtocolsVersion", {"1.0"}},
                    {"UserName", "Bob"},
                    {"VenderName", "V"}};
    // The id 6 travels into the record, which is where an application finds the number its answer
    // must carry.
    request(6, "Basic.Connect", connect);
    ASSERT_EQ(engine.handlers.connectRequests.size(), 1u);
    EXPECT_EQ(engine.handlers.connectRequests[0].id, 6);
    EXPECT_EQ(engine.handlers.connectRequests[0].supportProtocolsVersion, std::vector<std::string>{"1.0"});
    EXPECT_EQ(engine.handlers.calls, (std::vector<std::string>{"creatBasicModule", "connectRequest"}));

    // Requests 7 and 9 each lack a field their reader needs. They produce neither a record nor an
    // error answer.
    connect.erase("VenderName");
    request(7, "Basic.Connect", connect);
    request(8, "Basic.Disconnect", {{"ClientID", "5"}});
    request(9, "Basic.Disconnect", Json::object());
    EXPECT_EQ(engine.handlers.connectRequests.size(), 1u);
    ASSERT_EQ(engine.handlers.disconnectRequests.size(), 1u);
    EXPECT_EQ(engine.handlers.disconnectRequests[0].clientId, "5");
    request(10, "Basic.Reboot", Json::object());
    // Of the five requests only the unknown method is answered by the engine, with JSON-RPC's
    // "method not found". The recording handlers send no answers of their own.
    EXPECT_EQ(errorCodes(), std::vector<int>{-32601});
}

TEST_F(BasicServer, TakesOneConfigurationSyncPerConnection) {
    request(1, "Basic.ConfigSync", {{"ConfigType", "feature"}});
    request(2, "Basic.ConfigSync", {{"ConfigType", "feature"}});
    EXPECT_EQ(engine.handlers.configSyncRequests.size(), 1u);
    EXPECT_EQ(errorCodes(), std::vector<int>{-32007});
    // The refusal carries the id of the second request; the first went to the handler and got no
    // answer from the engine.
    EXPECT_EQ(engine.sentJson()[0].at("id"), 2);

    // A second engine is needed because the first has used up its one configuration sync.
    SingleEngine other(kServer);
    ASSERT_TRUE(other.start());
    other.receive(R"({"id":1,"jsonrpc":"2.0","method":"Basic.ConfigSync","params":{"ConfigType":"other"}})");
    other.receive(R"({"id":2,"jsonrpc":"2.0","method":"Basic.ConfigSync","params":{"ConfigType":"feature"}})");
    std::vector<int> codes;
    for (const Json& sent : other.sentJson()) {
        codes.push_back(sent.at("error").at("code"));
    }
    // A request with an unknown "ConfigType" is refused as invalid parameters (-32602) yet still
    // uses up the one sync, so the correct request after it gets -32007.
    EXPECT_EQ(codes, (std::vector<int>{-32602, -32007}));
}

TEST_F(BasicServer, ReadsModuleListsAndCreatesTheCounterpartModules) {
    // A module sync only reports the list. The setup request below is what creates modules.
    request(3, "Basic.ModuleSync",
            {{"Modules", Json::array({{{"Name", "Streaming"}, {"Version", {"1.0"}}, {"Type", {"client"}}}})}});
    ASSERT_EQ(engine.handlers.moduleSyncRequests.size(), 1u);
    EXPECT_EQ(engine.handlers.moduleSyncRequests[0].modules.at(0).types, std::vector<std::int32_t>{0});

    request(4, "Basic.ModuleSetup",
            {{"Modules", Json::array({{{"Name", "Streaming"}, {"Version", "1.0"}, {"Type", {"client"}}}})}});
    ASSERT_EQ(engine.handlers.moduleSetupRequests.size(), 1u);
    EXPECT_EQ(engine.handlers.moduleSetupRequests[0].id, 4);
    // A peer's client entry asks for the server-side counterpart.
    EXPECT_NE(engine.protocol.getOptionModule("Streaming", kServer), nullptr);
    EXPECT_EQ(engine.protocol.getOptionModule("Streaming", kClient), nullptr);
    // Valid requests are left for the application to answer, and the recording handlers do not, so
    // nothing goes out.
    EXPECT_TRUE(engine.channel.sentMessages().empty());
}

}  // namespace
