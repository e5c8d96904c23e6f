// The opened bridge: its connect and disconnect workers, the mute request, the stop result, the
// Wi-Fi switch and moderation, over the recording stand-in for the session controller, the
// simulated Windows layer and WLAN service, and discovery in a network namespace of its own.
#include "tests/sender/app/bridge_test_support.h"
#include "tests/sender/app/fake_session_controller.h"
#include "tests/support/network_namespace.h"
#include "tests/support/qt_log_capture.h"

#include "sender/app/native_ui_manager.h"
#include "wlanapi/simulation.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <iostream>
#include <thread>

using bridgetest::SignalRecorder;
using bridgetest::SimulatedHome;
using testsupport::QtLogCapture;
using namespace std::chrono_literals;

namespace {

constexpr int32_t kFailure = -32768;
constexpr int32_t kNoSource = -32753;
constexpr int32_t kRoleOccupied = -32764;

bool hasCall(const std::string& call) {
    const std::vector<std::string> calls = fakesession::calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

int callCount(const std::string& call) {
    const std::vector<std::string> calls = fakesession::calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// Processes events for a while: for what must not happen.
void settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QTimer* timerWithInterval(QObject* bridge, int intervalMs) {
    for (QTimer* timer : bridge->findChildren<QTimer*>()) {
        if (timer->interval() == intervalMs)
            return timer;
    }
    return nullptr;
}

}  // namespace

class BridgeOpenTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        fakesession::reset();
        mHome = std::make_unique<SimulatedHome>();
        mBridge = std::make_unique<Sender::NativeUiManager>();
        QVERIFY(mBridge->open());
    }
    void cleanup() {
        if (mBridge)
            mBridge->close();
        mBridge.reset();
        mHome.reset();
    }

    void openAndCloseDriveTheControllerInOrder();
    void failedConnectIsReportedOnlyWhileConnecting();
    void hangingConnectLeavesTheGuiThreadFreeAndCloseEndsIt();
    void failedDisconnectIsReported();
    void loginCodeAndModeratorPasswordsAreNeverLogged();
    void muteRequestWaitsForItsAnswerOrTimesOut();
    void stopResultDisconnectsUnlessWaitingToStream();
    void moderationRequestsAndControl();
    void receiverOnAnotherNetworkIsJoinedFirst();
    void closeLeavesAJoinedNetworkAtOnce();

private:
    std::unique_ptr<SimulatedHome> mHome;
    std::unique_ptr<Sender::NativeUiManager> mBridge;
};

void BridgeOpenTest::openAndCloseDriveTheControllerInOrder() {
    const std::string user = mBridge->getUserName().toStdString();
    QCOMPARE(fakesession::calls(),
             (std::vector<std::string>{"setCallbackFunctionHandler", "open", "setUsername " + user}));
    mBridge->setUserName(QStringLiteral("Podium"));
    QVERIFY(hasCall("setUsername Podium"));
    QVERIFY(mBridge->close());
    const std::vector<std::string> calls = fakesession::calls();
    QCOMPARE(calls[calls.size() - 2], std::string("setCallbackFunctionHandler null"));
    QCOMPARE(calls.back(), std::string("close"));
    // A second close, and the destructor's, find nothing left to do.
    QVERIFY(mBridge->close());
    QCOMPARE(fakesession::calls().size(), calls.size());
}

void BridgeOpenTest::failedConnectIsReportedOnlyWhileConnecting() {
    SignalRecorder signals_(mBridge.get());
    fakesession::setConnectStatus(kFailure);
    mBridge->stateChangeNotify(3);
    mBridge->connectByIP(QStringLiteral("10.1.2.3"));
    QVERIFY(signals_.waitFor(QStringLiteral("connectResult")));
    QCOMPARE(signals_.last(QStringLiteral("connectResult")), (QVariantList{false, false, 0}));
    QVERIFY(hasCall("connect 10.1.2.3 3140"));

    // QML has gone back to listing receivers: the late failure is not reported.
    mBridge->stateChangeNotify(1);
    mBridge->connectByIP(QStringLiteral("10.1.2.4"));
    QVERIFY(fakesession::waitForCall("connect 10.1.2.4", 5s));
    settle(200);
    QCOMPARE(signals_.count(QStringLiteral("connectResult")), 1);

    // A connect that succeeds reports nothing itself: the controller's callbacks do.
    fakesession::setConnectStatus(0);
    mBridge->stateChangeNotify(3);
    mBridge->connectByIP(QStringLiteral("10.1.2.5"));
    QVERIFY(fakesession::waitForCall("connect 10.1.2.5", 5s));
    settle(200);
    QCOMPARE(signals_.count(QStringLiteral("connectResult")), 1);
}

