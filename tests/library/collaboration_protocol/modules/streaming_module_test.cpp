// The Streaming module over a sender and a receiver engine in the state Work.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "library/collaboration_protocol/modules/streaming_values.h"
#include "library/collaboration_protocol/state_machine.h"
#include "tests/library/collaboration_protocol/modules/module_session.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;
using jsonrpcpp::Json;
using wcptest::ModuleSession;

// Each test gets its own session, in which the sender's module has the client role and the
// receiver's module the server role. A test calls module methods or injects raw messages, lets
// pump() carry what is queued between the engines, and then reads three kinds of evidence: the
// JSON each side sent, the records the two handlers kept, and the error lines each platform
// logged. Counts are exact, so tests that reuse one session call clear() between steps.
class StreamingModuleTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs on a session that
    // is not ready.
    void SetUp() override { ASSERT_TRUE(session.ready()); }

    // The request or notification that the sender's module just sent, after a clear.
    Json sentAlone() {
        // The size check is an EXPECT because ASSERT needs a function that returns void. The
        // function therefore goes on after a failure, and an empty list has to yield a null Json
        // instead of reaching back().
        const std::vector<Json> sent = session.senderSent();
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? Json() : sent.back();
    }

    // Members are initialised in the order of their declaration, so the session must stay above
    // the two references that bind into it.
    ModuleSession session;
    wcptest::StreamingRecorder& sender = session.senderStreamingHandler;
    wcptest::StreamingRecorder& receiver = session.receiverStreamingHandler;
};

// Runs a table of calls through the sender's module and compares the method and the parameters of
// each message. The comparison covers the whole params object, so a member that should have been
// left out fails the row just as a missing one does.
TEST_F(StreamingModuleTest, RequestsGoOutWithTheirExactParameters) {
    struct Case {
        const char* what;
        // All calls fit one signature because control, which returns a number, is compared with 1
        // inside its lambda.
        std::function<bool(wcp::StreamingModule&)> send;
        const char* method;
        Json params;
    };
    // Ids and indexes travel as text, and a number without a text leaves its member out. For
    // example control(7, 6, 2, 4, -1, "30") gives action 6 as "seek", focus 2 as no "Focus",
    // position 4 as "auto", index -1 as no "FileIndex", and the last argument as "FileMatrix". In
    // the rows for "stopAll", focus alone and the negative action, the text "x" must not appear at
    // all. Start differs from control in that its focus is a bool and is written in both rows.
    const Case cases[] = {
        {"open", [](auto& m) { return m.open(5); }, "Streaming.Open", {{"SessionID", "5"}}},
        {"close", [](auto& m) { return m.close(-1); }, "Streaming.Close", {{"SessionID", "-1"}}},
        {"stop", [](auto& m) { return m.stop(12); }, "Streaming.Stop", {{"SessionID", "12"}}},
        {"start at auto",
         [](auto& m) { return m.start(5, false, 4, 1); },
         "Streaming.Start",
         {{"Focus", false}, {"Position", "auto"}, {"SessionID", "5"}, {"Type", "screen"}}},
        {"start without position",
         [](auto& m) { return m.start(5, true, 9, 2); },
         "Streaming.Start",
         {{"Focus", true}, {"SessionID", "5"}, {"Type", "window"}}},
        {"seek carries its value",
         [](auto& m) { return m.control(7, 6, 2, 4, -1, "30") == 1; },
         "Streaming.Control",
         {{"Action", "seek"}, {"FileMatrix", "30"}, {"Position", "auto"}, {"SessionID", "7"}}},
        {"file index",
         [](auto& m) { return m.control(7, 0, 2, 5, 3, "") == 1; },
         "Streaming.Control",
         {{"Action", "pause"}, {"FileIndex", "3"}, {"FileMatrix", ""}, {"SessionID", "7"}}},
        {"stop all without focus",
         [](auto& m) { return m.control(7, 4, 0, 5, -1, "x") == 1; },
         "Streaming.Control",
         {{"Action", "stopAll"}, {"Focus", false}, {"SessionID", "7"}}},
        {"focus alone",
         [](auto& m) { return m.control(7, 5, 1, 5, -1, "x") == 1; },
         "Streaming.Control",
         {{"Focus", true}, {"SessionID", "7"}}},
        {"negative action",
         [](auto& m) { return m.control(7, -3, 9, 0, -1, "x") == 1; },
         "Streaming.Control",
         {{"Position", "0"}, {"SessionID", "7"}}},
    };
    // The clear makes sentAlone() meaningful: without it the second row would already find two
    // messages. A refused send ends the loop, since there would be no message to compare.
    for (const Case& c : cases) {
        session.clear();
        ASSERT_TRUE(c.send(*session.senderStreaming)) << c.what;
        const Json sent = sentAlone();
        EXPECT_EQ(sent.value("method", ""), c.method) << c.what;
        EXPECT_EQ(sent.value("params", Json()), c.params) << c.what;
    }

    // The whole text, compact and with the engine's next id.
    session.clear();
    // The id is read before open is called, because the request is expected to carry the number
    // right after it. Another request sent in between would shift the id and break the comparison
    // below.
    const std::int32_t next = session.pair.sender.nextRequestId() + 1;
    ASSERT_TRUE(session.senderStreaming->open(5));
    // Comparing raw text pins what the parsed comparisons above cannot see: no blanks, keys in
    // alphabetical order, and a session id in quotes.
    EXPECT_EQ(session.pair.senderChannel.sentMessages().back(),
              R"({"id":)" + std::to_string(next) +
                  R"(,"jsonrpc":"2.0","method":"Streaming.Open","params":{"SessionID":"5"}})");
}

