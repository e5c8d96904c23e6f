// The update check and installer against update_service.py: an HTTPS server on 127.0.0.1 whose
// certificate a test CA signed, which only this test trusts. The settings live in a real
// config.xml, read through the system controller over the simulated Windows layer.
#include "tests/sender/app/update/update_test_support.h"
#include "tests/support/qt_log_capture.h"

#include "sender/app/update/update_limits.h"
#include "sender/app/update/update_settings.h"
#include "sender/app/update/upgrade_batch_script.h"
#include "sender/app/update/upgrade_client.h"
#include "sender/platform/win32/win32_system_controller.h"
#include "tests/sender/platform/test_log.h"
#include "win32/backend.h"
#include "win32/simulation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace {

using Sender::UpgradeClient;
using Sender::UpgradeEnvironment;
using updatetest::Route;

constexpr char kOfficialChannel[] = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr char kDevelopChannel[] = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
constexpr char kApiKeyId[] = "00112233445566778899aabbccddeeff";
constexpr char kApiSecret[] = "QUHJYDKDF6kAEuuMPA6FEXOKB5DOAexVFSvcVcLyUOJ=";
// Five times the stall timeout below, so a stalled answer is reported by the client before the
// test gives up waiting.
constexpr int kResultTimeoutMs = 15000;
// Long enough that a loaded machine never takes a slow handshake for a stall.
constexpr std::chrono::milliseconds kTestStallTimeout{3000};
// The tests pass half or a third of this, 150000 or 100000, as the point where a route cuts off or
// stalls.
constexpr int kPackageBytes = 300000;

// The two halves are separate constants so that the log can be searched for each of them.
QByteArray apiKey() {
    return QByteArray(kApiKeyId) + ":" + kApiSecret;
}

QString checkPath(const char* channel) {
    return QString("/api/OTA/LatestOTAByProduct/") + channel;
}

// Leaves the body file empty, as serve() and serveAnswer() fill it in.
Route route(int status, const char* mode = "normal", int after = 0) {
    Route r;
    r.status = status;
    r.mode = mode;
    r.after = after;
    return r;
}

// A failed ASSERT leaves this function but not its caller, although the test is then marked as
// failed.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // The marker keeps a missing file apart from an empty one in a comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One shared service, CA and pair of signing keys for the suite; each test sets its routes.
class UpgradeClientTest : public ::testing::Test {
public:
    // The Qt application comes first because the parts after it need it. Then come the folder, the
    // certificates and keys in it, and last the service, which loads its certificate from there.
    // If a step fails, the pointers after it aren't set, which is why reset() looks at gService
    // first.
    static void SetUpTestSuite() {
        updatetest::ensureQtApplication();
        gShared = new QTemporaryDir;
        ASSERT_TRUE(gShared->isValid());
        const auto pki = updatetest::TestPki::make(gShared->path(), "service");
        // A second CA that did not sign the service's certificate. Trusting it instead makes the
        // handshake fail.
        const auto stranger = updatetest::TestPki::make(gShared->path(), "stranger");
        ASSERT_TRUE(pki && stranger);
        gPki = new updatetest::TestPki(*pki);
        gStranger = new updatetest::TestPki(*stranger);
        gPki->trustOnlyThisCa();
        for (const char* kind : {"ed25519", "p256"}) {
            const auto key = updatetest::SigningKey::make(gShared->path(), kind);
            ASSERT_TRUE(key);
            (kind == std::string("ed25519") ? gEd25519 : gP256) = new updatetest::SigningKey(*key);
        }
        // The suite's static pointer takes over ownership, and TearDownTestSuite deletes it.
        gService = updatetest::UpdateService::start(gShared->path(), *gPki).release();
        ASSERT_NE(gService, nullptr);
    }

    // The service goes first and the folder last, since the running process uses files in it.
    static void TearDownTestSuite() {
        delete gService;
        delete gEd25519;
        delete gP256;
        delete gStranger;
        delete gPki;
        delete gShared;
    }

    void SetUp() override { reset(); }

