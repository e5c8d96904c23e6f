/*
 * Runs the update in three steps that the caller starts in order: startCheckNewSWVersion saves the
 * service's answer to a file, startUpgradeSW reads that file again and downloads the package it
 * names, and overwriteAndRelaunch starts the script and ends the process. One request runs at a
 * time, and both kinds share the reply, the open file, the byte counts and the stall timer.
 * mDownloadPercentage is a fraction from 0 to 1, with -1 marking a failure already dealt with. The
 * script is written only after the package's signature has verified.
 */
#include "sender/app/update/upgrade_client.h"

#include "sender/app/update/download_progress.h"
#include "sender/app/update/package_signature.h"
#include "sender/app/update/update_limits.h"
#include "sender/app/update/update_reply.h"
#include "sender/app/update/update_settings.h"
#include "sender/app/update/update_version.h"
#include "sender/app/update/upgrade_batch_script.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkConfigurationManager>
#include <QNetworkRequest>
#include <QProcess>

#include <cstdlib>
#include <optional>
#include <utility>

// The network state and the bearer configuration are Qt's older network API, which the update
// check keeps using as it always has.
QT_WARNING_DISABLE_DEPRECATED

namespace Sender {

namespace {

// The content is JSON, whatever the extension says. The check writes this file and startUpgradeSW
// reads it.
constexpr char kReplyFileName[] = "Upgrade.xml";

// The entry and exit lines of an operation, on every way out.
class ScopeTrace {
public:
    explicit ScopeTrace(const char* name) : mName(name) { qDebug().noquote() << mName + QStringLiteral("++"); }
    ~ScopeTrace() { qDebug().noquote() << mName + QStringLiteral("--"); }
    ScopeTrace(const ScopeTrace&) = delete;
    ScopeTrace& operator=(const ScopeTrace&) = delete;

private:
    QString mName;
};

bool systemNetworkOnline() {
    QNetworkConfigurationManager configurations;
    return !configurations.allConfigurations(QNetworkConfiguration::Active).isEmpty() && configurations.isOnline();
}

// The saved answer, parsed; empty when it cannot be read or does not parse.
std::optional<Upgrade::UpdateReply> readSavedReply(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > Upgrade::kMaxReplyBytes) {
        return std::nullopt;
    }
    return Upgrade::parseUpdateReply(file.readAll());
}

}  // namespace

UpgradeEnvironment UpgradeEnvironment::system(const QString& programVersion, const QString& upgradeTarget) {
    UpgradeEnvironment environment;
    environment.programVersion = programVersion;
    environment.upgradeTarget = upgradeTarget;
    environment.temporaryFolder = QDir::tempPath();
    environment.networkOnline = systemNetworkOnline;
    environment.startDetached = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    // std::exit does not unwind the stack, so locals of the calling functions are not destroyed.
    environment.exitProcess = [](int exitCode) { std::exit(exitCode); };
    environment.stallTimeout = Upgrade::kStallTimeout;
    return environment;
}

UpgradeClient::UpgradeClient(QNetworkAccessManager& manager, SenderSystem::SystemController& system,
                             UpgradeEnvironment environment, QObject* parent)
    : QObject(parent), mManager(manager), mSystem(system), mEnvironment(std::move(environment)) {
    // Started with the request and again after each chunk written, so it measures silence and not
    // the length of the whole download.
    mStallTimer.setSingleShot(true);
    mStallTimer.setInterval(static_cast<int>(mEnvironment.stallTimeout.count()));
    connect(&mStallTimer, &QTimer::timeout, this, [this] {
        failCurrentRequest(QStringLiteral("no data from the server for %1 ms").arg(mEnvironment.stallTimeout.count()));
    });
}

UpgradeClient::~UpgradeClient() {
    // The manager is only referred to and may live on with the reply, so the transfer is cut off
    // from this object here, and a package received in part is deleted.
    abandonCurrentRequest();
}

QString UpgradeClient::upgradeFilePath(const QString& fileName) const {
    return mEnvironment.temporaryFolder + QLatin1Char('/') + fileName;
}

void UpgradeClient::useDefaultNetworkConfiguration() {
    mManager.clearAccessCache();
    mManager.setConfiguration(QNetworkConfigurationManager().defaultConfiguration());
}