// Covers two separate reasons for refusal, a type number without a text and a client operation
// called in the server role. Neither may send anything or leave a pending request behind.
TEST_F(StreamingModuleTest, RefusesTypesItCannotWriteAndClientOperationsInTheServerRole) {
    wcp::StreamingModule& client = *session.senderStreaming;
    // Types run from 1 to 9, so 0 and 10 are the nearest values on either side of the range.
    EXPECT_FALSE(client.start(5, false, 4, 0));
    EXPECT_FALSE(client.start(5, false, 4, 10));
    EXPECT_FALSE(client.setupNotify(2, 5, 10, "v=0", ""));
    // Start was refused twice, but the line for type 10 does not contain "type = 0", so exactly
    // one line matches.
    EXPECT_EQ(session.pair.senderPlatform.countLines(wcp::LogLevel::Error,
                                                     "StreamingModule::start not handle streaming type, type = 0"),
              1u);
    EXPECT_EQ(session.pair.senderPlatform.countLines(
                  wcp::LogLevel::Error, "StreamingModule::setupNotify not handle streaming type, type = 10"),
              1u);

    wcp::StreamingModule& server = *session.receiverStreaming;
    EXPECT_FALSE(server.open(1));
    EXPECT_FALSE(server.close(1));
    EXPECT_FALSE(server.start(1, true, 0, 1));
    EXPECT_FALSE(server.stop(1));
    // Control reports a refusal as 0 where the other operations return false; a request that went
    // out gives 1.
    EXPECT_EQ(server.control(1, 0, 0, 0, -1, ""), 0);
    // This operation is open to the server role as well, as the setup test shows. It fails here
    // with type 0, which has no text, and so adds no line to the role messages counted next.
    EXPECT_FALSE(server.setupNotify(2, 5, 0, "", ""));
    // Five lines for six calls: open, close, start, stop and control are refused for the role,
    // setupNotify is not.
    EXPECT_EQ(session.pair.receiverPlatform.countLines(wcp::LogLevel::Error,
                                                       "The module role was initialized to the server."),
              5u);
    EXPECT_TRUE(session.senderSent().empty());
    EXPECT_TRUE(session.receiverSent().empty());
    // A request registered before the checks would stay here for good, since no answer to it could
    // ever come.
    EXPECT_EQ(session.pair.sender.pendingRequestCount(), 0u);
}

