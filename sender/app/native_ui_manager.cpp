/*
 * Builds and tears down the services under the QML interface, runs session work on counted worker
 * threads and answers QML's questions about settings and features. The constructor makes what
 * lasts as long as the bridge; open adds the Wi-Fi manager, discovery, the session controller with
 * its thread and two timers. close takes these down again but keeps the discovery object for the
 * next open, and destruction runs close before it frees the rest. The closing flag and the worker
 * count tie startWorker to close: a worker is either counted before close waits or not started.
 */
#include "sender/app/native_ui_manager.h"

#include "sender/app/log_printf.h"
#include "sender/app/method_trace.h"
#include "sender/app/std_custom_log_out_buf.h"
#include "sender/discovery/wifi_beacon_parser.h"

#include <QDebug>
#include <QDir>
#include <QNetworkProxy>

#include <chrono>
#include <iostream>
#include <thread>

namespace {

constexpr const char* kClassName = "NativeUiManager::";
constexpr const char* kVersion = "v2.2.2";
constexpr const char* kUserNameKey = "user_name";
constexpr const char* kBeaconOuiKey = "beacon_oui";
constexpr const char* kDefaultUserName = "sender";
// How long close waits for the connect and disconnect workers, and then for the session thread.
// A connect attempt is bounded by its probe (3000 ms) and its wait (3000 ms); close ends the loop.
constexpr int kWorkerWaitMs = 8000;
constexpr int kSessionThreadWaitMs = 5000;
constexpr int kWindowThreadWaitMs = 5000;
// Running out of this wait is only logged; open goes on.
constexpr int kWifiStartWaitMs = 2000;

// Installed by the first bridge as the buffer of std::clog and never removed, so it is never
// freed either: std::clog may be written until the very end of the process.
Sender::StdCustomLogOutBuf* gStdCustomLogOutBuf = nullptr;

const char* stateName(int state) {
    static const char* const kNames[] = {"STATE_INIT",
                                         "STATE_START_DEVICE_DISCOVERY",
                                         "STATE_WAIT_CONNECT",
                                         "STATE_CONNECTING",
                                         "STATE_CONNECT_FAIL",
                                         "STATE_WAIT_INPUT_LOGIN_CODE",
                                         "STATE_WAIT_START_STREAMING",
                                         "STATE_STREAMING_STARTING",
                                         "STATE_STREAMING_STARTED",
                                         "STATE_STREAMING_PAUSED",
                                         "STATE_WAIT_MODERATOR_PASSWORD",
                                         "STATE_MODERATION"};
    // The table is indexed by the state number, so its order is fixed and this bound must grow
    // with it. A number with no name, such as 12, yields null, and the caller then skips the line
    // that logs the name.
    if (state >= 0 && state <= 11)
        return kNames[state];
    if (state == 15)
        return "STATE_END";
    return nullptr;
}

}  // namespace

