// A sender and a receiver engine joined by an in-memory link, from the first keep-alive to the
// end of the session.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "library/collaboration_protocol/basic_module.h"
#include "library/collaboration_protocol/state_machine.h"
#include "tests/library/collaboration_protocol/harness/harness.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;
namespace State = wcp::SessionState;
using jsonrpcpp::Json;
using wcptest::EnginePair;

// Drives a sender and a receiver engine through login, connection, module negotiation and
// disconnect, and checks the JSON sent, the application callbacks and the states. A paired test
// sets up the applications' answers first, because they are used as soon as messages flow, then
// calls bringToWork, or start followed by pump, and reads what both applications recorded. The two
// table tests on malformed input work on one engine instead: they move it to a state, clear what
// was recorded so far and feed a single frame, so that whatever is counted afterwards comes from
// that frame.
TEST(TwoEngineSession, LogsInWithALoginCodeAndConnects) {
    EnginePair pair;
    ASSERT_TRUE(pair.bringToWork());
    // The texts are compared byte for byte, so the order of the keys counts too: they stand
    // alphabetically in each object. Ids count up from 0 with each request, so the login and the
    // connection together use 0 to 3.
    EXPECT_EQ(
        pair.senderChannel.sentMessages(),
        (std::vector<std::string>{
            R"({"id":0,"jsonrpc":"2.0","method":"Authentication.Open","params":{"LoginType":["none"]}})",
            R"({"id":1,"jsonrpc":"2.0","method":"Authentication.Sync","params":{"ChallengeOfClient":"",)"
            R"("ResponseOfServer":"","SenderUUID":"0f1e2d3c-sender"}})",
            R"({"id":2,"jsonrpc":"2.0","method":"Authentication.Verify","params":{"VerificationOfPinHash":"1234"}})",
            R"({"id":3,"jsonrpc":"2.0","method":"Basic.Connect","params":{"OS":"Linux","SenderName":"Test Sender",)"
            R"("SenderUUID":"0f1e2d3c-sender","SenderVersion":"1.0.0","SupportProtocolsVersion":["1.0"],)"
            R"("UserName":"Alice","VenderName":"Quorvane"}})"}));
    // The order matters: the basic module is created after the verification has succeeded and
    // before the reply to Basic.Connect is reported.
    EXPECT_EQ(pair.senderApp.calls, (std::vector<std::string>{"createChannel", "openResponse", "syncResponse",
                                                              "verifyResponse", "creatBasicModule", "connectReply"}));
    const wcp::AuthenticationOpenResponseParm& open = pair.senderApp.openResponses.at(0);
    // The sender offered only "none", but the receiver holds a login code and so answers with the
    // password type; the length 4 is that of "1234".
    EXPECT_TRUE(open.needAuthentication);
    EXPECT_EQ(open.loginTypes, std::vector<std::int32_t>{wcp::LoginTypePassword});
    EXPECT_EQ(open.passwordLength, 4);
    EXPECT_TRUE(pair.senderApp.syncResponses.at(0).success);
    EXPECT_EQ(pair.senderApp.verifyResponses.at(0).verificationOfPingResult, "success");
    const wcp::BasicConnectResponseParm& reply = pair.senderApp.connectReplies.at(0);
    EXPECT_TRUE(reply.isAccept);
    EXPECT_EQ(reply.clientId, "5");
    EXPECT_EQ(reply.receiverName, "Meeting Room");
    // The reply carries the id of the request it answers, here Basic.Connect, the fourth request.
    EXPECT_EQ(reply.id, 3);

    EXPECT_EQ(pair.receiverApp.verifyRequests.at(0).verificationOfPinHash, "1234");
    EXPECT_EQ(pair.receiverApp.verifyResults, std::vector<int>{1});
    EXPECT_EQ(pair.receiverApp.connectRequests.at(0).userName, "Alice");
    // No request is left waiting: each of the four ids found its answer.
    EXPECT_EQ(pair.sender.pendingRequestCount(), 0u);
    EXPECT_EQ(pair.senderPlatform.countLines(wcp::LogLevel::Error), 0u) << pair.senderPlatform.logText();
    EXPECT_EQ(pair.receiverPlatform.countLines(wcp::LogLevel::Error), 0u) << pair.receiverPlatform.logText();
}

