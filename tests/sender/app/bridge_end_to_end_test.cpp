// The bridge with the real session controller against the project's fake receiver on
// 127.0.0.1:3140, and with discovery fed by a python3-zeroconf responder, all inside a network
// namespace of the test's own; the Windows layer and the WLAN service are simulated.
#include "tests/sender/app/bridge_test_support.h"
#include "tests/sender/discovery/child_process.h"
#include "tests/sender/session/aiortc_relay.h"
#include "tests/sender/source_provider/fake_receiver/fake_receiver.h"
#include "tests/sender/source_provider/fake_receiver/receiver_answers.h"
#include "tests/support/network_namespace.h"
#include "tests/support/qt_log_capture.h"
#include "tests/support/receiver_process.h"

#include "sender/app/native_ui_manager.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QtTest>

#include <iostream>
#include <optional>

using bridgetest::SignalRecorder;
using bridgetest::SimulatedHome;
using testsupport::QtLogCapture;
using namespace std::chrono_literals;

namespace {

// These numbers must equal what the bridge's ui_STATE_ invokables return: ui_STATE_CONNECTING 3,
// ui_STATE_WAIT_INPUT_LOGIN_CODE 5 and ui_STATE_WAIT_START_STREAMING 6. The tests play QML's part
// and report each state themselves.
constexpr int kStateConnecting = 3;
constexpr int kStateWaitLoginCode = 5;
constexpr int kStateWaitStartStreaming = 6;

// Written once by main before the tests run and read by initTestCase.
bool gPrivateNetwork = false;

// Linux keeps one directory per live thread under /proc/self/task, so threads started by Qt and
// other libraries count too. Only a comparison of two counts means anything.
int threadCount() {
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

namespace answers {
using namespace fakereceiver::answers;
// Features: window projection (205) on, the administrator password from 4 (235) to 12 (236).
const char* const kConfigSync =
    R"({"jsonrpc":"2.0","id":$id,"result":{"Features":[{"Name":"205","Value":"1"},{"Name":"235","Value":"4"},)"
    R"({"Name":"236","Value":"12"}]}})";
}  // namespace answers

}  // namespace

// Each test gets a fresh home folder, receiver and bridge from init, scripts the receiver's
// answers before it connects, and then acts as QML would: report a state, call an invokable, wait
// for the signal.
class BridgeEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    // A skip here skips every test of the class, so none of them binds the port outside a private
    // namespace.
    void initTestCase() {
        if (!gPrivateNetwork)
            QSKIP("no network namespace of its own: port 3140 and multicast are not the test's to use");
    }
    // The home folder and HOME come first so that they are in place when the bridge is built, and
    // the receiver listens before the bridge opens. A failed QVERIFY returns early and leaves the
    // later members null.
    void init() {
        mHome = std::make_unique<SimulatedHome>();
        mPreviousHome = qgetenv("HOME");
        // The receivers' keys are remembered under the home folder.
        qputenv("HOME", mHome->path().toUtf8());
        mCertificate = fakereceiver::TestCertificate::make(mHome->path(), QStringLiteral("receiver"));
        QVERIFY(mCertificate);
        mReceiver = std::make_unique<fakereceiver::FakeReceiver>(*mCertificate);
        QVERIFY(mReceiver->listen(3140));
        mBridge = std::make_unique<Sender::NativeUiManager>();
        QVERIFY(mBridge->open());
    }
    // Runs after a failed test or a failed init too, so teardown belongs here and not at the end
    // of a test. The bridge may be null already: the streaming test destroys it itself.
    void cleanup() {
        if (mBridge)
            mBridge->close();
        // The bridge goes before the receiver, so that its peer still exists while it shuts down;
        // HOME and the folder are given back only after both are gone.
        mBridge.reset();
        mReceiver.reset();
        qputenv("HOME", mPreviousHome);
        mHome.reset();
    }

