// The UI bridge's update operations as QML calls them, against update_service.py: the check, the
// download with its progress and the installer script reach QML as the bridge's signals.
#include "tests/sender/app/bridge_test_support.h"
#include "tests/sender/app/update/update_test_support.h"

#include "sender/app/native_ui_manager.h"
#include "sender/app/update/update_settings.h"
#include "sender/app/upgrade_target.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkConfigurationManager>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

constexpr int kResultTimeoutMs = 15000;
// The first download stalls at half of this, 100000 bytes, which bounds its progress at 50
// percent.
constexpr int kPackageBytes = 200000;

// The deprecation warning for the network configuration class is silenced for this one function
// only.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
bool systemOnline() {
    return QNetworkConfigurationManager().isOnline();
}
QT_WARNING_POP

bool writeFile(const QString& path, const QByteArray& bytes) {
    // A short write counts as failure too, so a truncated package or answer stops the test at its
    // setup.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// One bridge goes through three stages: a check that finds a version, a download cut off by a lost
// network, and a second download that completes.
TEST(BridgeUpgrade, CheckDownloadAndProgressReachQmlAsTheBridgesSignals) {
    // Lives until the process ends, as an application does.
    static int argc = 1;
    // QGuiApplication keeps a reference to argc and uses argv for its whole life, so both are
    // static like the application itself.
    static char name[] = "bridge_upgrade_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* const application = new QGuiApplication(argc, argv);
    static_cast<void>(application);
    if (!systemOnline()) {
        GTEST_SKIP() << "the system reports no active network; the bridge's check would stop there";
    }
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString temp = work.path() + "/tmp";
    ASSERT_TRUE(QDir().mkpath(temp));
    // The bridge keeps its update files in the system's temporary folder.
    qputenv("TMPDIR", temp.toUtf8());

    const auto pki = updatetest::TestPki::make(work.path(), "service");
    const auto key = updatetest::SigningKey::make(work.path(), "ed25519");
    ASSERT_TRUE(pki && key);
    pki->trustOnlyThisCa();
    const auto service = updatetest::UpdateService::start(work.path(), *pki);
    ASSERT_TRUE(service);

    QByteArray package(kPackageBytes, 'q');
    ASSERT_TRUE(writeFile(work.path() + "/package", package));
    // The signature is made from the file on disk, so the package has to be written first. The
    // public half of the same key goes into the configuration below.
    const QByteArray signature = key->sign(work.path() + "/package");
    const QString channel = "0f8fad5b-d9cb-469f-a165-70867728950e";
    // The two raw strings join into one JSON line. Its uri leads to the /packages/p route set
    // below, and its packageFileName is the name the finished download is expected to have in the
    // temporary folder.
    const QByteArray answer = QString(R"({"softwares":[{"version":"2.5.0","packageFileName":"Quorvane-2.5.0.exe",)"
                                      R"("uri":"%1/packages/p","signature":"%2"}]})")
                                  .arg(service->baseAddress(), QString::fromLatin1(signature))
                                  .toUtf8();
    ASSERT_TRUE(writeFile(work.path() + "/answer", answer));
    updatetest::Route check;
    check.bodyFile = work.path() + "/answer";
    updatetest::Route download;
    download.bodyFile = work.path() + "/package";
    download.mode = "stall";
    // With 200000 bytes in all, the stall comes after 100000, so the transfer can neither finish
    // nor fail by itself before the test reports the network as gone.
    download.after = kPackageBytes / 2;
    // The channel in this path is the same value that the configuration names; a different one
    // would leave the check without its route.
    service->setRoutes({{"/api/OTA/LatestOTAByProduct/" + channel, check}, {"/packages/p", download}});

    bridgetest::SimulatedHome home;
    // All eight values go in with one arg() call, which replaces the markers in a single pass, so
    // a percent sign inside a value is not taken for another marker.
    home.writeConfig(QString("%1=\"%2\" %3=\"%4\" %5=\"%6\" %7=\"%8\"")
                         .arg(Sender::Upgrade::kServiceAddressKey, service->baseAddress(),
                              Sender::Upgrade::kOfficialChannelKey, channel, Sender::Upgrade::kApiKeyKey,
                              "00112233445566778899aabbccddeeff:QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWY=",
                              Sender::Upgrade::kSignatureKeyKey, QString::fromLatin1(key->publicKeyBase64)));
    gWindowsUpgradeTarget = work.path() + "/Quorvane.exe";
    Sender::NativeUiManager bridge;
    std::vector<std::string> results;
    std::vector<int> percentages;
    // Each outcome signal adds its name to one list. Comparing the whole list then shows both that
    // the expected signal came once and that none of the other three came with it.
    QObject::connect(&bridge, &Sender::NativeUiManager::upgradeResultFoundNewVersion,
                     [&] { results.emplace_back("FoundNewVersion"); });
    QObject::connect(&bridge, &Sender::NativeUiManager::upgradeResultServerFail,
                     [&] { results.emplace_back("ServerFail"); });
    QObject::connect(&bridge, &Sender::NativeUiManager::upgradeResultDownloadFinished,
                     [&] { results.emplace_back("DownloadFinished"); });
    QObject::connect(&bridge, &Sender::NativeUiManager::upgradeResultDownloadFail,
                     [&] { results.emplace_back("DownloadFail"); });
    QObject::connect(&bridge, &Sender::NativeUiManager::upgradeResultPercentageChanged,
                     [&](int value) { percentages.push_back(value); });

    EXPECT_EQ(bridge.getDownloadPercentage(), 0.0);
    // The call goes by name through the meta-object, so it also fails when the method is not
    // invokable from QML.
    ASSERT_TRUE(QMetaObject::invokeMethod(&bridge, "startCheckNewSWVersion"));
    ASSERT_TRUE(updatetest::spinUntil([&] { return !results.empty(); }, kResultTimeoutMs));
    EXPECT_EQ(results, std::vector<std::string>{"FoundNewVersion"});
    EXPECT_TRUE(bridge.isHaveNewVersion());

    // The package arrives halfway and stalls; the progress so far reaches QML, then the network
    // goes away and the download fails once.
    results.clear();
    bridge.startUpgradeSW();
    // Progress comes in the chunks the network delivers: wait until a quarter has arrived.
    ASSERT_TRUE(
        updatetest::spinUntil([&] { return !percentages.empty() && percentages.back() >= 25; }, kResultTimeoutMs));
    // The getter gives a fraction where the signal gives whole percent: 25 percent, or 50000
    // bytes, reads as 0.25.
    EXPECT_GE(bridge.getDownloadPercentage(), 0.25);
    EXPECT_LE(percentages.back(), 50);
    bridge.networkStatusChanged(QNetworkAccessManager::NotAccessible);
    // There is no wait before this comparison, so the failure has to be signalled within
    // networkStatusChanged() itself.
    EXPECT_EQ(results, std::vector<std::string>{"DownloadFail"});
    // A failed download reads as -1, which sets it apart from the 0 of one that has not begun.
    EXPECT_EQ(bridge.getDownloadPercentage(), -1.0);

    results.clear();
    // Old progress goes too, so the final 100 can only come from the second download.
    percentages.clear();
    download.mode = "normal";
    service->setRoutes({{"/api/OTA/LatestOTAByProduct/" + channel, check}, {"/packages/p", download}});
    // No new check is made: the version found earlier must survive the failed download for this
    // retry to work.
    bridge.startUpgradeSW();
    ASSERT_TRUE(updatetest::spinUntil([&] { return !results.empty(); }, kResultTimeoutMs));
    EXPECT_EQ(results, std::vector<std::string>{"DownloadFinished"});
    ASSERT_FALSE(percentages.empty());
    EXPECT_EQ(percentages.back(), 100);
    EXPECT_EQ(bridge.getDownloadPercentage(), 1.0);
    EXPECT_TRUE(QFile::exists(temp + "/Quorvane-2.5.0.exe"));
    EXPECT_TRUE(QFile::exists(temp + "/upgrade.bat"));
    bridge.close();
}

}  // namespace
