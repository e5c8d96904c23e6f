// The session controller as the user interface drives it, against the fake receiver on
// 127.0.0.1:3140 whose media side is the independent WebRTC receiver (python3-aiortc):
// - connectToAcceptedConnection: from connect on the session thread to the acceptance report
//   (probe, TLS, WebSocket, login without a code, "Basic.Connect", "Basic.ConfigSync");
// - openSessionToFirstFrame: from openSession to the first frame that the receiver decodes
//   ("Streaming.Open", the data plane's offer through "Streaming.Setup", aiortc's answer, ICE,
//   DTLS, the first encoded picture of the simulated desktop).
// The program runs in a network namespace of its own where one can be made.
#include <benchmark/benchmark.h>

#include <QMetaObject>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "sender/session/session_controller.h"
#include "tests/sender/session/aiortc_relay.h"
#include "tests/sender/session/gui_application.h"
#include "tests/sender/session/session_recorder.h"
#include "tests/sender/source_provider/fake_receiver/fake_receiver.h"
#include "tests/sender/source_provider/fake_receiver/receiver_answers.h"
#include "tests/support/network_namespace.h"
#include "tests/support/receiver_process.h"
#include "win32/simulation.h"

// Queued calls copy their arguments through Qt's metatype system, so std::string needs a
// declaration before Session::connect can pass one with Q_ARG. The macro specialises a Qt template
// and has to stay outside the anonymous namespace below.
Q_DECLARE_METATYPE(std::string)

namespace {

using namespace std::chrono_literals;
using fakereceiver::answers::kModuleSyncEmpty;
using fakereceiver::answers::kOk;
using fakereceiver::answers::kRemoteControlSetup;
using fakereceiver::answers::kStreamingClosed;
using fakereceiver::answers::kStreamingOpenAccepted;

// A template rather than finished JSON: $id stands unquoted where the id of the request being
// answered belongs, as JSON-RPC pairs a response with its request by id.
const char* const kConfigSync = R"({"jsonrpc":"2.0","id":$id,"result":{"Features":[{"Name":"205","Value":"1"}]}})";
// Names both modules because openSessionToFirstFrame scripts answers for "Streaming" and for
// "RemoteControl" methods.
const char* const kModuleSetupStreaming =
    R"({"jsonrpc":"2.0","id":$id,"result":{"Modules":[{"Name":"Streaming","Version":"1.0","Type":["client"]},)"
    R"({"Name":"RemoteControl","Version":"1.0","Type":["client"]}]}})";

// The program's objects for one benchmark: the receiver, the controller on its session thread.
class Session {
public:
    // The order matters: HOME points to the temporary directory before the certificate and the
    // controller are made, and the receiver listens before the controller opens. If the
    // certificate or the port fails, mReceiver stays null but the controller is still built and
    // opened, so the destructor has one path for both cases.
    Session() {
        sessiontest::ensureGuiApplication();
        qRegisterMetaType<std::string>("std::string");
        qRegisterMetaType<int32_t>("int32_t");
        setenv("SENDER_ICE_ADDRESSES", "127.0.0.1", 1);
        mPreviousHome = qgetenv("HOME");
        qputenv("HOME", mHome.path().toUtf8());
        if (auto certificate = fakereceiver::TestCertificate::make(mHome.path(), "receiver")) {
            mReceiver = std::make_unique<fakereceiver::FakeReceiver>(*certificate);
            if (!mReceiver->listen(3140)) {
                mReceiver.reset();
            }
        }
        // Created without a parent, since moveToThread refuses an object that has one. The
        // destructor therefore deletes it by hand.
        mController = new Sender::SessionController();
        mController->setCallbackFunctionHandler(&recorder);
        mController->moveToThread(&mThread);
        mThread.start();
        // A direct call, so it runs on the benchmark's thread although the object now belongs to
        // mThread; connect() goes through the event loop instead.
        mController->open();
    }

    // Teardown runs from the callbacks inwards. The reaction goes first, as it may hold a
    // reference to the controller; the controller closes while its thread still handles events;
    // quit and wait then end that thread, so that nothing runs in the controller when it is
    // deleted. The receiver stays up until the controller is gone.
    ~Session() {
        recorder.setReaction(nullptr);
        mController->setCallbackFunctionHandler(nullptr);
        mController->close();
        mThread.quit();
        mThread.wait();
        delete mController;
        mReceiver.reset();
        qputenv("HOME", mPreviousHome);
    }

    // Has to be checked before receiver() or scriptLogin(), which dereference mReceiver without a
    // test.
    bool ready() const { return mReceiver != nullptr; }
    fakereceiver::FakeReceiver& receiver() { return *mReceiver; }
    Sender::SessionController& controller() { return *mController; }

    // Call it before connect(), so that the answers are in place when the controller's first
    // request arrives.
    void scriptLogin() {
        fakereceiver::scriptLoginWithoutCode(*mReceiver, kConfigSync);
        mReceiver->answer("Basic.ModuleSync", kModuleSyncEmpty);
        mReceiver->answer("Basic.ModuleSetup", kModuleSetupStreaming);
        mReceiver->answer("Basic.Disconnect", kOk);
    }

    // Runs the controller's connect on the session thread and blocks until it returns; called from
    // that thread itself it would deadlock. A result of 0 is not yet an accepted connection:
    // callers also await the acceptance report.
    int32_t connect() {
        // Starts as a non-zero value, so an invocation that Qt cannot match by name and argument
        // types is not taken for success.
        int32_t result = 1;
        QMetaObject::invokeMethod(mController, "connect", Qt::BlockingQueuedConnection, Q_RETURN_ARG(int32_t, result),
                                  Q_ARG(std::string, "127.0.0.1"), Q_ARG(int32_t, 3140));
        return result;
    }

