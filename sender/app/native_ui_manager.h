#pragma once

#include "sender/app/image_provider.h"
#include "sender/app/update/upgrade_client.h"
#include "sender/discovery/device_discovery.h"
#include "sender/discovery/wifi_manager.h"
#include "sender/platform/system_controller_factory.h"
#include "sender/platform/wifi_device_controller_factory.h"
#include "sender/platform/window_controller_factory.h"
#include "sender/session/feature_manager.h"
#include "sender/session/session_controller.h"
#include "sender/session/session_controller_callback.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Sender {

// The one object that the QML user interface calls (context property "nativeUiManager"). It owns
// every service below the interface (system and window controllers, Wi-Fi manager, discovery,
// the session controller with its thread, the feature manager, three image providers), reports
// through their callback interfaces and turns each report into a Qt signal.
//
// Threads:
// - GUI thread: construction, open, close, destruction, every Q_INVOKABLE, both timer slots and
//   the window controller's callbacks (it reports synchronously inside getWindowListInfo).
// - Session thread, WebRTC threads, the protocol's timer thread, the disconnect worker: the
//   session controller's callbacks. Discovery's search and beacon threads: its two callbacks. The
//   WLAN notification thread: the Wi-Fi manager's callbacks. Signals emitted there reach QML
//   queued on the GUI thread.
// - Connect and disconnect run on short-lived worker threads that the bridge counts; close waits
//   for them, and for the session thread, each with a bound, before it deletes what they use.
// - Each of the four lists has its own mutex; only the moderation rebuild holds two (the
//   participants' mutex first). The device list is rebuilt while discovery holds its own list
//   mutex, which therefore always comes first. The caches are touched outside their mutex only on
//   the GUI thread.
// - The UI state, the audio request flags and the Wi-Fi switch are atomic; the target address is
//   guarded by its own mutex. The timers belong to the GUI thread: other threads start and stop
//   them only by queued calls.
class NativeUiManager : public QObject,
                        public SessionController::SessionControllerCallbackFunctionHandler,
                        public DeviceDiscovery::DeviceDiscoveryCallbackFunctionHandler,
                        public WifiManager::WifiManagerCallback,
                        public SenderPlatform::WindowControlCallback {
    Q_OBJECT

public:
    enum Position {
        MODERATION_POSITION_0 = 0,
        MODERATION_POSITION_1 = 1,
        MODERATION_POSITION_2 = 2,
        MODERATION_POSITION_3 = 3,
    };
    Q_ENUM(Position)
    enum Focus {
        FOCUS_FALSE = 0,
        FOCUS_TRUE = 1,
        FOCUS_NONE = 2,
    };
    Q_ENUM(Focus)

    // Throws the std::string "Repeated Execution" when another instance of the program runs.
    explicit NativeUiManager(QObject* parent = nullptr);
    ~NativeUiManager() override;
    NativeUiManager(const NativeUiManager&) = delete;
    NativeUiManager& operator=(const NativeUiManager&) = delete;

    // For main to register on the QML engine: each getter hands its provider over to the caller,
    // which then owns it; the bridge goes on filling it, so the engine must outlive the bridge's
    // services (main closes the bridge before it destroys the engine).
    ImageProvider* iconProvider();
    ImageProvider* imageProvider();
    ImageProvider* thumbnailProvider();

signals:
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
    // Declared for QML, which has handlers for them; never emitted.
    void openRemoteControlResult(bool result);
    void closeRemoteControlResult(bool result);
    void setupRemoteControlResult(bool result);
    void startRemoteStreamingWithUrl(int32_t id, QString url, bool result);
    void stopRemoteStreamingWithUrl(bool result);
    void playRemoteStreamingResult();
    void stopRemoteStreamingResult();
    void moderationSettingsResult(bool needAuth, int passwordLength);
    void moderationModeratorResult(bool result);
    void moderationModeratorOccupied();
    void moderationListResult();
    void moderationThumbnails();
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
    void windowListIconUpdate(int index);
    void windowListImageUpdate(int index);
    void upgradeResultNoInternet();
    void upgradeResultFoundNewVersion();
    void upgradeResultServerFail();
    void upgradeResultDownloadFinished();
    void upgradeResultPercentageChanged(int value);
    void upgradeResultDownloadFail();

public slots:
    void audioTimeoutTask();
    void requestModerationThumbnailTask();

public:
    Q_INVOKABLE bool open();
    Q_INVOKABLE bool close();
    Q_INVOKABLE void stateChangeNotify(int state);
    Q_INVOKABLE void startDeviceDiscovery();
    Q_INVOKABLE void stopDeviceDiscovery();
    Q_INVOKABLE void queryDeviceList();
    Q_INVOKABLE void enableDeviceDiscoveryQuickReportModeOnce();
    Q_INVOKABLE void forceCleanAllDeviceList();
    Q_INVOKABLE void connectByIP(QString address);
    Q_INVOKABLE void connectByDeviceDiscovery(QString wifi_ip, QString mdns_ip, QString host_name, QString ssid);
    Q_INVOKABLE void disconnect();
    Q_INVOKABLE void sendLoginCode(QString code);
    Q_INVOKABLE void startStreaming(int type, int windowId);
    Q_INVOKABLE void stopStreaming();
    Q_INVOKABLE void pauseStreaming();
    Q_INVOKABLE void resumeStreaming();
    Q_INVOKABLE void muteStreaming();
    Q_INVOKABLE void unmuteStreaming();
    Q_INVOKABLE bool getAudioState();
    Q_INVOKABLE bool isAudioControlEnabled();
    Q_INVOKABLE void fullScreenStreaming();
    Q_INVOKABLE void splitScreenStreaming();
    Q_INVOKABLE bool isFullScreen();
    Q_INVOKABLE bool getStreamingState();
    Q_INVOKABLE void openRemoteControl();
    Q_INVOKABLE void closeRemoteControl();
    Q_INVOKABLE void setupRemoteControl(bool keyboard, bool mouse, bool touch);
    Q_INVOKABLE void startRemoteStreaming();
    Q_INVOKABLE void stopRemoteStreaming();
    Q_INVOKABLE void closeRemoteStreaming();
    Q_INVOKABLE bool isOpenModeModeration();
    Q_INVOKABLE void requestoderatorRoleModeration(QString code);
    Q_INVOKABLE void releaseModeratorRoleModeration();
    Q_INVOKABLE void forceCleanAllModerationList();
    Q_INVOKABLE void refreshPresenterListModeration();
    Q_INVOKABLE void controlPresenterModeration(int presenterId, int sessionId, int control, int fullscreen,
                                                int location, int permission);
    Q_INVOKABLE bool getModuleStateModeration();
    Q_INVOKABLE void changePasswordModeration(QString newpassword);
    // The update check and installer (native_ui_manager_upgrade.cpp).
    Q_INVOKABLE void startCheckNewSWVersion();
    Q_INVOKABLE bool isHaveNewVersion();
    Q_INVOKABLE void startUpgradeSW();
    Q_INVOKABLE double getDownloadPercentage();
    Q_INVOKABLE void overwriteAndRelaunch();
    Q_INVOKABLE QString getVersion();
    Q_INVOKABLE QString getUserName();
    Q_INVOKABLE void setUserName(QString user_name);
    Q_INVOKABLE int countDeviceList();
    Q_INVOKABLE QStringList getDevice(int num);
    Q_INVOKABLE QString getHomeDirectory();
    Q_INVOKABLE QString getPicturesDirectory();
    Q_INVOKABLE int countModerationList();
    Q_INVOKABLE QStringList getModerationList(int index);
    Q_INVOKABLE int countModerationPlayingList();
    Q_INVOKABLE QStringList getModerationPlayingList(int index);
    // The update check's network reports (native_ui_manager_upgrade.cpp); QML does not call them.
    Q_INVOKABLE void downloadXmlFinished();
    Q_INVOKABLE void downloadPackageFinished();
    Q_INVOKABLE void readFileFromNetwork();
#ifndef Q_MOC_RUN
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
#endif
    Q_INVOKABLE void networkStatusChanged(QNetworkAccessManager::NetworkAccessibility netAcc);
#ifndef Q_MOC_RUN
    QT_WARNING_POP
#endif
    Q_INVOKABLE void downloadProgress(qlonglong bytesRead, qlonglong totalBytes);
    Q_INVOKABLE void downloadPackageErrorOccurred(QNetworkReply::NetworkError errCode);
    Q_INVOKABLE void downloadXMLErrorOccurred(QNetworkReply::NetworkError errCode);
    Q_INVOKABLE bool getWindowProjectionEnabled();
    Q_INVOKABLE bool getRemoteViewEnabled();
    Q_INVOKABLE bool getAdvRemoteViewEnabled();
    Q_INVOKABLE bool getModerationEnabled();
    Q_INVOKABLE int getMinAdminPasswdLength();
    Q_INVOKABLE int getMaxAdminPasswdLength();
    Q_INVOKABLE void getPlatformWindowListInfo();
    Q_INVOKABLE int countWindowList();
    Q_INVOKABLE QStringList getWindowList(int index);
    Q_INVOKABLE void forceCleanWindowList();

    Q_INVOKABLE int ui_STATE_INIT() {
        return 0;
    }
    Q_INVOKABLE int ui_STATE_START_DEVICE_DISCOVERY() {
        return 1;
    }
    Q_INVOKABLE int ui_STATE_WAIT_CONNECT() {
        return 2;
    }
    Q_INVOKABLE int ui_STATE_CONNECTING() {
        return 3;
    }
    Q_INVOKABLE int ui_STATE_CONNECT_FAIL() {
        return 4;
    }
    Q_INVOKABLE int ui_STATE_WAIT_INPUT_LOGIN_CODE() {
        return 5;
    }
    Q_INVOKABLE int ui_STATE_WAIT_START_STREAMING() {
        return 6;
    }
    Q_INVOKABLE int ui_STATE_STREAMING_STARTING() {
        return 7;
    }
    Q_INVOKABLE int ui_STATE_STREAMING_STARTED() {
        return 8;
    }
    Q_INVOKABLE int ui_STATE_STREAMING_PAUSED() {
        return 9;
    }
    Q_INVOKABLE int ui_STATE_WAIT_MODERATOR_PASSWORD() {
        return 10;
    }
    Q_INVOKABLE int ui_STATE_MODERATION() {
        return 11;
    }
    Q_INVOKABLE int ui_STATE_MODERATION_STREAMING_STARTING() {
        return 12;
    }
    Q_INVOKABLE int ui_STATE_MODERATION_STREAMING_STARTED() {
        return 13;
    }
    Q_INVOKABLE int ui_STATE_MODERATION_STREAMING_PAUSED() {
        return 14;
    }
    Q_INVOKABLE int ui_STATE_END() {
        return 15;
    }

    Q_INVOKABLE int ui_MODERATION_CONTROL_PAUSE() {
        return 0;
    }
    Q_INVOKABLE int ui_MODERATION_CONTROL_RESUME() {
        return 1;
    }
    Q_INVOKABLE int ui_MODERATION_CONTROL_MUTE() {
        return 2;
    }
    Q_INVOKABLE int ui_MODERATION_CONTROL_UNMUTE() {
        return 3;
    }
    Q_INVOKABLE int ui_MODERATION_CONTROL_START() {
        return 4;
    }
    Q_INVOKABLE int ui_MODERATION_CONTROL_STOP() {
        return 5;
    }
    Q_INVOKABLE int ui_MODERATION_CONTROL_DISCONNECT() {
        return 6;
    }
    Q_INVOKABLE int ui_MODERATION_CONTROL_DISCONNECT_ALL() {
        return 7;
    }
    Q_INVOKABLE int ui_MODERATION_CONTROL_THUMBNAL() {
        return 8;
    }
    Q_INVOKABLE int ui_MODERATION_CONTROL_LOCK() {
        return 9;
    }
    Q_INVOKABLE int ui_MODERATION_CONTROL_UNLOCK() {
        return 10;
    }
    Q_INVOKABLE int ui_MODERATION_CONTROL_NONE() {
        return 11;
    }

    // SessionController::SessionControllerCallbackFunctionHandler
    void sessionConnectResult(bool result, bool need_auth, int password_length) override;
    void sessionDisconnectResult(bool result) override;
    void sessionAuthReslt(int result) override;
    void sessionConnectionAcceptResult(bool result, std::string receiverName) override;
    void sessionConfigSyncResult(std::map<std::string, std::string> config) override;
    void sessionOpenReslt(bool result) override;
    void sessionCloseReslt(bool result) override;
    void sessionStartReslt(bool result) override;
    void sessionStopReslt(bool result) override;
    void sessionPausedStateNotify() override;
    void sessionPlayingStateNotify() override;
    void sessionStopedStateNotify() override;
    void sessionAudioStateNotify(bool unmuted) override;
    void sessionRequestMute() override;
    void sessionRequestUnmute() override;
    void sessionFullScreenStateNotify() override;
    void sessionSplitScreenStateNotify() override;
    void streamingCaptureStopNotify() override;
    void remoteSessionStartReslt(int id, QString url, bool result) override;
    void remoteSessionStopReslt(bool result) override;
    void remoteSessionPlayingStateNotify() override;
    void remoteSessionStopStateNotify() override;
    void moderationSettingsNotify(bool openSecurity, int passwordLength) override;
    void moderationRequestModeratorResult(bool result) override;
    void moderationRequestModeratorOccupied() override;
    void moderationThumbnail(std::vector<ThumbnailBuffer> thumbnails) override;
    void sessionOpenActionRequest() override;
    void moderationControlStreamingNotify(int action) override;
    void moderationLockNotify(bool locked) override;
    void moderationListNotify(const std::vector<wirelesscollaborationprotocol::ModerationClientInfo>& clients) override;
    void moderationDisconnectNotify() override;
    void moderationEnableNotify(bool enable) override;
    void moderationPasswordChangeNotify(int passwordLength) override;

    // DeviceDiscovery::DeviceDiscoveryCallbackFunctionHandler
    void searchDeviceResult(const std::list<DeviceInfo>* list) override;
    void searchWifiBeaconRequest() override;

    // WifiManager::WifiManagerCallback
    void connectSuccess() override;
    void connectFail() override;
    void disconnectSuccess() override;
    void disconnectFail() override;
    void getWifiBeaconDataSuccess() override;

    // SenderPlatform::WindowControlCallback
    void windowListData(std::vector<SenderPlatform::WindowInfo>* list) override;
    void windowIconData(std::vector<QPixmap>* icons) override;
    void windowImageData(std::vector<QPixmap>* images) override;

private:
    void checkSenderUserNameOrSetToDefault();
    void disableProxy();
    void applyWifiBeaconOui();
    void connectToTargetWorker();
    // The three ways a connect worker is started; the Wi-Fi form leaves the joined network when
    // the connect fails.
    enum class ConnectKind { Address, Target, Wifi };
    void startConnectWorker(ConnectKind kind, QString address);
    // Runs body on a counted worker thread; false (and nothing started) once close has begun.
    bool startWorker(std::function<void(SessionController*)> body);
    bool waitForWorkers(int limitMs);
    void storePixmaps(std::vector<QPixmap>* pixmaps, std::vector<QPixmap>** cache, ImageProvider* provider,
                      void (NativeUiManager::*signal)(int), const char* prefix);
    QString takeTargetAddress();
    void setTargetAddress(const QString& address);
    QString targetAddress();
    bool sessionStateOrLog();
    bool canRequestAudio();

    std::vector<QPixmap>* mWindowIcon_vectorCache = nullptr;
    std::vector<QPixmap>* mWindowImage_vectorCache = nullptr;
    ImageProvider* mWindowIconProvider = nullptr;
    ImageProvider* mImageProvider = nullptr;
    std::atomic<int32_t> mUiState{0};
    std::atomic<bool> mAudioRequestPending{false};
    std::atomic<bool> mAudioRequestUnmute{false};
    std::mutex mTargetAddressMutex;
    QString mTargetAddressCache;
    std::atomic<bool> mWifiSwitched{false};
    // The session controller answered the connection that the last connect worker started.
    std::atomic<bool> mConnectReported{true};
    std::unique_ptr<SessionController> mSessionController;
    QThread* mSessionThread = nullptr;
    QTimer* mAudioTimer = nullptr;
    std::unique_ptr<SenderPlatform::WifiDeviceControllerFactory> mWifiDeviceControllerFactory;
    std::unique_ptr<WifiManager> mWifiManager;
    std::unique_ptr<DeviceDiscovery> mDeviceDiscovery;
    std::mutex mDeviceListMutex;
    QList<QStringList> mDeviceList;
    QList<QStringList> mDeviceListCache;
    ImageProvider* mThumbnailProvider = nullptr;
    std::mutex mModerationListMutex;
    QList<QStringList> mModerationList;
    QList<QStringList> mModerationListCache;
    std::mutex mModerationPlayingListMutex;
    QList<QStringList> mModerationPlayingList;
    QList<QStringList> mModerationPlayingListCache;
    QTimer* mModerationThumbnailTimer = nullptr;
    std::unique_ptr<SenderSystem::SystemControllerFactory> mSystemControllerFactory;
    std::unique_ptr<SenderSystem::SystemController> mSystemController;
    std::unique_ptr<SenderPlatform::WindowControllerFactory> mWindowControllerFactory;
    std::unique_ptr<SenderPlatform::WindowController> mWindowController;
    std::mutex mWindowListMutex;
    QList<QStringList> mWindowList;
    QList<QStringList> mWindowListCache;
    QThread* mWindowControlThread = nullptr;
    std::unique_ptr<FeatureManager> mFeatureManager;

    // The providers until their getters hand them to the QML engine, which then owns them.
    std::unique_ptr<ImageProvider> mThumbnailProviderOwner;
    std::unique_ptr<ImageProvider> mWindowIconProviderOwner;
    std::unique_ptr<ImageProvider> mImageProviderOwner;

    // The connect and disconnect workers: how many run, and whether close has begun. The
    // session controller they use is taken under the same mutex.
    std::mutex mWorkerMutex;
    std::condition_variable mWorkerDone;
    int mWorkerCount = 0;
    bool mClosing = false;

    // The update check and installer (native_ui_manager_upgrade.cpp; its Q_INVOKABLEs stand where
    // the interface's order puts them): thin calls into the UpgradeClient, which the first of them
    // makes over the network access manager; its six results are re-emitted as the upgradeResult
    // signals. GUI thread only.
    UpgradeClient& upgradeClient();

    // Declared before the client, which uses it, so that it is destroyed after the client.
    QNetworkAccessManager mNetworkAccessManager;
    std::unique_ptr<UpgradeClient> mUpgradeClient;
};

}  // namespace Sender