    // A fresh machine: temporary drive root, profile folder with the settings, and client.
    void reset() {
        ASSERT_NE(gService, nullptr);
        // The client was given references to the manager and the system controller, so it must go
        // before them.
        mClient.reset();
        mManager.reset();
        mSystem.reset();
        mRoot = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(mRoot->isValid());
        // This setting is global to the process, so TearDown puts it back to "/".
        compat::win32::setDriveRoot(mRoot->path().toStdString());
        mOnline = true;
        mStartSucceeds = true;
        mSpoilAnswer = false;
        mStarted.clear();
        mExitCodes.clear();
        const QString home = mRoot->path() + "/home/user";
        ASSERT_TRUE(QDir().mkpath(home + "/.quorvane"));
        mTemp = mRoot->path() + "/tmp";
        ASSERT_TRUE(QDir().mkpath(mTemp));
        // The profile folder is set before the controller is made and initialised, so that it
        // finds this test's folder and not one from an earlier round.
        mSim->setProfileFolder(home.toStdString());
        mSystem = std::make_unique<SenderSystem::Win32SystemController>(testsupport::recordLog);
        mSystem->init();
        setSetting(Sender::Upgrade::kServiceAddressKey, gService->baseAddress().toStdString());
        setSetting(Sender::Upgrade::kOfficialChannelKey, kOfficialChannel);
        setSetting(Sender::Upgrade::kDevelopChannelKey, kDevelopChannel);
        setSetting(Sender::Upgrade::kApiKeyKey, apiKey().toStdString());
        setSetting(Sender::Upgrade::kSignatureKeyKey, gEd25519->publicKeyBase64.toStdString());
        mTarget = mRoot->path() + "/Program Files/Quorvane/Quorvane.exe";
        // The service's log runs through the whole suite. Remembering its length here lets
        // newRequests() return what came after the reset.
        mRequestsBefore = gService->requests().size();
        // Comes last because the client's environment copies mTarget and mTemp.
        makeClient("v2.2.2");
    }

    void TearDown() override {
        mClient.reset();
        mManager.reset();
        mSystem.reset();
        compat::win32::setDriveRoot("/");
    }

    void setSetting(const char* key, const std::string& value) { ASSERT_TRUE(mSystem->writeConfigString(key, value)); }

    // A test that needs another version or target calls this again. It also empties the recorded
    // signals, so what an earlier client sent doesn't count.
    void makeClient(const QString& version) {
        // The old client must be gone before its network manager is replaced on the next line.
        mClient.reset();
        mManager = std::make_unique<QNetworkAccessManager>();
        UpgradeEnvironment environment;
        environment.programVersion = version;
        environment.upgradeTarget = mTarget;
        environment.temporaryFolder = mTemp;
        // The callbacks read the fixture's flags when they are called, so a test can change
        // mOnline or mStartSucceeds after the client is made.
        environment.networkOnline = [this] { return mOnline; };
        // Records the program and its arguments as one list and starts nothing.
        environment.startDetached = [this](const QString& program, const QStringList& arguments) {
            mStarted.push_back(QStringList{program} + arguments);
            return mStartSucceeds;
        };
        // The real callback would end the process. This one returns, so the test can look at the
        // exit codes afterwards.
        environment.exitProcess = [this](int code) { mExitCodes.push_back(code); };
        environment.stallTimeout = kTestStallTimeout;
        mClient = std::make_unique<UpgradeClient>(*mManager, *mSystem, environment);
        mEvents.clear();
        mPercentages.clear();
        // Makes one slot for each signal that appends the signal's short name, so mEvents shows
        // order and duplicates. Percentages go to a list of their own, as their number varies with
        // the network.
        const auto record = [this](const char* name) { return [this, name] { mEvents.emplace_back(name); }; };
        QObject::connect(mClient.get(), &UpgradeClient::upgradeResultNoInternet, record("NoInternet"));
        QObject::connect(mClient.get(), &UpgradeClient::upgradeResultFoundNewVersion, record("FoundNewVersion"));
        QObject::connect(mClient.get(), &UpgradeClient::upgradeResultServerFail, record("ServerFail"));
        QObject::connect(mClient.get(), &UpgradeClient::upgradeResultDownloadFinished, record("DownloadFinished"));
        QObject::connect(mClient.get(), &UpgradeClient::upgradeResultDownloadFail, record("DownloadFail"));
        QObject::connect(mClient.get(), &UpgradeClient::upgradeResultPercentageChanged,
                         [this](int value) { mPercentages.push_back(value); });
    }