TEST(TwoEngineSession, ConnectsWithoutALoginWhenNoneIsAsked) {
    EnginePair pair;
    // Must come before bringToWork, since the receiver decides by its login code what to answer to
    // Authentication.Open.
    pair.receiverApp.loginCode.clear();
    ASSERT_TRUE(pair.bringToWork());
    const std::vector<std::string> sent = pair.senderChannel.sentMessages();
    // Without a login the Sync request is left out: Open has id 0, Verify id 1 and Connect id 2.
    // The size is asserted first because sent[1] is read next.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1],
              R"({"id":1,"jsonrpc":"2.0","method":"Authentication.Verify","params":{"VerificationOfNone":"none"}})");
    EXPECT_EQ(pair.senderApp.openResponses.at(0).loginTypes, std::vector<std::int32_t>{wcp::LoginTypeNone});
    EXPECT_FALSE(pair.senderApp.openResponses.at(0).needAuthentication);
}

TEST(TwoEngineSession, AWrongLoginCodeFailsAndKeepsTheStateSoThatARetryWorks) {
    EnginePair pair;
    // Not bringToWork, since the session has to stop at the verification, where the application
    // still owes the code.
    ASSERT_TRUE(pair.start());
    pair.pump();
    ASSERT_EQ(pair.sender.getState(), State::AuthenticationVerify);
    ASSERT_EQ(pair.senderApp.syncResponses.size(), 1u);

    ASSERT_TRUE(pair.senderApp.typeLoginCode("0000"));
    pair.pump();
    // A refused code moves neither engine: both stay in AuthenticationVerify, which is what lets a
    // second code be sent without a new start.
    EXPECT_EQ(pair.sender.getState(), State::AuthenticationVerify);
    EXPECT_EQ(pair.receiver.getState(), State::AuthenticationVerify);
    EXPECT_EQ(pair.senderApp.verifyResponses.at(0).verificationOfPingResult, "invalid password");
    EXPECT_EQ(pair.receiverApp.verifyResults, std::vector<int>{0});
    // Basic.Connect must follow an accepted verification only, so no reply to it may exist yet.
    EXPECT_TRUE(pair.senderApp.connectReplies.empty());

    ASSERT_TRUE(pair.senderApp.typeLoginCode("1234"));
    pair.pump();
    EXPECT_EQ(pair.sender.getState(), State::Work);
    EXPECT_EQ(pair.receiver.getState(), State::Work);
    // One entry for each attempt in the same session: 0 for "0000", then 1 for "1234".
    EXPECT_EQ(pair.receiverApp.verifyResults, (std::vector<int>{0, 1}));
}