void BridgeOpenTest::hangingConnectLeavesTheGuiThreadFreeAndCloseEndsIt() {
    fakesession::setConnectHangs(true);
    mBridge->stateChangeNotify(3);
    QElapsedTimer timer;
    timer.start();
    mBridge->connectByIP(QStringLiteral("10.9.9.9"));
    QVERIFY(fakesession::waitForCall("connect 10.9.9.9", 5s));
    QVERIFY(timer.elapsed() < 1000);
    // The GUI thread goes on answering QML while the connect hangs on the session thread.
    QCOMPARE(mBridge->getVersion(), QStringLiteral("v2.2.2"));
    mBridge->stateChangeNotify(1);
    QCOMPARE(mBridge->countDeviceList(), 0);

    // close ends the controller's connect loop, waits for the worker and the thread, then deletes.
    timer.restart();
    QVERIFY(mBridge->close());
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(fakesession::calls().back(), std::string("close"));
    // Nothing starts after close.
    mBridge->connectByIP(QStringLiteral("10.9.9.10"));
    settle(100);
    QVERIFY(!hasCall("connect 10.9.9.10 3140"));
}

void BridgeOpenTest::failedDisconnectIsReported() {
    SignalRecorder signals_(mBridge.get());
    mBridge->disconnect();
    QVERIFY(fakesession::waitForCall("disconnect", 5s));
    settle(100);
    QCOMPARE(signals_.count(QStringLiteral("disconnectResult")), 0);

    fakesession::setDisconnectStatus(kNoSource);
    mBridge->disconnect();
    QVERIFY(signals_.waitFor(QStringLiteral("disconnectResult")));
    QCOMPARE(signals_.last(QStringLiteral("disconnectResult")), (QVariantList{false}));
}

void BridgeOpenTest::loginCodeAndModeratorPasswordsAreNeverLogged() {
    QtLogCapture log;
    mBridge->sendLoginCode(QStringLiteral("135790"));
    mBridge->requestoderatorRoleModeration(QStringLiteral("Mod-Secret-4821"));
    mBridge->changePasswordModeration(QStringLiteral("New-Secret-7730"));
    mBridge->changePasswordModeration(QString());
    QVERIFY(hasCall("setPassword 135790"));
    QVERIFY(hasCall("requestRole 1 Mod-Secret-4821"));
    QVERIFY(hasCall("passwordChangeModeration 1 New-Secret-7730"));
    QVERIFY(hasCall("passwordChangeModeration 0 "));
    QVERIFY(log.contains(QStringLiteral("sendLoginCode")));
    for (const std::string& text : log.lines()) {
        const QString line = QString::fromStdString(text);
        QVERIFY2(!line.contains(QStringLiteral("135790")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("Secret")), qPrintable(line));
    }
}

