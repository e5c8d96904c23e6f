// A stream from the session controller to the fake receiver, whose media side is the independent
// WebRTC receiver (python3-aiortc): open, setup through "Streaming.Setup", the report at the
// first completed ICE, start, remote control, the controls, the receiver's input, stop and close,
// and the ends of a connection while a stream runs. The screen is the platform layer's
// simulated desktop.
#include <gtest/gtest.h>

#include <QDir>

#include <QGuiApplication>
#include <QScreen>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>

#include <X11/keysym.h>

#include "coreaudio/backend.h"
#include "tests/library/data_plane/webrtc/audio_device/pulse_server.h"
#include "tests/library/data_plane/webrtc/audio_device/tone_player.h"
#include "tests/sender/session/aiortc_relay.h"
#include "tests/sender/session/session_fixture.h"
#include "tests/support/capture_test_support.h"
#include "tests/support/receiver_process.h"
#include "tests/support/x11_test_display.h"
#include "win32/backend.h"
#include "win32/simulation.h"

namespace sessiontest {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace sim = compat::win32::sim;

// The controller talks to the scripted fake receiver, the relay links that receiver with the
// aiortc process for the media, and the recorder's reactions take the place of the user interface.
// Tests begin with startStream() and then look at the recorder's lines and at the messages the
// receiver got.
class SessionStreaming : public SessionFixture {
protected:
    void SetUp() override {
        // The simulated desktop is put up before the base fixture's set-up and taken down after
        // its tear-down, so it is there for as long as the session is.
        if (useSimulatedDesktop()) {
            mSimulation.emplace();
        }
        // Checked before the base set-up, so a machine without the media receiver skips the test
        // early. GoogleTest still calls TearDown after a skip, which is why the controller is
        // tested for null there.
        if (!mMedia.start()) {
            GTEST_SKIP() << mMedia.reason();
        }
        SessionFixture::SetUp();
        mRelay = std::make_unique<AiortcRelay>(*mReceiver, mMedia);
    }

    void TearDown() override {
        // The reactions call the controller, so they go first: a report caused by the closing
        // below must not start, close or disconnect a session again.
        mRecorder.setReaction(nullptr);
        if (mController != nullptr) {
            mController->setCallbackFunctionHandler(nullptr);
            mController->close();
        }
        // The relay was built on the fake receiver, so it is released before the base fixture's
        // tear-down.
        mRelay.reset();
        SessionFixture::TearDown();
        mSimulation.reset();
    }

    // Called from SetUp and not from a constructor, so the override of a derived fixture takes
    // effect.
    virtual bool useSimulatedDesktop() const { return true; }

    // Connects, opens a whole-screen stream and waits until remote control is set up. The
    // reactions are the user interface bridge's: the stream starts at its open report.
    void startStream() {
        // The receiver's answers are put in place before anything is sent that needs them.
        scriptStreaming();
        mRecorder.setReaction([this](const std::string& call) {
            if (call == "sessionOpenReslt(true)") {
                // Counted before startSession adds its own message, so 0 here means that no start
                // went out ahead of the open report. The count covers the whole test, so for a
                // second stream it can include the first one's start.
                mStartsBeforeOpen = messageCount("Streaming.Start");
                mController->startSession();
            } else if (call == "sessionStopReslt(true)") {
                // The answer to a stop closes the stream. If a disconnect caused the stop, it has
                // to be asked for a second time, now that no stream holds it back.
                mController->closeSession();
                if (mDisconnectAfterStop) {
                    mController->disconnect();
                }
            }
        });
        // Taken before connecting, because a test may call startStream() twice: the opening left
        // over from the first connection would otherwise end the wait below at once.
        const std::size_t modulesSetUp = messageCount("RemoteStreaming.Open");
        ASSERT_TRUE(connectAndAwaitAcceptance()) << ::testing::PrintToString(mRecorder.calls());
        // The remote view is opened once the modules are set up.
        ASSERT_TRUE(waitUntil([&] { return messageCount("RemoteStreaming.Open") > modulesSetUp; }, 10s));
        // A return of 0 only means that the opening is under way. The rest runs through the
        // reaction: the open report calls startSession, and the start report is what the next line
        // awaits.
        ASSERT_EQ(mController->openSession(1, 0), 0);
        ASSERT_TRUE(mRecorder.await("sessionStartReslt(true)", 30s)) << ::testing::PrintToString(mRecorder.calls());
        ASSERT_TRUE(awaitMessage("RemoteControl.Setup"));
    }

