// The streaming, remote-streaming and remote-control handlers against the engine's modules, with
// the frames the engine would send recorded in place of a network, and the source's module
// operations before any module is set up.
#include "sender/source_provider/wcp_platform.h"
#include "sender/source_provider/wcp_remote_control_handler.h"
#include "sender/source_provider/wcp_remote_streaming_handler.h"
#include "sender/source_provider/wcp_source.h"
#include "sender/source_provider/wcp_streaming_handler.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "library/collaboration_protocol/modules/remote_control_module.h"
#include "library/collaboration_protocol/modules/remote_streaming_module.h"
#include "library/collaboration_protocol/modules/streaming_module.h"
#include "library/collaboration_protocol/protocol.h"
#include "tests/sender/source_provider/support/engine_fixture.h"
#include "tests/support/qt_log_capture.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;
using nlohmann::json;
using wcpsourceprovider::WCPRemoteControlHandler;
using wcpsourceprovider::WCPRemoteStreamingHandler;
using wcpsourceprovider::WCPStreamingHandler;

// Gives each test fresh modules in the client role. They are members of the derived class, so they
// are destroyed before the fixture base, and a handler made inside a test goes before the module
// it points to.
class FeatureHandlerTest : public sourceprovidertest::EngineFixture<> {
protected:
    wcp::StreamingModule mStreaming{&mPlatform, &mEngine, wcp::Protocol::RoleClient};
    wcp::RemoteStreamingModule mRemoteStreaming{&mPlatform, &mEngine, wcp::Protocol::RoleClient};
    wcp::RemoteControlModule mRemoteControl{&mPlatform, &mEngine, wcp::Protocol::RoleClient};
};

// Calls the handler with valid and invalid numbers, then compares the recorded requests. The
// return value shows whether a call was accepted, and the request shows what became of its values.
TEST_F(FeatureHandlerTest, StreamingRequestsGoOutWithTheirValuesNormalised) {
    WCPStreamingHandler handler(&mSource, &mStreaming);
    EXPECT_EQ(handler.openStreaming(7), 0);
    EXPECT_EQ(handler.openStreaming(9), 0);
    // The values true, 4 and 2 come out as Focus false, Position "auto" and Type "window".
    EXPECT_EQ(handler.startStreaming(7, true, 4, 2), 0);
    EXPECT_EQ(handler.controlStreaming(7, 4, 1, 5, -1), 0);
    // Action 0 becomes "pause" and position 2 becomes "2", while focus 9 has no counterpart, so
    // the Focus key is left out.
    EXPECT_EQ(handler.controlStreaming(7, 0, 9, 2, -1), 0);
    EXPECT_EQ(handler.setupStreaming(7, 1, "v=0", ""), 0);
    // Refusals send nothing.
    EXPECT_EQ(handler.startStreaming(-1, false, 4, 1), -32757);
    // Type 6 is refused as a whole, while type 1 above goes out as "screen".
    EXPECT_EQ(handler.setupStreaming(7, 6, "v=0", ""), -32757);
    EXPECT_EQ(handler.stopStreaming(-3), -32757);
    // Closing with -1 is no error: it returns 0, yet it sends nothing either.
    EXPECT_EQ(handler.closeStreaming(-1), 0);

    const std::vector<json> messages = requests();
    // Two opens, one start, two controls and one setup make six. The assertion ends the test on
    // another count, because the lines below index the list.
    ASSERT_EQ(messages.size(), 6u);
    // A second open before a close reuses the first session id.
    EXPECT_EQ(messages[0]["params"], json({{"SessionID", "7"}}));
    EXPECT_EQ(messages[1]["params"], json({{"SessionID", "7"}}));
    EXPECT_EQ(messages[2]["params"],
              json({{"Focus", false}, {"Position", "auto"}, {"SessionID", "7"}, {"Type", "window"}}));
    // Action 4 goes out as none, position 5 as none.
    EXPECT_EQ(messages[3]["params"], json({{"Focus", true}, {"SessionID", "7"}}));
    EXPECT_EQ(messages[4]["params"], json({{"Action", "pause"}, {"Position", "2"}, {"SessionID", "7"}}));
    EXPECT_EQ(messages[5]["method"], "Streaming.Setup");
    EXPECT_EQ(messages[5]["params"]["SDP"], "v=0");
    EXPECT_EQ(messages[5]["params"]["Type"], "screen");

    // The close answer forgets the session id; the next open takes the new one.
    wcp::StreamingCloseResponseParm closed;
    // The answer is handed to the handler directly, as no network is there to bring it.
    closed.clientID = "5";
    handler.closeResponse(&closed);
    EXPECT_EQ(handler.storedSessionId(), -1);
    handler.openStreaming(9);
    // The requests are read again because the earlier list was copied before this open.
    EXPECT_EQ(requests().back()["params"], json({{"SessionID", "9"}}));
}