// Follows requests from the sender to their answers and checks the record the sender's handler
// gets. The answers are mostly written by the test itself through session.answer, which allows
// results the receiver's module would not produce.
TEST_F(StreamingModuleTest, EveryAnswerReachesTheHandlerAsItsRecord) {
    // Two opens in a row: consecutive ids, each answer matched to its own request. The receiver
    // takes one open at a time and answers the second with an error, which ends it as a refusal.
    ASSERT_TRUE(session.senderStreaming->open(5));
    // The id has to be taken now, because the next open replaces this message as the last one
    // sent.
    const std::int32_t first = session.lastSenderSent().at("id");
    ASSERT_TRUE(session.senderStreaming->open(6));
    const std::int32_t second = session.lastSenderSent().at("id");
    EXPECT_EQ(second, first + 1);
    // This one pump carries both requests over and the error for the second one back. The first
    // open reaches the receiver's handler and stays unanswered, so its id is still pending
    // afterwards.
    session.pump();
    ASSERT_EQ(receiver.openRequests.size(), 1u);
    EXPECT_EQ(receiver.openRequests[0].id, first);
    EXPECT_EQ(receiver.openRequests[0].sessionID, "5");
    ASSERT_EQ(sender.openResponses.size(), 1u);
    // The only response so far belongs to the second request, although the first was sent earlier;
    // the id decides the match, not the order.
    EXPECT_EQ(sender.openResponses[0].id, second);
    EXPECT_FALSE(sender.openResponses[0].isAccept);

    // The refused request is no longer pending: a late answer to it reaches nobody.
    session.answer(second, {{"ClientID", "3"}, {"IsAccept", true}});
    // This answer has no "IsAccept", and the record below still reads as accepted. Only an
    // explicit false or an error turns an open into a refusal in this test.
    session.answer(first, {{"ClientID", "3"}, {"IsSupportFileSharing", true}, {"SupportFileType", {"png", "bmp"}}});
    // Two records are the earlier refusal and this answer. A third would mean that the late answer
    // to the refused request had been delivered.
    ASSERT_EQ(sender.openResponses.size(), 2u);
    EXPECT_EQ(sender.openResponses[1].id, first);
    EXPECT_EQ(sender.openResponses[1].clientID, "3");
    EXPECT_TRUE(sender.openResponses[1].isAccept);
    EXPECT_TRUE(sender.openResponses[1].isSupportFileSharing);
    EXPECT_EQ(sender.openResponses[1].supportFileType, (std::vector<std::string>{"png", "bmp"}));

    // One open per session from here, so that the receiver takes each.
    const auto answerOpen = [](const Json& result) {
        // The session lives on the heap so that it can be handed back without being moved or
        // copied, and the caller can still read its handler and its log. The checks are EXPECTs
        // because this lambda returns a value.
        auto fresh = std::make_unique<ModuleSession>();
        EXPECT_TRUE(fresh->ready());
        fresh->senderStreaming->open(5);
        fresh->answer(fresh->lastSenderSent().at("id"), result);
        return fresh;
    };
    const auto refused = answerOpen({{"ClientID", "3"}, {"IsAccept", false}});
    ASSERT_EQ(refused->senderStreamingHandler.openResponses.size(), 1u);
    EXPECT_FALSE(refused->senderStreamingHandler.openResponses[0].isAccept);
    EXPECT_FALSE(refused->senderStreamingHandler.openResponses[0].isSupportFileSharing);
    EXPECT_TRUE(refused->senderStreamingHandler.openResponses[0].supportFileType.empty());

    // File types count only when file sharing is on; an answer without "ClientID" is refused.
    const auto noSharing =
        answerOpen({{"ClientID", "3"}, {"IsSupportFileSharing", false}, {"SupportFileType", {"png"}}});
    ASSERT_EQ(noSharing->senderStreamingHandler.openResponses.size(), 1u);
    EXPECT_TRUE(noSharing->senderStreamingHandler.openResponses[0].supportFileType.empty());
    // The result is a plain string and not an object, so there is no place where "ClientID" could
    // be found. The handler is not called and one error line is logged.
    const auto noClient = answerOpen("OK");
    EXPECT_TRUE(noClient->senderStreamingHandler.openResponses.empty());
    EXPECT_EQ(noClient->pair.senderPlatform.countLines(
                  wcp::LogLevel::Error, "StreamingModule::jsonResponseMessageHandler Can't find the client ID."),
              1u);

    session.senderStreaming->close(5);
    session.answer(session.lastSenderSent().at("id"), {{"ClientID", "4"}});
    ASSERT_EQ(sender.closeResponses.size(), 1u);
    EXPECT_EQ(sender.closeResponses[0].clientID, "4");

    // Start, stop and control: "OK" exactly, with the request's own session id.
    struct Result {
        std::function<bool()> send;
        Json result;
        const char* call;
        bool ok;
    };
    wcp::StreamingModule& module = *session.senderStreaming;
    // The near misses "ok", "OK " and the empty text show that neither case nor blanks are
    // forgiven. They still reach the handler, with ok set to false; a result that is not text at
    // all is dropped instead, as the test of wrong types shows.
    const Result results[] = {
        {[&] { return module.start(8, true, 0, 1); }, "OK", "startResponse", true},
        {[&] { return module.start(8, true, 0, 1); }, "ok", "startResponse", false},
        {[&] { return module.stop(8); }, "OK ", "stopResponse", false},
        {[&] { return module.stop(8); }, "OK", "stopResponse", true},
        {[&] { return module.control(8, 1, 2, 5, -1, "") == 1; }, "", "controlResponse", false},
    };
    for (const Result& r : results) {
        session.clear();
        ASSERT_TRUE(r.send());
        // The id is read from the message that was really sent, so that the answer matches the
        // pending request.
        const std::int32_t id = session.lastSenderSent().at("id");
        session.answer(id, r.result);
        // The comparison is with the whole list of calls, so it proves both that the right
        // callback ran and that no other one did. It relies on the clear at the top of the loop.
        ASSERT_EQ(sender.calls, std::vector<std::string>{r.call}) << r.result;
        EXPECT_EQ(sender.resultResponses.back().id, id);
        // The answer is a bare string without a session id, so the "8" can only come from what was
        // kept about the request.
        EXPECT_EQ(sender.resultResponses.back().sessionID, "8");
        EXPECT_EQ(sender.resultResponses.back().ok, r.ok) << r.result;
    }
}