    // A package of the given size in the shared folder, and its signature by `key`.
    QByteArray makePackage(const QString& name, int size, const updatetest::SigningKey& key) {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i) {
            // Adding i / 7 keeps the bytes from repeating every 256, so a lost or swapped block
            // shows up in the comparison. For example, byte 7 is (917 + 1) & 0xff = 150.
            bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
        }
        const QString path = gShared->path() + "/served-" + name;
        writeFile(path, bytes);
        // Holds the package made last, so a test with several must make the one it downloads at
        // the end.
        mServedPackage = bytes;
        return key.sign(path);
    }

    // Serves the answer from `softwares` on the official channel and the package at its route.
    void serve(const QJsonArray& softwares, const QString& packageName, Route package = {}) {
        // Must come first: it resets the routes to the two check paths, and the package's route is
        // then added to them.
        serveAnswer(QJsonDocument(QJsonObject{{"softwares", softwares}}).toJson());
        package.bodyFile = gShared->path() + "/served-" + packageName;
        routes.push_back({"/packages/" + packageName, package});
        gService->setRoutes(routes);
    }

    void serveAnswer(const QByteArray& answer, Route route = {}) {
        writeFile(gShared->path() + "/answer.json", answer);
        route.bodyFile = gShared->path() + "/answer.json";
        // Both channels get the same answer, so a test learns from the recorded path which one was
        // asked.
        routes = {{checkPath(kOfficialChannel), route}, {checkPath(kDevelopChannel), route}};
        gService->setRoutes(routes);
    }

    QJsonObject software(const QString& version, const QString& name, const QByteArray& signature) const {
        return QJsonObject{{"version", version},
                           {"packageFileName", name},
                           {"uri", gService->baseAddress() + "/packages/" + name},
                           {"signature", QString::fromLatin1(signature)}};
    }

    // Waits for `count` results; with none expected, only lets what is queued run.
    bool waitForEvents(std::size_t count) {
        // Reaching the count ends the wait, but the extra 50 ms below give a second, unwanted
        // signal the time to arrive. Comparing mEvents with the full expected list then catches
        // it.
        const bool arrived =
            count == 0 || updatetest::spinUntil([&] { return mEvents.size() >= count; }, kResultTimeoutMs);
        // Whatever the same replies still deliver (their end after an error, deleted objects).
        updatetest::spinUntil([] { return false; }, 50);
        return arrived;
    }

    std::vector<QJsonObject> newRequests() const {
        const auto all = gService->requests();
        return std::vector<QJsonObject>(all.begin() + static_cast<long>(mRequestsBefore), all.end());
    }

    // Runs a check that must succeed and forgets its signal, so the next waitForEvents() counts
    // from zero. FoundNewVersion says that an answer was taken in; whether it is newer is left to
    // isHaveNewVersion().
    void checkAndExpectNewVersion() {
        mClient->startCheckNewSWVersion();
        ASSERT_TRUE(waitForEvents(1));
        ASSERT_EQ(mEvents, std::vector<std::string>{"FoundNewVersion"});
        mEvents.clear();
    }

    static QTemporaryDir* gShared;
    static updatetest::TestPki* gPki;
    static updatetest::TestPki* gStranger;
    static updatetest::SigningKey* gEd25519;
    static updatetest::SigningKey* gP256;
    static updatetest::UpdateService* gService;

    // Declared first and so destroyed last, after the controller and client that work on top of
    // the simulation.
    compat::win32::sim::Scope mSim;
    std::unique_ptr<QTemporaryDir> mRoot;
    QString mTemp;
    QString mTarget;
    std::unique_ptr<SenderSystem::Win32SystemController> mSystem;
    std::unique_ptr<QNetworkAccessManager> mManager;
    std::unique_ptr<UpgradeClient> mClient;
    // reset() doesn't touch these, so the service goes on giving the previous case's answer until
    // a test serves its own.
    std::vector<std::pair<QString, Route>> routes;
    std::size_t mRequestsBefore = 0;
    QByteArray mServedPackage;
    bool mOnline = true;
    bool mStartSucceeds = true;
    // Read by the table of download failures, which then overwrites the saved answer between check
    // and download.
    bool mSpoilAnswer = false;
    std::vector<std::string> mEvents;
    std::vector<int> mPercentages;
    std::vector<QStringList> mStarted;
    std::vector<int> mExitCodes;
};

QTemporaryDir* UpgradeClientTest::gShared = nullptr;
updatetest::TestPki* UpgradeClientTest::gPki = nullptr;
updatetest::TestPki* UpgradeClientTest::gStranger = nullptr;
updatetest::SigningKey* UpgradeClientTest::gEd25519 = nullptr;
updatetest::SigningKey* UpgradeClientTest::gP256 = nullptr;
updatetest::UpdateService* UpgradeClientTest::gService = nullptr;

