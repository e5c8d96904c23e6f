// The RemoteStreaming module over a sender and a receiver engine in the state Work.

#include <gtest/gtest.h>

#include <functional>

#include "library/collaboration_protocol/modules/remote_streaming_values.h"
#include "tests/library/collaboration_protocol/modules/module_session.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;
using jsonrpcpp::Json;
using wcptest::ModuleSession;

// Each test starts with a new session, and a failed SetUp() skips the test body, so the module
// pointers are set whenever a body runs.
class RemoteStreamingModuleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.ready()); }

    // Sends a request through the sender's module, lets the receiver see it, forgets it all and
    // returns its id.
    std::int32_t sent(const std::function<bool(wcp::RemoteStreamingModule&)>& send) {
        EXPECT_TRUE(send(*session.senderRemoteStreaming));
        // Read before clear(), which delivers the request and then empties the list of sent
        // messages. The request itself stays open in the sender's engine, ready for an answer with
        // this id.
        const std::int32_t id = session.lastSenderSent().at("id");
        session.clear();
        return id;
    }

    // Comes before the references because they bind to handlers inside it, and members are set up
    // in the order in which they are declared.
    ModuleSession session;
    wcptest::RemoteStreamingRecorder& sender = session.senderRemoteStreamingHandler;
    wcptest::RemoteStreamingRecorder& receiver = session.receiverRemoteStreamingHandler;
};

// The operations take numbers but the ids travel as decimal text, sign included: -3 goes out as
// "-3". Nothing is delivered until the pump, so the receiver's list shows the four requests in the
// order they were made.
TEST_F(RemoteStreamingModuleTest, TheFourRequestsReachTheReceiverAsRecords) {
    wcp::RemoteStreamingModule& module = *session.senderRemoteStreaming;
    ASSERT_TRUE(module.open(12));
    EXPECT_EQ(session.lastSenderSent().at("method"), "RemoteStreaming.Open");
    EXPECT_EQ(session.lastSenderSent().at("params"), (Json{{"ClientID", "12"}}));
    ASSERT_TRUE(module.start(12, 3));
    EXPECT_EQ(session.lastSenderSent().at("method"), "RemoteStreaming.Start");
    EXPECT_EQ(session.lastSenderSent().at("params"), (Json{{"ClientID", "12"}, {"RemoteID", "3"}}));
    ASSERT_TRUE(module.stop(12, -3));
    EXPECT_EQ(session.lastSenderSent().at("method"), "RemoteStreaming.Stop");
    EXPECT_EQ(session.lastSenderSent().at("params"), (Json{{"ClientID", "12"}, {"RemoteID", "-3"}}));
    ASSERT_TRUE(module.close(12, 3));
    EXPECT_EQ(session.lastSenderSent().at("method"), "RemoteStreaming.Close");
    session.pump();

    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"openRequest", "startRequest", "stopRequest", "closeRequest"}));
    EXPECT_EQ(receiver.openRequests.at(0).clientID, "12");
    EXPECT_EQ(receiver.startRequests.at(0).remoteID, "3");
    EXPECT_EQ(receiver.stopRequests.at(0).remoteID, "-3");
    EXPECT_EQ(receiver.closeRequests.at(0).clientID, "12");
    // Pumping does not empty the sent list, so the close request is still the sender's last
    // message here.
    EXPECT_EQ(receiver.closeRequests.at(0).id, session.lastSenderSent().at("id"));

    // The server role keeps no request in progress: a repeated request is reported again.
    ASSERT_TRUE(module.start(12, 4));
    session.pump();
    // Nothing was cleared since the first start request, so the repeated one makes two.
    ASSERT_EQ(receiver.startRequests.size(), 2u);
    EXPECT_EQ(receiver.startRequests[1].remoteID, "4");
    EXPECT_EQ(session.receiverErrorCount(), 0u);
}