    // The parameters come in the order of arrival. Messages without a method, such as answers,
    // fall back to an empty name and are passed over.
    std::vector<json> controls() const {
        std::vector<json> result;
        for (const json& message : mReceiver->messages()) {
            if (message.value("method", "") == "Streaming.Control") {
                result.push_back(message["params"]);
            }
        }
        return result;
    }

    // Stays empty where a derived fixture uses a real display.
    std::optional<sim::Scope> mSimulation;
    testsupport::ReceiverProcess mMedia;
    std::unique_ptr<AiortcRelay> mRelay;
    // Begins with a value other than 0, so that an expectation of 0 cannot hold unless the open
    // report has really run the reaction.
    std::size_t mStartsBeforeOpen = 99;
    bool mDisconnectAfterStop = false;
};

TEST_F(SessionStreaming, OpensSetsUpAndStartsOnlyOnceIceHasCompleted) {
    startStream();
    EXPECT_EQ(mRecorder.count("sessionOpenReslt(true)"), 1u);
    EXPECT_EQ(mStartsBeforeOpen, 0u) << "\"Streaming.Start\" goes out only after the open report";
    EXPECT_TRUE(mController->getSessionState());
    // The offer goes out first, then the candidates, each in its own "Streaming.Setup".
    std::vector<json> setups;
    for (const json& message : mReceiver->messages()) {
        if (message.value("method", "") == "Streaming.Setup") {
            setups.push_back(message["params"]);
        }
    }
    // Fatal because the first two entries are indexed below: the offer has an empty "ICE" and the
    // first candidate an empty "SDP", so neither message carries both.
    ASSERT_GE(setups.size(), 2u);
    EXPECT_NE(setups[0]["SDP"].get<std::string>().find("m=video"), std::string::npos);
    EXPECT_EQ(setups[0]["ICE"], "");
    EXPECT_EQ(setups[1]["SDP"], "");
    EXPECT_NE(setups[1]["ICE"].get<std::string>().find("candidate"), std::string::npos);
    EXPECT_EQ(setups[0]["Type"], "screen");
    const auto start = awaitMessage("Streaming.Start");
    ASSERT_TRUE(start);
    EXPECT_EQ((*start)["params"]["Type"], "screen");
    EXPECT_EQ((*start)["params"]["Focus"], false);
    EXPECT_EQ((*start)["params"]["Position"], "auto");
    const auto setup = awaitMessage("RemoteControl.Setup");
    ASSERT_TRUE(setup);
    EXPECT_EQ((*setup)["params"]["Modules"], json({"mouse", "keyboard", "touch"}));
    // aiortc decodes the simulated desktop.
    EXPECT_TRUE(mMedia.waitFor("video", 20s));
}

TEST_F(SessionStreaming, TheControlsGoOutAndTheReceiversInputIsInjected) {
    startStream();
    EXPECT_EQ(mController->pauseSession(), 0);
    EXPECT_EQ(mController->resumeSession(), 0);
    EXPECT_EQ(mController->muteAudio(), 0);
    EXPECT_EQ(mController->unmuteAudio(), 0);
    EXPECT_EQ(mController->setScreenFull(), 0);
    EXPECT_EQ(mController->setScreenSplit(), 0);
    // The calls return before the receiver has the messages, so all six are awaited before their
    // order is compared.
    ASSERT_TRUE(waitUntil([&] { return controls().size() == 6; }, 5s));
    const std::vector<json> sent = controls();
    const std::vector<json> expected = {{{"Action", "pause"}},  {{"Action", "resume"}}, {{"Action", "mute"}},
                                        {{"Action", "unmute"}}, {{"Focus", true}},      {{"Focus", false}}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The session id is drawn anew for each stream, so it is removed before the comparison.
        // Full and split screen use the same method as the other controls, but with "Focus" true
        // or false in place of an "Action".
        json params = sent[i];
        params.erase("SessionID");
        EXPECT_EQ(params, expected[i]) << i;
    }

    // The receiver's reports and requests.
    const std::string sessionId = (*awaitMessage("Streaming.Start"))["params"]["SessionID"];
    notify("Streaming.StateNotify",
           {{"ClientID", "5"}, {"SessionID", sessionId}, {"State", "mute"}, {"Reason", "MuteIsOn"}, {"Focus", true}});
    // Sent after the state notice, and its report is the one awaited: once it is there, the notice
    // before it has been handled and the two getters below can be read. The "MuteIsOn" notice has
    // then switched audio control off, and its focus has made the stream full screen again after
    // the split.
    notify("Streaming.RequestControl", {{"ClientID", "5"}, {"SessionID", sessionId}, {"Action", "unmute"}});
    ASSERT_TRUE(mRecorder.await("sessionRequestUnmute", 5s));
    EXPECT_FALSE(mController->isAudioControlEnabled());
    EXPECT_TRUE(mController->isFullScreen());

    // The receiver's pointer and keys reach the simulated input.
    sim::Simulation::instance().clearRecords();
    notify("RemoteControl.Event",
           {{"ClientID", "5"},
            {"SessionID", sessionId},
            {"MouseEvent", {{"MouseAction", "down"}, {"MouseKey", "left"}, {"x", 0}, {"y", 0}}}});
    notify("RemoteControl.Event", {{"ClientID", "5"},
                                   {"SessionID", sessionId},
                                   {"KeyboardEvent", {{"KeyboardAction", "down"}, {"KeyCode", 29}}}});
    // For another session nothing happens.
    notify("RemoteControl.Event", {{"ClientID", "5"},
                                   {"SessionID", "999"},
                                   {"MouseEvent", {{"MouseAction", "up"}, {"MouseKey", "left"}, {"x", 0}, {"y", 0}}}});
    // The first wait is for the two events of this session; the second uses up its whole 300 ms to
    // show that the button release for session 999 adds no third one.
    ASSERT_TRUE(waitUntil([] { return sim::Simulation::instance().sentInputs().size() >= 2; }, 5s));
    EXPECT_FALSE(waitUntil([] { return sim::Simulation::instance().sentInputs().size() > 2; }, 300ms));
    const auto inputs = sim::Simulation::instance().sentInputs();
    // The flags are compared as a whole, so a move or a release mixed into the press would fail.
    EXPECT_EQ(inputs[0].mi.dwFlags, static_cast<DWORD>(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN));
    // Key code 29 arrives as virtual key 0x41, the letter A.
    EXPECT_EQ(inputs[1].ki.wVk, 0x41);
}

TEST_F(SessionStreaming, StopAndCloseEndTheStreamAndRemoteControlFirst) {
    startStream();
    // Only the stop is asked for here; the close comes from the reaction to the stop's report.
    EXPECT_EQ(mController->stopSession(), 0);
    ASSERT_TRUE(mRecorder.await("sessionStopReslt(true)", 5s));
    ASSERT_TRUE(awaitMessage("Streaming.Close"));
    EXPECT_FALSE(mController->getSessionState());
    // The positions in the list of requests give the order of sending. "Streaming.Close" was
    // awaited above, so its iterator does not point at the end, where the comparison would pass
    // without proving anything.
    const std::vector<std::string> methods = requestMethods();
    const auto closeControl = std::find(methods.begin(), methods.end(), "RemoteControl.Close");
    const auto closeStream = std::find(methods.begin(), methods.end(), "Streaming.Close");
    ASSERT_NE(closeControl, methods.end());
    EXPECT_LT(closeControl, closeStream);
    // The next stream draws a fresh session id.
    const std::string first = (*awaitMessage("Streaming.Open"))["params"]["SessionID"];
    // Every opening needs an answer of its own.
    mReceiver->answer("Streaming.Open", answers::kStreamingOpenAccepted);
    ASSERT_EQ(mController->openSession(1, 0), 0);
    ASSERT_TRUE(waitUntil([&] { return messageCount("Streaming.Open") == 2; }, 5s));
    std::string second;
    for (const json& message : mReceiver->messages()) {
        if (message.value("method", "") == "Streaming.Open") {
            second = message["params"]["SessionID"];
        }
    }
    EXPECT_NE(first, second);
}

TEST_F(SessionStreaming, ADisconnectWhileStreamingStopsTheStreamFirst) {
    startStream();
    mDisconnectAfterStop = true;
    // With a stream running, this first call only stops it. The stop's report makes the reaction
    // close the session and disconnect again, and that second call sends "Basic.Disconnect".
    EXPECT_EQ(mController->disconnect(), 0);
    ASSERT_TRUE(awaitMessage("Streaming.Stop"));
    ASSERT_TRUE(mRecorder.await("sessionDisconnectResult(true)", 10s)) << ::testing::PrintToString(mRecorder.calls());
    const std::vector<std::string> methods = requestMethods();
    const auto stop = std::find(methods.begin(), methods.end(), "Streaming.Stop");
    const auto disconnect = std::find(methods.begin(), methods.end(), "Basic.Disconnect");
    ASSERT_NE(disconnect, methods.end()) << "the second disconnect, after the stop's answer, sends it";
    EXPECT_LT(stop, disconnect);
    // Waits out the 300 ms, so that a late failure report would still be caught before the count
    // of one is checked.
    EXPECT_FALSE(mRecorder.await("sessionDisconnectResult(false)", 300ms));
    EXPECT_EQ(mRecorder.count("sessionDisconnectResult(true)"), 1u);
}

TEST_F(SessionStreaming, TheReceiverClosingMidStreamEndsEverythingWithOneReport) {
    startStream();
    mReceiver->closeLink();
    ASSERT_TRUE(mRecorder.await("sessionDisconnectResult(true)", 10s));
    // The session's state may change shortly after the report, so it is polled and not read once.
    EXPECT_TRUE(waitUntil([&] { return !mController->getSessionState(); }, 5s));
    EXPECT_FALSE(mRecorder.await("sessionDisconnectResult(false)", 300ms));
    EXPECT_EQ(mRecorder.count("sessionDisconnectResult(true)"), 1u);
    // The removal has ended; the next connection streams again.
    ASSERT_TRUE(waitUntil([&] { return mController->disconnect() == -32753; }, 5s));
    // Without this the second startStream() would find the "sessionStartReslt(true)" of the first
    // stream and return before the new one had started.
    mRecorder.clear();
    startStream();
}

// The sender's screen is a private Xvfb of 1024 by 768 and its sound a private PulseAudio server:
// the receiver decodes that screen and hears the tone played on it, and its pointer and keys
// really move and press on it.
class SessionOnXvfb : public SessionStreaming {
protected:
    // Both servers are started with the fixture object, before SetUp, which then only checks that
    // they run.
    SessionOnXvfb() : mXvfb("1024x768x24"), mPulse(48000, 2) {}