// Feeds answers and notifications straight into the handler and checks the calls that reach the
// source's callback, where ids arrive as numbers and enum values as plain integers.
TEST_F(FeatureHandlerTest, StreamingAnswersAndNotificationsReachTheSourcesCallbackNormalised) {
    WCPStreamingHandler handler(&mSource, &mStreaming);
    wcp::StreamingOpenResponseParm refused;
    // A refused open reaches the callback as a failure with the client id as a number, here -1.
    refused.clientID = "-1";
    refused.isAccept = false;
    handler.openResponse(&refused);
    wcp::StreamingResultResponseParm started;
    started.sessionID = "7";
    started.ok = true;
    handler.startResponse(&started);
    wcp::StreamingStateNotifyNotificationParm state;
    state.clientID = "5";
    state.sessionID = "7";
    // Seek arrives as 5, focus true as 1, position 3 as 3 and the mute reason as 1, after client 5
    // and session 7.
    state.state = wcp::StreamingStateSeek;
    state.focus = wcp::StreamingFocusTrue;
    state.position = wcp::StreamingPosition3;
    state.reason = wcp::StreamingReasonMuteIsOn;
    handler.stateNotifyNotification(&state);
    wcp::StreamingRequestControlNotificationParm request;
    request.clientID = "5";
    request.sessionID = "7";
    // Volume arrives as 4, although an outgoing control with action 4 is sent without an action.
    request.action = wcp::StreamingActionVolume;
    handler.requestControlNotification(&request);
    // An id that is no number drops the notification.
    request.sessionID = "seven";
    handler.requestControlNotification(&request);
    // Comparing the whole list checks the order too, and shows that the request with session
    // "seven" left no call.
    EXPECT_EQ(mRecorder.calls(), (std::vector<std::string>{"streamingOpenFailure(-1)", "streamingStartResult(7,true)",
                                                           "streamingStateNotifyNotification(5,7,5,1,3,1)",
                                                           "streamingRequestControlNotification(5,7,4)"}));
}

TEST_F(FeatureHandlerTest, RemoteStreamingNeedsAClientIdAndNormalisesItsStates) {
    WCPRemoteStreamingHandler handler(&mSource, &mRemoteStreaming);
    EXPECT_EQ(handler.openStreaming(5), -32765) << "the source has no client id";
    EXPECT_EQ(handler.startStreaming(5, -1), -32757);
    // The start is given its client id as an argument, so it goes out although the open above
    // failed for want of one.
    EXPECT_EQ(handler.startStreaming(5, 9), 0);
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0]["params"], json({{"ClientID", "5"}, {"RemoteID", "9"}}));

    wcp::RemoteStreamingNotificationParm state;
    state.clientID = "5";
    state.remoteID = "9";
    // State 7 is not passed on as it is: the callback receives 3.
    state.value = 7;
    handler.stateNotifyNotification(&state);
    wcp::RemoteStreamingStartResponseParm answer;
    answer.clientID = "5";
    answer.remoteID = "9";
    // The address has to reach the callback unchanged, next to the two ids turned into numbers.
    answer.streamingURL = "rtsps://10.0.0.2/view";
    answer.result = true;
    handler.startResponse(&answer);
    EXPECT_EQ(mRecorder.calls(),
              (std::vector<std::string>{"remoteStreamingStateNotifyNotification(5,9,3)",
                                        "remoteStreamingStartResult(5,9,rtsps://10.0.0.2/view,true)"}));
}

// Seven calls lead to four requests. The second open and the two refused setups send nothing,
// which the list of methods at the end proves.
TEST_F(FeatureHandlerTest, RemoteControlOpensOncePerStreamAndRefusesUnknownSubModules) {
    WCPRemoteControlHandler handler(&mSource, &mRemoteControl);
    EXPECT_EQ(handler.openRemoteControl(12, 34), 0);
    EXPECT_EQ(handler.openRemoteControl(12, 35), 0) << "open already: nothing sent";
    // One unknown number, 5, refuses the whole setup; the known 0 and 1 are not sent without it.
    EXPECT_EQ(handler.setupRemoteControl(12, 34, {0, 1, 5}), -32757);
    EXPECT_EQ(handler.setupRemoteControl(-1, -1, {0}), -32757);
    EXPECT_EQ(handler.setupRemoteControl(12, 34, {0, 1, 2}), 0);
    EXPECT_EQ(handler.closeRemoteControl(12, 34), 0);
    // The stored id is cleared by the close call itself, with no answer fed in, so the next open
    // is sent instead of being taken as open already.
    EXPECT_EQ(handler.storedSessionId(), -1);
    EXPECT_EQ(handler.openRemoteControl(12, 36), 0) << "a new stream opens again";
    std::vector<std::string> methods;
    for (const json& message : requests()) {
        methods.push_back(message["method"]);
    }
    EXPECT_EQ(methods, (std::vector<std::string>{"RemoteControl.Open", "RemoteControl.Setup", "RemoteControl.Close",
                                                 "RemoteControl.Open"}));
    // The numbers 0, 1 and 2 become these names in the same order.
    EXPECT_EQ(requests()[1]["params"]["Modules"], json({"mouse", "keyboard", "touch"}));
}