// Sends a setup in each direction and then injects one by hand. The SDP text contains line breaks
// and the ICE text is itself JSON, so both would show any change made on the way.
TEST_F(StreamingModuleTest, SetupCarriesSdpAndIceBothWays) {
    const std::string sdp = "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\n";
    const std::string ice =
        R"({"candidate":"candidate:1 1 udp 1 127.0.0.1 5000 typ host","sdpMLineIndex":0,"sdpMid":"0"})";
    ASSERT_TRUE(session.senderStreaming->setupNotify(2, 5, 1, sdp, ""));
    // The whole message is compared, so an "id" would fail the test: this is a notification. "ICE"
    // is written even when its text is empty.
    EXPECT_EQ(
        sentAlone(),
        (Json{{"jsonrpc", "2.0"},
              {"method", "Streaming.Setup"},
              {"params", {{"ClientID", "2"}, {"ICE", ""}, {"SDP", sdp}, {"SessionID", "5"}, {"Type", "screen"}}}}));
    // A notification gets no answer, so nothing may be left waiting for one.
    EXPECT_EQ(session.pair.sender.pendingRequestCount(), 0u);
    session.pump();
    ASSERT_EQ(receiver.setups.size(), 1u);
    EXPECT_EQ(receiver.setups[0].sdp, sdp);
    EXPECT_EQ(receiver.setups[0].type, wcp::StreamingTypeScreen);

    // The receiver's module sends too, in its server role; the ICE text stays a JSON string.
    ASSERT_TRUE(session.receiverStreaming->setupNotify(2, 5, 2, "", ice));
    // The text must not be parsed and embedded as an object. The module treats an object in this
    // place as malformed, as the "ICE as an object" row further down shows.
    EXPECT_TRUE(session.receiverSent().back().at("params").at("ICE").is_string());
    session.pump();
    ASSERT_EQ(sender.setups.size(), 1u);
    EXPECT_EQ(sender.setups[0].clientID, "2");
    EXPECT_EQ(sender.setups[0].sessionID, "5");
    EXPECT_EQ(sender.setups[0].sdp, "");
    EXPECT_EQ(sender.setups[0].ice, ice);
    EXPECT_EQ(sender.setups[0].type, wcp::StreamingTypeWindow);

    // Without "ICE" the record's text stays empty.
    session.receiverNotifies("Streaming.Setup",
                             {{"ClientID", "2"}, {"SDP", sdp}, {"SessionID", "5"}, {"Type", "video"}});
    ASSERT_EQ(sender.setups.size(), 2u);
    EXPECT_EQ(sender.setups[1].ice, "");
    EXPECT_EQ(sender.setups[1].type, wcp::StreamingTypeVideo);
}

// Injects notifications into the sender's module and checks the records, first with known values
// and then with unknown or absent ones. An optional member that is missing becomes the None value
// of its enumeration and does not stop the delivery.
TEST_F(StreamingModuleTest, NotificationsReachTheHandlerAsRecords) {
    session.receiverNotifies("Streaming.RequestControl", {{"Action", "mute"}, {"ClientID", "2"}, {"SessionID", "5"}});
    session.receiverNotifies("Streaming.RequestControl", {{"Action", "volume"}, {"ClientID", "2"}, {"SessionID", "5"}});
    session.receiverNotifies("Streaming.RequestControl", {{"ClientID", "2"}, {"SessionID", "5"}});
    ASSERT_EQ(sender.requestControls.size(), 3u);
    EXPECT_EQ(sender.requestControls[0].action, wcp::StreamingActionMute);
    EXPECT_EQ(sender.requestControls[0].clientID, "2");
    EXPECT_EQ(sender.requestControls[0].sessionID, "5");
    // "volume" is a valid action in a control request, but a request for control does not know it
    // and reads it as None, the same result as for the absent action in the next record.
    EXPECT_EQ(sender.requestControls[1].action, wcp::StreamingActionNone);
    EXPECT_EQ(sender.requestControls[2].action, wcp::StreamingActionNone);

    session.receiverNotifies("Streaming.StateNotify", {{"ClientID", "2"},
                                                       {"Focus", true},
                                                       {"Position", "3"},
                                                       {"Reason", "MuteIsOn"},
                                                       {"SessionID", "5"},
                                                       {"State", "seek"},
                                                       {"Value", "42"}});
    session.receiverNotifies("Streaming.StateNotify", {{"ClientID", "2"}, {"SessionID", "5"}});
    ASSERT_EQ(sender.stateNotifies.size(), 2u);
    // The references point into the recorder's vector and hold only as long as it does not grow,
    // so no further state notification may arrive before the last check on them.
    const wcp::StreamingStateNotifyNotificationParm& full = sender.stateNotifies[0];
    EXPECT_EQ(full.state, wcp::StreamingStateSeek);
    // Focus has a third value here for an absent member, unlike the plain bool in a start request.
    EXPECT_EQ(full.focus, wcp::StreamingFocusTrue);
    EXPECT_EQ(full.position, wcp::StreamingPosition3);
    EXPECT_EQ(full.reason, wcp::StreamingReasonMuteIsOn);
    EXPECT_EQ(full.value, "42");
    const wcp::StreamingStateNotifyNotificationParm& bare = sender.stateNotifies[1];
    EXPECT_EQ(bare.state, wcp::StreamingStateNone);
    EXPECT_EQ(bare.focus, wcp::StreamingFocusNone);
    EXPECT_EQ(bare.position, wcp::StreamingPositionNone);
    EXPECT_EQ(bare.reason, wcp::StreamingReasonNone);
    EXPECT_EQ(bare.value, "");

    // Recognised, but nothing to report.
    session.receiverNotifies("Streaming.RequestSetup", Json::object());
    // Three requests for control and two state notifications make five. The setup request adds
    // neither a call nor an error line, which sets it apart from an unknown method.
    EXPECT_EQ(sender.calls.size(), 5u);
    EXPECT_EQ(session.pair.senderPlatform.countLines(wcp::LogLevel::Error), 0u);
}