TEST_F(UpgradeClientTest, CheckAsksTheOfficialChannelWithTheKeyInItsHeaderOnlyAndTheLastEntryDecides) {
    // The entries differ in version so that the result shows which one counted: 2.4.0, the last.
    serveAnswer(R"({"softwares":[{"version":"2.3.0"},{"version":"2.4.0","packageFileName":"b.exe"}]})");
    testsupport::QtLogCapture log;
    checkAndExpectNewVersion();

    const auto requests = newRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["path"].toString(), checkPath(kOfficialChannel));
    QStringList accept;
    QStringList authorization;
    // Header names don't depend on case, so they are lowered first. Values are collected in lists
    // so that a header sent twice fails the comparison.
    for (const QJsonValue& header : requests[0]["headers"].toArray()) {
        const QString name = header.toArray()[0].toString().toLower();
        if (name == "accept") {
            accept << header.toArray()[1].toString();
        } else if (name == "authorization") {
            authorization << header.toArray()[1].toString();
        }
    }
    EXPECT_EQ(accept, QStringList{"text/plain"});
    // The space at the end is part of the expected value.
    EXPECT_EQ(authorization, QStringList{"JVQ-API-KEY " + QString::fromLatin1(apiKey()) + " "});

    EXPECT_EQ(mClient->newVersion(), "2.4.0");
    EXPECT_TRUE(mClient->isHaveNewVersion());
    // The answer is kept in this file, and startUpgradeSW() reads it again for the package's name,
    // address and signature.
    EXPECT_TRUE(QFile::exists(mTemp + "/Upgrade.xml"));
    EXPECT_TRUE(log.contains("mNewVersion"));
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(kApiKeyId), std::string::npos) << line;
        EXPECT_EQ(line.find(kApiSecret), std::string::npos) << line;
    }
}

// The J in the version selects the develop channel as well as the comparison, here 8 against 7.
TEST_F(UpgradeClientTest, DevelopBuildAsksTheDevelopChannelAndComparesFirstNumbers) {
    makeClient("J7");
    serveAnswer(R"({"softwares":[{"version":"J8"}]})");
    checkAndExpectNewVersion();
    const auto requests = newRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["path"].toString(), checkPath(kDevelopChannel));
    EXPECT_TRUE(mClient->isHaveNewVersion());
}

TEST_F(UpgradeClientTest, DebugMarkerOffersAnUpgradeWhateverTheVersions) {
    serveAnswer(R"({"softwares":[{"version":"1.0.0"}]})");
    checkAndExpectNewVersion();
    // 1.0.0 counts as 100000 against 202002 for v2.2.2, so without the marker there is no upgrade.
    EXPECT_FALSE(mClient->isHaveNewVersion());
    // The marker is made after the check, so isHaveNewVersion() must look for it at each call. An
    // empty file is enough.
    writeFile(mRoot->path() + "/harvelo-debug.txt", "");
    EXPECT_TRUE(mClient->isHaveNewVersion());
}

