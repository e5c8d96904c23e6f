/*
 * Declares a QObject that QML can drive in place of the real UI bridge, while a test steers it
 * from C++. QML calls the invokable operations, listens to the signals and fetches list rows by
 * index, first asking for the count. The test fills the lists, flips the public switches and reads
 * back the recorded calls. Some operations answer with a signal, some only leave a record, and
 * many getters return fixed values.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace SenderTest {

// Stands in for the UI bridge: the same signals and QML-callable operations, with a scripted
// receiver behind them. Login code "1234" is accepted, any other is wrong; every start succeeds.
// Lives on the GUI thread only.
class FakeNativeUiManager : public QObject {
    Q_OBJECT
public:
    explicit FakeNativeUiManager(QObject* parent = nullptr);

    // The last value passed to stateChangeNotify(), or 0 before the first call.
    int uiState() const { return mUiState; }
    // Holds everything recorded since construction, in call order. The list is never cleared, so a
    // test interested in one step should compare against the earlier length.
    QStringList calls() const { return mCalls; }
    // Replaces the whole list, and a count of 0 empties it. In the initial state 0 no signal
    // follows.
    void setDevices(int count);
    // Replaces the whole list and always emits windowListUpdate. Row 0 is "0", "1000", "Window 1".
    void setWindows(int count);
    // Lists `count` presenters, the first two of them playing on tiles 0 and 1, and reports it.
    void setPresenters(int count);

    Q_INVOKABLE bool open();
    Q_INVOKABLE bool close();
    Q_INVOKABLE void stateChangeNotify(int state);
    Q_INVOKABLE void startDeviceDiscovery();
    Q_INVOKABLE void stopDeviceDiscovery();
    // Only recorded. Devices are announced by setDevices(), not in reply to this call.
    Q_INVOKABLE void queryDeviceList();
    Q_INVOKABLE void enableDeviceDiscoveryQuickReportModeOnce();
    Q_INVOKABLE void forceCleanAllDeviceList();
    Q_INVOKABLE void connectByIP(QString address);
    Q_INVOKABLE void connectByDeviceDiscovery(QString wifi_ip, QString mdns_ip, QString host_name, QString ssid);
    // Hides QObject::disconnect inside this class, so removing a signal connection through this
    // type needs the QObject:: qualifier. No disconnectResult follows.
    Q_INVOKABLE void disconnect();
    Q_INVOKABLE void sendLoginCode(QString code);
    Q_INVOKABLE void startStreaming(int type, int windowId);
    Q_INVOKABLE void stopStreaming();
    Q_INVOKABLE void pauseStreaming();
    Q_INVOKABLE void resumeStreaming();
    Q_INVOKABLE void muteStreaming();
    Q_INVOKABLE void unmuteStreaming();
    Q_INVOKABLE bool getAudioState() { return mAudioOn; }
    Q_INVOKABLE bool isAudioControlEnabled() { return true; }
    Q_INVOKABLE void fullScreenStreaming();
    Q_INVOKABLE void splitScreenStreaming();
    Q_INVOKABLE bool isFullScreen() { return mFullScreen; }
    Q_INVOKABLE bool getStreamingState() { return mStreaming; }
    // Recorded without any answer. A test that needs a remote streaming signal has to emit it on
    // the object itself.
    Q_INVOKABLE void startRemoteStreaming() { record("startRemoteStreaming"); }
    Q_INVOKABLE void stopRemoteStreaming() { record("stopRemoteStreaming"); }
    Q_INVOKABLE void requestoderatorRoleModeration(QString code);
    Q_INVOKABLE void releaseModeratorRoleModeration() { record("releaseModeratorRoleModeration"); }
    // Does not emit moderationListResult. The list signal comes from setPresenters().
    Q_INVOKABLE void refreshPresenterListModeration() { record("refreshPresenterListModeration"); }
    Q_INVOKABLE void controlPresenterModeration(int presenterId, int sessionId, int control, int fullscreen,
                                                int location, int permission);
    // The parameter is unnamed and the record holds only the call's name, so the new password is
    // not logged.
    Q_INVOKABLE void changePasswordModeration(QString) { record("changePasswordModeration"); }
    // Starts nothing. isHaveNewVersion() follows the public switch, and the upgrade signals have
    // to be emitted by the test.
    Q_INVOKABLE void startCheckNewSWVersion() { record("startCheckNewSWVersion"); }
    Q_INVOKABLE bool isHaveNewVersion() { return mNewVersion; }
    Q_INVOKABLE void startUpgradeSW() { record("startUpgradeSW"); }
    Q_INVOKABLE double getDownloadPercentage() { return 0.0; }
    Q_INVOKABLE void overwriteAndRelaunch() { record("overwriteAndRelaunch"); }
    Q_INVOKABLE QString getVersion() { return QStringLiteral("v2.2.2"); }
    Q_INVOKABLE QString getUserName() { return mUserName; }
    // Stored before it is recorded, and logged in clear: "Ann" gives the entry "setUserName Ann".
    Q_INVOKABLE void setUserName(QString user_name) {
        mUserName = user_name;
        record("setUserName " + user_name);
    }
    // Must be called before getDevice(), because it fills the cache that getDevice() reads.
    Q_INVOKABLE int countDeviceList();
    // QList::value returns an empty row for an index out of range, so a stale index from QML does
    // not crash. Before the first countDeviceList() every index gives an empty row.
    Q_INVOKABLE QStringList getDevice(int num) { return mDeviceCache.value(num); }
    Q_INVOKABLE QString getPicturesDirectory() { return QStringLiteral("/tmp"); }
    // Counts only the presenters who are not playing. The playing ones are counted separately, so
    // the total is the sum of both.
    Q_INVOKABLE int countModerationList() { return mModerationList.size(); }
    Q_INVOKABLE QStringList getModerationList(int index) { return mModerationList.value(index); }
    Q_INVOKABLE int countModerationPlayingList() { return mPlayingList.size(); }
    Q_INVOKABLE QStringList getModerationPlayingList(int index) { return mPlayingList.value(index); }
    Q_INVOKABLE bool getWindowProjectionEnabled() { return mWindowProjection; }
    Q_INVOKABLE bool getRemoteViewEnabled() { return true; }
    Q_INVOKABLE bool getAdvRemoteViewEnabled() { return false; }
    Q_INVOKABLE bool getModerationEnabled() { return mModeration; }
    Q_INVOKABLE int getMinAdminPasswdLength() { return 0; }
    Q_INVOKABLE int getMaxAdminPasswdLength() { return 8; }
    // Emits before returning, without the usual delay, so handlers run inside this call when
    // connected directly. The list itself is left as setWindows() made it.
    Q_INVOKABLE void getPlatformWindowListInfo() { emit windowListUpdate(); }
    Q_INVOKABLE int countWindowList() { return mWindows.size(); }
    Q_INVOKABLE QStringList getWindowList(int index) { return mWindows.value(index); }

    // State numbers are offered as functions so that QML can fetch them by name. They run from 0
    // to 15, and setDevices() compares against 1 and 2 directly, so renumbering these means
    // changing that check too.
    Q_INVOKABLE int ui_STATE_INIT() { return 0; }
    Q_INVOKABLE int ui_STATE_START_DEVICE_DISCOVERY() { return 1; }
    Q_INVOKABLE int ui_STATE_WAIT_CONNECT() { return 2; }
    Q_INVOKABLE int ui_STATE_CONNECTING() { return 3; }
    Q_INVOKABLE int ui_STATE_CONNECT_FAIL() { return 4; }
    Q_INVOKABLE int ui_STATE_WAIT_INPUT_LOGIN_CODE() { return 5; }
    Q_INVOKABLE int ui_STATE_WAIT_START_STREAMING() { return 6; }
    Q_INVOKABLE int ui_STATE_STREAMING_STARTING() { return 7; }
    Q_INVOKABLE int ui_STATE_STREAMING_STARTED() { return 8; }
    Q_INVOKABLE int ui_STATE_STREAMING_PAUSED() { return 9; }
    Q_INVOKABLE int ui_STATE_WAIT_MODERATOR_PASSWORD() { return 10; }
    Q_INVOKABLE int ui_STATE_MODERATION() { return 11; }
    Q_INVOKABLE int ui_STATE_MODERATION_STREAMING_STARTING() { return 12; }
    Q_INVOKABLE int ui_STATE_MODERATION_STREAMING_STARTED() { return 13; }
    Q_INVOKABLE int ui_STATE_MODERATION_STREAMING_PAUSED() { return 14; }
    Q_INVOKABLE int ui_STATE_END() { return 15; }
    // A separate numbering that overlaps the states: 4 means start here but connect failure above.
    // The two sets must not be mixed.
    Q_INVOKABLE int ui_MODERATION_CONTROL_PAUSE() { return 0; }
    Q_INVOKABLE int ui_MODERATION_CONTROL_RESUME() { return 1; }
    Q_INVOKABLE int ui_MODERATION_CONTROL_MUTE() { return 2; }
    Q_INVOKABLE int ui_MODERATION_CONTROL_UNMUTE() { return 3; }
    Q_INVOKABLE int ui_MODERATION_CONTROL_START() { return 4; }
    Q_INVOKABLE int ui_MODERATION_CONTROL_STOP() { return 5; }
    Q_INVOKABLE int ui_MODERATION_CONTROL_DISCONNECT() { return 6; }
    Q_INVOKABLE int ui_MODERATION_CONTROL_DISCONNECT_ALL() { return 7; }
    Q_INVOKABLE int ui_MODERATION_CONTROL_THUMBNAL() { return 8; }
    Q_INVOKABLE int ui_MODERATION_CONTROL_LOCK() { return 9; }
    Q_INVOKABLE int ui_MODERATION_CONTROL_UNLOCK() { return 10; }
    Q_INVOKABLE int ui_MODERATION_CONTROL_NONE() { return 11; }

    // Public so that a test can set these switches directly. Changing one emits nothing, so QML
    // sees the new value only when it next calls the getter.
    bool mWindowProjection = false;
    bool mModeration = true;
    // When true, startStreaming() answers false and leaves the streaming state off.
    bool mRefuseStream = false;
    bool mNewVersion = false;
    // Can also be edited directly, for example to change one column of a row, but
    // moderationListResult must then be emitted by hand.
    QList<QStringList> mModerationList;
    QList<QStringList> mPlayingList;

signals:
    // Carries no data. The receiver is expected to fetch the rows through countDeviceList() and
    // getDevice().
    void queryDeviceListFinish();
    void connectResult(bool result, bool need_auth, int password_length);
    void disconnectResult(bool result);
    void authResult(int32_t result);
    void connectionAcceptResult(bool result, QString receiverName);
    void startStreamingResult(bool result);
    void stopStreamingResult(bool result);
    void pauseStreamingResult(bool result);
    void resumeStreamingResult(bool result);
    void muteStreamingResult(bool result);
    void unmuteStreamingResult(bool result);
    void fullScreenStreamingResult(bool result);
    void splitScreenStreamingResult(bool result);
    void streamingCaptureStop();
    void openRemoteControlResult(bool result);
    void closeRemoteControlResult(bool result);
    void setupRemoteControlResult(bool result);
    void startRemoteStreamingWithUrl(int32_t id, QString url, bool result);
    void stopRemoteStreamingWithUrl(bool result);
    void playRemoteStreamingResult();
    void stopRemoteStreamingResult();
    void moderationSettingsResult(bool needAuth, int passwordLength);
    // The answer to requestoderatorRoleModeration(), true only for the accepted code.
    void moderationModeratorResult(bool result);
    void moderationModeratorOccupied();
    void moderationListResult();
    void moderationThumbnails();
    // The request signals stand for commands coming from the receiver, so no operation of this
    // class emits them.
    void muteStreamingRequest();
    void unmuteStreamingRequest();
    void startStreamingRequest();
    void stopStreamingRequest();
    void moderationControlStop();
    void moderationControlPause();
    void moderationControlResume();
    void moderationControlDisconnect();
    void moderationLockRequest(bool lock);
    void moderationEnableRequest(bool enable);
    void windowListUpdate();
    // setWindows() sends only the general list update, so per-window icon and image updates are
    // left to the test.
    void windowListIconUpdate(int index);
    void windowListImageUpdate(int index);
    void upgradeResultNoInternet();
    void upgradeResultFoundNewVersion();
    void upgradeResultServerFail();
    void upgradeResultDownloadFinished();
    void upgradeResultPercentageChanged(int value);
    void upgradeResultDownloadFail();

private:
    void record(const QString& call);
    // Runs the action once after the fixed delay, on this object's thread, so the members need no
    // lock.
    void later(std::function<void()> action);

    // Starts at the value of ui_STATE_INIT().
    int mUiState = 0;
    // Sound starts switched on, so a test sees a change only after the first mute has been
    // answered.
    bool mAudioOn = true;
    bool mFullScreen = false;
    bool mStreaming = false;
    bool mConnected = false;
    QString mUserName = QStringLiteral("presenter");
    QStringList mCalls;
    QList<QStringList> mDevices;
    // The copy made by the last countDeviceList(). It may lag behind mDevices until the next
    // count.
    QList<QStringList> mDeviceCache;
    QList<QStringList> mWindows;
};

}  // namespace SenderTest
