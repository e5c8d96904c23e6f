// The UI bridge's update operations: each passes straight to the update check and installer.
#include "sender/app/method_trace.h"
#include "sender/app/native_ui_manager.h"
#include "sender/app/upgrade_target.h"

namespace Sender {

namespace {

constexpr const char* kClassName = "NativeUiManager::";

}  // namespace

// Creates the client on first use. Each operation below goes through here, so whichever runs first
// does the setup. mSystemController is dereferenced and must exist by then, and no lock guards the
// creation, so two first calls must not overlap.
UpgradeClient& NativeUiManager::upgradeClient() {
    if (!mUpgradeClient) {
        // The upgrade target is read now: main has set it before QML can ask for anything.
        mUpgradeClient = std::make_unique<UpgradeClient>(
            mNetworkAccessManager, *mSystemController, UpgradeEnvironment::system(getVersion(), gWindowsUpgradeTarget));
        // These connections join signal to signal, so QML listens to this object alone. They sit
        // inside the creation branch because connecting again on each call would deliver every
        // result several times.
        connect(mUpgradeClient.get(), &UpgradeClient::upgradeResultNoInternet, this,
                &NativeUiManager::upgradeResultNoInternet);
        connect(mUpgradeClient.get(), &UpgradeClient::upgradeResultFoundNewVersion, this,
                &NativeUiManager::upgradeResultFoundNewVersion);
        connect(mUpgradeClient.get(), &UpgradeClient::upgradeResultServerFail, this,
                &NativeUiManager::upgradeResultServerFail);
        connect(mUpgradeClient.get(), &UpgradeClient::upgradeResultDownloadFinished, this,
                &NativeUiManager::upgradeResultDownloadFinished);
        connect(mUpgradeClient.get(), &UpgradeClient::upgradeResultPercentageChanged, this,
                &NativeUiManager::upgradeResultPercentageChanged);
        connect(mUpgradeClient.get(), &UpgradeClient::upgradeResultDownloadFail, this,
                &NativeUiManager::upgradeResultDownloadFail);
    }
    return *mUpgradeClient;
}

// Returns no result; the outcome reaches QML through the upgradeResult signals relayed above.
void NativeUiManager::startCheckNewSWVersion() {
    MethodTrace trace(kClassName, "startCheckNewSWVersion");
    upgradeClient().startCheckNewSWVersion();
}

bool NativeUiManager::isHaveNewVersion() {
    MethodTrace trace(kClassName, "isHaveNewVersion");
    return upgradeClient().isHaveNewVersion();
}

void NativeUiManager::startUpgradeSW() {
    MethodTrace trace(kClassName, "startUpgradeSW");
    upgradeClient().startUpgradeSW();
}

double NativeUiManager::getDownloadPercentage() {
    return upgradeClient().getDownloadPercentage();
}

void NativeUiManager::overwriteAndRelaunch() {
    MethodTrace trace(kClassName, "overwriteAndRelaunch");
    upgradeClient().overwriteAndRelaunch();
}

// From here on the methods hand network events on to the client, which holds the state of the
// update.
void NativeUiManager::downloadXmlFinished() {
    upgradeClient().downloadXmlFinished();
}

void NativeUiManager::downloadPackageFinished() {
    upgradeClient().downloadPackageFinished();
}

void NativeUiManager::readFileFromNetwork() {
    upgradeClient().readFileFromNetwork();
}

// Qt marks NetworkAccessibility as deprecated, but the slot must name it to match the signal's
// signature. The warning is silenced for this one definition and restored right after it.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
void NativeUiManager::networkStatusChanged(QNetworkAccessManager::NetworkAccessibility netAcc) {
    upgradeClient().networkStatusChanged(netAcc);
}
QT_WARNING_POP

void NativeUiManager::downloadProgress(qlonglong bytesRead, qlonglong totalBytes) {
    upgradeClient().downloadProgress(bytesRead, totalBytes);
}

// Package and XML errors keep separate slots, since the error code alone does not tell which
// download failed.
void NativeUiManager::downloadPackageErrorOccurred(QNetworkReply::NetworkError errCode) {
    upgradeClient().downloadPackageErrorOccurred(errCode);
}

void NativeUiManager::downloadXMLErrorOccurred(QNetworkReply::NetworkError errCode) {
    upgradeClient().downloadXMLErrorOccurred(errCode);
}

}  // namespace Sender