// The presence of "StreamingURL" decides over success, not its content.
TEST_F(RemoteStreamingModuleTest, AStartAnswerGivesTheUrlOrAFailedResult) {
    struct Case {
        Json result;
        bool ok;
        const char* url;
    };
    // An empty address still counts as success. The plain "OK" that means success for a stop
    // request is a failure here, since it has no address, and so is an empty object. Both failures
    // are reported with an empty address.
    const Case cases[] = {
        {{{"StreamingURL", "rtsps://127.0.0.1:8554/remote"}}, true, "rtsps://127.0.0.1:8554/remote"},
        {{{"StreamingURL", ""}}, true, ""},
        {"OK", false, ""},
        {Json::object(), false, ""},
    };
    for (const Case& c : cases) {
        const std::int32_t id = sent([](auto& m) { return m.start(12, 3); });
        session.answer(id, c.result);
        ASSERT_EQ(sender.calls, std::vector<std::string>{"startResponse"}) << c.result;
        const wcp::RemoteStreamingStartResponseParm& record = sender.startResponses.back();
        EXPECT_EQ(record.id, id);
        // None of the answers holds an id of client or remote, so these two must come from the
        // request.
        EXPECT_EQ(record.clientID, "12");
        EXPECT_EQ(record.remoteID, "3");
        EXPECT_EQ(record.result, c.ok) << c.result;
        EXPECT_EQ(record.streamingURL, c.url) << c.result;
    }
}

// Each kind of answer has its own required shape. Open and close need "RemoteID", while stop and
// control take a plain text.
TEST_F(RemoteStreamingModuleTest, OtherAnswersReachTheHandlerOnlyInTheirShape) {
    std::int32_t id = sent([](auto& m) { return m.open(12); });
    session.answer(id, {{"RemoteID", "7"}});
    ASSERT_EQ(sender.openResponses.size(), 1u);
    EXPECT_EQ(sender.openResponses[0].remoteID, "7");
    EXPECT_EQ(sender.openResponses[0].id, id);
    // Without "RemoteID" nothing is reported and nothing is logged.
    id = sent([](auto& m) { return m.open(12); });
    session.answer(id, "OK");
    EXPECT_TRUE(sender.calls.empty());
    EXPECT_EQ(session.pair.senderPlatform.countLines(wcp::LogLevel::Error), 0u);

    id = sent([](auto& m) { return m.close(12, 3); });
    // The request named the remote 3 and the answer names 8. The handler gets 8, so for close the
    // answer's value counts.
    session.answer(id, {{"ClientID", "12"}, {"RemoteID", "8"}});
    ASSERT_EQ(sender.closeResponses.size(), 1u);
    EXPECT_EQ(sender.closeResponses[0].remoteID, "8");
    id = sent([](auto& m) { return m.close(12, 3); });
    // "ClientID" alone is not enough, and the answer is dropped without a handler call.
    session.answer(id, {{"ClientID", "12"}});
    EXPECT_TRUE(sender.calls.empty());

    // A text other than "OK" is still an answer and is reported as a failure. The ids checked
    // below are those of the request, as a bare text cannot hold any.
    for (const auto& [result, ok] : std::vector<std::pair<std::string, bool>>{{"OK", true}, {"ok", false}}) {
        id = sent([](auto& m) { return m.stop(12, 3); });
        session.answer(id, result);
        ASSERT_EQ(sender.calls, std::vector<std::string>{"stopResponse"});
        EXPECT_EQ(sender.resultResponses.back().ok, ok) << result;
        EXPECT_EQ(sender.resultResponses.back().clientID, "12");
        EXPECT_EQ(sender.resultResponses.back().remoteID, "3");
    }

    // No operation sends a control request, but its answer is handled.
    id =
        session.senderRequests("RemoteStreaming.Control", {{"Action", "pause"}, {"ClientID", "12"}, {"RemoteID", "3"}});
    // The request has already been delivered and recorded by the receiver; this forgets it, so
    // that the lists start empty for the answer.
    session.clear();
    // The answer does not name its method. The sender can tell that it belongs to a control
    // request only by the id it keeps for the open request.
    session.answer(id, "OK");
    ASSERT_EQ(sender.calls, std::vector<std::string>{"controlResponse"});
    EXPECT_TRUE(sender.resultResponses.back().ok);
}