TEST_F(UpgradeClientTest, EveryFailureOfTheCheckEndsInItsSignal) {
    struct Case {
        const char* name;
        std::function<void(UpgradeClientTest&)> setUp;
        std::vector<std::string> events;
        // Requests that reached the service. Zero shows that the client stopped before sending, or
        // that the handshake failed.
        std::size_t requests;
        const char* logged;
    };
    // Three groups meet here: conditions refused before sending, answers that fail on the way, and
    // answers that arrive but can't be used. The first two mostly end in NoInternet or ServerFail,
    // the last in DownloadFail.
    const Case cases[] = {
        {"offline", [](UpgradeClientTest& t) { t.mOnline = false; }, {"NoInternet"}, 0, nullptr},
        {"no program version", [](UpgradeClientTest& t) { t.makeClient(""); }, {"NoInternet"}, 0, nullptr},
        {"server error",
         [](UpgradeClientTest& t) { t.serveAnswer("{}", route(500)); },
         {"ServerFail"},
         1,
         "Error String : "},
        {"key refused",
         [](UpgradeClientTest& t) { t.serveAnswer("{}", route(401)); },
         {"ServerFail"},
         1,
         "Error String : "},
        {"not JSON", [](UpgradeClientTest& t) { t.serveAnswer("<xml/>"); }, {"DownloadFail"}, 1, "parsing error"},
        {"softwares not an array",
         [](UpgradeClientTest& t) { t.serveAnswer(R"({"softwares":{"version":"9"}})"); },
         {"DownloadFail"},
         1,
         "parsing error"},
        {"answer stalls",
         [](UpgradeClientTest& t) { t.serveAnswer(R"({"softwares":[]})", route(200, "stall", 5)); },
         {"ServerFail"},
         1,
         "no data from the server"},
        {"no API key set",
         [](UpgradeClientTest& t) { t.setSetting(Sender::Upgrade::kApiKeyKey, ""); },
         {"ServerFail"},
         0,
         "update_api_key"},
        {"plain HTTP address",
         [](UpgradeClientTest& t) { t.setSetting(Sender::Upgrade::kServiceAddressKey, "http://127.0.0.1:9"); },
         {"ServerFail"},
         0,
         "update_service_address"},
        {"server the test CA did not sign",
         [](UpgradeClientTest& t) {
             t.serveAnswer("{}");
             // The service keeps its certificate while the client now trusts the other CA. The
             // handshake fails before an HTTP request is sent, hence the count of 0.
             gStranger->trustOnlyThisCa();
         },
         {"ServerFail"},
         0,
         "Error String : "},
        {"answer file cannot be made",
         [](UpgradeClientTest& t) {
             t.serveAnswer("{}");
             // A folder in the place of the answer file can't be opened for writing. In this case
             // the client sends neither a request nor a signal, and the log is the only trace.
             ASSERT_TRUE(QDir(t.mTemp).mkdir("Upgrade.xml"));
         },
         {},
         0,
         "open file failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // Capturing starts after reset(), so messages from building the machine can't satisfy the
        // search, and before setUp, which may itself make a new client.
        testsupport::QtLogCapture log;
        c.setUp(*this);
        mClient->startCheckNewSWVersion();
        // With no event expected this returns after the short extra wait. Its result isn't checked
        // because the comparison of mEvents below covers a timeout.
        waitForEvents(c.events.size());
        // Undoes the case that trusts the other CA, as the setting would carry over to the
        // following cases.
        gPki->trustOnlyThisCa();
        EXPECT_EQ(mEvents, c.events);
        EXPECT_EQ(newRequests().size(), c.requests);
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.contains(c.logged));
        }
    }
}

// Both checks run on the same client, so a failed one must leave nothing behind that blocks or
// colours the next. The percentage of -1 marks the failure.
TEST_F(UpgradeClientTest, FailedCheckFollowedByASecondCheckReportsTheSecondAnswer) {
    serveAnswer("{}", route(503));
    mClient->startCheckNewSWVersion();
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(mEvents, std::vector<std::string>{"ServerFail"});
    EXPECT_EQ(mClient->getDownloadPercentage(), -1);
    mEvents.clear();
    serveAnswer(R"({"softwares":[{"version":"2.3.0"}]})");
    checkAndExpectNewVersion();
    EXPECT_EQ(mClient->newVersion(), "2.3.0");
}

TEST_F(UpgradeClientTest, AnswerWithoutSoftwaresKeepsTheVersionItHad) {
    serveAnswer(R"({"softwares":[{"version":"2.3.0"}]})");
    checkAndExpectNewVersion();
    // An object without the array still ends in FoundNewVersion, but the version from the first
    // answer has to stay.
    serveAnswer(R"({"status":"none"})");
    checkAndExpectNewVersion();
    EXPECT_EQ(mClient->newVersion(), "2.3.0");
}

// Deriving from the fixture gives this suite its own run of SetUpTestSuite, with a new service,
// certificates and keys.
class UpgradeDownloadTest : public UpgradeClientTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UpgradeDownloadTest, VerifiedPackageGetsItsScriptAndRelaunchStartsItAndEndsTheProcess) {
    const updatetest::SigningKey& key = GetParam() == std::string("p256") ? *gP256 : *gEd25519;
    // The client already exists at this point, so it has to read the signature key when it needs
    // it and not when it is made.
    setSetting(Sender::Upgrade::kSignatureKeyKey, key.publicKeyBase64.toStdString());
    // The older package comes first in the answer and has no route of its own. Asking for it would
    // show in the recorded path and fail the download.
    const QByteArray decoy = makePackage("Quorvane-2.3.0.exe", 10, key);
    const QByteArray signature = makePackage("Quorvane-2.4.0.exe", kPackageBytes, key);
    serve({software("2.3.0", "Quorvane-2.3.0.exe", decoy), software("2.4.0", "Quorvane-2.4.0.exe", signature)},
          "Quorvane-2.4.0.exe");
    checkAndExpectNewVersion();