void BridgeOpenTest::muteRequestWaitsForItsAnswerOrTimesOut() {
    SignalRecorder signals_(mBridge.get());
    QtLogCapture log;
    fakesession::setSessionState(true);
    mBridge->muteStreaming();
    mBridge->muteStreaming();
    mBridge->unmuteStreaming();
    QCOMPARE(callCount("muteAudio"), 1);
    QCOMPARE(callCount("unmuteAudio"), 0);
    QVERIFY(log.contains(QStringLiteral("The session state is false.")));
    QTimer* audioTimer = timerWithInterval(mBridge.get(), 10000);
    QVERIFY(audioTimer && audioTimer->isActive());

    // The receiver's answer, on the session thread: muted as asked.
    std::thread([this] { mBridge->sessionAudioStateNotify(false); }).join();
    QVERIFY(signals_.waitFor(QStringLiteral("muteStreamingResult")));
    QCOMPARE(signals_.last(QStringLiteral("muteStreamingResult")), (QVariantList{true}));
    QTRY_VERIFY(!audioTimer->isActive());

    // No answer: the time-out (the timer's slot) reports failure; a late answer is then the
    // receiver's own change.
    mBridge->unmuteStreaming();
    QCOMPARE(callCount("unmuteAudio"), 1);
    mBridge->audioTimeoutTask();
    QVERIFY(signals_.waitFor(QStringLiteral("unmuteStreamingResult")));
    QCOMPARE(signals_.last(QStringLiteral("unmuteStreamingResult")), (QVariantList{false}));
    QTRY_VERIFY(!audioTimer->isActive());
    mBridge->sessionAudioStateNotify(true);
    QVERIFY(signals_.waitFor(QStringLiteral("unmuteStreamingResult"), 2));
    QCOMPARE(signals_.last(QStringLiteral("unmuteStreamingResult")), (QVariantList{true}));

    // A request is possible again once the last one ended.
    mBridge->muteStreaming();
    QCOMPARE(callCount("muteAudio"), 2);
}

void BridgeOpenTest::stopResultDisconnectsUnlessWaitingToStream() {
    struct Case {
        int state;
        bool disconnects;
    };
    const Case cases[] = {{6, false}, {7, true}, {8, true}, {9, true}};
    for (const Case& c : cases) {
        fakesession::reset();
        mBridge->stateChangeNotify(c.state);
        std::thread([this] {
            mBridge->sessionStopReslt(false);
            mBridge->sessionStopReslt(true);
        }).join();
        const std::vector<std::string> expected = c.disconnects ? std::vector<std::string>{"closeSession", "disconnect"}
                                                                : std::vector<std::string>{"closeSession"};
        QCOMPARE(fakesession::calls(), expected);
    }

    // A pending mute ends with the stream.
    fakesession::setSessionState(true);
    mBridge->muteStreaming();
    QTimer* audioTimer = timerWithInterval(mBridge.get(), 10000);
    QVERIFY(audioTimer && audioTimer->isActive());
    mBridge->sessionStopReslt(true);
    QTRY_VERIFY(!audioTimer->isActive());
    mBridge->muteStreaming();
    QCOMPARE(callCount("muteAudio"), 2);
}

void BridgeOpenTest::moderationRequestsAndControl() {
    SignalRecorder signals_(mBridge.get());
    fakesession::setRequestRoleStatus(kRoleOccupied);
    mBridge->requestoderatorRoleModeration(QStringLiteral("a"));
    fakesession::setRequestRoleStatus(kFailure);
    mBridge->requestoderatorRoleModeration(QStringLiteral("b"));
    QVERIFY(signals_.waitFor(QStringLiteral("moderationModeratorResult")));
    QCOMPARE(signals_.names(), (QStringList{"moderationModeratorOccupied", "moderationModeratorResult"}));
    QCOMPARE(signals_.last(QStringLiteral("moderationModeratorResult")), (QVariantList{false}));

    mBridge->controlPresenterModeration(7, 3, 42, 9, 4, 15);
    QVERIFY(hasCall("controlModeration 7 3 11 2 5 15"));

    // Confirmed as moderator (on the session thread): a thumbnail request at once, then every second.
    std::thread([this] { mBridge->moderationRequestModeratorResult(true); }).join();
    QVERIFY(hasCall("requestThumbnailModeration"));
    QTimer* thumbnailTimer = nullptr;
    QTRY_VERIFY((thumbnailTimer = timerWithInterval(mBridge.get(), 1000)) && thumbnailTimer->isActive());
    mBridge->releaseModeratorRoleModeration();
    QVERIFY(!thumbnailTimer->isActive());
    QCOMPARE(fakesession::calls().back(), std::string("releaseModerator"));

    mBridge->refreshPresenterListModeration();
    QCOMPARE(fakesession::calls().back(), std::string("listSyncModeration"));
}

