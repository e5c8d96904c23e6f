/*
 * Plays the receiver's side of the UI bridge from a fixed script. Requests from the UI are logged,
 * and those that have an answer emit their result signal from a timer, so the caller has returned
 * before the answer comes. The set functions replace the device, window and presenter lists from
 * the test's side and announce the change. Device announcements also depend on the state last
 * given to stateChangeNotify(). Delayed answers need a running Qt event loop.
 */
#include "tests/sender/qml/fake_native_ui_manager.h"

#include <QTextStream>
#include <QTimer>

namespace SenderTest {

namespace {
constexpr int kAnswerDelayMs = 200;
}

FakeNativeUiManager::FakeNativeUiManager(QObject* parent) : QObject(parent) {}

// Keeps the call for calls() and prints it as a "CALL" line. Qt::endl flushes, so a reader of the
// output sees the line at once.
void FakeNativeUiManager::record(const QString& call) {
    mCalls.append(call);
    QTextStream(stdout) << "CALL " << call << Qt::endl;
}

// Passing this as the context object means a pending action is dropped if the fake is destroyed
// first. Actions run later, so they must capture their arguments by value.
void FakeNativeUiManager::later(std::function<void()> action) {
    QTimer::singleShot(kAnswerDelayMs, this, std::move(action));
}

void FakeNativeUiManager::setDevices(int count) {
    mDevices.clear();
    for (int i = 0; i < count; ++i) {
        mDevices.append({QString::number(i), QStringLiteral("127.0.0.%1").arg(i + 1),
                         QStringLiteral("127.0.0.%1").arg(i + 1), QStringLiteral("Meeting Room %1").arg(i + 1),
                         QStringLiteral("room-%1").arg(i + 1), QStringLiteral("#ff0000"),
                         i == 0 ? QStringLiteral("#0000ff") : QStringLiteral("#ff0000")});
    }
    // These are the discovery and wait-for-connect states. In other states the list changes
    // silently and is picked up by the next countDeviceList().
    if (mUiState == 1 || mUiState == 2)
        emit queryDeviceListFinish();
}

void FakeNativeUiManager::setWindows(int count) {
    mWindows.clear();
    for (int i = 0; i < count; ++i)
        mWindows.append({QString::number(i), QString::number(1000 + i), QStringLiteral("Window %1").arg(i + 1)});
    emit windowListUpdate();
}

// Each presenter goes into exactly one list. With a count of 3, Ann and Bob play on tiles 0 and 1,
// while Chloe, id 22, waits with "5" in the tile column. Names repeat after six, so the seventh is
// Ann again with id 26.
void FakeNativeUiManager::setPresenters(int count) {
    static const QStringList names = {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Chloe"),
                                      QStringLiteral("Dev"), QStringLiteral("Eve"), QStringLiteral("Farid")};
    mModerationList.clear();
    mPlayingList.clear();
    for (int i = 0; i < count; ++i) {
        const bool playing = i < 2;
        const QStringList row = {
            QString::number(20 + i), names.value(i % names.size()), playing ? QStringLiteral("1") : QStringLiteral("0"),
            QStringLiteral("0"),     QStringLiteral("false"),       playing ? QString::number(i) : QStringLiteral("5")};
        (playing ? mPlayingList : mModerationList).append(row);
    }
    emit moderationListResult();
}

bool FakeNativeUiManager::open() {
    record("open");
    return true;
}
bool FakeNativeUiManager::close() {
    record("close");
    return true;
}

// Printed with its own "STATE" prefix and kept out of calls(), so state changes don't disturb
// checks on the recorded calls.
void FakeNativeUiManager::stateChangeNotify(int state) {
    mUiState = state;
    QTextStream(stdout) << "STATE " << state << Qt::endl;
}

void FakeNativeUiManager::startDeviceDiscovery() {
    record("startDeviceDiscovery");
}
void FakeNativeUiManager::stopDeviceDiscovery() {
    record("stopDeviceDiscovery");
}
void FakeNativeUiManager::queryDeviceList() {
    record("queryDeviceList");
}
void FakeNativeUiManager::enableDeviceDiscoveryQuickReportModeOnce() {
    record("enableDeviceDiscoveryQuickReportModeOnce");
}
void FakeNativeUiManager::forceCleanAllDeviceList() {
    record("forceCleanAllDeviceList");
}

int FakeNativeUiManager::countDeviceList() {
    // Takes a snapshot for getDevice(), so rows read after the count still match it if
    // setDevices() runs in between.
    mDeviceCache = mDevices;
    return mDeviceCache.size();
}

void FakeNativeUiManager::connectByIP(QString address) {
    record("connectByIP " + address);
    // A documentation address stands for a receiver that cannot be reached.
    const bool reachable = address != QLatin1String("192.0.2.9");
    // A reachable address asks for a code of length 4, which fits the accepted login code. An
    // unreachable one reports no authentication and length 0.
    later([this, reachable] { emit connectResult(reachable, reachable, reachable ? 4 : 0); });
}

// The unnamed arguments are ignored, and this way of connecting succeeds for any device.
void FakeNativeUiManager::connectByDeviceDiscovery(QString wifi_ip, QString, QString host_name, QString) {
    record("connectByDeviceDiscovery " + wifi_ip + " " + host_name);
    later([this] { emit connectResult(true, true, 4); });
}

void FakeNativeUiManager::disconnect() {
    record("disconnect");
    mStreaming = false;
    mConnected = false;
}

void FakeNativeUiManager::sendLoginCode(QString code) {
    // The code is masked so that it reaches neither the call list nor the output.
    record(QStringLiteral("sendLoginCode ****"));
    later([this, code] {
        if (code == QLatin1String("1234")) {
            mConnected = true;
            // Zero means accepted, and the receiver's name follows in a second signal. A wrong
            // code sends only authResult(1).
            emit authResult(0);
            emit connectionAcceptResult(true, QStringLiteral("Meeting Room"));
        } else {
            emit authResult(1);
        }
    });
}

void FakeNativeUiManager::startStreaming(int type, int windowId) {
    record(QStringLiteral("startStreaming %1 %2").arg(type).arg(windowId));
    later([this] {
        // The refusal switch is read when the answer fires, not when the start is requested, so a
        // test may still change it during the delay.
        mStreaming = !mRefuseStream;
        emit startStreamingResult(!mRefuseStream);
    });
}

void FakeNativeUiManager::stopStreaming() {
    record("stopStreaming");
    // Takes effect at once and emits no stopStreamingResult, unlike the delayed start.
    mStreaming = false;
}
void FakeNativeUiManager::pauseStreaming() {
    record("pauseStreaming");
    // The streaming flag is left alone, so getStreamingState() stays true while paused.
    later([this] { emit pauseStreamingResult(true); });
}
void FakeNativeUiManager::resumeStreaming() {
    record("resumeStreaming");
    later([this] { emit resumeStreamingResult(true); });
}

void FakeNativeUiManager::muteStreaming() {
    record("muteStreaming");
    later([this] {
        // Changed together with the answer, so getAudioState() gives the old value until the
        // signal is sent.
        mAudioOn = false;
        emit muteStreamingResult(true);
    });
}

void FakeNativeUiManager::unmuteStreaming() {
    record("unmuteStreaming");
    later([this] {
        mAudioOn = true;
        emit unmuteStreamingResult(true);
    });
}

void FakeNativeUiManager::fullScreenStreaming() {
    record("fullScreenStreaming");
    later([this] {
        mFullScreen = true;
        emit fullScreenStreamingResult(true);
    });
}

void FakeNativeUiManager::splitScreenStreaming() {
    record("splitScreenStreaming");
    later([this] {
        mFullScreen = false;
        emit splitScreenStreamingResult(true);
    });
}

void FakeNativeUiManager::requestoderatorRoleModeration(QString code) {
    record(QStringLiteral("requestoderatorRoleModeration ****"));
    // Only "admin" is granted the role. Any other code gets a false result after the same delay.
    later([this, code] { emit moderationModeratorResult(code == QLatin1String("admin")); });
}

// Only logs its six numbers in argument order. The presenter lists stay as they are until
// setPresenters() replaces them.
void FakeNativeUiManager::controlPresenterModeration(int presenterId, int sessionId, int control, int fullscreen,
                                                     int location, int permission) {
    record(QStringLiteral("controlPresenterModeration %1 %2 %3 %4 %5 %6")
               .arg(presenterId)
               .arg(sessionId)
               .arg(control)
               .arg(fullscreen)
               .arg(location)
               .arg(permission));
}

}  // namespace SenderTest
