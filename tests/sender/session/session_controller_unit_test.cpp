// The session controller on its own, with no receiver: the checks of its operations, the stream
// reports it turns into the user interface's reports, the ICE states, and remote-control input
// through the simulated input of the platform layer.
#include "sender/session/session_controller.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <memory>

#include "tests/sender/session/gui_application.h"
#include "tests/sender/session/session_recorder.h"
#include "tests/support/qt_log_capture.h"
#include "win32/simulation.h"

namespace {

using sessiontest::SessionRecorder;
namespace sim = compat::win32::sim;

// The operations' return codes: the first for a missing connection source, the second for stream
// controls without a session id, the third for a connect before open().
constexpr int kNoSource = -32753;
constexpr int kNoStream = -32767;
constexpr int kNotInitialised = -32765;

// Each test makes its own controller through makeController, so it can change the simulated
// platform first. The controller talks to the recorder, and input it injects ends up in the
// simulation's records.
class SessionControllerUnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before any controller is made, since remote control needs a primary screen.
        sessiontest::ensureGuiApplication();
        // Replaces a value already in the environment, so the tests do not depend on the machine's
        // own network addresses.
        setenv("SENDER_ICE_ADDRESSES", "127.0.0.1", 1);
    }

    // Passing false leaves the controller unopened, for checking what it refuses in that state. A
    // failed assertion here leaves only this helper.
    void makeController(bool open = true) {
        controller = std::make_unique<Sender::SessionController>();
        controller->setCallbackFunctionHandler(&recorder);
        if (open) {
            ASSERT_EQ(controller->open(), 0);
        }
    }

    void TearDown() override {
        if (controller) {
            // The recorder is detached before closing, so nothing the close may report reaches it.
            controller->setCallbackFunctionHandler(nullptr);
            controller->close();
            controller.reset();
        }
    }

    // A whole-screen stream as the controller sees it once remote control is set up: the
    // receiver's 1920 by 1080 on this screen.
    int streamWithRemoteControl(int type = 1) {
        // Without a source this call returns an error, which is ignored: the controller still
        // takes the type from it, and remote input depends on that type.
        controller->openSession(type, 0);
        controller->streamingModuleSetupOk();
        // Ids are handed out one after another, so one less than a fresh id is the id this stream
        // has just been given. That holds only while nothing else draws an id in between.
        const int sessionId = Sender::SessionController::sessionIdGenerator() - 1;
        // State 3 is a completed ICE connection, which marks the stream as started. Input is
        // injected only for a started stream.
        controller->onDataPlaneConnectionStateChange(3);
        controller->remoteControlOpenResult(5, sessionId, true);
        // The height comes before the width in this call.
        controller->remoteControlSetupResult(5, sessionId, true, true, true, 1080, 1920);
        return sessionId;
    }

    // Declared first, so it is set up before the controller and outlives it; the recorder likewise
    // outlives the controller that points to it.
    sim::Scope simulation;
    SessionRecorder recorder;
    std::unique_ptr<Sender::SessionController> controller;
};