// Checks that a notification with a missing, unreadable or unknown part is logged once and reaches
// no callback.
TEST_F(StreamingModuleTest, RefusedNotificationsReachNoHandler) {
    struct Case {
        const char* method;
        Json params;
        const char* log;
    };
    // A missing "Type" and an unknown one are told apart: the first is an invalid notification,
    // while "Screen", with its capital letter, passes that check and fails when the type is read.
    // The row for "Streaming.Pause" carries both ids, so only its method can be the reason for the
    // refusal.
    const Case cases[] = {
        {"Streaming.Setup", {{"ClientID", "2"}, {"SDP", "v=0"}, {"SessionID", "5"}}, "Invalid notification."},
        {"Streaming.Setup",
         {{"ClientID", "2"}, {"SessionID", "5"}, {"Type", "Screen"}},
         "Can't find the parameter of type."},
        {"Streaming.Setup", Json::array({"2", "5", "screen"}), "Invalid notification."},
        {"Streaming.RequestControl", {{"Action", "pause"}, {"ClientID", "2"}}, "Invalid notification."},
        {"Streaming.StateNotify", {{"SessionID", "5"}}, "Invalid notification."},
        {"Streaming.Pause", {{"ClientID", "2"}, {"SessionID", "5"}}, "Notification method not find : Streaming.Pause"},
    };
    for (const Case& c : cases) {
        // Several rows expect the same text, so without the clear the count of one would fail from
        // the second such row on.
        session.clear();
        session.receiverNotifies(c.method, c.params);
        EXPECT_TRUE(sender.calls.empty()) << c.method << " " << c.params;
        EXPECT_EQ(session.pair.senderPlatform.countLines(
                      wcp::LogLevel::Error, std::string("StreamingModule::jsonNotificationMessageHandler ") + c.log),
                  1u)
            << c.method << " " << c.params;
    }

    // Requests for control and state notifications are for the sender only.
    session.clear();
    // The messages are well formed, but they travel towards the server role, which refuses them
    // for the role alone, one line each.
    session.senderNotifies("Streaming.StateNotify", {{"ClientID", "2"}, {"SessionID", "5"}});
    session.senderNotifies("Streaming.RequestControl", {{"ClientID", "2"}, {"SessionID", "5"}});
    EXPECT_TRUE(receiver.calls.empty());
    EXPECT_EQ(session.pair.receiverPlatform.countLines(wcp::LogLevel::Error,
                                                       "The module role was initialized to the server."),
              2u);
}

// Uses a single engine instead of the fixture, whose session is already in Work. The same
// notification is delivered before and after the change of state, so the state is the only
// difference between being dropped and being handled.
TEST(StreamingModuleOutsideWork, DropsNotificationsAndAnswersBeforeTheSessionWorks) {
    wcptest::SingleEngine engine(wcp::Protocol::RoleClient);
    ASSERT_TRUE(engine.start());
    engine.moveTo(wcp::SessionState::Connect);
    engine.protocol.createOptionalModule("Streaming", 0);
    // The cast gives null if there is no such module or if it has another type; the check after it
    // covers both.
    auto* module = dynamic_cast<wcp::StreamingModule*>(engine.protocol.getOptionModule("Streaming", 1));
    ASSERT_NE(module, nullptr);
    wcptest::StreamingRecorder handler;
    module->setModuleFunctionHandler(&handler);
    const Json stateNotify = {{"jsonrpc", "2.0"},
                              {"method", "Streaming.StateNotify"},
                              {"params", {{"ClientID", "2"}, {"SessionID", "5"}, {"State", "paused"}}}};

    engine.receive(stateNotify);
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error,
                                         "StreamingModule::jsonNotificationMessageHandler The state is not a WORK."),
              1u);

    // The engine itself keeps answers from optional modules until the session works.
    ASSERT_TRUE(module->stop(5));
    const std::int32_t id = engine.lastSentJson().at("id");
    engine.receive(Json{{"id", id}, {"jsonrpc", "2.0"}, {"result", "OK"}});
    EXPECT_TRUE(handler.calls.empty());

    engine.moveTo(wcp::SessionState::Work);
    engine.receive(stateNotify);
    // Exactly one record shows that the earlier notification was dropped and not stored for
    // delivery once the session works.
    ASSERT_EQ(handler.stateNotifies.size(), 1u);
    EXPECT_EQ(handler.stateNotifies[0].state, wcp::StreamingStatePaused);
}

