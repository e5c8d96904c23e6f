// The RemoteControl module over a sender and a receiver engine in the state Work.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "library/collaboration_protocol/modules/remote_control_values.h"
#include "library/collaboration_protocol/state_machine.h"
#include "tests/library/collaboration_protocol/modules/module_session.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;
using jsonrpcpp::Json;
using wcptest::ModuleSession;

// Gives each test a session of its own. A failed assertion in SetUp() keeps the test body from
// running, so the bodies can use the module pointers without checking them.
class RemoteControlModuleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.ready()); }

    // Sends a request through the sender's module, lets the receiver see it, forgets it all and
    // returns its id.
    std::int32_t sent(const std::function<bool(wcp::RemoteControlModule&)>& send) {
        EXPECT_TRUE(send(*session.senderRemoteControl));
        // The id has to be read before clear(), which empties the list it is read from. clear()
        // also pumps, so the receiver has seen the request by then, and the sender still waits for
        // the answer that the test gives under this id.
        const std::int32_t id = session.lastSenderSent().at("id");
        session.clear();
        return id;
    }

    // The receiver sends "RemoteControl.Event" with the ids and the event members.
    void event(const Json& members) {
        // The ids are set last and replace any that the caller passed, so a test that needs
        // missing or odd ids calls receiverNotifies() itself.
        Json params = members;
        params["ClientID"] = "3";
        params["SessionID"] = "1";
        session.receiverNotifies("RemoteControl.Event", params);
    }

    // Must be declared before the two references below: members are set up in the order of their
    // declaration, and the references bind to handlers inside the session.
    ModuleSession session;
    wcptest::RemoteControlRecorder& sender = session.senderRemoteControlHandler;
    wcptest::RemoteControlRecorder& receiver = session.receiverRemoteControlHandler;
};

// Follows the client operations out and in. The messages are checked on the sender's side as they
// are made, and a single pump near the end delivers the five of them, so the receiver's call list
// also proves their order.
TEST_F(RemoteControlModuleTest, OpenSetupAndCloseGoOutAndReachTheReceiver) {
    wcp::RemoteControlModule& module = *session.senderRemoteControl;
    ASSERT_TRUE(module.open(3, 1));
    EXPECT_EQ(session.lastSenderSent().at("params"), (Json{{"ClientID", "3"}, {"SessionID", "1"}}));
    // Asking for the next id uses one up, so the setup request gets the one after it: if the call
    // returns 5, the request goes out with 6.
    const std::int32_t id = session.pair.sender.nextRequestId() + 1;
    ASSERT_TRUE(module.setup(3, 1, {0, 1, 2}));
    // Compares the raw text instead of parsed JSON, which also pins the order of the members. The
    // numbers 0, 1 and 2 go out as "mouse", "keyboard" and "touch".
    EXPECT_EQ(
        session.pair.senderChannel.sentMessages().back(),
        R"({"id":)" + std::to_string(id) +
            R"(,"jsonrpc":"2.0","method":"RemoteControl.Setup","params":{"ClientID":"3","Modules":["mouse","keyboard","touch"],"SessionID":"1"}})");
    // Numbers without a text are left out and the others keep their order: 8 becomes "command", 9
    // and -1 vanish, and 6 becomes "remote_text".
    ASSERT_TRUE(module.setup(3, 1, {8, 9, -1, 6}));
    EXPECT_EQ(session.lastSenderSent().at("params").at("Modules"), (Json{"command", "remote_text"}));
    // Only the length of the list passed in is checked. One unknown number makes a list of length
    // one, so the request still goes out, with an empty array.
    ASSERT_TRUE(module.setup(3, 1, {9}));
    EXPECT_EQ(session.lastSenderSent().at("params").at("Modules"), Json::array());
    ASSERT_TRUE(module.close(3, 1));
    EXPECT_EQ(session.lastSenderSent().at("method"), "RemoteControl.Close");
    session.pump();

    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"openRequest", "setupRequest", "setupRequest", "setupRequest",
                                                        "closeRequest"}));
    EXPECT_EQ(receiver.setupRequests[0].subModules, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(receiver.setupRequests[0].id, id);
    // The texts turn back into numbers on the receiver's side. Of the four passed to setup(), only
    // the two that had a text arrive.
    EXPECT_EQ(receiver.setupRequests[1].subModules, (std::vector<std::int32_t>{8, 6}));
    EXPECT_EQ(receiver.openRequests[0].clientID, "3");
    EXPECT_EQ(receiver.closeRequests[0].sessionID, "1");

    // An empty list is refused, and nothing is sent.
    session.clear();
    EXPECT_FALSE(module.setup(3, 1, {}));
    EXPECT_TRUE(session.senderSent().empty());
    EXPECT_EQ(session.pair.senderPlatform.countLines(
                  wcp::LogLevel::Error, "RemoteControlModule::setup setup sub module parameter size is 0!"),
              1u);
}