    void connectsByAddressLogsInAndOpensTheRemoteView();
    void receiverWithAnotherKeyIsAFailedConnection();
    void zeroconfReceiverIsListed();
    void streamsTheScreenAndAStopEndsTheConnection();

private:
    void scriptLoginWithCode();
    int methodCount(const std::string& method) const;

    std::unique_ptr<SimulatedHome> mHome;
    QByteArray mPreviousHome;
    std::optional<fakereceiver::TestCertificate> mCertificate;
    std::unique_ptr<fakereceiver::FakeReceiver> mReceiver;
    std::unique_ptr<Sender::NativeUiManager> mBridge;
};

// Scripts a whole session in which the login needs a code. The outcome of a code hangs on the
// order of the two Verify answers, not on its digits: the first code sent is refused, the second
// accepted.
void BridgeEndToEndTest::scriptLoginWithCode() {
    mReceiver->answer("Authentication.Open", answers::kOpenPassword);
    mReceiver->answer("Authentication.Sync", answers::kSyncAccepted);
    mReceiver->answer("Authentication.Verify", answers::verifyCode("invalid password"));
    mReceiver->answer("Authentication.Verify", answers::verifyCode("success"));
    mReceiver->answer("Basic.Connect", answers::kConnectAccepted);
    mReceiver->answer("Basic.ConfigSync", answers::kConfigSync);
    mReceiver->answer("Basic.ModuleSync", answers::kModuleSyncEmpty);
    mReceiver->answer("Basic.ModuleSetup", answers::kModuleSetupAll);
    mReceiver->answer("RemoteStreaming.Open", answers::kRemoteStreamingOpened);
    mReceiver->answer("RemoteStreaming.Start", answers::kRemoteStreamingStarted);
    mReceiver->answer("RemoteStreaming.Close", answers::kRemoteStreamingClosed);
    // Refuses the screen stream, while the remote view above is granted.
    mReceiver->answer("Streaming.Open", answers::kStreamingOpenRefused);
    mReceiver->answer("Basic.Disconnect", answers::kOk);
}

// Counts the requests the receiver has recorded for one method. A message without a method reads
// as an empty string and so matches no named method.
int BridgeEndToEndTest::methodCount(const std::string& method) const {
    int count = 0;
    for (const nlohmann::json& message : mReceiver->messages())
        count += message.value("method", "") == method ? 1 : 0;
    return count;
}