// Covers the server side of requests: how the numbers sent by the client arrive, that each method
// has one slot which handling does not free, and which error code each kind of refusal gets.
TEST_F(StreamingModuleTest, TheServerRoleAcceptsEachRequestOnce) {
    wcp::StreamingModule& client = *session.senderStreaming;
    ASSERT_TRUE(client.start(4, true, 2, 9));
    // Action 7 travels as "volume", focus 1 as true, position 4 as "auto" and index 2 as the text
    // "2"; the record read below has to give the same values back. Start and control may be open
    // together because the slot belongs to the method.
    ASSERT_TRUE(client.control(4, 7, 1, 4, 2, "3x3") == 1);
    session.pump();
    ASSERT_EQ(receiver.startRequests.size(), 1u);
    EXPECT_TRUE(receiver.startRequests[0].focus);
    EXPECT_EQ(receiver.startRequests[0].position, wcp::StreamingPosition2);
    EXPECT_EQ(receiver.startRequests[0].type, wcp::StreamingTypeVideo);
    EXPECT_EQ(receiver.startRequests[0].sessionID, "4");
    ASSERT_EQ(receiver.controlRequests.size(), 1u);
    const wcp::StreamingControlRequestParm& control = receiver.controlRequests[0];
    EXPECT_EQ(control.action, wcp::StreamingActionVolume);
    EXPECT_EQ(control.focus, wcp::StreamingFocusTrue);
    EXPECT_EQ(control.position, wcp::StreamingPositionAuto);
    EXPECT_EQ(control.fileIndex, "2");
    EXPECT_EQ(control.fileMatrix, "3x3");
    // The handler has the requests, but nobody has answered them, and so both slots are still
    // taken in the next step.
    EXPECT_TRUE(session.receiverSent().empty());

    // A second request of a method meets -32007, even after the first was handled.
    session.clear();
    ASSERT_TRUE(client.start(4, true, 2, 9));
    session.pump();
    EXPECT_TRUE(receiver.calls.empty());
    ASSERT_EQ(session.receiverSent().size(), 1u);
    EXPECT_EQ(session.receiverSent()[0].at("error").at("code"), -32007);
    EXPECT_EQ(session.receiverSent()[0].at("error").at("message"), "The Same Request In Progress");
    // The error must carry the id of the second request, otherwise the client would end the first
    // one with it.
    EXPECT_EQ(session.receiverSent()[0].at("id"), session.lastSenderSent().at("id"));
    EXPECT_EQ(session.pair.receiverPlatform.countLines(wcp::LogLevel::Error,
                                                       "Still had the same request in progress. (Streaming.Start)"),
              1u);

    struct Refusal {
        const char* method;
        Json params;
        int code;
    };
    // Stop without parameters and Open with the misspelt key "SessionId" both lack a session id
    // and get -32003. An unknown method gets -32601, the JSON-RPC code for a method that was not
    // found. Stop and Open were not used earlier in this test, so their slots are free and -32007
    // cannot come first.
    const Refusal refusals[] = {
        {"Streaming.Stop", nullptr, -32003},
        {"Streaming.Open", {{"SessionId", "4"}}, -32003},
        {"Streaming.Pause", {{"SessionID", "4"}}, -32601},
    };
    for (const Refusal& r : refusals) {
        session.clear();
        const std::int32_t id = session.senderRequests(r.method, r.params);
        EXPECT_TRUE(receiver.calls.empty()) << r.method;
        ASSERT_EQ(session.receiverSent().size(), 1u) << r.method;
        EXPECT_EQ(session.receiverSent()[0].at("error").at("code"), r.code) << r.method;
        EXPECT_EQ(session.receiverSent()[0].at("id"), id) << r.method;
    }
}