    void SetUp() override {
        // Taken with the servers already up but before anything of the session exists, so TearDown
        // can tell when the session's own threads have gone.
        mThreadsBefore = threadCount();
        ASSERT_TRUE(mXvfb.running()) << "Xvfb did not start";
        ASSERT_TRUE(mPulse.running()) << mPulse.error();
        // Both names are set before the base set-up, so that capture, input and sound use the
        // private servers from the start. They hold outside this fixture too, so TearDown empties
        // them again.
        compat::win32::setX11DisplayName(mXvfb.displayName());
        compat::coreaudio::setPulseServer(mPulse.address());
        mScene = std::make_unique<capturetest::X11Scene>(mXvfb.displayName());
        ASSERT_TRUE(mScene->connected());
        mClient = std::make_unique<testsupport::X11Client>(mXvfb.displayName());
        ASSERT_TRUE(mClient->connected());
        SessionStreaming::SetUp();
    }

    void TearDown() override {
        SessionStreaming::TearDown();
        // The stream's media threads wind down after the controller has closed (DTLS and the
        // pipeline end on their own threads): the process must not end under them.
        waitUntil([this] { return threadCount() <= mThreadsBefore; }, 10s);
        // The result of the wait above is not checked: after 10 s the tear-down goes on
        // regardless. The two clients are released here while the display server, a member
        // destroyed later, is still running.
        mClient.reset();
        mScene.reset();
        compat::coreaudio::setPulseServer("");
        compat::win32::setX11DisplayName("");
    }