void BridgeEndToEndTest::connectsByAddressLogsInAndOpensTheRemoteView() {
    scriptLoginWithCode();
    // Recording starts before the first call so that no signal is missed. The trailing underscore
    // is needed because Qt defines signals as a macro.
    SignalRecorder signals_(mBridge.get());
    QtLogCapture log;
    mBridge->stateChangeNotify(kStateConnecting);
    mBridge->connectByIP(QStringLiteral("127.0.0.1"));
    QVERIFY2(signals_.waitFor(QStringLiteral("connectResult")), qPrintable(signals_.names().join(',')));
    QCOMPARE(signals_.last(QStringLiteral("connectResult")), (QVariantList{true, true, 6}));

    // QML would now show its page for the code.
    mBridge->stateChangeNotify(kStateWaitLoginCode);
    mBridge->sendLoginCode(QStringLiteral("482913"));
    QVERIFY(signals_.waitFor(QStringLiteral("authResult")));
    // 1 reports the refused code. The connection stays up, so the next code is sent without
    // connecting again.
    QCOMPARE(signals_.last(QStringLiteral("authResult")), (QVariantList{1}));
    mBridge->sendLoginCode(QStringLiteral("135790"));
    QVERIFY(signals_.waitFor(QStringLiteral("connectionAcceptResult")));
    QCOMPARE(signals_.last(QStringLiteral("connectionAcceptResult")), (QVariantList{true, QStringLiteral("Room 4")}));
    // Read without a wait of its own: authResult 0 must have arrived by the time the connection is
    // reported as accepted.
    QCOMPARE(signals_.last(QStringLiteral("authResult")), (QVariantList{0}));
    // The receiver's features, as QML reads them once the connection is accepted.
    QVERIFY(mBridge->getWindowProjectionEnabled());
    // The limits come from kConfigSync: feature 235 holds 4 and feature 236 holds 12.
    QCOMPARE(mBridge->getMinAdminPasswdLength(), 4);
    QCOMPARE(mBridge->getMaxAdminPasswdLength(), 12);

    mBridge->stateChangeNotify(kStateWaitStartStreaming);
    // The test makes no call that asks for this request directly. It waits until the receiver has
    // seen it, because startRemoteStreaming needs the remote view to be open.
    QTRY_VERIFY_WITH_TIMEOUT(methodCount("RemoteStreaming.Open") == 1, 10000);
    mBridge->startRemoteStreaming();
    QVERIFY(signals_.waitFor(QStringLiteral("startRemoteStreamingWithUrl")));
    QCOMPARE(signals_.last(QStringLiteral("startRemoteStreamingWithUrl")),
             (QVariantList{9, QStringLiteral("rtsps://127.0.0.1:8554/view"), true}));

    // A stream the receiver refuses ends in a failed start.
    mBridge->startStreaming(1, 0);
    QVERIFY(signals_.waitFor(QStringLiteral("startStreamingResult")));
    // The refusal ends the start only; the connection is still there for the disconnect below.
    QCOMPARE(signals_.last(QStringLiteral("startStreamingResult")), (QVariantList{false}));

    mBridge->disconnect();
    QVERIFY(signals_.waitFor(QStringLiteral("disconnectResult")));
    QCOMPARE(signals_.last(QStringLiteral("disconnectResult")), (QVariantList{true}));
    // The test never closes the remote view itself, so this one request is part of the disconnect.
    // The counts are read without a retry, so both requests must be out before disconnectResult
    // arrives.
    QCOMPARE(methodCount("RemoteStreaming.Close"), 1);
    QCOMPARE(methodCount("Basic.Disconnect"), 1);

    // Neither login code is in the log, wherever it was written.
    for (const std::string& text : log.lines()) {
        const QString line = QString::fromStdString(text);
        QVERIFY2(!line.contains(QStringLiteral("482913")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("135790")), qPrintable(line));
    }
}

// Checks that a receiver answering at a known address with a different key is turned away before
// any login.
void BridgeEndToEndTest::receiverWithAnotherKeyIsAFailedConnection() {
    // The first connection remembers the receiver's key.
    fakereceiver::scriptLoginWithoutCode(*mReceiver, answers::kConfigSync);
    fakereceiver::scriptSessionStart(*mReceiver);
    SignalRecorder signals_(mBridge.get());
    mBridge->stateChangeNotify(kStateConnecting);
    mBridge->connectByIP(QStringLiteral("127.0.0.1"));
    QVERIFY(signals_.waitFor(QStringLiteral("connectionAcceptResult")));
    mBridge->disconnect();
    // The first session must be over before the receiver is destroyed, or its loss would break a
    // live connection and blur the result.
    QVERIFY(signals_.waitFor(QStringLiteral("disconnectResult")));

    // The receiver is replaced: same address, another key.
    mReceiver.reset();
    const auto replaced = fakereceiver::TestCertificate::make(mHome->path(), QStringLiteral("replaced"));
    QVERIFY(replaced);
    // Port 3140 can be bound again only because the old receiver was destroyed first.
    mReceiver = std::make_unique<fakereceiver::FakeReceiver>(*replaced);
    QVERIFY(mReceiver->listen(3140));
    // Without this the connectionAcceptResult of the first connection would spoil the count of 0
    // at the end.
    signals_.clear();
    QtLogCapture log;
    // The bridge reports a failed connect only while QML is in the connecting state, so the state
    // is set again.
    mBridge->stateChangeNotify(kStateConnecting);
    mBridge->connectByIP(QStringLiteral("127.0.0.1"));
    // Four refused attempts with their waits: a failed connection, not a hang.
    QVERIFY2(signals_.waitFor(QStringLiteral("connectResult"), 1, 40000), qPrintable(signals_.names().join(',')));
    QCOMPARE(signals_.last(QStringLiteral("connectResult")), (QVariantList{false, false, 0}));
    // Other failed connects carry the same false, false, 0, so the log text is what shows that the
    // key was the cause.
    QVERIFY(log.contains(QStringLiteral("remove its line from")));
    QCOMPARE(signals_.count(QStringLiteral("connectionAcceptResult")), 0);
}