    // Disconnects and waits until the controller has removed the source.
    bool disconnect() {
        mController->disconnect();
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // Repeating the call is the poll: only -32753 ends the wait with success. Any other
        // result, 0 included, leads to another try after 1 ms until the 10 s have passed.
        while (mController->disconnect() != -32753) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    sessiontest::SessionRecorder recorder;

private:
    QTemporaryDir mHome;
    QByteArray mPreviousHome;
    std::unique_ptr<fakereceiver::FakeReceiver> mReceiver;
    QThread mThread;
    Sender::SessionController* mController = nullptr;
};

// One Session serves all iterations, so making the certificate, the receiver and the controller
// stays out of the samples.
void connectToAcceptedConnection(benchmark::State& state) {
    Session session;
    if (!session.ready()) {
        state.SkipWithError("the fake receiver could not listen on 127.0.0.1:3140");
        return;
    }
    for (auto _ : state) {
        // Without this, await could find the acceptance report of the previous iteration and end
        // the sample too early.
        session.recorder.clear();
        session.scriptLogin();
        const auto begin = std::chrono::steady_clock::now();
        const bool accepted =
            session.connect() == 0 && session.recorder.await("sessionConnectionAcceptResult(true", 10s);
        const auto end = std::chrono::steady_clock::now();
        if (!accepted) {
            state.SkipWithError("the connection was not accepted");
            break;
        }
        // Google Benchmark takes seconds here: 0.25 is shown as 250 ms. The disconnect below comes
        // after the end time and is not counted.
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        if (!session.disconnect()) {
            state.SkipWithError("the connection did not end");
            break;
        }
    }
}

// Locals are destroyed in reverse order, so the relay goes before the session and the media
// process it was given, and the simulated desktop goes last.
void openSessionToFirstFrame(benchmark::State& state) {
    compat::win32::sim::Scope desktop;
    testsupport::ReceiverProcess media;
    if (!media.start()) {
        state.SkipWithError(media.reason().c_str());
        return;
    }
    Session session;
    if (!session.ready()) {
        state.SkipWithError("the fake receiver could not listen on 127.0.0.1:3140");
        return;
    }
    sessiontest::AiortcRelay relay(session.receiver(), media);
    Sender::SessionController& controller = session.controller();
    // Carries the session through its steps: the open report triggers startSession and the stop
    // report triggers closeSession, so the loop below calls only openSession and stopSession. The
    // texts are compared whole and must keep the recorder's spelling.
    session.recorder.setReaction([&controller](const std::string& call) {
        if (call == "sessionOpenReslt(true)") {
            controller.startSession();
        } else if (call == "sessionStopReslt(true)") {
            controller.closeSession();
        }
    });
    session.scriptLogin();
    if (session.connect() != 0 || !session.recorder.await("sessionConnectionAcceptResult(true", 10s)) {
        state.SkipWithError("the connection was not accepted");
        return;
    }
    // The streaming module is set up once a session id exists: the stream controls then stop
    // answering -32767 (the one control sent here goes unanswered).
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Running out of time is not reported here; the benchmark goes on to openSession, and a
    // failure shows up there or in the wait for the frame.
    while (controller.setScreenFull() == -32767 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    fakereceiver::FakeReceiver& receiver = session.receiver();
    for (auto _ : state) {
        for (const char* method : {"Streaming.Open", "Streaming.Start", "RemoteControl.Open", "RemoteControl.Setup",
                                   "Streaming.Stop", "Streaming.Close", "RemoteControl.Close"}) {
            const std::string name = method;
            // Three methods need a body of their own; the other four, "Streaming.Stop" for
            // example, fall through to kOk.
            receiver.answer(name, name == "Streaming.Open"        ? kStreamingOpenAccepted
                                  : name == "Streaming.Close"     ? kStreamingClosed
                                  : name == "RemoteControl.Setup" ? kRemoteControlSetup
                                                                  : kOk);
        }
        // Drops the last iteration's "sessionStopReslt(true)", which the await after stopSession
        // would otherwise match at once.
        session.recorder.clear();
        const auto begin = std::chrono::steady_clock::now();
        const bool opened = controller.openSession(1, 0) == 0;
        // A refused openSession skips the 20 s wait and ends in the same error as a missing frame.
        const auto frame = opened
                               ? media.waitFor("video", 20s, [](const nlohmann::json& m) { return m["frames"] == 1; })
                               : std::nullopt;
        const auto end = std::chrono::steady_clock::now();
        if (!frame) {
            state.SkipWithError("the receiver decoded no frame");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        controller.stopSession();
        if (!session.recorder.await("sessionStopReslt(true)", 10s)) {
            state.SkipWithError("the stream did not stop");
            break;
        }
        // The next iteration again waits for a frame count of exactly 1, so the receiver is reset
        // between streams.
        media.send({{"type", "reset"}});
    }
    // Also reached after a break; the result is not needed, as the Session destructor closes the
    // controller in either case.
    session.disconnect();
}

// With manual time the library uses the values given to SetIterationTime, both for the result and
// for choosing the number of iterations.
BENCHMARK(connectToAcceptedConnection)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(openSessionToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts: threads started earlier would stay in the machine's namespace.
    const std::string error = testsupport::enterPrivateNetworkNamespace(false);
    if (!error.empty()) {
        std::cerr << "note: the benchmark runs in the machine's network namespace, as no namespace of its own "
                     "could be made ("
                  << error << ")\n";
    }
    // Initialize removes the flags it knows from argv, so whatever is left counts as unrecognised
    // and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