    mClient->startUpgradeSW();
    ASSERT_TRUE(waitForEvents(1));
    ASSERT_EQ(mEvents, std::vector<std::string>{"DownloadFinished"});
    const QString package = mTemp + "/Quorvane-2.4.0.exe";
    EXPECT_EQ(readFile(package), mServedPackage);
    // This is a fraction from 0 to 1, while the signal carries whole percentages up to 100.
    EXPECT_EQ(mClient->getDownloadPercentage(), 1.0);
    ASSERT_FALSE(mPercentages.empty());
    EXPECT_EQ(mPercentages.back(), 100);
    EXPECT_TRUE(std::is_sorted(mPercentages.begin(), mPercentages.end()));

    const auto requests = newRequests();
    // One request for the check and one for the package.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1]["path"].toString(), "/packages/Quorvane-2.4.0.exe");
    EXPECT_FALSE(QJsonDocument(requests[1]).toJson().contains(kApiKeyId)) << "the key goes to the service only";

    const QString script = mTemp + "/upgrade.bat";
    EXPECT_EQ(mClient->upgradeBatchPath(), script);
    // The builder's exact text is covered by its own test, so this comparison shows that the
    // client passes it the right four values. The search after it looks for the copy line without
    // the builder's help.
    EXPECT_EQ(readFile(script), Sender::Upgrade::upgradeBatchScript(QDir::toNativeSeparators(package),
                                                                    "Quorvane-2.4.0.exe", mTarget, mTemp));
    EXPECT_TRUE(
        readFile(script).contains("xcopy /y/v  \"" + package.toUtf8() + "\" \"" + mTarget.toUtf8() + "\" \r\n"));

    mClient->overwriteAndRelaunch();
    ASSERT_EQ(mStarted.size(), 1u);
    EXPECT_EQ(mStarted[0], QStringList({script, ">", mTemp + "/Upgrade.log", "2>&1"}));
    // The exit must happen once, with code 0, after the script was handed over.
    EXPECT_EQ(mExitCodes, std::vector<int>{0});
}

INSTANTIATE_TEST_SUITE_P(KeyKinds, UpgradeDownloadTest, ::testing::Values("ed25519", "p256"));