void UpgradeClient::startCheckNewSWVersion() {
    if (!mEnvironment.networkOnline()) {
        // With the program's own version as the new one, isHaveNewVersion finds nothing newer
        // unless debug mode is on.
        mNewVersion = mEnvironment.programVersion;
        emit upgradeResultNoInternet();
        return;
    }
    if (mEnvironment.programVersion.isEmpty()) {
        emit upgradeResultNoInternet();
        return;
    }
    const bool develop = Upgrade::isDevelopVersion(mEnvironment.programVersion);
    qDebug() << (develop ? "startCheckNewSWVersion Develop version" : "startCheckNewSWVersion Official version");

    QString problem;
    const Upgrade::UpdateSettings settings = Upgrade::readUpdateSettings(mSystem);
    const QUrl address = Upgrade::updateCheckUrl(settings, develop, problem);
    // An empty address also covers a malformed API key, so the key that goes into the header below
    // has passed the form check and holds no line break.
    if (address.isEmpty()) {
        qWarning() << "update service setting missing or malformed:" << problem;
        emit upgradeResultServerFail();
        return;
    }

    // Comes before the file is touched: a check still running would have the same file open, which
    // Windows would not let go.
    abandonCurrentRequest();
    mDownloadPercentage = 0;
    const QString path = upgradeFilePath(QLatin1String(kReplyFileName));
    qDebug() << "fullFileName = " << path;
    QFile::remove(path);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly)) {
        qWarning() << "open file failed";
        return;
    }
    // Handed over only once open, so a file held in mDownloadFile can be written to and closed
    // without another test.
    mDownloadFile = std::move(file);

    useDefaultNetworkConfiguration();
    QNetworkRequest request(address);
    request.setRawHeader("accept", "text/plain");
    request.setRawHeader("authorization", "JVQ-API-KEY " + settings.apiKey + " ");
    mUpgradeReply = mManager.get(request);
    qDebug() << "start to download, status:" << mUpgradeReply->error();
    connect(mUpgradeReply, &QNetworkReply::finished, this, &UpgradeClient::downloadXmlFinished);
    connect(mUpgradeReply, &QNetworkReply::errorOccurred, this, &UpgradeClient::downloadXMLErrorOccurred);
    watchReply(Request::Check);
}

// Common start for both kinds of request. The kind set here chooses the size limit and the signal
// for a failure, and -1 for the expected bytes means that no size has been announced.
void UpgradeClient::watchReply(Request kind) {
    mRequest = kind;
    mReceivedBytes = 0;
    mExpectedBytes = -1;
    connect(mUpgradeReply, &QNetworkReply::readyRead, this, &UpgradeClient::readFileFromNetwork);
    mStallTimer.start();
}

void UpgradeClient::downloadXmlFinished() {
    // finishDownloadFile sets the kind to None, so a finish that arrives after the request was
    // closed does nothing.
    if (mRequest != Request::Check || !mUpgradeReply) {
        return;
    }
    mStallTimer.stop();
    // On an error the reply emits errorOccurred before finished, so the error slot has already set
    // -1 by now.
    const bool failed = mDownloadPercentage == -1;
    // A failed reply was reported by the error slot; its file and reply are still released.
    finishDownloadFile();
    if (failed) {
        return;
    }
    // Readable only now that finishDownloadFile has closed the file and so written out its buffer.
    // The file stays in place for startUpgradeSW.
    const std::optional<Upgrade::UpdateReply> reply = readSavedReply(upgradeFilePath(QLatin1String(kReplyFileName)));
    if (!reply) {
        qWarning() << "parsing error";
        emit upgradeResultDownloadFail();
        return;
    }
    qDebug() << "xml content" << QString::fromStdString(reply->compact);
    // The last element decides: "v1.0.0" followed by "v1.1.0" leaves "v1.1.0". That agrees with
    // startUpgradeSW, which downloads the last one. An empty array leaves mNewVersion as it was.
    for (const Upgrade::SoftwareEntry& software : reply->softwares) {
        qDebug() << " software =" << QString::fromStdString(software.compact);
        if (software.version) {
            mNewVersion = QString::fromStdString(*software.version);
        } else {
            qDebug() << "no version found";
            mNewVersion = mEnvironment.programVersion;
        }
    }
    qDebug() << " mNewVersion =" << mNewVersion;
    // Emitted for every answer that parses, newer or not; isHaveNewVersion makes the comparison.
    emit upgradeResultFoundNewVersion();
}