// Each way a session ends before or after Work: the sender closes its channel in Disconnect.
TEST(TwoEngineSession, RefusalsAndErrorsEndTheSession) {
    // The steps of a row run in this order: prepare before any message flows, act after
    // bringToWork has returned, check after the common expectations.
    struct Case {
        const char* name;
        std::function<void(EnginePair&)> prepare;
        std::function<void(EnginePair&)> act;
        std::function<void(const EnginePair&)> check;
    };
    // A callable that does nothing stands in for an unused step, because calling an empty
    // std::function throws std::bad_function_call.
    const auto nothing = [](EnginePair&) {};
    const Case cases[] = {
        {"a token answer to a request without proof", [](EnginePair& p) { p.receiverApp.openAnswer = "token"; },
         nothing,
         [](const EnginePair& p) {
             // The text "token" arrives as login type 2. The application is still told of the
             // answer, although the session ends over it.
             EXPECT_EQ(p.senderApp.openResponses.at(0).loginTypes, std::vector<std::int32_t>{2});
         }},
        {"a sync answer without ResponseOfClient",
         [](EnginePair& p) { p.receiverApp.syncAnswersResponseOfClient = false; }, nothing,
         [](const EnginePair& p) { EXPECT_FALSE(p.senderApp.syncResponses.at(0).success); }},
        {"a refused connection", [](EnginePair& p) { p.receiverApp.acceptConnect = false; }, nothing,
         [](const EnginePair& p) {
             // A refusal is reported through the same reply as an acceptance, with the code filled
             // in and the client id left empty. Here the receiver goes to Disconnect as well.
             const wcp::BasicConnectResponseParm& reply = p.senderApp.connectReplies.at(0);
             EXPECT_FALSE(reply.isAccept);
             EXPECT_EQ(reply.rejectCode, "RejectUnsupportedSenderType");
             EXPECT_TRUE(reply.clientId.empty());
             EXPECT_EQ(p.receiver.getState(), State::Disconnect);
         }},
        {"a read error while working", nothing, [](EnginePair& p) { p.senderChannel.notifyChannelReadError(); },
         [](const EnginePair&) {}},
    };
    for (const Case& c : cases) {
        EnginePair pair;
        c.prepare(pair);
        // The result is not asserted, because the rows that spoil the login or the connection are
        // meant to end before Work.
        pair.bringToWork();
        c.act(pair);
        EXPECT_EQ(pair.sender.getState(), State::Disconnect) << c.name;
        // Closing the channel has to be the last call, after whatever the row reported earlier.
        EXPECT_EQ(pair.senderApp.calls.back(), "closeChannel") << c.name;
        c.check(pair);
    }
}

TEST(TwoEngineSession, AReadErrorBeforeTheFirstKeepAliveEndsTheSession) {
    EnginePair pair;
    ASSERT_TRUE(pair.start());
    // Nothing was pumped since start, so the error comes before createChannel was called;
    // closeChannel is then the only call the application sees.
    pair.senderChannel.notifyChannelReadError();
    EXPECT_EQ(pair.sender.getState(), State::Disconnect);
    EXPECT_EQ(pair.senderApp.calls, std::vector<std::string>{"closeChannel"});
}

TEST(TwoEngineSession, DisconnectAnsweredOkEndsTheSessionInOrder) {
    EnginePair pair;
    ASSERT_TRUE(pair.bringToWork());
    // Drops the calls of the login, so that the comparison below covers the shutdown alone.
    pair.senderApp.calls.clear();
    // The number 5 travels as the text "5", the form in which the receiver gave out the client id.
    ASSERT_TRUE(pair.sender.disconnect(5));
    pair.pump();
    // The module goes first, then the application hears the answer, and the channel is closed
    // last.
    EXPECT_EQ(pair.senderApp.calls,
              (std::vector<std::string>{"destroyBasicModule", "disconnectReply", "closeChannel"}));
    EXPECT_TRUE(pair.senderApp.disconnectReplies.at(0).ok);
    EXPECT_EQ(pair.receiverApp.disconnectRequests.at(0).clientId, "5");
    EXPECT_EQ(pair.sender.getState(), State::Disconnect);
    EXPECT_EQ(pair.receiver.getState(), State::Disconnect);
    EXPECT_EQ(pair.receiverApp.calls.back(), "closeChannel");

    // The owner ends the session; later events are ignored.
    EXPECT_TRUE(pair.sender.setEvent(wcp::SessionEvent::Success, nullptr));
    // Success in Disconnect leads to End. From there setEvent still returns true for Failure but
    // changes nothing, so a true result does not prove a change of state.
    EXPECT_EQ(pair.sender.getState(), State::End);
    EXPECT_TRUE(pair.sender.setEvent(wcp::SessionEvent::Failure, nullptr));
    EXPECT_EQ(pair.sender.getState(), State::End);
}