TEST_F(SessionControllerUnitTest, OperationsThatNeedAProviderASourceOrAStreamRefuseWithoutThem) {
    makeController(false);
    // Refused for want of open(), before the address plays any part.
    EXPECT_EQ(controller->connect("127.0.0.1", 3140), kNotInitialised);
    EXPECT_EQ(controller->disconnect(), kNoSource);
    ASSERT_EQ(controller->open(), 0);
    // Opening prepares the controller but creates no source, so the answer is the same as before.
    EXPECT_EQ(controller->disconnect(), kNoSource);
    EXPECT_EQ(controller->setPassword("123456"), kNoSource);
    EXPECT_EQ(controller->openSession(1, 0), kNoSource);
    EXPECT_EQ(controller->startSession(), kNoSource);
    EXPECT_EQ(controller->stopSession(), kNoSource);
    EXPECT_EQ(controller->openRemoteView(), kNoSource);
    EXPECT_EQ(controller->startRemoteView(), kNoSource);
    // The stream controls need a session id before anything else.
    controller->channelDisestablished();
    EXPECT_EQ(controller->pauseSession(), kNoStream);
    EXPECT_EQ(controller->setScreenFull(), kNoStream);
    EXPECT_EQ(controller->muteAudio(), kNoStream);
    // Moderation never opened.
    EXPECT_EQ(controller->listSyncModeration(), -32768);
    EXPECT_FALSE(controller->isModerationOpen());
    // Accepted without a connection, unlike the operations above.
    EXPECT_EQ(controller->setUsername("Ana"), 0);
    // Refusals are told by return value alone; none of them becomes a report.
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(SessionControllerUnitTest, AStreamIsReportedOpenOnceAtItsFirstCompletedIce) {
    makeController();
    // The states before completion must not report the stream as open.
    for (int state : {1, 2}) {
        controller->onDataPlaneConnectionStateChange(state);
    }
    EXPECT_EQ(recorder.count("sessionOpenReslt(true)"), 0u);
    controller->onDataPlaneConnectionStateChange(3);
    EXPECT_TRUE(controller->getSessionState());
    // Leaving the completed state and coming back to it, or repeating it, is still the same
    // stream, so no second report follows.
    for (int state : {5, 3, 3}) {
        controller->onDataPlaneConnectionStateChange(state);
    }
    EXPECT_EQ(recorder.count("sessionOpenReslt(true)"), 1u);
    // The stream's end resets the state; the next stream is reported again.
    controller->streamingStopResult(1, true);
    EXPECT_FALSE(controller->getSessionState());
    // The stop has cleared the state, so the same event counts as a first completion again.
    controller->onDataPlaneConnectionStateChange(3);
    EXPECT_EQ(recorder.count("sessionOpenReslt(true)"), 2u);
}

TEST_F(SessionControllerUnitTest, TheReceiversStateReportsBecomeReportsAndFlags) {
    makeController();
    // The three flags are what the controller must answer after the report, which includes what
    // earlier cases left behind.
    struct Case {
        const char* what;
        int state, focus, reason;
        std::vector<std::string> reports;
        bool audio, audioControl, fullScreen;
    };
    // The cases share one controller and their order matters. Muting with reason 1 also takes away
    // audio control, and the unmute brings it back. Focus 1 sets full screen, focus 0 ends it with
    // a report of its own, and focus 2 brings no focus report. The last case mutes with reason 0
    // and leaves audio control enabled.
    const Case cases[] = {
        {"mute because mute is on", 3, 2, 1, {"sessionAudioStateNotify(false)"}, false, false, false},
        {"unmute without reason", 4, 2, 2, {"sessionAudioStateNotify(true)"}, true, true, false},
        {"another state, full screen", 5, 1, 2, {"sessionFullScreenStateNotify"}, true, true, true},
        {"paused, split screen",
         1,
         0,
         2,
         {"sessionPausedStateNotify", "sessionSplitScreenStateNotify"},
         true,
         true,
         false},
        {"playing", 0, 2, 2, {"sessionPlayingStateNotify"}, true, true, false},
        {"stopped", 2, 2, 2, {"sessionStopedStateNotify"}, true, true, false},
        {"mute refused", 3, 2, 0, {"sessionAudioStateNotify(false)"}, false, true, false},
    };
    for (const Case& c : cases) {
        recorder.clear();
        controller->streamingStateNotifyNotification(5, 1, c.state, c.focus, 4, c.reason);
        EXPECT_EQ(recorder.calls(), c.reports) << c.what;
        EXPECT_EQ(controller->getAudioState(), c.audio) << c.what;
        EXPECT_EQ(controller->isAudioControlEnabled(), c.audioControl) << c.what;
        EXPECT_EQ(controller->isFullScreen(), c.fullScreen) << c.what;
    }
}

TEST_F(SessionControllerUnitTest, TheReceiversRequestsBecomeReports) {
    makeController();
    struct Case {
        int action;
        std::vector<std::string> reports;
    };
    // Actions 0 and 1 are passed on as numbers, 2 and 3 have reports of their own, and 4 is
    // ignored.
    const Case cases[] = {{0, {"moderationControlStreamingNotify(0)"}},
                          {1, {"moderationControlStreamingNotify(1)"}},
                          {2, {"sessionRequestMute"}},
                          {3, {"sessionRequestUnmute"}},
                          {4, {}}};
    for (const Case& c : cases) {
        recorder.clear();
        controller->streamingRequestControlNotification(5, 1, c.action);
        EXPECT_EQ(recorder.calls(), c.reports) << c.action;
    }
    recorder.clear();
    // Of these three requests only the one for Streaming with action 0 is reported.
    controller->requestModuleAction(5, "Streaming", 0);
    controller->requestModuleAction(5, "Streaming", 2);
    controller->requestModuleAction(5, "Moderation", 0);
    EXPECT_EQ(recorder.calls(), std::vector<std::string>{"sessionOpenActionRequest"});
    recorder.clear();
    // Three states go in and two reports come out: one of the states is passed over in silence.
    controller->remoteStreamingStateNotifyNotification(5, 9, 0);
    controller->remoteStreamingStateNotifyNotification(5, 9, 1);
    controller->remoteStreamingStateNotifyNotification(5, 9, 2);
    EXPECT_EQ(recorder.calls(),
              (std::vector<std::string>{"remoteSessionPlayingStateNotify", "remoteSessionStopStateNotify"}));
}

TEST_F(SessionControllerUnitTest, MouseAndKeyboardInputIsScaledMappedAndInjected) {
    makeController();
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const int sessionId = streamWithRemoteControl();
    // Drops whatever the setup may have injected, so the count below covers only this test's
    // events.
    sim::Simulation::instance().clearRecords();
    // The receiver's 1920 by 1080 maps onto this screen's shape: the source size follows it.
    const float scale = std::min(1920.0f / screen->geometry().width(), 1080.0f / screen->geometry().height());
    const int sourceWidth = static_cast<int>(screen->geometry().width() * scale);
    const int sourceHeight = static_cast<int>(screen->geometry().height() * scale);

    // The action comes first and the button second: 1 is a press, 2 a move and 0 a release, while
    // button 2 is the left one and 0 the right one.
    controller->remoteControlMouseEventNotification(5, sessionId, 1, 2, sourceWidth / 2, sourceHeight / 2);
    controller->remoteControlMouseEventNotification(5, sessionId, 2, 0, 0, 0);
    controller->remoteControlMouseEventNotification(5, sessionId, 0, 0, -100, 1 << 30);
    controller->remoteControlKeyboardEventNotification(5, sessionId, 1, 29);
    controller->remoteControlKeyboardEventNotification(5, sessionId, 2, 29);
    const std::vector<INPUT> inputs = sim::Simulation::instance().sentInputs();
    // Three mouse events and two key events make four inputs, so only one of the two key events is
    // injected.
    ASSERT_EQ(inputs.size(), 4u);
    EXPECT_EQ(inputs[0].mi.dwFlags, static_cast<DWORD>(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN));
    // Multiplying before dividing keeps the fraction: the middle of a 1080 wide source is 540 *
    // 65535 / 1080, cut to 32767.
    EXPECT_EQ(inputs[0].mi.dx, static_cast<LONG>((sourceWidth / 2) * 65535u / sourceWidth));
    EXPECT_EQ(inputs[0].mi.dy, static_cast<LONG>((sourceHeight / 2) * 65535u / sourceHeight));
    EXPECT_EQ(inputs[1].mi.dwFlags, static_cast<DWORD>(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE));
    EXPECT_EQ(inputs[1].mi.dx, 0);
    // The receiver's right button is the controller's right button; coordinates off the
    // screen are clamped to its edges.
    EXPECT_EQ(inputs[2].mi.dwFlags, static_cast<DWORD>(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_RIGHTUP));
    EXPECT_EQ(inputs[2].mi.dx, 0);
    EXPECT_EQ(inputs[2].mi.dy, 65535);
    EXPECT_EQ(inputs[3].type, static_cast<DWORD>(INPUT_KEYBOARD));
    EXPECT_EQ(inputs[3].ki.wVk, 0x41) << "the receiver's key code 29 is A";
}

TEST_F(SessionControllerUnitTest, TouchGoesToTheContactsInPhysicalPixelsAndStaysOnTheScreen) {
    makeController();
    const int sessionId = streamWithRemoteControl();
    sim::Simulation::instance().clearRecords();
    // Contact 0 goes down, moves and is lifted. The move aims far to the right of the screen and
    // far above it.
    controller->remoteControlTouchEventNotification(5, sessionId, 1, 0, 10, 20);
    controller->remoteControlTouchEventNotification(5, sessionId, 2, 0, 1 << 30, -(1 << 30));
    controller->remoteControlTouchEventNotification(5, sessionId, 0, 0, 0, 0);
    const auto injections = sim::Simulation::instance().touchInjections();
    // One injection for each event, so index 1 below is the move.
    ASSERT_EQ(injections.size(), 3u);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Qt's geometry is in logical pixels; the device pixel ratio turns it into the physical ones
    // that touch injection uses.
    const int width = static_cast<int>(screen->geometry().width() * screen->devicePixelRatio());
    ASSERT_FALSE(injections[1].empty());
    EXPECT_EQ(injections[1][0].pointerInfo.ptPixelLocation.x, width - 1);
    EXPECT_EQ(injections[1][0].pointerInfo.ptPixelLocation.y, 0);
    // Touch must not arrive a second time as mouse input.
    EXPECT_TRUE(sim::Simulation::instance().sentInputs().empty());
}

TEST_F(SessionControllerUnitTest, WithoutTouchInjectionTheFirstFingerDrivesTheLeftButton) {
    // Version 6.1 is Windows 7, which has no touch injection. It is set before the controller is
    // made, so the controller meets it from the start.
    sim::Simulation::instance().setVersion(6, 1, 7601);
    makeController();
    const int sessionId = streamWithRemoteControl();
    sim::Simulation::instance().clearRecords();
    controller->remoteControlTouchEventNotification(5, sessionId, 1, 0, 0, 0);
    // A second finger, contact 1, is ignored: the three inputs below are the first finger's move
    // and press and its release.
    controller->remoteControlTouchEventNotification(5, sessionId, 1, 1, 0, 0);
    controller->remoteControlTouchEventNotification(5, sessionId, 0, 0, 0, 0);
    const std::vector<INPUT> inputs = sim::Simulation::instance().sentInputs();
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0].mi.dwFlags, static_cast<DWORD>(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE));
    EXPECT_EQ(inputs[1].mi.dwFlags, static_cast<DWORD>(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN));
    EXPECT_EQ(inputs[2].mi.dwFlags, static_cast<DWORD>(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP));
    EXPECT_TRUE(sim::Simulation::instance().touchInjections().empty());
}