namespace Sender {

NativeUiManager::NativeUiManager(QObject* parent) : QObject(parent) {
    MethodTrace trace(kClassName, "NativeUiManager");
    // Queued signals and the workers' queued calls carry these; registered before anything can
    // emit or call.
    qRegisterMetaType<int32_t>("int32_t");
    qRegisterMetaType<std::string>("std::string");

    if (!gStdCustomLogOutBuf) {
        gStdCustomLogOutBuf = new StdCustomLogOutBuf(logPrintf);
        std::clog.rdbuf(gStdCustomLogOutBuf);
    }
    disableProxy();

    mSystemControllerFactory = std::make_unique<SenderSystem::SystemControllerFactory>(logPrintf);
    // A second instance: the std::string "Repeated Execution" leaves the constructor here.
    mSystemController = mSystemControllerFactory->createSystemController();
    mSystemController->init();
    checkSenderUserNameOrSetToDefault();

    mWifiDeviceControllerFactory = std::make_unique<SenderPlatform::WifiDeviceControllerFactory>();

    // The providers exist before the window controller's first listing below, since that calls
    // back into this object before it returns.
    mThumbnailProviderOwner = std::make_unique<ImageProvider>();
    mThumbnailProvider = mThumbnailProviderOwner.get();
    mWindowIconProviderOwner = std::make_unique<ImageProvider>();
    mWindowIconProvider = mWindowIconProviderOwner.get();
    mImageProviderOwner = std::make_unique<ImageProvider>();
    mImageProvider = mImageProviderOwner.get();

    mWindowControlThread = new QThread();
    mWindowControllerFactory = std::make_unique<SenderPlatform::WindowControllerFactory>();
    mWindowControllerFactory->moveToThread(mWindowControlThread);
    mWindowController = mWindowControllerFactory->createWindowController();
    if (mWindowController) {
        mWindowController->setWindowControlCallback(this);
        mWindowController->getWindowListInfo();
    }
    mWindowControlThread->start(QThread::InheritPriority);

    mFeatureManager = std::make_unique<FeatureManager>();
    qDebug().noquote() << "thread:" << QThread::currentThreadId();
}

NativeUiManager::~NativeUiManager() {
    MethodTrace trace(kClassName, "~NativeUiManager");
    close();
    if (mDeviceDiscovery)
        mDeviceDiscovery->setCallbackFunctionHandler(nullptr);
    // close keeps this object for a later open, so it is freed only here.
    mDeviceDiscovery.reset();
    if (mSystemController)
        mSystemController->deinit();
    if (mWindowController)
        mWindowController->setWindowControlCallback(nullptr);
    mWindowController.reset();
    mSystemController.reset();
    mSystemControllerFactory.reset();
    mWifiDeviceControllerFactory.reset();
    mFeatureManager.reset();
    {
        std::lock_guard<std::mutex> lock(mDeviceListMutex);
        mDeviceList.clear();
        mDeviceListCache.clear();
    }
    {
        std::lock_guard<std::mutex> lock(mWindowListMutex);
        mWindowList.clear();
        mWindowListCache.clear();
    }
    forceCleanAllModerationList();
    mWindowControlThread->quit();
    // The factory lives in this thread, so it is deleted only after the thread has ended; deleting
    // a QThread that still runs would end the program.
    if (mWindowControlThread->wait(kWindowThreadWaitMs)) {
        mWindowControllerFactory.reset();
        delete mWindowControlThread;
    } else {
        // The thread runs nothing of ours; should it hang, leave it and its factory alone.
        qDebug().noquote() << kClassName << "~NativeUiManager"
                           << "the window control thread did not end";
        (void)mWindowControllerFactory.release();
    }
}

// The raw pointer lets the bridge go on filling the provider after the owner has let go. A second
// call returns the same pointer, with nothing left to release; a provider never asked for is
// deleted with the bridge.
ImageProvider* NativeUiManager::iconProvider() {
    qDebug().noquote() << kClassName << "iconProvider" << mWindowIconProvider;
    (void)mWindowIconProviderOwner.release();
    return mWindowIconProvider;
}

ImageProvider* NativeUiManager::imageProvider() {
    qDebug().noquote() << kClassName << "imageProvider" << mImageProvider;
    (void)mImageProviderOwner.release();
    return mImageProvider;
}

ImageProvider* NativeUiManager::thumbnailProvider() {
    qDebug().noquote() << kClassName << "thumbnailProvider" << mThumbnailProvider;
    (void)mThumbnailProviderOwner.release();
    return mThumbnailProvider;
}

void NativeUiManager::disableProxy() {
    MethodTrace trace(kClassName, "disableProxy");
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

// Leaves a stored name alone; otherwise takes the first non-empty one of USER, USERNAME and the
// built-in "sender". With USER unset and USERNAME "lab", it writes "lab".
void NativeUiManager::checkSenderUserNameOrSetToDefault() {
    MethodTrace trace(kClassName, "checkSenderUserNameOrSetToDefault");
    if (!mSystemController->readConfig(kUserNameKey).empty())
        return;
    qDebug().noquote() << "Can't find the user name from app config, set default user name.";
    QString name = QString::fromUtf8(qgetenv("USER"));
    if (name.isEmpty())
        name = QString::fromUtf8(qgetenv("USERNAME"));
    if (name.isEmpty())
        name = QString::fromLatin1(kDefaultUserName);
    qDebug().noquote() << "The default user name will set to " << name;
    mSystemController->writeConfigString(kUserNameKey, name.toStdString());
}

// Needs the system controller and the discovery object. An empty setting is passed on without a
// complaint; a text that does not parse is logged and passed on as no value, so a bad setting does
// not stop open.
void NativeUiManager::applyWifiBeaconOui() {
    const std::string text = mSystemController->readConfig(kBeaconOuiKey);
    const std::optional<WifiBeaconOui> oui = parseWifiBeaconOui(text);
    if (!text.empty() && !oui) {
        qDebug().noquote() << kClassName << "open"
                           << "the setting \"beacon_oui\" is not six hexadecimal digits:"
                           << QString::fromStdString(text);
    }
    mDeviceDiscovery->setWifiBeaconOui(oui);
}

bool NativeUiManager::open() {
    MethodTrace trace(kClassName, "open");
    // Without this return a second call would replace a session controller and thread in use.
    if (mSessionController) {
        qDebug().noquote() << kClassName << "open"
                           << "already open";
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(mWorkerMutex);
        mClosing = false;
    }
    if (!mWifiDeviceControllerFactory) {
        qDebug().noquote() << "The Wifi Device Controller factory doesn't exit!";
        return false;
    }
    if (!mWifiManager) {
        std::unique_ptr<SenderPlatform::WifiDeviceController> wlan =
            mWifiDeviceControllerFactory->createWifiDeviceController();
        if (!wlan) {
            qDebug().noquote() << "Create Wifi Device Controller fail!";
            return false;
        }
        mWifiManager = std::make_unique<WifiManager>(std::move(wlan));
        mWifiManager->setControlCallback(this);
        if (!mWifiManager->open()) {
            qDebug().noquote() << "Open Wifi Manager fail!";
            return false;
        }
        if (!mWifiManager->start()) {
            qDebug().noquote() << "Start Wifi Manager fail!";
            return false;
        }
        // The state machine drops a request that arrives during its first check of the system's
        // Wi-Fi state; a receiver picked right after start must not be lost.
        if (!mWifiManager->waitForIdle(std::chrono::milliseconds(kWifiStartWaitMs)))
            qDebug().noquote() << kClassName << "open"
                               << "the Wi-Fi manager has not finished its first check";
    }

    if (!mDeviceDiscovery)
        mDeviceDiscovery = std::make_unique<DeviceDiscovery>();
    // Set on each open, not just on creation: close clears the handler but keeps the object.
    mDeviceDiscovery->setCallbackFunctionHandler(this);
    applyWifiBeaconOui();
    mDeviceDiscovery->open();

    mSessionThread = new QThread();
    mSessionController = std::make_unique<SessionController>();
    mSessionController->setCallbackFunctionHandler(this);
    mSessionController->moveToThread(mSessionThread);
    mSessionThread->start(QThread::InheritPriority);
    // Called directly, so open itself runs on the calling thread although the controller now
    // belongs to the session thread.
    if (mSessionController->open() != 0) {
        qDebug().noquote() << "Open SessionController fail!";
        return false;
    }
    mSessionController->setUsername(mSystemController->readConfig(kUserNameKey));

    mAudioTimer = new QTimer(this);
    mModerationThumbnailTimer = new QTimer(this);
    // The timers are made idle; nothing here starts them. Direct connections run the slots on the
    // thread that emits the timeout, which is the timers' own.
    QObject::connect(mAudioTimer, &QTimer::timeout, this, &NativeUiManager::audioTimeoutTask, Qt::DirectConnection);
    QObject::connect(mModerationThumbnailTimer, &QTimer::timeout, this,
                     &NativeUiManager::requestModerationThumbnailTask, Qt::DirectConnection);
    return true;
}

// Refuses new workers, silences the session callbacks, ends the session, waits for the workers and
// the thread, and only then frees what they use. It can run more than once, since each part checks
// for what is left; the destructor calls it again.
bool NativeUiManager::close() {
    MethodTrace trace(kClassName, "close");
    {
        std::lock_guard<std::mutex> lock(mWorkerMutex);
        mClosing = true;
    }
    if (mSessionController) {
        mSessionController->setCallbackFunctionHandler(nullptr);
        // Ends a connect loop in progress, so that the workers and the session thread can end.
        mSessionController->close();
    }
    // A worker that overruns does not stop close. With this wait and the session thread's both run
    // out, close has spent 8000 + 5000 = 13000 ms on them before it goes on.
    if (!waitForWorkers(kWorkerWaitMs))
        qDebug().noquote() << kClassName << "close"
                           << "a connect or disconnect worker is still running";
    if (mSessionThread) {
        mSessionThread->exit(0);
        // The second look at the workers does not wait; it counts in one that ended during the
        // thread's wait, after the first wait had run out. Both must be gone before the controller
        // is deleted.
        if (mSessionThread->wait(kSessionThreadWaitMs) && waitForWorkers(0)) {
            mSessionController.reset();
            delete mSessionThread;
        } else {
            // Deleting the controller under a thread still inside it would be worse than leaving it.
            qDebug().noquote() << kClassName << "close"
                               << "the session thread did not end; the session controller is left alone";
            (void)mSessionController.release();
        }
        mSessionThread = nullptr;
    }
    mSessionController.reset();

    delete mAudioTimer;
    mAudioTimer = nullptr;
    delete mModerationThumbnailTimer;
    mModerationThumbnailTimer = nullptr;

    if (mDeviceDiscovery) {
        mDeviceDiscovery->setCallbackFunctionHandler(nullptr);
        mDeviceDiscovery->close();
    }
    if (mWifiManager) {
        // Reads and clears the flag in one step, so that one switch of network is undone once,
        // while the manager has not yet been stopped.
        if (mWifiSwitched.exchange(false))
            mWifiManager->forceDisconnect();
        mWifiManager->stop();
        mWifiManager->close();
        mWifiManager->setControlCallback(nullptr);
        mWifiManager.reset();
    }
    return true;
}

// The body gets the controller as a bare pointer, which stays valid because close frees it only at
// a count of 0. An exception leaving the body would end the program, so it must be caught inside.
bool NativeUiManager::startWorker(std::function<void(SessionController*)> body) {
    SessionController* controller = nullptr;
    {
        std::lock_guard<std::mutex> lock(mWorkerMutex);
        if (mClosing || !mSessionController)
            return false;
        controller = mSessionController.get();
        // Counted under the lock that tested the closing flag, so close either sees this worker or
        // has already refused it. Counting inside the new thread would leave a gap in which close
        // finds 0.
        ++mWorkerCount;
    }
    std::thread([this, controller, body = std::move(body)] {
        body(controller);
        // The last touch of the bridge: close may delete what the worker used once it is counted out.
        std::lock_guard<std::mutex> lock(mWorkerMutex);
        // Notified with the lock still held, so that a waiter cannot return and destroy the
        // condition variable during the call.
        --mWorkerCount;
        mWorkerDone.notify_all();
    }).detach();
    return true;
}

// Answers true once no worker is left. The count is tested before any waiting, so a limit of 0
// just asks; the lock is given up during the wait so that workers can count themselves out.
bool NativeUiManager::waitForWorkers(int limitMs) {
    std::unique_lock<std::mutex> lock(mWorkerMutex);
    return mWorkerDone.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return mWorkerCount == 0; });
}