// The module is looked up with role 1 while its engine runs as server. The three operations return
// false, send nothing and log one error each, so it is the engine's role that decides.
TEST(RemoteControlModuleRole, ClientOperationsFollowTheEngineRole) {
    wcptest::SingleEngine engine(wcp::Protocol::RoleServer);
    ASSERT_TRUE(engine.start());
    engine.protocol.createOptionalModule("RemoteControl", 0);
    auto* module = dynamic_cast<wcp::RemoteControlModule*>(engine.protocol.getOptionModule("RemoteControl", 1));
    ASSERT_NE(module, nullptr);
    engine.clear();
    EXPECT_FALSE(module->open(3, 1));
    EXPECT_FALSE(module->close(3, 1));
    EXPECT_FALSE(module->setup(3, 1, {0}));
    EXPECT_TRUE(engine.channel.sentMessages().empty());
    EXPECT_EQ(engine.platform.countLines(wcp::LogLevel::Error, "role not client"), 3u);
}

// Shows that the two directions of traffic are gated differently. In the state Connect an event
// still gets to the handler, and open() still sends its request, but the answer to it is not
// reported.
TEST(RemoteControlModuleOutsideWork, EventsArriveInEveryStateAnswersOnlyInWork) {
    wcptest::SingleEngine engine(wcp::Protocol::RoleClient);
    ASSERT_TRUE(engine.start());
    engine.moveTo(wcp::SessionState::Connect);
    engine.protocol.createOptionalModule("RemoteControl", 0);
    auto* module = dynamic_cast<wcp::RemoteControlModule*>(engine.protocol.getOptionModule("RemoteControl", 1));
    ASSERT_NE(module, nullptr);
    wcptest::RemoteControlRecorder handler;
    module->setModuleFunctionHandler(&handler);

    engine.receive(Json{
        {"jsonrpc", "2.0"},
        {"method", "RemoteControl.Event"},
        {"params", {{"ClientID", "3"}, {"CommandEvent", {{"CommandAction", "hide_keyboard"}}}, {"SessionID", "1"}}}});
    EXPECT_EQ(handler.calls, std::vector<std::string>{"controlEventFromNotification"});

    ASSERT_TRUE(module->open(3, 1));
    // The answer is a proper one, with the right id and the result "OK", so only the state can be
    // the reason that the call count stays at one.
    engine.receive(Json{{"id", engine.lastSentJson().at("id")}, {"jsonrpc", "2.0"}, {"result", "OK"}});
    EXPECT_EQ(handler.calls.size(), 1u);
}