// Separates values that cannot be read from ids that are missing: the former still get to the
// handler with a "none" value, the latter stop the message.
TEST_F(RemoteStreamingModuleTest, StateNotificationsAndControlRequestsReachTheHandler) {
    session.receiverNotifies("RemoteStreaming.RequestControl",
                             {{"Action", "resume"}, {"ClientID", "12"}, {"RemoteID", "3"}});
    // "paused" is the text of a state and not of an action, so it is reported as no action instead
    // of being dropped.
    session.receiverNotifies("RemoteStreaming.RequestControl",
                             {{"Action", "paused"}, {"ClientID", "12"}, {"RemoteID", "3"}});
    session.receiverNotifies("RemoteStreaming.StateNotify",
                             {{"ClientID", "12"}, {"RemoteID", "3"}, {"State", "stopped"}});
    // The state is left out altogether, which is reported just like an unknown one.
    session.receiverNotifies("RemoteStreaming.StateNotify", {{"ClientID", "12"}, {"RemoteID", "3"}});
    EXPECT_EQ(sender.calls, (std::vector<std::string>{"requestControlNotification", "requestControlNotification",
                                                      "stateNotifyNotification", "stateNotifyNotification"}));
    ASSERT_EQ(sender.notifications.size(), 4u);
    EXPECT_EQ(sender.notifications[0].value, wcp::RemoteStreamingActionResume);
    EXPECT_EQ(sender.notifications[0].clientID, "12");
    EXPECT_EQ(sender.notifications[0].remoteID, "3");
    EXPECT_EQ(sender.notifications[1].value, wcp::RemoteStreamingActionNone);
    EXPECT_EQ(sender.notifications[2].value, wcp::RemoteStreamingStateStopped);
    EXPECT_EQ(sender.notifications[3].value, wcp::RemoteStreamingStateNone);

    // Incomplete notifications and unknown methods are dropped silently.
    session.clear();
    // The state is valid but "RemoteID" is missing, and that is enough to drop the message.
    session.receiverNotifies("RemoteStreaming.StateNotify", {{"ClientID", "12"}, {"State", "playing"}});
    session.receiverNotifies("RemoteStreaming.Unknown", {{"ClientID", "12"}, {"RemoteID", "3"}});
    EXPECT_TRUE(sender.calls.empty());
    EXPECT_EQ(session.pair.senderPlatform.countLines(wcp::LogLevel::Error), 0u);
}

// Covers incomplete, complete and unknown requests in one go. The error count is never reset, so
// the single error at the end also shows that the requests before it caused none.
TEST_F(RemoteStreamingModuleTest, TheServerRoleIgnoresIncompleteRequestsAndRefusesUnknownMethods) {
    session.senderRequests("RemoteStreaming.Start", {{"ClientID", "12"}});
    // The null pointer becomes a null JSON value, which makes senderRequests() leave "params" out
    // of the message entirely.
    session.senderRequests("RemoteStreaming.Open", nullptr);
    EXPECT_TRUE(receiver.calls.empty());
    EXPECT_EQ(session.receiverErrorCount(), 0u);

    session.senderRequests("RemoteStreaming.Control", {{"Action", "resume"}, {"ClientID", "12"}, {"RemoteID", "3"}});
    // A missing action does not make the request incomplete. It is reported with the "none" value,
    // whereas a start request without "RemoteID" above was ignored.
    session.senderRequests("RemoteStreaming.Control", {{"ClientID", "12"}, {"RemoteID", "3"}});
    ASSERT_EQ(receiver.controlRequests.size(), 2u);
    EXPECT_EQ(receiver.controlRequests[0].action, wcp::RemoteStreamingActionResume);
    EXPECT_EQ(receiver.controlRequests[1].action, wcp::RemoteStreamingActionNone);

    // "Pause" is not a method of this module; pausing is an action inside a control request. The
    // answer is the JSON-RPC code for an unknown method, under the id of the request.
    const std::int32_t id = session.senderRequests("RemoteStreaming.Pause", {{"ClientID", "12"}});
    ASSERT_EQ(session.receiverErrorCount(), 1u);
    EXPECT_EQ(session.receiverSent().back().at("error").at("code"), -32601);
    EXPECT_EQ(session.receiverSent().back().at("id"), id);
}

// A client-role module inside a server engine refuses its four operations, with false as the
// result and one error line each.
TEST(RemoteStreamingModuleRole, ClientOperationsFollowTheEngineRole) {
    wcptest::SingleEngine engine(wcp::Protocol::RoleServer);
    ASSERT_TRUE(engine.start());
    engine.protocol.createOptionalModule("RemoteStreaming", 0);  // a client-role module
    auto* module = dynamic_cast<wcp::RemoteStreamingModule*>(engine.protocol.getOptionModule("RemoteStreaming", 1));
    ASSERT_NE(module, nullptr);
    engine.clear();
    EXPECT_FALSE(module->open(1));
    EXPECT_FALSE(module->close(1, 2));
    EXPECT_FALSE(module->start(1, 2));
    EXPECT_FALSE(module->stop(1, 2));
    EXPECT_TRUE(engine.channel.sentMessages().empty());
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error, "This control api only for client side."), 4u);
    // A new engine hands out 0 first, so getting 0 here proves that the refused calls used up no
    // id.
    EXPECT_EQ(engine.protocol.nextRequestId(), 0);
}