    // Leaves mSimulation empty, so that screen and input are those of the X display.
    bool useSimulatedDesktop() const override { return false; }

    testsupport::XvfbServer mXvfb;
    audio_test::PulseServer mPulse;
    std::unique_ptr<capturetest::X11Scene> mScene;
    std::unique_ptr<testsupport::X11Client> mClient;
    int mThreadsBefore = 0;

    static int threadCount() {
        // Linux lists each thread of the process as a directory here. Without NoDotAndDotDot the
        // count would be two too high.
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    }
};

TEST_F(SessionOnXvfb, TheReceiverSeesAndHearsTheScreenAndDrivesItsPointerAndKeys) {
    mScene->fillWindow(0, 0, 1024, 768, 0xFF0000, "whole screen");
    // Starts before the stream and stays in scope to the end of the test, so the tone is there
    // when the receiver begins to listen.
    audio_test::TonePlayer tone(mPulse.address(), 1000.0, 48000);
    startStream();
    // 1024 by 768 is scaled to fit 1080 lines.
    const auto video = mMedia.waitFor("video", 30s);
    ASSERT_TRUE(video) << "no decoded frame";
    EXPECT_EQ((*video)["width"], 1440);
    EXPECT_EQ((*video)["height"], 1080);
    // The condition passes over earlier measurements until one has its peak between 980 and 1020
    // Hz.
    EXPECT_TRUE(mMedia.waitFor("audio", 30s, [](const json& m) {
        return std::fabs(m["peak"].get<double>() - 1000.0) < 20.0;
    })) << "the tone played on the sender does not reach the receiver";

    // The middle of the receiver's picture is the middle of this screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // Repeats the scaling to fit 1920 by 1080. For 1024 by 768 the factors are 1.875 and 1.40625;
    // the smaller one gives a picture of 1440 by 1080 with its middle at 720, 540. Divided by the
    // scale again that is 512, 384, which the pointer check expects to within one pixel.
    const float scale = std::min(1920.0f / screen->geometry().width(), 1080.0f / screen->geometry().height());
    const int middleX = static_cast<int>(screen->geometry().width() * scale) / 2;
    const int middleY = static_cast<int>(screen->geometry().height() * scale) / 2;
    const std::string sessionId = (*awaitMessage("Streaming.Start"))["params"]["SessionID"];
    notify("RemoteControl.Event",
           {{"ClientID", "5"},
            {"SessionID", sessionId},
            {"MouseEvent", {{"MouseAction", "move"}, {"MouseKey", "left"}, {"x", middleX}, {"y", middleY}}}});
    // Kept outside the condition, so that a failure prints the last position seen.
    int x = 0;
    int y = 0;
    EXPECT_TRUE(waitUntil(
        [&] { return mClient->pointerPosition(x, y) && std::abs(x - 512) <= 1 && std::abs(y - 384) <= 1; }, 5s))
        << x << "," << y;
    notify("RemoteControl.Event", {{"ClientID", "5"},
                                   {"SessionID", sessionId},
                                   {"KeyboardEvent", {{"KeyboardAction", "down"}, {"KeyCode", 29}}}});
    // The held key is read from the X server, so the press has to stay in effect until the release
    // is sent below.
    EXPECT_TRUE(waitUntil([&] { return mClient->keyDown(XK_a); }, 5s));
    notify(
        "RemoteControl.Event",
        {{"ClientID", "5"}, {"SessionID", sessionId}, {"KeyboardEvent", {{"KeyboardAction", "up"}, {"KeyCode", 29}}}});
    EXPECT_TRUE(waitUntil([&] { return !mClient->keyDown(XK_a); }, 5s));
}

}  // namespace
}  // namespace sessiontest