void BridgeOpenTest::receiverOnAnotherNetworkIsJoinedFirst() {
    auto& wlan = compat::wlanapi::sim::Service::instance();
    const GUID radio = compat::wlanapi::sim::Service::defaultInterface();
    compat::wlanapi::sim::Network room;
    room.ssid = "RoomNet";
    room.bssid = {2, 0, 0, 0, 0, 7};
    wlan.setNetworks(radio, {room});
    SignalRecorder signals_(mBridge.get());
    mBridge->stateChangeNotify(3);

    // The same SSID in another case is another network; one address for both: join, then connect.
    mBridge->connectByDeviceDiscovery(QStringLiteral("10.0.0.7"), QStringLiteral("10.0.0.7"), QStringLiteral("Room 7"),
                                      QStringLiteral("RoomNet"));
    QVERIFY(fakesession::waitForCall("connect 10.0.0.7 3140", 10s));
    QCOMPARE(wlan.connectedSsid(radio), std::optional<std::string>("RoomNet"));

    // The end of the session leaves the joined network.
    std::thread([this] { mBridge->sessionDisconnectResult(true); }).join();
    QVERIFY(signals_.waitFor(QStringLiteral("disconnectResult")));
    QVERIFY(wlan.waitUntilIdle());
    QTRY_VERIFY_WITH_TIMEOUT(!wlan.connectedSsid(radio).has_value(), 10000);

    // Already on the receiver's network: the Wi-Fi address at once; without an SSID the mDNS one.
    wlan.joinNetwork(radio, "RoomNet");
    QVERIFY(wlan.waitUntilIdle());
    mBridge->connectByDeviceDiscovery(QStringLiteral("10.0.0.8"), QStringLiteral("192.168.5.8"),
                                      QStringLiteral("Room 8"), QStringLiteral("RoomNet"));
    QVERIFY(fakesession::waitForCall("connect 10.0.0.8 3140", 5s));
    mBridge->connectByDeviceDiscovery(QString(), QStringLiteral("192.168.5.9"), QStringLiteral("Room 9"), QString());
    QVERIFY(fakesession::waitForCall("connect 192.168.5.9 3140", 5s));
    // A network the user was on already stays when the bridge closes.
    mBridge->close();
    QVERIFY(wlan.waitUntilIdle());
    QCOMPARE(wlan.connectedSsid(radio), std::optional<std::string>("RoomNet"));
}

void BridgeOpenTest::closeLeavesAJoinedNetworkAtOnce() {
    auto& wlan = compat::wlanapi::sim::Service::instance();
    const GUID radio = compat::wlanapi::sim::Service::defaultInterface();
    compat::wlanapi::sim::Network room;
    room.ssid = "RoomNet";
    wlan.setNetworks(radio, {room});
    mBridge->connectByDeviceDiscovery(QStringLiteral("10.0.0.7"), QStringLiteral("10.0.0.7"), QStringLiteral("Room 7"),
                                      QStringLiteral("RoomNet"));
    QVERIFY(fakesession::waitForCall("connect 10.0.0.7 3140", 10s));
    QVERIFY(wlan.waitUntilIdle());
    QCOMPARE(wlan.connectedSsid(radio), std::optional<std::string>("RoomNet"));
    mBridge->close();
    QVERIFY(wlan.waitUntilIdle());
    QVERIFY(!wlan.connectedSsid(radio).has_value());
}

int main(int argc, char* argv[]) {
    // Discovery's mDNS socket and any multicast stay inside a network namespace of the test's own;
    // it must be entered while the process has one thread.
    const std::string error = testsupport::enterPrivateNetworkNamespace(true);
    if (!error.empty())
        std::cerr << "note: no network namespace of its own could be made (" << error << ")\n";
    QGuiApplication application(argc, argv);
    BridgeOpenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "bridge_open_test.moc"