// A member that is present with the wrong type drops the message as a whole. This is stricter than
// an unknown text, which is still reported with a "none" value.
TEST_F(RemoteStreamingModuleTest, MembersOfTheWrongTypeDropTheWholeMessage) {
    struct Case {
        const char* what;
        std::function<void(ModuleSession&)> inject;
        bool atReceiver;
    };
    // Sends a real request through the module first, because an answer must carry the id of a
    // request that is still open. The id is read before clear() empties the sent list.
    auto answerTo = [](std::function<bool(wcp::RemoteStreamingModule&)> send, Json result) {
        return [send, result](ModuleSession& s) {
            send(*s.senderRemoteStreaming);
            const std::int32_t id = s.lastSenderSent().at("id");
            s.clear();
            s.answer(id, result);
        };
    };
    auto notify = [](const char* method, Json params) {
        return [method, params](ModuleSession& s) { s.receiverNotifies(method, params); };
    };
    auto request = [](const char* method, Json params) {
        return [method, params](ModuleSession& s) { s.senderRequests(method, params); };
    };
    // Ids must be text even where the operations take numbers, so a numeric 3 is refused and not
    // converted. The same goes for a state given as 0, although 0 is the value that "playing" is
    // read as. For stop, an object as the result is malformed, while a wrong text would merely
    // count as failure.
    const Case cases[] = {
        {"numeric remote id", notify("RemoteStreaming.StateNotify", {{"ClientID", "12"}, {"RemoteID", 3}}), false},
        {"numeric state", notify("RemoteStreaming.StateNotify", {{"ClientID", "12"}, {"RemoteID", "3"}, {"State", 0}}),
         false},
        {"boolean action",
         notify("RemoteStreaming.RequestControl", {{"Action", true}, {"ClientID", "12"}, {"RemoteID", "3"}}), false},
        {"numeric remote id answer", answerTo([](auto& m) { return m.open(1); }, {{"RemoteID", 7}}), false},
        {"url as array", answerTo([](auto& m) { return m.start(1, 2); }, {{"StreamingURL", {"rtsp://x"}}}), false},
        {"stop result object", answerTo([](auto& m) { return m.stop(1, 2); }, {{"ok", true}}), false},
        {"numeric client id request", request("RemoteStreaming.Open", {{"ClientID", 12}}), true},
        {"numeric action request",
         request("RemoteStreaming.Control", {{"Action", 1}, {"ClientID", "12"}, {"RemoteID", "3"}}), true},
    };
    for (const Case& c : cases) {
        // Each case has its own session, so that the exact counts below cannot pick up lines or
        // calls of an earlier case.
        ModuleSession fresh;
        ASSERT_TRUE(fresh.ready());
        c.inject(fresh);
        // The answer cases first send a valid request that the receiver records, but their clear()
        // wipes that record, so zero is the right count for them too.
        EXPECT_EQ(fresh.handlerCallCount(), 0u) << c.what;
        // The error is logged where the bad message arrives: at the receiver for requests, at the
        // sender for answers and notifications.
        wcptest::TestPlatform& platform = c.atReceiver ? fresh.pair.receiverPlatform : fresh.pair.senderPlatform;
        EXPECT_EQ(platform.countLines(wcp::LogLevel::Error, "RemoteStreamingModule::"), 1u) << c.what;
        EXPECT_EQ(platform.countLines(wcp::LogLevel::Error, "dropped a malformed message"), 1u) << c.what;
        // A malformed request gets no error answer, unlike one with an unknown method.
        EXPECT_EQ(fresh.receiverErrorCount(), 0u) << c.what;
    }
}

// Matching is exact and depends on case, and an unknown text gives the value after the last known
// one: 2 for actions and 3 for states. The two sets must not be mixed: "pause" is action 0 but no
// state, and "paused" is state 1 but no action.
TEST(RemoteStreamingValues, ActionsAndStatesAreReadByTheirExactTexts) {
    const std::vector<std::pair<std::string, int>> actions = {
        {"pause", 0}, {"resume", 1}, {"Pause", 2}, {"paused", 2}, {"", 2}};
    for (const auto& [text, value] : actions) {
        EXPECT_EQ(wcp::readRemoteStreamingAction(text), value) << text;
    }
    const std::vector<std::pair<std::string, int>> states = {{"playing", 0}, {"paused", 1}, {"stopped", 2},
                                                             {"PLAYING", 3}, {"pause", 3},  {"", 3}};
    for (const auto& [text, value] : states) {
        EXPECT_EQ(wcp::readRemoteStreamingState(text), value) << text;
    }
}

}  // namespace
