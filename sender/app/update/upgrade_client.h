#pragma once

#include "sender/platform/system_controller.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QFile;

namespace Sender {

// What the update check takes from the program and the system, so that a test can stand in for
// each: the program's version and upgrade target, the folder of the update files, the network
// state, the start of the installer script and the end of the process.
struct UpgradeEnvironment {
    QString programVersion;
    // The executable the installer overwrites and starts; only "Quorvane.exe" qualifies.
    QString upgradeTarget;
    // Where "Upgrade.xml", the package, "upgrade.bat" and the script's log go.
    QString temporaryFolder;
    // Whether the system has an active network and is online.
    std::function<bool()> networkOnline;
    std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
    std::function<void(int exitCode)> exitProcess;
    std::chrono::milliseconds stallTimeout;

    // The real ones: the system's temporary folder and network state, QProcess and exit().
    static UpgradeEnvironment system(const QString& programVersion, const QString& upgradeTarget);
};

// The update check and installer: asks the update service for the newest release of the
// channel the program belongs to, downloads its package on request, verifies the package's
// signature against the key in the settings, writes the installer script and starts it.
// Every result is one of the six signals.
//
// Threads: the GUI thread only. The operations are called there, the replies of the network
// access manager (which must live on the same thread) arrive there, and the signals are
// emitted there. Nothing blocks but the short file reads and writes in the temporary folder
// and the signature check of a finished package.
class UpgradeClient : public QObject {
    Q_OBJECT

public:
    // The settings (service address, channels, API key, signature key) are read from `system`
    // at each request. Both references must outlive the client.
    UpgradeClient(QNetworkAccessManager& manager, SenderSystem::SystemController& system,
                  UpgradeEnvironment environment, QObject* parent = nullptr);
    ~UpgradeClient() override;

    // Asks the service for the newest release; ends in upgradeResultNoInternet,
    // upgradeResultServerFail, upgradeResultDownloadFail or upgradeResultFoundNewVersion.
    void startCheckNewSWVersion();
    // Whether the version the service offered is newer than the program's.
    bool isHaveNewVersion();
    // Downloads the package of the last answer's last release; ends in
    // upgradeResultDownloadFinished, upgradeResultDownloadFail or upgradeResultServerFail.
    void startUpgradeSW();
    // 0 to 1 while a download runs, 1 once the package has verified, -1 after a failure.
    double getDownloadPercentage() const { return mDownloadPercentage; }
    // Starts the installer script and ends the process; nothing when there is no script, and
    // upgradeResultDownloadFail when it does not start.
    void overwriteAndRelaunch();

    QString newVersion() const { return mNewVersion; }
    QString upgradeBatchPath() const { return mUpgradeBatchPath; }

signals:
    void upgradeResultNoInternet();
    void upgradeResultFoundNewVersion();
    void upgradeResultServerFail();
    void upgradeResultDownloadFinished();
    void upgradeResultPercentageChanged(int value);
    void upgradeResultDownloadFail();

public slots:
    void downloadXmlFinished();
    void downloadPackageFinished();
    void readFileFromNetwork();
    // The manager's older network-state report, which Qt marks deprecated.
#ifndef Q_MOC_RUN
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
#endif
    void networkStatusChanged(QNetworkAccessManager::NetworkAccessibility netAcc);
#ifndef Q_MOC_RUN
    QT_WARNING_POP
#endif
    void downloadProgress(qint64 bytesRead, qint64 totalBytes);
    void downloadPackageErrorOccurred(QNetworkReply::NetworkError errCode);
    void downloadXMLErrorOccurred(QNetworkReply::NetworkError errCode);

private:
    enum class Request { None, Check, Package };

    void finishDownloadFile();
    void createWindowsUpgradeBatchFile();
    // Ends the current request without a report (a new request replaces it).
    void abandonCurrentRequest();
    // Ends the current request and reports it failed.
    void failCurrentRequest(const QString& why);
    void watchReply(Request kind);
    void useDefaultNetworkConfiguration();
    QString upgradeFilePath(const QString& fileName) const;

    QNetworkAccessManager& mManager;
    SenderSystem::SystemController& mSystem;
    UpgradeEnvironment mEnvironment;

    QString mNewVersion = QStringLiteral("up to date");
    double mDownloadPercentage = 0;
    QPointer<QNetworkReply> mUpgradeReply;
    std::unique_ptr<QFile> mDownloadFile;
    QString mPackageFilePath;
    QString mUpgradeBatchPath;

    Request mRequest = Request::None;
    // The signature of the package being downloaded, from the service's answer.
    QByteArray mPackageSignature;
    std::int64_t mReceivedBytes = 0;
    // The size the server announced, -1 while unknown.
    std::int64_t mExpectedBytes = -1;
    // Restarted by every byte that arrives; its time-out gives the request up.
    QTimer mStallTimer;
};

}  // namespace Sender