// Turns discovery's beacon state on for states 1 and 2 and off for 3 to 11, so going from waiting
// (2) to connecting (3) switches it off. States 0 and 15 leave it as it was, as does a number
// outside the cases, which is stored all the same.
void NativeUiManager::stateChangeNotify(int state) {
    mUiState = state;
    if (const char* name = stateName(state))
        qDebug().noquote() << kClassName << "stateChangeNotify"
                           << " state : " << name << "(" << state << ")";
    switch (state) {
    case 0:
    case 15: return;
    case 1:
    case 2:
        if (mDeviceDiscovery)
            mDeviceDiscovery->setWifiBeaconState(true);
        return;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        if (mDeviceDiscovery)
            mDeviceDiscovery->setWifiBeaconState(false);
        return;
    default: qDebug().noquote() << "WARNING!!! unknown state = " << state; return;
    }
}

QString NativeUiManager::getVersion() {
    MethodTrace trace(kClassName, "getVersion");
    qDebug().noquote() << "version =" << kVersion;
    return QString::fromLatin1(kVersion);
}

QString NativeUiManager::getUserName() {
    MethodTrace trace(kClassName, "getUserName");
    return QString::fromStdString(mSystemController->readConfig(kUserNameKey));
}

// The settings are written even with no session controller; open then reads the name from there.
void NativeUiManager::setUserName(QString user_name) {
    MethodTrace trace(kClassName, "setUserName");
    const std::string name = user_name.toStdString();
    mSystemController->writeConfigString(kUserNameKey, name);
    if (mSessionController)
        mSessionController->setUsername(name);
}