TEST(TwoEngineSession, NegotiatesModulesAndSyncsTheConfiguration) {
    EnginePair pair;
    ASSERT_TRUE(pair.bringToWork());
    // Forgets the four login requests, so that the indexes below start at 0. The ids are not
    // reset: the two module requests get 4 and 5.
    pair.senderChannel.clearSent();
    ASSERT_TRUE(pair.negotiateModules());
    const std::vector<std::string> sent = pair.senderChannel.sentMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], R"({"id":5,"jsonrpc":"2.0","method":"Basic.ModuleSetup","params":{"Modules":[)"
                       R"({"Name":"Streaming","Type":["client"],"Version":"1.0"},)"
                       R"({"Name":"RemoteStreaming","Type":["client"],"Version":"1.0"},)"
                       R"({"Name":"RemoteControl","Type":["client"],"Version":"1.0"},)"
                       R"({"Name":"Moderation","Type":["client"],"Version":"1.0"}]}})");
    const auto& offered = pair.senderApp.moduleSyncResponses.at(0).modules;
    ASSERT_EQ(offered.size(), 4u);
    EXPECT_EQ(offered[0].name, "Streaming");
    // The two sides name opposite roles for the same module: the receiver offers Streaming as
    // server, and the sender sets it up as client.
    EXPECT_EQ(offered[0].types, std::vector<std::int32_t>{wcp::BasicModuleRoleServer});
    EXPECT_EQ(pair.receiverApp.moduleSetupRequests.at(0).modules.size(), 4u);
    EXPECT_EQ(pair.senderApp.moduleSetupResponses.at(0).modules.at(3).name, "Moderation");

    // Starts at a value no request gets, so that an id that was never written shows. The call
    // hands the id back through this variable: 6, the next after the module setup's 5.
    int configId = -1;
    ASSERT_TRUE(pair.sender.getBasicModule()->configSync(configId, wcp::BasicConfigTypeFeature));
    pair.pump();
    EXPECT_EQ(configId, 6);
    EXPECT_EQ(pair.senderApp.configSyncResponses.at(0).features, pair.receiverApp.features);
    EXPECT_EQ(pair.senderApp.configSyncResponses.at(0).id, 6);

    // A notification gets no answer, so it must not add to the pending requests counted at the
    // end.
    ASSERT_TRUE(pair.sender.getBasicModule()->updateInfoNotify({"5", wcp::BasicUpdateInfoUserName, "Bob"}));
    pair.pump();
    EXPECT_EQ(pair.receiverApp.updateInfoNotifications.at(0).userName, "Bob");
    EXPECT_EQ(pair.sender.pendingRequestCount(), 0u);
}

// The timer thread ticks and states are read from another thread while the receiving thread
// logs in; the sanitizer builds watch for races.
TEST(TwoEngineSession, TimerTicksAndStateReadsRunBesideTheReceivingThread) {
    EnginePair pair;
    // With the code known beforehand, the login runs through to Work without a call of
    // typeLoginCode.
    pair.senderApp.loginCode = pair.receiverApp.loginCode;
    ASSERT_TRUE(pair.start());
    // Shared by the three threads: the ticker clears it after its last tick, and that ends both
    // the observer's loop and the pumping loop.
    std::atomic<bool> ticking{true};
    std::thread ticker([&] {
        for (int tick = 0; tick < 200; ++tick) {
            pair.senderPlatform.advance(1000);
            std::this_thread::yield();
        }
        ticking = false;
    });
    // Every change of state the observer sees, in order.
    std::vector<std::int32_t> seen;
    std::thread observer([&] {
        // The body runs before the flag is tested, so at least one state is recorded even if the
        // ticker has already finished. The vector needs no lock, because the main thread reads it
        // only after join.
        do {
            const std::int32_t state = pair.sender.getState();
            // Repeated reads of the same state are kept once; a state that passes between two
            // reads is simply missing.
            if (seen.empty() || seen.back() != state) {
                seen.push_back(state);
            }
            std::this_thread::yield();
        } while (ticking);
    });
    while (ticking) {
        pair.pump();
        std::this_thread::yield();
    }
    ticker.join();
    observer.join();
    // The flag may fall while messages are still on their way, so one more pump finishes the login
    // before the states are checked.
    pair.pump();
    EXPECT_EQ(pair.sender.getState(), State::Work);
    EXPECT_EQ(pair.receiver.getState(), State::Work);
    // 200 ticks with one keep-alive for every three give 66, the remaining two ticks being too few
    // for another.
    EXPECT_EQ(pair.senderChannel.keepAliveTickCount(), 66u);
    // The login only moves forward, from ConnectionInit to Work, whatever the reads caught.
    ASSERT_FALSE(seen.empty());
    EXPECT_GE(seen.front(), State::ConnectionInit);
    // Compares the numeric values of the states, so it relies on their being numbered in the order
    // of the login. Skipped states do no harm, while a step back fails.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << ::testing::PrintToString(seen);
    EXPECT_LE(seen.back(), State::Work);
}