TEST_F(RemoteControlModuleTest, AnswersReachTheHandlerWithTheirIds) {
    // Just the exact text "OK" counts as success. The other results, even an object, are still
    // reported, but with ok set to false.
    for (const auto& [result, ok] :
         std::vector<std::pair<Json, bool>>{{"OK", true}, {"ok", false}, {"", false}, {Json::object(), false}}) {
        // sent() clears the call list on each round, so the list holds one entry after the answer.
        // The openResponses list is not cleared, hence back().
        const std::int32_t id = sent([](auto& m) { return m.open(3, 1); });
        session.answer(id, result);
        ASSERT_EQ(sender.calls, std::vector<std::string>{"openResponse"}) << result;
        EXPECT_EQ(sender.openResponses.back().ok, ok) << result;
        EXPECT_EQ(sender.openResponses.back().id, id);
        // The answer holds neither id, so the module must have taken both from the request that
        // the answer belongs to.
        EXPECT_EQ(sender.openResponses.back().clientID, "3");
        EXPECT_EQ(sender.openResponses.back().sessionID, "1");
    }

    std::int32_t id = sent([](auto& m) { return m.close(3, 1); });
    // A close answer is reported whatever it lacks: even a null result leads to closeResponse,
    // with the client id of the request.
    session.answer(id, nullptr);
    ASSERT_EQ(sender.calls, std::vector<std::string>{"closeResponse"});
    EXPECT_EQ(sender.closeResponses.back().clientID, "3");

    // The setup answer's ids come from the answer itself.
    id = sent([](auto& m) { return m.setup(3, 1, {0, 1, 2}); });
    // The ids differ from the "3" and "1" of the request on purpose, to tell the two sources
    // apart.
    session.answer(id, {{"ClientID", "4"},
                        {"Modules", {"touch", "joystick", "mouse"}},
                        {"SessionID", "2"},
                        {"SourceScreenHight", 1080},
                        {"SourceScreenWidth", 1920.0}});
    ASSERT_EQ(sender.setupResponses.size(), 1u);
    const wcp::RemoteControlSetupResponseParm& setup = sender.setupResponses[0];
    EXPECT_EQ(setup.id, id);
    EXPECT_EQ(setup.clientID, "4");
    EXPECT_EQ(setup.sessionID, "2");
    // "touch" gives 2, "joystick" is unknown and left out, and "mouse" gives 0. The order is that
    // of the answer, not of the request.
    EXPECT_EQ(setup.subModules, (std::vector<std::int32_t>{2, 0}));
    EXPECT_EQ(setup.sourceScreenHeight, 1080);
    // The width came as 1920.0: a floating number is accepted for an integer member.
    EXPECT_EQ(setup.sourceScreenWidth, 1920);

    // "Hight" is the wire's spelling: an answer with "Height" is dropped without a word.
    session.clear();
    id = sent([](auto& m) { return m.setup(3, 1, {0}); });
    // A missing member makes the module drop the answer silently. A member that is there with the
    // wrong type is logged as an error instead, as the test of malformed messages shows.
    session.answer(id, {{"ClientID", "4"},
                        {"Modules", {"mouse"}},
                        {"SessionID", "2"},
                        {"SourceScreenHeight", 1080},
                        {"SourceScreenWidth", 1920}});
    EXPECT_TRUE(sender.calls.empty());
    EXPECT_EQ(session.pair.senderPlatform.countLines(wcp::LogLevel::Error), 0u);
}