// Runs a table of events through one handler. Three of the seven reach the callback, and the
// others are dropped for a bad action, kind or client id.
TEST_F(FeatureHandlerTest, RemoteControlEventsPassWithTheirIdsOrAreDropped) {
    testsupport::QtLogCapture log;
    WCPRemoteControlHandler handler(&mSource, &mRemoteControl);
    // The field second holds the key code for a keyboard event and the button for a mouse event; x
    // and y do not appear in the keyboard callback.
    struct Case {
        int kind, action, second, x, y;
        const char* clientId;
    };
    const Case cases[] = {
        {1, 1, 29, 0, 0, "12"},       // keyboard down
        {2, 2, 1, 100, 200, "12"},    // touch move
        {0, 1, 2, 10, 20, "12"},      // mouse left down
        {0, 7, 3, 1, 2, "12"},        // mouse with an unknown button and action: dropped
        {1, 2, 29, 0, 0, "12"},       // keyboard has no move: dropped
        {6, 0, 0, 0, 0, "12"},        // remote text: not handled
        {0, 1, 2, 10, 20, "twelve"},  // an id that is no number: dropped
    };
    for (const Case& c : cases) {
        wcp::RemoteControlEvent event;
        event.clientID = c.clientId;
        event.sessionID = "34";
        event.eventType = c.kind;
        // The numbers are written through mouseEvent for every kind. The keyboard row still
        // delivers 1 and 29, so the handler has to find its values there for the other kinds as
        // well.
        event.mouseEvent = {c.action, c.second, c.x, c.y};
        handler.controlEventFromNotification(&event);
    }
    EXPECT_EQ(mRecorder.calls(), (std::vector<std::string>{"remoteControlKeyboardEventNotification(12,34,1,29)",
                                                           "remoteControlTouchEventNotification(12,34,2,1,100,200)",
                                                           "remoteControlMouseEventNotification(12,34,1,2,10,20)"}));
    // The callback list cannot tell why an event was dropped, so the log is checked for an unknown
    // mouse action and for an unhandled kind.
    EXPECT_TRUE(log.contains("unexpected mouse action = 7"));
    EXPECT_TRUE(log.contains("unexpected remote control event = 6"));
}

// No module is set up here, so every call has to fail. A bad id gives -32757 even so, which shows
// that ids are checked before modules; a valid id gets as far as the missing module and gives
// -32765.
TEST_F(FeatureHandlerTest, TheSourcesModuleOperationsRefuseBadIdsFirstThenMissingModules) {
    testsupport::QtLogCapture log;
    struct Case {
        const char* what;
        // Wrapping each call in a function lets operations with different arguments share one
        // table; they run only in the loop below.
        std::function<int()> call;
        int result;
        // Null means that the row makes no claim about the log, as in the rows with a bad id.
        const char* message;
    };
    const Case cases[] = {
        {"open with id 0", [&] { return mSource.openStreaming(0); }, -32757, nullptr},
        {"open", [&] { return mSource.openStreaming(7); }, -32765, "streaming module not init"},
        {"start", [&] { return mSource.startStreaming(7, false, 4, 1); }, -32765, "streaming module not setup"},
        {"control", [&] { return mSource.controlStreaming(7, 0, 2, 5, -1); }, -32765, "streaming module not setup"},
        {"setup", [&] { return mSource.setupStreaming(7, 1, "v=0", ""); }, -32765, "streaming module not setup"},
        {"remote view with no remote id", [&] { return mSource.startRemoteStreaming(5, 0); }, -32757, nullptr},
        {"remote view", [&] { return mSource.closeRemoteStreaming(5, 9); }, -32765, "remote streaming module not init"},
        {"remote control", [&] { return mSource.openRemoteControl(7); }, -32765, "remote control module not init"},
        {"remote control with id -1", [&] { return mSource.closeRemoteControl(-1); }, -32757, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.result) << c.what;
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message)) << c.what;
        }
    }
    // None of the refused operations may leave a request behind.
    EXPECT_TRUE(requests().empty());
}

}  // namespace