// A malformed message is dropped whole: one error line, no handler call, no answer, no state change.
TEST(TwoEngineSession, MalformedMessagesAreDroppedWithOneErrorLine) {
    struct Case {
        const char* name;
        std::int32_t state;
        const char* method;  // the request the answer answers; empty: the frame is no answer
        std::string frame;
    };
    const auto answer = [](const Json& result) {
        // The id is 0 in every answer, the same as in the request registered in the loop below, so
        // that the two are matched.
        return Json{{"id", 0}, {"jsonrpc", "2.0"}, {"result", result}}.dump();
    };
    // An accepted connection with the receiver's identity, one member changed or left out.
    const Json identity = {{"IsAccept", true}, {"ClientID", "5"},     {"ReceiverUUID", "r"},
                           {"OS", "o"},        {"ReceiverName", "n"}, {"ReceiverVersion", "v"},
                           {"ModelName", "m"}, {"VenderName", "d"},   {"SupportProtocolsVersion", {"1.0"}}};
    const auto acceptedWith = [&](const char* key, const Json& value) {
        // Works on a copy, so that each row differs from the complete identity in one member only.
        Json result = identity;
        result[key] = value;
        return answer(result);
    };
    // This row needs the key to be absent, which acceptedWith cannot do, as it only sets values.
    Json withoutClientId = identity;
    withoutClientId.erase("ClientID");
    const Case cases[] = {
        {"garbage bytes", State::Work, "", "\x01\x02 not json \xff"},
        {"a feature value that is a number", State::Work, "Basic.ConfigSync",
         answer({{"Features", Json::array({{{"Name", "A"}, {"Value", 1}}})}})},
        {"a module list that is an object", State::Work, "Basic.ModuleSync", answer({{"Modules", {{"Name", "x"}}}})},
        {"a module without a name", State::Work, "Basic.ModuleSetup",
         answer({{"Modules", Json::array({{{"Version", "1.0"}, {"Type", {"client"}}}})}})},
        {"a module type that is no text", State::Work, "Basic.ModuleSync",
         answer({{"Modules", Json::array({{{"Name", "S"}, {"Version", {"1.0"}}, {"Type", {1}}}})}})},
        {"an action that is a number", State::Work, "",
         R"({"jsonrpc":"2.0","method":"Basic.RequestModule","params":{"ClientID":"5","ModelName":"S","Action":2}})"},
        {"a client id that is a number", State::Work, "",
         R"({"jsonrpc":"2.0","method":"Basic.UpdateInfo","params":{"ClientID":5}})"},
        {"an IsAccept that is a text", State::Connect, "Basic.Connect",
         answer({{"IsAccept", "true"}, {"ClientID", "5"}})},
        {"a connect answer without IsAccept", State::Connect, "Basic.Connect", answer({{"ClientID", "5"}})},
        // Nothing of an accepted connection reaches the application before all of it was read.
        {"an accepted connection without a client id", State::Connect, "Basic.Connect", answer(withoutClientId)},
        {"an accepted connection whose client id is a number", State::Connect, "Basic.Connect",
         acceptedWith("ClientID", 5)},
        {"a receiver name that is a number", State::Connect, "Basic.Connect", acceptedWith("ReceiverName", 7)},
        {"protocol versions that are a text", State::Connect, "Basic.Connect",
         acceptedWith("SupportProtocolsVersion", "1.0")},
        {"a disconnect answer that is no text", State::Work, "Basic.Disconnect", answer({{"Result", "OK"}})},
        {"a login type that is a number", State::AuthenticationOpen, "Authentication.Open", answer({{"LoginType", 1}})},
        {"an open answer without a login type", State::AuthenticationOpen, "Authentication.Open",
         answer(Json::object())},
        {"a verification result that is a number", State::AuthenticationVerify, "Authentication.Verify",
         answer({{"VerificationOfPingResult", 0}})},
    };
    for (const Case& c : cases) {
        // A fresh engine for each row, so that neither a state nor a pending request carries over.
        wcptest::SingleEngine engine(wcp::Protocol::RoleClient);
        ASSERT_TRUE(engine.start());
        engine.moveTo(c.state);
        engine.protocol.getBasicModule()->setModuleFunctionHandler(&engine.handlers);
        // An answer names no method; it has only the id. Rows that hold an answer therefore need a
        // request with that id to have gone out before. The other rows are garbage or messages
        // that name their own method, and skip this.
        if (*c.method != '\0') {
            const Json params =
                std::string(c.method) == "Authentication.Open" ? Json{{"LoginType", {"none"}}} : Json::object();
            const std::string text =
                Json{{"id", 0}, {"jsonrpc", "2.0"}, {"method", c.method}, {"params", params}}.dump();
            wcp::ChannelMessage request(wcp::ChannelMessage::TypeRequest, text);
            // Shows the engine the request as a sent message without a peer, so that the frame
            // with id 0 is read as the answer to this method.
            engine.protocol.onMessageSend(&request);
        }
        // Has to come after the preparation, whose log lines and messages would otherwise be
        // counted with those of the frame.
        engine.clear();
        engine.receive(c.frame);
        // Exactly one: none would mean a silent drop, and two that the frame was reported twice.
        EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error), 1u) << c.name << "\n" << engine.platform.logText();
        EXPECT_TRUE(engine.handlers.calls.empty()) << c.name;
        EXPECT_TRUE(engine.channel.sentMessages().empty()) << c.name;
        EXPECT_EQ(engine.protocol.getState(), c.state) << c.name;
    }
}