bool UpgradeClient::isHaveNewVersion() {
    // Compares with what the latest check stored in mNewVersion, so the result means something
    // only after a check has been answered.
    return Upgrade::isNewerVersion(mEnvironment.programVersion, mNewVersion, mSystem.isDebugMode());
}

void UpgradeClient::startUpgradeSW() {
    // Stopping a check that still runs leaves its file incomplete; the read below then fails to
    // parse and the upgrade ends with upgradeResultServerFail.
    abandonCurrentRequest();
    mDownloadPercentage = 0;
    const QString replyPath = upgradeFilePath(QLatin1String(kReplyFileName));
    qDebug() << "fullFileName = " << replyPath;
    const std::optional<Upgrade::UpdateReply> reply = readSavedReply(replyPath);
    if (!reply) {
        qWarning() << "parsing error";
        emit upgradeResultServerFail();
        return;
    }
    qDebug() << "xml content" << QString::fromStdString(reply->compact);
    if (reply->softwares.empty()) {
        return;
    }
    const Upgrade::SoftwareEntry& software = reply->softwares.back();
    qDebug() << "software =" << QString::fromStdString(software.compact);
    if (!software.packageFileName || !Upgrade::isPlainPackageFileName(*software.packageFileName)) {
        qWarning() << "no packageFileName found";
        emit upgradeResultDownloadFail();
        return;
    }
    // The name has just been checked to hold no separator and not to be "..", so the joined path
    // stays inside the temporary folder.
    const QString packagePath = upgradeFilePath(QString::fromStdString(*software.packageFileName));
    // A missing uri becomes an invalid QUrl, so the one test below covers both a missing and an
    // unreadable address.
    const QUrl address = software.uri ? QUrl::fromUserInput(QString::fromStdString(*software.uri)) : QUrl();
    if (!address.isValid()) {
        qWarning() << "no uri found";
        emit upgradeResultDownloadFail();
        return;
    }
    auto file = std::make_unique<QFile>(packagePath);
    if (!file->open(QIODevice::WriteOnly)) {
        qWarning() << "open" << packagePath << "failed";
        emit upgradeResultDownloadFail();
        return;
    }
    mDownloadFile = std::move(file);
    // Kept from the answer the download was started from, for the check once it has finished. A
    // missing signature is stored as empty, which verifyPackageSignature refuses.
    mPackageSignature = software.signature ? QByteArray::fromStdString(*software.signature) : QByteArray();

    useDefaultNetworkConfiguration();
    // The manager outlives the single request and this connection is not taken down with it.
    // Without UniqueConnection a second download would add another, and the slot would run twice
    // for each change.
    connect(&mManager, &QNetworkAccessManager::networkAccessibleChanged, this, &UpgradeClient::networkStatusChanged,
            Qt::UniqueConnection);
    // Sent without the authorization header: the package may lie on another server, and the API
    // key is meant for the update service only.
    mUpgradeReply = mManager.get(QNetworkRequest(address));
    connect(mUpgradeReply, &QNetworkReply::finished, this, &UpgradeClient::downloadPackageFinished);
    connect(mUpgradeReply, &QNetworkReply::downloadProgress, this, &UpgradeClient::downloadProgress);
    connect(mUpgradeReply, &QNetworkReply::errorOccurred, this, &UpgradeClient::downloadPackageErrorOccurred);
    watchReply(Request::Package);
}

void UpgradeClient::readFileFromNetwork() {
    if (!mUpgradeReply || !mDownloadFile) {
        return;
    }
    const QByteArray bytes = mUpgradeReply->readAll();
    // Counted and compared before the write, so the file never grows beyond the limit; exactly the
    // limit is still accepted.
    mReceivedBytes += bytes.size();
    const std::int64_t limit = mRequest == Request::Check ? Upgrade::kMaxReplyBytes : Upgrade::kMaxPackageBytes;
    if (mReceivedBytes > limit) {
        failCurrentRequest(QStringLiteral("the server sends more than %1 bytes").arg(limit));
        return;
    }
    // A short write, as on a full disk, ends the request at once instead of leaving a gap in the
    // file.
    if (mDownloadFile->write(bytes) != bytes.size()) {
        failCurrentRequest(
            QStringLiteral("write to %1 failed: %2").arg(mDownloadFile->fileName(), mDownloadFile->errorString()));
        return;
    }
    mStallTimer.start();
}