// Runs discovery against a real mDNS responder and follows one receiver from its announcement to
// its row in the device list.
void BridgeEndToEndTest::zeroconfReceiverIsListed() {
    // The child process inherits the network namespace, which is why its multicast reaches the
    // bridge.
    discovery_test::ChildProcess responder;
    QVERIFY(responder.start({"/usr/bin/python3", SENDER_SOURCE_DIR "/tests/sender/discovery/zeroconf_responder.py",
                             "Room 42", "room42.local.",
                             R"({"id":"rx-42","hostname":"Room 42","ipaddr":"127.0.0.1","ssid":"",)"
                             R"("age":30,"color_info_t":[[2,0,0],[5,0,0]]})"}));
    std::string line;
    // Discovery starts only after the responder says it is ready; the 30 s leave room for Python
    // to start.
    QVERIFY(responder.readLine(line, 30s));
    QCOMPARE(line, std::string("ready"));

    SignalRecorder signals_(mBridge.get());
    // What the QML state machine's first state does.
    mBridge->startDeviceDiscovery();
    mBridge->queryDeviceList();
    mBridge->enableDeviceDiscoveryQuickReportModeOnce();
    mBridge->stateChangeNotify(1);
    QElapsedTimer timer;
    timer.start();
    QStringList room;
    // An early report may not hold the room yet, so each round waits for one signal more than were
    // already counted, then reads the list again.
    while (room.isEmpty() && timer.elapsed() < 15000) {
        if (!signals_.waitFor(QStringLiteral("queryDeviceListFinish"),
                              signals_.count(QStringLiteral("queryDeviceListFinish")) + 1, 15000))
            break;
        // Counting also refreshes the cached rows that getDevice reads, so it must come first in
        // each round.
        const int count = mBridge->countDeviceList();
        for (int i = 0; i < count; ++i) {
            // value(3) gives an empty string for a row that is too short, where an index would
            // assert.
            if (mBridge->getDevice(i).value(3) == QStringLiteral("Room 42"))
                room = mBridge->getDevice(i);
        }
    }
    QVERIFY2(!room.isEmpty(), "the receiver was not listed within 15 s");
    QCOMPARE(room.size(), 7);
    QCOMPARE(room[2], QStringLiteral("127.0.0.1"));
    // The announced color_info_t of [[2,0,0],[5,0,0]] comes out as these two colours in columns 5
    // and 6.
    QCOMPARE(room[5], QStringLiteral("#ff7f00"));
    QCOMPARE(room[6], QStringLiteral("#0000ff"));
    mBridge->stopDeviceDiscovery();
    responder.closeInput();
    responder.waitForExit(20s);
}