// Makes the folder when it is missing, but mkdir adds one level only, and the path is returned
// whether or not that worked.
QString NativeUiManager::getHomeDirectory() {
    MethodTrace trace(kClassName, "getHomeDirectory");
    const QString home = QString::fromStdString(mSystemController->getHomeDirectory());
    QDir dir(home);
    if (!dir.exists())
        dir.mkdir(home);
    return home;
}

QString NativeUiManager::getPicturesDirectory() {
    MethodTrace trace(kClassName, "getPicturesDirectory");
    // The native separator: QML hands the folder to file operations of this system.
    const QString separator = QDir::separator();
    // Calling getHomeDirectory also tries to create the parent, which mkdir below needs. A home of
    // "/home/lab" gives "/home/lab/Pictures/", with the separator at the end.
    const QString pictures = getHomeDirectory() + separator + QStringLiteral("Pictures") + separator;
    QDir dir(pictures);
    if (!dir.exists())
        dir.mkdir(pictures);
    return pictures;
}

// The feature manager lives from the end of the constructor until the destructor; without it this
// and the next three getters answer false, so the feature counts as off.
bool NativeUiManager::getWindowProjectionEnabled() {
    MethodTrace trace(kClassName, "getWindowProjectionEnabled");
    return mFeatureManager ? mFeatureManager->getWindowProjectionEnabled() : false;
}

bool NativeUiManager::getRemoteViewEnabled() {
    MethodTrace trace(kClassName, "getRemoteViewEnabled");
    return mFeatureManager ? mFeatureManager->getRemoteViewEnabled() : false;
}

bool NativeUiManager::getAdvRemoteViewEnabled() {
    MethodTrace trace(kClassName, "getAdvRemoteViewEnabled");
    return mFeatureManager ? mFeatureManager->getAdvRemoteViewEnabled() : false;
}

bool NativeUiManager::getModerationEnabled() {
    MethodTrace trace(kClassName, "getModerationEnabled");
    return mFeatureManager ? mFeatureManager->getModerationEnabled() : false;
}

// Without a feature manager both length getters answer 0.
int NativeUiManager::getMinAdminPasswdLength() {
    MethodTrace trace(kClassName, "getMinAdminPasswdLength");
    return mFeatureManager ? mFeatureManager->getMinAdminPasswdLength() : 0;
}

int NativeUiManager::getMaxAdminPasswdLength() {
    MethodTrace trace(kClassName, "getMaxAdminPasswdLength");
    return mFeatureManager ? mFeatureManager->getMaxAdminPasswdLength() : 0;
}

}  // namespace Sender