void UpgradeClient::downloadProgress(qint64 bytesRead, qint64 totalBytes) {
    if (mRequest != Request::Package || mDownloadPercentage < 0) {
        return;
    }
    // Refuses by the announced size, before the bytes arrive. readFileFromNetwork counts them as
    // well, since a server may announce no size.
    if (totalBytes > Upgrade::kMaxPackageBytes) {
        failCurrentRequest(QStringLiteral("the package of %1 bytes is larger than allowed").arg(totalBytes));
        return;
    }
    // While the server announces no size the percentage stays where it is.
    const std::optional<int> percent = Upgrade::downloadPercent(bytesRead, totalBytes);
    // 50 of 200 bytes gives 25 for the signal and 0.25 for the field. Without a total, the signal
    // repeats the last fraction times 100.
    if (percent) {
        mExpectedBytes = totalBytes;
        mDownloadPercentage = static_cast<double>(bytesRead) / static_cast<double>(totalBytes);
    }
    emit upgradeResultPercentageChanged(percent.value_or(static_cast<int>(mDownloadPercentage * 100)));
    qDebug() << "mDownloadPercentage" << QString::number(mDownloadPercentage, 'g', 2);
}

// Releases the file and the reply at the end of a request, whether it succeeded or not. The name
// is saved first, because callers use mPackageFilePath to check or delete the file after
// mDownloadFile is gone.
void UpgradeClient::finishDownloadFile() {
    if (mDownloadFile) {
        qDebug() << "file = " << mDownloadFile->fileName();
        mPackageFilePath = mDownloadFile->fileName();
        mDownloadFile->close();
        mDownloadFile.reset();
    }
    if (mUpgradeReply) {
        // Deleted later because this runs inside slots called by the reply itself, where deleting
        // it directly would destroy the sender of the signal being handled.
        mUpgradeReply->deleteLater();
    }
    mUpgradeReply = nullptr;
    mRequest = Request::None;
}

void UpgradeClient::downloadPackageFinished() {
    if (mRequest != Request::Package || !mUpgradeReply) {
        return;
    }
    mStallTimer.stop();
    const bool reported = mDownloadPercentage == -1;
    // Closed before the check, which opens the file by its path and must find all the bytes there.
    finishDownloadFile();
    // A download that failed was reported by the error slot: what arrived goes, unreported.
    if (reported) {
        QFile::remove(mPackageFilePath);
        return;
    }
    Upgrade::SignatureCheck check;
    // With 900 of 1000 announced bytes the package is refused without reading it. When no size was
    // announced, mExpectedBytes is still -1 and the signature alone decides.
    if (mExpectedBytes >= 0 && mReceivedBytes != mExpectedBytes) {
        check.failure =
            QStringLiteral("the package is cut short: %1 of %2 bytes").arg(mReceivedBytes).arg(mExpectedBytes);
    } else {
        check = Upgrade::verifyPackageSignature(mPackageFilePath, mPackageSignature,
                                                Upgrade::readUpdateSettings(mSystem).signatureKey);
    }
    if (!check.verified) {
        qWarning() << "package refused and deleted:" << check.failure << mPackageFilePath;
        // A refused package does not stay on disk, and as no script has been written for it,
        // nothing can install it.
        QFile::remove(mPackageFilePath);
        mDownloadPercentage = -1;
        emit upgradeResultDownloadFail();
        return;
    }
    qDebug() << "package signature verified:" << mPackageFilePath;
    // Complete, also when the server announced no size.
    mDownloadPercentage = 1;
    // Written before the signal, so a slot that calls overwriteAndRelaunch directly finds the
    // script in place.
    createWindowsUpgradeBatchFile();
    emit upgradeResultDownloadFinished();
}

void UpgradeClient::createWindowsUpgradeBatchFile() {
    const ScopeTrace trace("createWindowsUpgradeBatchFile");
    // Cleared first, so that each early return below leaves it empty and overwriteAndRelaunch does
    // nothing, rather than start the script of an earlier package.
    mUpgradeBatchPath.clear();
    const QString& target = mEnvironment.upgradeTarget;
    if (!Upgrade::isUpgradeTarget(target)) {
        qDebug() << "no portable file path";
        return;
    }
    const QString path = upgradeFilePath(QLatin1String(Upgrade::kUpgradeBatchFileName));
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "write batch file failed";
        return;
    }
    // Native separators because xcopy reads a slash as the start of an option. The bare name is
    // for del, which runs inside the temporary folder.
    const QByteArray script =
        Upgrade::upgradeBatchScript(QDir::toNativeSeparators(mPackageFilePath), QFileInfo(mPackageFilePath).fileName(),
                                    target, mEnvironment.temporaryFolder);
    // A script cut short must never run.
    if (file.write(script) != script.size() || !file.flush()) {
        qWarning() << "write batch file failed";
        file.remove();
        return;
    }
    file.close();
    // Set last: a path here means that a complete script has been written and closed.
    mUpgradeBatchPath = path;
}