// Streams real media to a receiver process, then checks that stopping the stream also ends the
// connection and the threads.
void BridgeEndToEndTest::streamsTheScreenAndAStopEndsTheConnection() {
    // Taken after init has opened the bridge, so the baseline already includes the threads of the
    // open bridge.
    const int threadsBefore = threadCount();
    // The receiver's media side is python3-aiortc, reached through the fake receiver.
    testsupport::ReceiverProcess media;
    if (!media.start())
        QSKIP(media.reason().c_str());
    // Declared after media, so it is destroyed before the process it refers to.
    sessiontest::AiortcRelay relay(*mReceiver, media);
    fakereceiver::scriptLoginWithoutCode(*mReceiver, answers::kConfigSync);
    fakereceiver::scriptSessionStart(*mReceiver);
    // Unlike the login test, the stream is accepted here, so the remote control and the closing
    // requests need answers too.
    mReceiver->answer("Streaming.Open", answers::kStreamingOpenAccepted);
    mReceiver->answer("Streaming.Start", answers::kOk);
    mReceiver->answer("RemoteControl.Open", answers::kOk);
    mReceiver->answer("RemoteControl.Setup", answers::kRemoteControlSetup);
    mReceiver->answer("Streaming.Stop", answers::kOk);
    mReceiver->answer("Streaming.Close", answers::kStreamingClosed);
    mReceiver->answer("RemoteControl.Close", answers::kOk);

    SignalRecorder signals_(mBridge.get());
    mBridge->stateChangeNotify(kStateConnecting);
    mBridge->connectByIP(QStringLiteral("127.0.0.1"));
    QVERIFY(signals_.waitFor(QStringLiteral("connectionAcceptResult")));
    mBridge->stateChangeNotify(kStateWaitStartStreaming);
    QTRY_VERIFY_WITH_TIMEOUT(methodCount("RemoteStreaming.Open") == 1, 10000);

    // The whole screen: the stream starts once ICE has completed, through the bridge's open report.
    mBridge->stateChangeNotify(7);
    mBridge->startStreaming(1, 0);
    QVERIFY2(signals_.waitFor(QStringLiteral("startStreamingResult"), 1, 30000),
             qPrintable(signals_.names().join(',')));
    QCOMPARE(signals_.last(QStringLiteral("startStreamingResult")), (QVariantList{true}));
    // State 8 also decides what the stop does later: a stop result disconnects in states 7, 8 and
    // 9, but not in 6.
    mBridge->stateChangeNotify(8);
    QVERIFY(mBridge->getStreamingState());
    // The start result comes from the sender's side; this waits for the receiver's process to
    // report video.
    QVERIFY(media.waitFor("video", 20s));

    // Stopped while streaming: the stream closes and the connection ends.
    mBridge->stopStreaming();
    // The test never calls disconnect: this signal follows from the stop alone.
    QVERIFY(signals_.waitFor(QStringLiteral("disconnectResult"), 1, 20000));
    QCOMPARE(signals_.last(QStringLiteral("disconnectResult")), (QVariantList{true}));
    QCOMPARE(methodCount("Streaming.Stop"), 1);
    QCOMPARE(methodCount("Streaming.Close"), 1);
    QCOMPARE(methodCount("Basic.Disconnect"), 1);
    QVERIFY(!mBridge->getStreamingState());

    // The stream's media threads end with the bridge: none outlives close by more than a bound.
    mBridge->close();
    mBridge.reset();
    // Polled, because a thread can stay listed for a moment after its work has ended. Fewer
    // threads than before are fine, since the bridge's own are gone as well.
    QTRY_VERIFY_WITH_TIMEOUT(threadCount() <= threadsBefore, 10000);
}

int main(int argc, char* argv[]) {
    // Port 3140 and multicast belong to a network namespace of the test's own, entered while the
    // process has one thread.
    const std::string error = testsupport::enterPrivateNetworkNamespace(true);
    // An empty error means success. After a failure the program still runs, so that the tests are
    // reported as skipped.
    gPrivateNetwork = error.empty();
    if (!gPrivateNetwork)
        std::cerr << "note: no network namespace of its own could be made (" << error << ")\n";
    // Must stay below the namespace call, since the application object may start threads.
    QGuiApplication application(argc, argv);
    BridgeEndToEndTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "bridge_end_to_end_test.moc"