// Separates a type that is present but unknown, which drops the request, from a type that is
// absent, which is accepted and read as None.
TEST_F(StreamingModuleTest, AServerStartWithoutFocusOrWithAnUnknownTypeIsReadSafely) {
    // An unknown type drops the request without an answer and leaves its slot empty.
    session.senderRequests("Streaming.Start", {{"SessionID", "4"}, {"Type", "Screen"}});
    EXPECT_TRUE(receiver.calls.empty());
    EXPECT_TRUE(session.receiverSent().empty());
    EXPECT_EQ(session.pair.receiverPlatform.countLines(
                  wcp::LogLevel::Error, "StreamingModule::jsonRequestMessageHandler Can't find the parameter of type."),
              1u);

    // Without "Focus" (and "Type" and "Position") the record holds defined values.
    session.senderRequests("Streaming.Start", {{"SessionID", "4"}});
    ASSERT_EQ(receiver.startRequests.size(), 1u);
    EXPECT_FALSE(receiver.startRequests[0].focus);
    EXPECT_EQ(receiver.startRequests[0].type, wcp::StreamingTypeNone);
    EXPECT_EQ(receiver.startRequests[0].position, wcp::StreamingPositionNone);
}

// Puts a value of the wrong JSON type into one member at a time and expects the message to be
// dropped as a whole, with no partly filled record reaching a handler.
TEST_F(StreamingModuleTest, MembersOfTheWrongTypeDropTheWholeMessage) {
    struct Case {
        const char* what;
        // The injection is stored and runs later against the session made for its row. The flag
        // after it says whose log to read, since requests fail at the receiver while answers and
        // notifications fail at the sender.
        std::function<void(ModuleSession&)> inject;
        bool atReceiver;
    };
    // The inner lambda copies its captures because it is called long after this one has returned;
    // references to the parameters would dangle by then.
    auto answerTo = [](std::function<bool(wcp::StreamingModule&)> send, Json result) {
        return [send, result](ModuleSession& s) {
            send(*s.senderStreaming);
            // The id must be read before the clear, which empties the list of sent messages. The
            // clear in turn leaves only the effects of the answer to be counted.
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
    auto open = [](wcp::StreamingModule& m) { return m.open(1); };
    // Each row keeps the ids its message needs, apart from the one under test, so the wrong type
    // is the only cause of the drop. Values that look convertible, such as "true" for a bool or 42
    // for a text, are not converted.
    const Case cases[] = {
        {"numeric client id", notify("Streaming.Setup", {{"ClientID", 2}, {"SessionID", "5"}, {"Type", "screen"}}),
         false},
        {"ICE as an object",
         notify("Streaming.Setup",
                {{"ClientID", "2"}, {"ICE", {{"candidate", ""}}}, {"SessionID", "5"}, {"Type", "screen"}}),
         false},
        {"numeric type", notify("Streaming.Setup", {{"ClientID", "2"}, {"SessionID", "5"}, {"Type", 1}}), false},
        {"numeric action", notify("Streaming.RequestControl", {{"Action", 0}, {"ClientID", "2"}, {"SessionID", "5"}}),
         false},
        {"focus as text", notify("Streaming.StateNotify", {{"ClientID", "2"}, {"Focus", "true"}, {"SessionID", "5"}}),
         false},
        {"numeric position", notify("Streaming.StateNotify", {{"ClientID", "2"}, {"Position", 4}, {"SessionID", "5"}}),
         false},
        {"numeric value", notify("Streaming.StateNotify", {{"ClientID", "2"}, {"SessionID", "5"}, {"Value", 42}}),
         false},
        {"accept as text", answerTo(open, {{"ClientID", "3"}, {"IsAccept", "yes"}}), false},
        {"file types as text",
         answerTo(open, {{"ClientID", "3"}, {"IsSupportFileSharing", true}, {"SupportFileType", "png"}}), false},
        {"file types of numbers",
         answerTo(open, {{"ClientID", "3"}, {"IsSupportFileSharing", true}, {"SupportFileType", {1}}}), false},
        {"close client id as number", answerTo([](auto& m) { return m.close(1); }, {{"ClientID", 3}}), false},
        {"start result object", answerTo([](auto& m) { return m.start(1, false, 0, 1); }, Json::object()), false},
        {"control result number", answerTo([](auto& m) { return m.control(1, 0, 0, 0, -1, "") == 1; }, 1), false},
        {"stop result null", answerTo([](auto& m) { return m.stop(1); }, nullptr), false},
        {"server session id number", request("Streaming.Open", {{"SessionID", 4}}), true},
        {"server focus as text", request("Streaming.Start", {{"Focus", "true"}, {"SessionID", "4"}}), true},
        {"server file index number", request("Streaming.Control", {{"FileIndex", 3}, {"SessionID", "4"}}), true},
    };
    for (const Case& c : cases) {
        // A new session for each row keeps a request slot or a log line of one row from affecting
        // the next.
        ModuleSession fresh;
        ASSERT_TRUE(fresh.ready());
        c.inject(fresh);
        EXPECT_EQ(fresh.handlerCallCount(), 0u) << c.what;
        wcptest::TestPlatform& platform = c.atReceiver ? fresh.pair.receiverPlatform : fresh.pair.senderPlatform;
        // Exactly one line from the module and one about a malformed message: the drop is reported
        // once, with no second complaint from a later check.
        EXPECT_EQ(platform.countLines(wcp::LogLevel::Error, "StreamingModule::"), 1u) << c.what;
        EXPECT_EQ(platform.countLines(wcp::LogLevel::Error, "dropped a malformed message"), 1u) << c.what;
        EXPECT_EQ(fresh.receiverErrorCount(), 0u) << c.what;
    }
}

// Checks the conversions directly, without an engine, in both directions where both exist. Unknown
// numbers give a null pointer and unknown texts give the None value.
TEST(StreamingValues, EveryEnumerationIsWrittenAndReadByItsText) {
    const std::vector<std::string> types = {"screen", "window", "media",   "file", "text",
                                            "camera", "binary", "any2any", "video"};
    for (int type = 1; type <= 9; ++type) {
        // Has to be fatal, because the next line dereferences the pointer. Types start at 1 and
        // the list at 0, so type 3 is compared with types[2], "media".
        ASSERT_NE(wcp::streamingTypeText(type), nullptr);
        EXPECT_EQ(*wcp::streamingTypeText(type), types[type - 1]);
        EXPECT_EQ(wcp::readStreamingType(types[type - 1]), type);
    }
    for (int type : {-1, 0, 10}) {
        EXPECT_EQ(wcp::streamingTypeText(type), nullptr) << type;
    }
    // Reading is sensitive to case and does not accept the number of a type as its text.
    for (const char* text : {"Screen", "", "none", "1"}) {
        EXPECT_EQ(wcp::readStreamingType(text), wcp::StreamingTypeNone) << text;
    }

    const std::vector<std::string> positions = {"0", "1", "2", "3", "auto"};
    for (int position = 0; position <= 4; ++position) {
        EXPECT_EQ(*wcp::streamingPositionText(position), positions[position]);
        EXPECT_EQ(wcp::readStreamingPosition(positions[position]), position);
    }
    EXPECT_EQ(wcp::streamingPositionText(5), nullptr);
    EXPECT_EQ(wcp::streamingPositionText(-1), nullptr);
    // Positions 0 to 3 are written as their digits but 4 is written as "auto", so the text "4" has
    // no meaning.
    EXPECT_EQ(wcp::readStreamingPosition("4"), wcp::StreamingPositionNone);
    EXPECT_EQ(wcp::readStreamingPosition("Auto"), wcp::StreamingPositionNone);

    struct Action {
        int value;
        const char* text;
        int requested;  // as "Streaming.RequestControl" reads the text
    };
    // Number 5 is missing from the first column because it stands for no action. The last column
    // differs only for "seek" and "volume", which a request for control reads as 5.
    const Action actions[] = {
        {0, "pause", 0},   {1, "resume", 1}, {2, "mute", 2},   {3, "unmute", 3},
        {4, "stopAll", 4}, {6, "seek", 5},   {7, "volume", 5},
    };
    for (const Action& a : actions) {
        EXPECT_EQ(*wcp::streamingActionText(a.value), a.text);
        EXPECT_EQ(wcp::readStreamingAction(a.text), a.value);
        EXPECT_EQ(wcp::readStreamingRequestedAction(a.text), a.requested) << a.text;
    }
    for (int action : {-1, 5, 8}) {
        EXPECT_EQ(wcp::streamingActionText(action), nullptr) << action;
    }
    EXPECT_EQ(wcp::readStreamingAction("Seek"), wcp::StreamingActionNone);
    EXPECT_EQ(wcp::readStreamingRequestedAction("stopall"), wcp::StreamingActionNone);

    // The numbers follow those of the actions from 6 on only, as "mute" is 3 here and 2 there, so
    // the two must not be exchanged. Unknown and empty texts give 5.
    const std::vector<std::pair<std::string, int>> states = {{"playing", 0}, {"paused", 1},  {"stopped", 2},
                                                             {"mute", 3},    {"unmute", 4},  {"seek", 6},
                                                             {"volume", 7},  {"Playing", 5}, {"", 5}};
    for (const auto& [text, value] : states) {
        EXPECT_EQ(wcp::readStreamingState(text), value) << text;
    }
    // A capital first letter is part of these texts, so "requestFail" is unknown and gives 2, the
    // same as an empty text.
    const std::vector<std::pair<std::string, int>> reasons = {
        {"RequestFail", 0}, {"MuteIsOn", 1}, {"requestFail", 2}, {"", 2}};
    for (const auto& [text, value] : reasons) {
        EXPECT_EQ(wcp::readStreamingReason(text), value) << text;
    }
}

}  // namespace