void UpgradeClient::overwriteAndRelaunch() {
    qDebug() << "overwriteAndRelaunch";
    qDebug() << "upgrade file name:" << mUpgradeBatchPath;
    if (mUpgradeBatchPath.isEmpty()) {
        return;
    }
    const QString logPath = Upgrade::chooseUpgradeLogFile(mEnvironment.temporaryFolder);
    QStringList arguments;
    if (logPath.isEmpty()) {
        qWarning() << "no upgrade log file can be opened; the script runs without one";
    } else {
        arguments = Upgrade::upgradeScriptArguments(logPath);
    }
    qDebug() << "arguments =" << arguments;
    // A script that does not start is reported and the program keeps running; only a started one
    // leads to the exit.
    if (!mEnvironment.startDetached(mUpgradeBatchPath, arguments)) {
        qWarning() << "the upgrade script did not start:" << mUpgradeBatchPath;
        emit upgradeResultDownloadFail();
        return;
    }
    // The exit releases the executable, which lets the script's repeated copy succeed and start
    // the new version.
    mEnvironment.exitProcess(0);
}

void UpgradeClient::downloadXMLErrorOccurred(QNetworkReply::NetworkError errCode) {
    qWarning() << "Error String : " << (mUpgradeReply ? mUpgradeReply->errorString() : QString()) << "(" << errCode
               << ")";
    // Only marks the failure. The finished signal that follows makes downloadXmlFinished release
    // the file and the reply without a second report.
    mDownloadPercentage = -1;
    emit upgradeResultServerFail();
}

void UpgradeClient::downloadPackageErrorOccurred(QNetworkReply::NetworkError errCode) {
    qWarning() << " Error String : " << (mUpgradeReply ? mUpgradeReply->errorString() : QString());
    mDownloadPercentage = -1;
    // A cancelled transfer gives no signal, yet the -1 above still makes downloadPackageFinished
    // delete what arrived.
    if (errCode != QNetworkReply::OperationCanceledError) {
        emit upgradeResultDownloadFail();
    }
}

void UpgradeClient::networkStatusChanged(QNetworkAccessManager::NetworkAccessibility netAcc) {
    qDebug() << "NetworkAccessibleity : " << netAcc;
    // Only a download that has begun and has not already failed.
    if (netAcc == QNetworkAccessManager::NotAccessible && mRequest == Request::Package && mUpgradeReply &&
        mDownloadPercentage != 0 && mDownloadPercentage != -1) {
        failCurrentRequest(QStringLiteral("the network is lost"));
    }
}

// Ends the running request silently: no signal is emitted and mDownloadPercentage is left to the
// caller. With no reply it only stops the timer, so it can be called at any time.
void UpgradeClient::abandonCurrentRequest() {
    mStallTimer.stop();
    if (!mUpgradeReply) {
        return;
    }
    // Must come before abort(), which emits the error and finished signals right away; the slots
    // would otherwise report a failure and release the request in the middle of this method.
    disconnect(mUpgradeReply, nullptr, this, nullptr);
    mUpgradeReply->abort();
    // Copied because finishDownloadFile resets the kind, which decides below whether a partial
    // package has to be deleted.
    const Request request = mRequest;
    finishDownloadFile();
    if (request == Request::Package) {
        QFile::remove(mPackageFilePath);
    }
}

// The way out for failures found here and not by the reply: a stall, too many bytes, a failed
// write or a lost network. As abandonCurrentRequest disconnects the slots, the failure is reported
// once, by the signal below.
void UpgradeClient::failCurrentRequest(const QString& why) {
    if (!mUpgradeReply) {
        return;
    }
    qWarning().noquote() << why;
    const Request request = mRequest;
    abandonCurrentRequest();
    // Set before the signal, so that a slot that starts a new request from it does not have its
    // fresh state overwritten afterwards.
    mDownloadPercentage = -1;
    if (request == Request::Check) {
        emit upgradeResultServerFail();
    } else {
        emit upgradeResultDownloadFail();
    }
}

}  // namespace Sender