TEST_F(UpgradeClientTest, EveryFailureOfTheDownloadEndsInOneSignalAndLeavesNoPackage) {
    struct Case {
        const char* name;
        // Serves the answer and the package, or changes the machine; the package is "p.exe".
        std::function<void(UpgradeClientTest&)> setUp;
        const char* event;
        // Counts from the end of the check. Zero means that the answer was turned down before
        // anything was downloaded.
        std::size_t packageRequests;
        const char* logged;
    };
    // Builds the set-up for a case from one good entry: a null value removes a field, another
    // value replaces it. The inner lambda copies its arguments because it runs long after this
    // call has returned.
    const auto withSoftware = [](QJsonObject changes, Route package = {}) {
        return [changes, package](UpgradeClientTest& t) {
            QJsonObject entry = t.software("2.4.0", "p.exe", t.makePackage("p.exe", kPackageBytes, *gEd25519));
            for (auto it = changes.begin(); it != changes.end(); ++it) {
                if (it.value().isNull()) {
                    entry.remove(it.key());
                } else {
                    entry[it.key()] = it.value();
                }
            }
            t.serve({entry}, "p.exe", package);
        };
    };
    // The first rows fail on the contents of the answer, so no package is requested. A wrong or
    // missing signature is found after the download, so the request count is 1 and the file must
    // be gone again.
    const Case cases[] = {
        {"no package name", withSoftware({{"packageFileName", QJsonValue::Null}}), "DownloadFail", 0,
         "no packageFileName found"},
        {"name climbing out", withSoftware({{"packageFileName", "..\\Quorvane.exe"}}), "DownloadFail", 0,
         "no packageFileName found"},
        {"name with a percent sign", withSoftware({{"packageFileName", "%COMSPEC%.exe"}}), "DownloadFail", 0,
         "no packageFileName found"},
        {"name with a quote", withSoftware({{"packageFileName", "p\" & calc & \".exe"}}), "DownloadFail", 0,
         "no packageFileName found"},
        {"no uri", withSoftware({{"uri", QJsonValue::Null}}), "DownloadFail", 0, "no uri found"},
        {"answer spoilt since the check", [](UpgradeClientTest& t) { t.mSpoilAnswer = true; }, "ServerFail", 0,
         "parsing error"},
        {"package missing", withSoftware({}, route(404)), "DownloadFail", 1, " Error String : "},
        {"signature of other bytes",
         [&](UpgradeClientTest& t) {
             // The signature is genuine and made with the right key, but over other bytes. This
             // shows that it is checked against the downloaded file.
             writeFile(gShared->path() + "/other.bin", "other bytes");
             withSoftware({{"signature", QString(gEd25519->sign(gShared->path() + "/other.bin"))}})(t);
         },
         "DownloadFail", 1, "does not verify"},
        {"no signature", withSoftware({{"signature", QJsonValue::Null}}), "DownloadFail", 1, "has no signature"},
        {"no signature key set",
         [&](UpgradeClientTest& t) {
             withSoftware({})(t);
             t.setSetting(Sender::Upgrade::kSignatureKeyKey, "");
         },
         "DownloadFail", 1, "no signature key is set"},
        {"package cut short", withSoftware({}, route(200, "truncate", kPackageBytes / 2)), "DownloadFail", 1,
         "Error String : "},
        {"package stalls", withSoftware({}, route(200, "stall", kPackageBytes / 3)), "DownloadFail", 1,
         "no data from the server"},
        {"package file cannot be made",
         [&](UpgradeClientTest& t) {
             withSoftware({})(t);
             // The package's file is opened before the request goes out, so a folder in its place
             // leaves the count at 0.
             ASSERT_TRUE(QDir(t.mTemp).mkdir("p.exe"));
         },
         "DownloadFail", 0, "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // A plain answer for cases that don't serve one themselves, such as the spoilt one. The
        // others replace it in setUp.
        serveAnswer(R"({"softwares":[{"version":"2.4.0"}]})");
        testsupport::QtLogCapture log;
        c.setUp(*this);
        checkAndExpectNewVersion();
        if (mSpoilAnswer) {
            // The check has already succeeded, so the damage is met when the download reads the
            // saved answer again.
            writeFile(mTemp + "/Upgrade.xml", "{");
        }
        const std::size_t before = gService->requests().size();
        mClient->startUpgradeSW();
        ASSERT_TRUE(waitForEvents(1));
        EXPECT_EQ(mEvents, std::vector<std::string>{c.event});
        EXPECT_EQ(gService->requests().size() - before, c.packageRequests);
        // The percentage turns negative exactly in the cases where a package request was made: a
        // 404 gives a negative value, a missing uri does not.
        EXPECT_EQ(mClient->getDownloadPercentage() < 0, c.packageRequests > 0);
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        // One case puts a folder under this name, so the test asks for a regular file and not for
        // mere existence.
        EXPECT_FALSE(QFileInfo(mTemp + "/p.exe").isFile());
        EXPECT_TRUE(mClient->upgradeBatchPath().isEmpty());
        EXPECT_FALSE(QFile::exists(mTemp + "/upgrade.bat"));
    }
}

TEST_F(UpgradeClientTest, NetworkLostDuringADownloadFailsItOnce) {
    const QByteArray signature = makePackage("p.exe", kPackageBytes, *gEd25519);
    // The package stops halfway, which keeps the download open while the network signals are sent.
    serve({software("2.4.0", "p.exe", signature)}, "p.exe", route(200, "stall", kPackageBytes / 2));
    checkAndExpectNewVersion();
    mClient->networkStatusChanged(QNetworkAccessManager::NotAccessible);
    EXPECT_TRUE(mEvents.empty()) << "no download has begun";

    mClient->startUpgradeSW();
    // Progress above 0 proves that the download is running, so the signals below meet a live
    // reply.
    ASSERT_TRUE(
        updatetest::spinUntil([&] { return !mPercentages.empty() && mPercentages.back() > 0; }, kResultTimeoutMs));
    mClient->networkStatusChanged(QNetworkAccessManager::Accessible);
    EXPECT_TRUE(mEvents.empty());
    mClient->networkStatusChanged(QNetworkAccessManager::NotAccessible);
    // The second loss repeats the first and must not bring a second DownloadFail. Coming back
    // online, above, must bring none at all.
    mClient->networkStatusChanged(QNetworkAccessManager::NotAccessible);
    waitForEvents(1);
    EXPECT_EQ(mEvents, std::vector<std::string>{"DownloadFail"});
    EXPECT_FALSE(QFile::exists(mTemp + "/p.exe"));
}

TEST_F(UpgradeClientTest, PackageWithoutAnnouncedSizeCompletes) {
    const QByteArray signature = makePackage("p.exe", kPackageBytes, *gEd25519);
    // Without a length there is no total to divide by, so unknown progress must not come out as a
    // negative percentage. The end of the reply still sets the fraction to 1.
    serve({software("2.4.0", "p.exe", signature)}, "p.exe", route(200, "no_length"));
    checkAndExpectNewVersion();
    mClient->startUpgradeSW();
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(mEvents, std::vector<std::string>{"DownloadFinished"});
    EXPECT_EQ(mClient->getDownloadPercentage(), 1.0);
    for (const int percent : mPercentages) {
        EXPECT_GE(percent, 0);
    }
}

TEST_F(UpgradeClientTest, TargetThatIsNotTheProgramGetsNoScriptAndNothingStarts) {
    mTarget = "/usr/bin/bash";
    // The target is copied when the client is made, so changing mTarget needs a new client.
    makeClient("v2.2.2");
    const QByteArray signature = makePackage("p.exe", 1000, *gEd25519);
    serve({software("2.4.0", "p.exe", signature)}, "p.exe");
    testsupport::QtLogCapture log;
    checkAndExpectNewVersion();
    mClient->startUpgradeSW();
    ASSERT_TRUE(waitForEvents(1));
    // The download itself is fine and is reported as such. Without a script,
    // overwriteAndRelaunch() must neither start anything nor end the process.
    EXPECT_EQ(mEvents, std::vector<std::string>{"DownloadFinished"});
    EXPECT_TRUE(log.contains("no portable file path"));
    EXPECT_FALSE(QFile::exists(mTemp + "/upgrade.bat"));
    mClient->overwriteAndRelaunch();
    EXPECT_TRUE(mStarted.empty());
    EXPECT_TRUE(mExitCodes.empty());
}

TEST_F(UpgradeClientTest, ScriptThatCannotBeWrittenLeavesNothingToStart) {
    const QByteArray signature = makePackage("p.exe", 1000, *gEd25519);
    serve({software("2.4.0", "p.exe", signature)}, "p.exe");
    // A folder under the script's name makes writing it fail. The path must then stay empty, since
    // overwriteAndRelaunch() would otherwise start something that isn't there.
    ASSERT_TRUE(QDir(mTemp).mkdir("upgrade.bat"));
    testsupport::QtLogCapture log;
    checkAndExpectNewVersion();
    mClient->startUpgradeSW();
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(mEvents, std::vector<std::string>{"DownloadFinished"});
    EXPECT_TRUE(log.contains("write batch file failed"));
    EXPECT_TRUE(mClient->upgradeBatchPath().isEmpty());
    mClient->overwriteAndRelaunch();
    EXPECT_TRUE(mStarted.empty());
    EXPECT_TRUE(mExitCodes.empty());
}

TEST_F(UpgradeClientTest, RelaunchWritesToTheNextFreeLogAndReportsAScriptThatDoesNotStart) {
    const QByteArray signature = makePackage("p.exe", 1000, *gEd25519);
    serve({software("2.4.0", "p.exe", signature)}, "p.exe");
    checkAndExpectNewVersion();
    mClient->startUpgradeSW();
    ASSERT_TRUE(waitForEvents(1));
    ASSERT_EQ(mEvents, std::vector<std::string>{"DownloadFinished"});
    mEvents.clear();

    // Takes the first log name, so the arguments below must carry Upgrade_1.log.
    ASSERT_TRUE(QDir(mTemp).mkdir("Upgrade.log"));
    mStartSucceeds = false;
    mClient->overwriteAndRelaunch();
    ASSERT_EQ(mStarted.size(), 1u);
    EXPECT_EQ(mStarted[0], QStringList({mTemp + "/upgrade.bat", ">", mTemp + "/Upgrade_1.log", "2>&1"}));
    // Ending the process here would leave the user with neither the old program running nor an
    // upgrade under way, so a failed start is reported with DownloadFail instead.
    EXPECT_TRUE(mExitCodes.empty());
    EXPECT_EQ(mEvents, std::vector<std::string>{"DownloadFail"});
}

}  // namespace