TEST(TwoEngineSession, MalformedRequestsReachNoServerHandler) {
    struct Case {
        const char* name;
        std::string frame;
    };
    // Each frame is valid JSON-RPC with a single parameter of the wrong type, so that it is the
    // reading of the parameters that has to refuse it.
    const Case cases[] = {
        {"protocol versions that are no list",
         R"({"id":1,"jsonrpc":"2.0","method":"Basic.Connect","params":{"OS":"o","SenderName":"n","SenderUUID":"u",)"
         R"("SenderVersion":"v","SupportProtocolsVersion":"1.0","UserName":"u","VenderName":"v"}})"},
        {"login types that are no list",
         R"({"id":1,"jsonrpc":"2.0","method":"Authentication.Open","params":{"LoginType":"none"}})"},
        {"a sync text that is a number",
         R"({"id":1,"jsonrpc":"2.0","method":"Authentication.Sync","params":{"ResponseOfServer":1,"ChallengeOfClient":""}})"},
        {"a config type that is a number",
         R"({"id":1,"jsonrpc":"2.0","method":"Basic.ConfigSync","params":{"ConfigType":0}})"},
    };
    for (const Case& c : cases) {
        wcptest::SingleEngine engine(wcp::Protocol::RoleServer);
        ASSERT_TRUE(engine.start());
        engine.moveTo(State::AuthenticationOpen);
        engine.protocol.getBasicModule()->setModuleFunctionHandler(&engine.handlers);
        engine.clear();
        engine.receive(c.frame);
        EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error), 1u) << c.name << "\n" << engine.platform.logText();
        EXPECT_TRUE(engine.handlers.calls.empty()) << c.name;
        // These requests carry an id, yet no error answer goes back to the sender either.
        EXPECT_TRUE(engine.channel.sentMessages().empty()) << c.name;
        EXPECT_EQ(engine.protocol.getState(), State::AuthenticationOpen) << c.name;
    }
}

}  // namespace