// Sends one event of each case and compares the record that the handler got, field by field.
TEST_F(RemoteControlModuleTest, EventsBecomeRecords) {
    struct Case {
        const char* what;
        Json members;
        std::int32_t type;
        std::int32_t values[4];  // action, second value, x, y as far as the kind has them
    };
    // In the first case "down" reads as 1 and "left" as 2, which gives {1, 2, 100, 200}. When a
    // message holds two events, the mouse event wins over the keyboard event. Fractions are cut
    // towards zero, so 7.9 becomes 7 and -7.9 becomes -7. The touch case uses the largest and
    // smallest 32-bit values, which must pass unchanged.
    const Case cases[] = {
        {"mouse",
         {{"MouseEvent", {{"MouseAction", "down"}, {"MouseKey", "left"}, {"x", 100}, {"y", 200}}}},
         0,
         {1, 2, 100, 200}},
        {"mouse first",
         {{"KeyboardEvent", {{"KeyboardAction", "up"}, {"KeyCode", 65}}},
          {"MouseEvent", {{"MouseAction", "up"}, {"MouseKey", "right"}, {"x", 0}, {"y", -5}}}},
         0,
         {0, 0, 0, -5}},
        {"mouse middle move",
         {{"MouseEvent", {{"MouseAction", "move"}, {"MouseKey", "middle"}, {"x", 7.9}, {"y", -7.9}}}},
         0,
         {2, 1, 7, -7}},
        {"keyboard", {{"KeyboardEvent", {{"KeyboardAction", "up"}, {"KeyCode", 65}}}}, 1, {0, 65, 0, 0}},
        {"touch",
         {{"TouchEvent", {{"NumberOfPoint", 2}, {"TouchAction", "move"}, {"x", 2147483647}, {"y", -2147483648}}}},
         2,
         {2, 2, 2147483647, -2147483647 - 1}},
        {"command", {{"CommandEvent", {{"CommandAction", "hide_keyboard"}}}}, 8, {1, 0, 0, 0}},
        {"command display", {{"CommandEvent", {{"CommandAction", "display_keyboard"}}}}, 8, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Without this, the calls of earlier cases would pile up and the comparison with a single
        // call would fail from the second case on.
        session.clear();
        event(c.members);
        ASSERT_EQ(sender.calls, std::vector<std::string>{"controlEventFromNotification"}) << c.what;
        const wcp::RemoteControlEvent& record = sender.events.back();
        EXPECT_EQ(record.clientID, "3");
        EXPECT_EQ(record.sessionID, "1");
        EXPECT_EQ(record.eventType, c.type) << c.what;
        // The event type tells which of the event members holds the data, so it is compared first
        // and then chooses the fields to read.
        switch (record.eventType) {
        case 0:
            EXPECT_EQ(record.mouseEvent.action, c.values[0]) << c.what;
            EXPECT_EQ(record.mouseEvent.key, c.values[1]) << c.what;
            EXPECT_EQ(record.mouseEvent.x, c.values[2]) << c.what;
            EXPECT_EQ(record.mouseEvent.y, c.values[3]) << c.what;
            break;
        case 1:
            EXPECT_EQ(record.keyboardEvent.action, c.values[0]) << c.what;
            EXPECT_EQ(record.keyboardEvent.keyCode, c.values[1]) << c.what;
            break;
        case 2:
            // Read as a mouse event would be: the fields share their places.
            EXPECT_EQ(record.mouseEvent.action, c.values[0]) << c.what;
            EXPECT_EQ(record.touchEvent.numberOfPoint, c.values[1]) << c.what;
            EXPECT_EQ(record.mouseEvent.x, c.values[2]) << c.what;
            EXPECT_EQ(record.touchEvent.y, c.values[3]) << c.what;
            break;
        // Reached by the command cases, whose type is 8. Only the action is compared; the zeros
        // after it in the table are filler.
        default: EXPECT_EQ(record.commandEvent.action, c.values[0]) << c.what;
        }
    }
}

// Checks the length limit of the text field from both sides, and that the module logs how long a
// text was but not the text.
TEST_F(RemoteControlModuleTest, RemoteTextFitsItsFieldAndOnlyItsLengthIsLogged) {
    const std::string longest(27, 'k');
    event({{"RemoteTextEvent", {{"RemoteTextContent", longest}}}});
    // The limit counts bytes and not characters: this text has five characters but six bytes,
    // because the second one takes two bytes in UTF-8. It must come through unbroken.
    event({{"RemoteTextEvent", {{"RemoteTextContent", "h\xC3\xA9llo"}}}});
    ASSERT_EQ(sender.events.size(), 2u);
    EXPECT_EQ(sender.events[0].eventType, wcp::RemoteControlSubModuleRemoteText);
    EXPECT_EQ(std::string(sender.events[0].remoteTextEvent.content), longest);
    EXPECT_EQ(std::string(sender.events[1].remoteTextEvent.content), "h\xC3\xA9llo");
    // Only the first text has 27 bytes, so this line is expected once although two texts were
    // accepted.
    EXPECT_EQ(session.pair.senderPlatform.countLines(
                  wcp::LogLevel::Verbose,
                  "RemoteControlModule::jsonNotificationMessageHandler RemoteTextContent of 27 bytes"),
              1u);

    // One byte more, or a NUL inside, would not survive the field: refused.
    session.clear();
    event({{"RemoteTextEvent", {{"RemoteTextContent", longest + "k"}}}});
    // The length is given because a string made from the literal alone would end at the NUL after
    // "ab". With it, the text has 5 bytes, which is also the number in the expected log line.
    event({{"RemoteTextEvent", {{"RemoteTextContent", std::string("ab\0cd", 5)}}}});
    EXPECT_TRUE(sender.calls.empty());
    EXPECT_EQ(session.pair.senderPlatform.countLines(wcp::LogLevel::Error, "RemoteTextContent of 28 bytes refused"),
              1u);
    EXPECT_EQ(session.pair.senderPlatform.countLines(wcp::LogLevel::Error, "RemoteTextContent of 5 bytes refused"), 1u);

    // What was typed appears in no line of the module's own (the engine's message dump aside).
    for (const auto& line : session.pair.senderPlatform.logLines()) {
        // rfind() with position 0 can match only at the very start, so this picks the lines that
        // begin with the module's name.
        if (line.text.rfind("RemoteControlModule::", 0) == 0) {
            EXPECT_EQ(line.text.find("kkkk"), std::string::npos) << line.text;
        }
    }
}

// An event that cannot be read must not get to the handler, and must leave exactly one error line
// that names the reason.
TEST_F(RemoteControlModuleTest, RefusedEventsReachNoHandler) {
    struct Case {
        Json members;
        const char* log;
    };
    // The second case has both a bad action and a bad key, and the log names the action, so the
    // action is checked first. A missing "y", an event given as text instead of an object, and a
    // missing text content share one message about lost parameters. An event name that is not
    // known has a message of its own.
    const Case cases[] = {
        {{{"MouseEvent", {{"MouseAction", "click"}, {"MouseKey", "left"}, {"x", 1}, {"y", 2}}}},
         "not handle this mouse action click"},
        {{{"MouseEvent", {{"MouseAction", "click"}, {"MouseKey", "back"}, {"x", 1}, {"y", 2}}}},
         "not handle this mouse action click"},
        {{{"MouseEvent", {{"MouseAction", "up"}, {"MouseKey", "back"}, {"x", 1}, {"y", 2}}}},
         "not handle this mouse key back"},
        {{{"KeyboardEvent", {{"KeyboardAction", "move"}, {"KeyCode", 65}}}}, "not handle this keyboard action move"},
        {{{"TouchEvent", {{"NumberOfPoint", 1}, {"TouchAction", "tap"}, {"x", 1}, {"y", 2}}}},
         "not handle this touch action tap"},
        {{{"CommandEvent", {{"CommandAction", "show_keyboard"}}}}, "not handle this command action show_keyboard"},
        {{{"MouseEvent", {{"MouseAction", "up"}, {"MouseKey", "left"}, {"x", 1}}}}, "lost some parameters"},
        {{{"MouseEvent", "up left 1 2"}}, "lost some parameters"},
        {{{"RemoteTextEvent", Json::object()}}, "lost some parameters"},
        {{{"ScrollEvent", {{"Delta", 3}}}}, "Can't find the remote control event"},
    };
    for (const Case& c : cases) {
        session.clear();
        event(c.members);
        EXPECT_TRUE(sender.calls.empty()) << c.members;
        // The total is checked next to the expected line, so a second error line of any other
        // wording fails the case too.
        EXPECT_EQ(session.pair.senderPlatform.countLines(wcp::LogLevel::Error), 1u) << c.members;
        EXPECT_EQ(
            session.pair.senderPlatform.countLines(
                wcp::LogLevel::Error, std::string("RemoteControlModule::jsonNotificationMessageHandler ") + c.log),
            1u)
            << c.members;
    }

    // Without its ids, or under another method, a notification is ignored without a word.
    session.clear();
    // The command itself is valid and only "SessionID" is missing. Here the silence is the point:
    // incomplete ids are not logged, unlike a broken event.
    session.receiverNotifies("RemoteControl.Event",
                             {{"ClientID", "3"}, {"CommandEvent", {{"CommandAction", "hide_keyboard"}}}});
    session.receiverNotifies("RemoteControl.Other", {{"ClientID", "3"}, {"SessionID", "1"}});
    EXPECT_TRUE(sender.calls.empty());
    EXPECT_EQ(session.pair.senderPlatform.countLines(wcp::LogLevel::Error), 0u);
}

// Covers members that are present but cannot be read as their type. Each case carries its own way
// to put the message in, and atReceiver tells on which side the error is to be logged.
TEST_F(RemoteControlModuleTest, MembersOfTheWrongTypeOrRangeDropTheWholeMessage) {
    struct Case {
        const char* what;
        std::function<void(ModuleSession&)> inject;
        bool atReceiver;
    };
    // Varies "x" and keeps the rest valid, so that nothing else can be the cause of the refusal.
    // The inner lambda takes the value by copy because it runs long after this one has returned.
    auto mouse = [](Json x) {
        return [x](ModuleSession& s) {
            s.receiverNotifies("RemoteControl.Event",
                               {{"ClientID", "3"},
                                {"MouseEvent", {{"MouseAction", "down"}, {"MouseKey", "left"}, {"x", x}, {"y", 2}}},
                                {"SessionID", "1"}});
        };
    };
    auto notify = [](Json params) {
        return [params](ModuleSession& s) { s.receiverNotifies("RemoteControl.Event", params); };
    };
    // An answer needs a request that is waiting for it, so a real setup goes out first. Its id is
    // saved before clear() wipes the sent list.
    auto setupAnswer = [](Json height, Json modules) {
        return [height, modules](ModuleSession& s) {
            s.senderRemoteControl->setup(3, 1, {0});
            const std::int32_t id = s.lastSenderSent().at("id");
            s.clear();
            s.answer(id, {{"ClientID", "3"},
                          {"Modules", modules},
                          {"SessionID", "1"},
                          {"SourceScreenHight", height},
                          {"SourceScreenWidth", 1920}});
        };
    };
    auto request = [](const char* method, Json params) {
        return [method, params](ModuleSession& s) { s.senderRequests(method, params); };
    };
    // The numbers sit where a plain conversion would go wrong unseen. 2147483648 and -2147483649
    // are one step outside the 32-bit range. 4294967361 is 2 to the power of 32 plus 65, so
    // cutting it to 32 bits would give the valid key code 65. 3e9 is a floating number above the
    // same limit. Texts and booleans are not turned into numbers either.
    const Case cases[] = {
        {"coordinate past 32 bits", mouse(2147483648LL), false},
        {"coordinate below 32 bits", mouse(-2147483649LL), false},
        {"coordinate unsigned huge", mouse(18446744073709551615ULL), false},
        {"coordinate floating huge", mouse(1e300), false},
        {"coordinate as text", mouse("100"), false},
        {"coordinate as boolean", mouse(true), false},
        {"key code past 32 bits",
         notify({{"ClientID", "3"},
                 {"KeyboardEvent", {{"KeyboardAction", "up"}, {"KeyCode", 4294967361LL}}},
                 {"SessionID", "1"}}),
         false},
        {"point count as text",
         notify({{"ClientID", "3"},
                 {"SessionID", "1"},
                 {"TouchEvent", {{"NumberOfPoint", "2"}, {"TouchAction", "up"}, {"x", 1}, {"y", 1}}}}),
         false},
        {"numeric action", notify({{"ClientID", "3"}, {"CommandEvent", {{"CommandAction", 1}}}, {"SessionID", "1"}}),
         false},
        {"numeric remote text",
         notify({{"ClientID", "3"}, {"RemoteTextEvent", {{"RemoteTextContent", 42}}}, {"SessionID", "1"}}), false},
        {"numeric session id",
         notify({{"ClientID", "3"}, {"CommandEvent", {{"CommandAction", "hide_keyboard"}}}, {"SessionID", 1}}), false},
        {"screen height past 32 bits", setupAnswer(3e9, {"mouse"}), false},
        {"screen height as text", setupAnswer("1080", {"mouse"}), false},
        {"modules as text", setupAnswer(1080, "mouse"), false},
        {"modules of numbers", setupAnswer(1080, {0}), false},
        {"request modules of numbers",
         request("RemoteControl.Setup", {{"ClientID", "3"}, {"Modules", {0}}, {"SessionID", "1"}}), true},
        {"request numeric client id", request("RemoteControl.Open", {{"ClientID", 3}, {"SessionID", "1"}}), true},
    };
    for (const Case& c : cases) {
        // A new session for each case keeps requests still waiting and old log lines out of the
        // exact counts below.
        ModuleSession fresh;
        ASSERT_TRUE(fresh.ready());
        c.inject(fresh);
        // Counts both sides. The setup cases do make the receiver record a request, but their
        // clear() forgets it before the bad answer is sent.
        EXPECT_EQ(fresh.handlerCallCount(), 0u) << c.what;
        wcptest::TestPlatform& platform = c.atReceiver ? fresh.pair.receiverPlatform : fresh.pair.senderPlatform;
        EXPECT_EQ(platform.countLines(wcp::LogLevel::Error, "RemoteControlModule::"), 1u) << c.what;
        EXPECT_EQ(platform.countLines(wcp::LogLevel::Error, "dropped a malformed message"), 1u) << c.what;
        // The other side is not told: a malformed request is dropped with a log line and gets no
        // error answer.
        EXPECT_EQ(fresh.receiverErrorCount(), 0u) << c.what;
    }
}

// Covers the requests that the receiver ignores, reports or refuses. Nothing is cleared in
// between, so the error counts run from the start of the test.
TEST_F(RemoteControlModuleTest, TheServerRoleKeepsTheLatestRequestAndRefusesUnknownMethods) {
    // One request lacks "Modules" and the other "ClientID". Both are ignored without a handler
    // call and without an error answer.
    session.senderRequests("RemoteControl.Setup", {{"ClientID", "3"}, {"SessionID", "1"}});
    session.senderRequests("RemoteControl.Open", {{"SessionID", "1"}});
    EXPECT_TRUE(receiver.calls.empty());
    EXPECT_EQ(session.receiverErrorCount(), 0u);

    session.senderRequests("RemoteControl.Open", {{"ClientID", "3"}, {"SessionID", "1"}});
    // The first open request has not been answered yet, and the second is reported all the same,
    // with its own client id.
    session.senderRequests("RemoteControl.Open", {{"ClientID", "4"}, {"SessionID", "1"}});
    ASSERT_EQ(receiver.openRequests.size(), 2u);
    EXPECT_EQ(receiver.openRequests[1].clientID, "4");

    // The event is known as a notification but not as a request, so it is refused under this
    // method name. The code -32601 is the one JSON-RPC defines for an unknown method, and the
    // answer repeats the id of the request.
    const std::int32_t id = session.senderRequests("RemoteControl.Event", {{"ClientID", "3"}, {"SessionID", "1"}});
    ASSERT_EQ(session.receiverErrorCount(), 1u);
    EXPECT_EQ(session.receiverSent().back().at("error").at("code"), -32601);
    EXPECT_EQ(session.receiverSent().back().at("error").at("message"), "Method not found");
    EXPECT_EQ(session.receiverSent().back().at("id"), id);
}

TEST(RemoteControlValues, EveryEnumerationIsReadAndWrittenByItsText) {
    // The place in this list is the number of the sub module, so inserting a text in the middle
    // would shift those after it.
    const std::vector<std::string> subModules = {"mouse",
                                                 "keyboard",
                                                 "touch",
                                                 "simulator_mouse",
                                                 "simulator_keyboard",
                                                 "simulator_touch",
                                                 "remote_text",
                                                 "simulator_remote_text",
                                                 "command"};
    for (int number = 0; number < 9; ++number) {
        // Must be an assertion that stops the test, because the next line dereferences the
        // pointer.
        ASSERT_NE(wcp::remoteControlSubModuleText(number), nullptr);
        EXPECT_EQ(*wcp::remoteControlSubModuleText(number), subModules[number]);
        EXPECT_EQ(wcp::readRemoteControlSubModule(subModules[number]), number);
    }
    // Outside 0 to 8 there is no text and the result is null, so a caller has to check it before
    // use. In the other direction an unknown text gives -1, and case matters: "Mouse" is not
    // "mouse".
    EXPECT_EQ(wcp::remoteControlSubModuleText(9), nullptr);
    EXPECT_EQ(wcp::remoteControlSubModuleText(-1), nullptr);
    EXPECT_EQ(wcp::readRemoteControlSubModule("Mouse"), -1);

    // Holds a text and what each of the four readers makes of it, with -1 for a text that the
    // reader does not know.
    struct Value {
        const char* text;
        int pointer;
        int keyboard;
        int mouseKey;
        int command;
    };
    // Each text goes through all four readers, so a value leaking from one enumeration into
    // another would show. "move" is 2 as a pointer action but -1 as a keyboard action, which fits
    // the refusal of a keyboard event with that action above.
    const Value values[] = {
        {"up", 0, 0, -1, -1},
        {"down", 1, 1, -1, -1},
        {"move", 2, -1, -1, -1},
        {"right", -1, -1, 0, -1},
        {"middle", -1, -1, 1, -1},
        {"left", -1, -1, 2, -1},
        {"display_keyboard", -1, -1, -1, 0},
        {"hide_keyboard", -1, -1, -1, 1},
        {"Up", -1, -1, -1, -1},
    };
    for (const Value& v : values) {
        EXPECT_EQ(wcp::readRemoteControlPointerAction(v.text), v.pointer) << v.text;
        EXPECT_EQ(wcp::readRemoteControlKeyboardAction(v.text), v.keyboard) << v.text;
        EXPECT_EQ(wcp::readRemoteControlMouseKey(v.text), v.mouseKey) << v.text;
        EXPECT_EQ(wcp::readRemoteControlCommandAction(v.text), v.command) << v.text;
    }
}

}  // namespace