TEST_F(SessionControllerUnitTest, InputIsInjectedOnlyForThisConnectionsStartedScreenStream) {
    makeController();
    struct Case {
        const char* what;
        // Brings the controller into a state in which exactly one condition for injecting input is
        // missing.
        std::function<int()> prepare;  // the session id the event carries
    };
    const Case cases[] = {
        {"a window is streamed", [&] { return streamWithRemoteControl(2); }},
        {"another session id", [&] { return streamWithRemoteControl() + 100; }},
        {"remote control closed",
         [&] {
             const int sessionId = streamWithRemoteControl();
             controller->remoteControlClosed(5, sessionId);
             return sessionId;
         }},
        {"the stream ended",
         [&] {
             const int sessionId = streamWithRemoteControl();
             controller->streamingStopResult(sessionId, true);
             return sessionId;
         }},
        {"the connection ended",
         [&] {
             const int sessionId = streamWithRemoteControl();
             controller->channelDisestablished();
             return sessionId;
         }},
    };
    // The cases share one controller, so each opens its own stream and the loop ends it again
    // before the next.
    for (const Case& c : cases) {
        const int sessionId = c.prepare();
        // Cleared after the preparation, so only the three events below can leave a record.
        sim::Simulation::instance().clearRecords();
        controller->remoteControlMouseEventNotification(5, sessionId, 1, 2, 10, 10);
        controller->remoteControlKeyboardEventNotification(5, sessionId, 1, 29);
        controller->remoteControlTouchEventNotification(5, sessionId, 1, 0, 10, 10);
        EXPECT_TRUE(sim::Simulation::instance().sentInputs().empty()) << c.what;
        EXPECT_TRUE(sim::Simulation::instance().touchInjections().empty()) << c.what;
        // Harmless repetition in the cases that have already ended their stream; for the others it
        // resets the started state.
        controller->streamingStopResult(sessionId, true);
    }
}

}  // namespace

TEST_F(SessionControllerUnitTest, ARefusedAnswerIsLoggedWithoutItsIcePassword) {
    makeController();
    // Has to exist before the call below, since it can only catch lines logged while it is in
    // place.
    testsupport::QtLogCapture log;
    // No stream is open, so the data plane refuses the answer and the controller logs it.
    controller->streamingSetupNotification(5, 1, 1, "v=0\r\na=ice-ufrag:abcd\r\na=ice-pwd:Secret0123456789abcdefgh\r\n",
                                           "");
    // Makes sure the refusal was logged at all; with an empty log the search below would pass
    // without proving anything.
    EXPECT_EQ(log.count("data plane setup fail"), 1);
    // Looks through every captured line, not just the refusal's own, because the answer's text
    // could also be written elsewhere on the way.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("Secret0123456789abcdefgh"), std::string::npos) << line;
    }
}
