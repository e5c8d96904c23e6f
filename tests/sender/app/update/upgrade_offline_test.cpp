// The update check's own view of the network: in a network namespace that has nothing but
// loopback, the system reports no active network and the check ends in upgradeResultNoInternet
// without a request.
#include "tests/sender/app/update/update_test_support.h"
#include "tests/support/network_namespace.h"

#include "sender/app/update/update_limits.h"
#include "sender/app/update/upgrade_client.h"
#include "sender/platform/system_controller.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QNetworkAccessManager>

#include <map>
#include <string>

namespace {

// Settings in memory; a request would find a service that is not there.
class SettingsOnly : public SenderSystem::SystemController {
public:
    void init() override {}
    void deinit() override {}
    std::string readConfig(const std::string& key) override { return mSettings[key]; }
    bool writeConfigString(const std::string& key, const std::string& value) override {
        mSettings[key] = value;
        return true;
    }
    std::string getHomeDirectory() override { return {}; }
    bool isDebugMode() override { return false; }

private:
    std::map<std::string, std::string> mSettings;
};

TEST(UpgradeOffline, OnlyLoopbackMeansNoInternetAndNoRequest) {
    // Before Qt starts any thread: a namespace can only be entered by a single-threaded process.
    const std::string error = testsupport::enterPrivateNetworkNamespace(false);
    if (!error.empty()) {
        GTEST_SKIP() << "no network namespace of the test's own: " << error;
    }
    updatetest::ensureQtApplication();
    const Sender::UpgradeEnvironment environment = Sender::UpgradeEnvironment::system("v2.2.2", "");
    EXPECT_EQ(environment.temporaryFolder, QDir::tempPath());
    EXPECT_EQ(environment.stallTimeout, Sender::Upgrade::kStallTimeout);
    EXPECT_FALSE(environment.networkOnline());

    SettingsOnly settings;
    settings.writeConfigString("update_service_address", "https://127.0.0.1:9");
    QNetworkAccessManager manager;
    Sender::UpgradeClient client(manager, settings, environment);
    int noInternet = 0;
    int other = 0;
    QObject::connect(&client, &Sender::UpgradeClient::upgradeResultNoInternet, [&] { ++noInternet; });
    QObject::connect(&client, &Sender::UpgradeClient::upgradeResultServerFail, [&] { ++other; });
    client.startCheckNewSWVersion();
    EXPECT_EQ(noInternet, 1);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(client.newVersion(), "v2.2.2");
}

}  // namespace
