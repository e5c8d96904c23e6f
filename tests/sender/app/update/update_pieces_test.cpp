// The update check's parts that need no network: versions, the service's answer, package names,
// settings, progress, the installer script and its log file, and the package signature.
#include "tests/sender/app/update/update_test_support.h"

#include "sender/app/update/download_progress.h"
#include "sender/app/update/package_signature.h"
#include "sender/app/update/update_limits.h"
#include "sender/app/update/update_reply.h"
#include "sender/app/update/update_settings.h"
#include "sender/app/update/update_version.h"
#include "sender/app/update/upgrade_batch_script.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

using namespace Sender::Upgrade;

constexpr char kOfficialChannel[] = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr char kDevelopChannel[] = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
constexpr char kApiKey[] = "00112233445566778899aabbccddeeff:QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWY=";

TEST(UpdateVersion, OfficialAndDevelopNumbersFollowTheirDigitRuns) {
    struct Case {
        const char* text;
        std::int64_t official;
        std::int64_t develop;
    };
    // The last row checks the ceiling for a run too long for the arithmetic: it counts as
    // 999999999, and the official number becomes 999999999 * 100000 + 1 * 1000 = 99999999901000
    // instead of overflowing.
    const Case cases[] = {
        {"v2.2.2", 202002, 2},   {"2.3.0", 203000, 2},
        {"3.0", 300000, 3},      {"", 0, 0},
        {"v1.2.3.4", 102003, 1}, {"J105", 10500000, 105},
        {"no digits", 0, 0},     {"99999999999999999999.1", 99999999901000, 999999999},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(officailVersionStringParser(c.text), c.official) << c.text;
        EXPECT_EQ(verificationVersionStringParser(c.text), c.develop) << c.text;
    }
}

// The program's own version text picks the comparison. With a leading v the official numbers are
// compared, with a J or j the first numbers, and a text with neither, such as 2.2.2, gets no
// upgrade offered even against 9.9.9.
TEST(UpdateVersion, NewerVersionIsJudgedByTheProgramsForm) {
    struct Case {
        const char* program;
        const char* offered;
        bool debug;
        bool newer;
    };
    // Newer means strictly greater, so equal versions give false: J7 against 7.9.9 compares 7 with
    // 7. An answer without digits counts as 0 and loses to 202002. The debug flag overrides the
    // comparison, which is how 1.0 wins over v2.2.2.
    const Case cases[] = {
        {"v2.2.2", "2.3.0", false, true},
        {"v2.2.2", "2.2.2", false, false},
        {"v2.2.2", "3.0", false, true},
        {"v2.2.2", "v2.2.1", false, false},
        {"v2.2.2", "up to date", false, false},
        {"v2.2.2", "1.0", true, true},
        {"v2.2.2J7", "3.0.0", false, true},  // develop: first numbers only, 3 against 2
        {"v2.2.2J7", "2.9.9", false, false},
        {"J7", "J8", false, true},
        {"j7", "9.0", false, true},
        {"J7", "7.9.9", false, false},
        {"2.2.2", "9.9.9", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isNewerVersion(c.program, c.offered, c.debug), c.newer) << c.program << " / " << c.offered;
    }
    EXPECT_TRUE(isDevelopVersion("v2.2.2j"));
    EXPECT_FALSE(isDevelopVersion("v2.2.2"));
}

TEST(UpdateReply, AnswersThatAreNotAnObjectWithASoftwareArrayAreRefused) {
    const char* refused[] = {
        "",
        "not json",
        "[1,2]",
        "\"text\"",
        "{\"softwares\": {}}",
        "{\"softwares\": \"x\"}",
        "{\"softwares\": [}",
        "{\"a\":\"\xff\xfe\"}",
    };
    for (const char* text : refused) {
        EXPECT_FALSE(parseUpdateReply(text)) << text;
    }
    // The outer object adds one level to the arrays, so the text is nested one deeper than the
    // limit. Its brackets balance, which leaves the depth as the reason for refusing it.
    const QByteArray deep = QByteArray("{\"softwares\":") + QByteArray(kMaxReplyNestingDepth, '[') +
                            QByteArray(kMaxReplyNestingDepth, ']') + "}";
    EXPECT_FALSE(parseUpdateReply(deep));
    const QByteArray brackets = "{\"a\":\"" + QByteArray(100, '[') + "\"}";
    EXPECT_TRUE(parseUpdateReply(brackets)) << "brackets inside a string are text";
    // The wrapper around the text takes 8 bytes, so this well-formed reply is 8 bytes over the
    // size limit.
    const QByteArray large = "{\"a\":\"" + QByteArray(kMaxReplyBytes, 'x') + "\"}";
    EXPECT_FALSE(parseUpdateReply(large));
}

// Entries with missing or wrongly typed fields stay in the list with those fields empty. Dropping
// them would shift the positions, and the client goes by the last entry.
TEST(UpdateReply, EveryEntryIsReadInOrderWithItsTextFields) {
    const auto reply = parseUpdateReply(R"({"other": 1, "softwares": [
        {"version": "2.3.0", "packageFileName": "a.exe", "uri": "https://x/a.exe", "signature": "c2ln"},
        {"version": 3, "packageFileName": ["b.exe"]},
        "plain text",
        {"version": "2.4.0", "packageFileName": "b.exe", "uri": "https://x/b.exe"}]})");
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->hasSoftwares);
    ASSERT_EQ(reply->softwares.size(), 4u);
    EXPECT_EQ(reply->softwares[0].signature, "c2ln");
    EXPECT_FALSE(reply->softwares[1].version) << "a number is no version text";
    EXPECT_FALSE(reply->softwares[1].packageFileName);
    EXPECT_FALSE(reply->softwares[2].version);
    EXPECT_EQ(reply->softwares[3].version, "2.4.0");
    EXPECT_EQ(reply->softwares[3].uri, "https://x/b.exe");
    EXPECT_FALSE(reply->softwares[3].signature);
    // The compact form is JSON text, so an entry that is a bare string keeps its quotes.
    EXPECT_EQ(reply->softwares[2].compact, "\"plain text\"");

    // An object without the array is a valid reply and not a refused one. The flag lets the caller
    // tell this case from an array that is there but empty.
    const auto without = parseUpdateReply(R"({"status":"ok"})");
    ASSERT_TRUE(without);
    EXPECT_FALSE(without->hasSoftwares);
    EXPECT_EQ(without->compact, R"({"status":"ok"})");
}

// The accepted name becomes a file in the temporary folder and a part of the batch script, so it
// must neither leave the folder nor mean anything to the command interpreter.
TEST(UpdateReply, PackageNamesArePlainFileNamesOnly) {
    // Dots are harmless unless the whole name is one or two of them, so a..b and three dots pass.
    // The length limit counts bytes and includes the limit itself.
    const std::string accepted[] = {"Quorvane-2.3.0.exe",
                                    "setup v2 (x64).exe",
                                    "a..b",
                                    "...",
                                    "über.exe",
                                    std::string(kMaxPackageFileNameBytes, 'a')};
    for (const std::string& name : accepted) {
        EXPECT_TRUE(isPlainPackageFileName(name)) << name;
    }
    // Quotes in the script don't stop the command interpreter from expanding percent signs, so
    // these are refused along with separators, drive colons, wildcards, redirections and control
    // characters. The name with the zero byte needs its explicit length of 3, as otherwise it
    // would end after the a and be a valid name.
    const std::string refused[] = {
        "",
        ".",
        "..",
        "..\\Quorvane.exe",
        "../x.exe",
        "a/b.exe",
        "C:x.exe",
        "a%b.exe",
        "%TEMP%.exe",
        "a\"b.exe",
        "a&b.exe",
        "a|b.exe",
        "a<b.exe",
        "a>b.exe",
        "a^b.exe",
        "*.exe",
        "a?.exe",
        "a\nb.exe",
        "a\rb.exe",
        "a\tb.exe",
        std::string("a\0b", 3),
        "a\x7f.exe",
        std::string(kMaxPackageFileNameBytes + 1, 'a'),
    };
    for (const std::string& name : refused) {
        EXPECT_FALSE(isPlainPackageFileName(name)) << name;
    }
}

// One good set of settings gives both addresses, then each case spoils a single value. The result
// must be an empty address with the name of the setting at fault in problem.
TEST(UpdateSettings, TheCheckAddressNeedsHttpsAWellFormedChannelAndKey) {
    UpdateSettings good;
    // The closing slash is there on purpose: the expected addresses have a single slash before
    // api, so joining must not double it.
    good.serviceAddress = "https://updates.example.test:8443/";
    good.officialChannel = kOfficialChannel;
    good.developChannel = kDevelopChannel;
    good.apiKey = kApiKey;
    QString problem;
    EXPECT_EQ(updateCheckUrl(good, false, problem).toString(),
              QString("https://updates.example.test:8443/api/OTA/LatestOTAByProduct/") + kOfficialChannel);
    EXPECT_EQ(updateCheckUrl(good, true, problem).toString(),
              QString("https://updates.example.test:8443/api/OTA/LatestOTAByProduct/") + kDevelopChannel);

    struct Case {
        const char* name;
        std::function<void(UpdateSettings&)> change;
        const char* problemKey;
    };
    // The channel with a path has 36 characters, the length of a well-formed channel, so a check
    // of the length alone would let it through. The line break goes in at index 40, behind the
    // colon at index 32, which shows that the second half of the key is checked too.
    const Case cases[] = {
        {"no address", [](UpdateSettings& s) { s.serviceAddress.clear(); }, kServiceAddressKey},
        {"plain HTTP", [](UpdateSettings& s) { s.serviceAddress = "http://updates.example.test"; }, kServiceAddressKey},
        {"no scheme", [](UpdateSettings& s) { s.serviceAddress = "updates.example.test"; }, kServiceAddressKey},
        {"no channel", [](UpdateSettings& s) { s.officialChannel.clear(); }, kOfficialChannelKey},
        {"channel with a path", [](UpdateSettings& s) { s.officialChannel = "../../admin?x=0f8fad5b-d9cb-469f-a16"; },
         kOfficialChannelKey},
        {"no key", [](UpdateSettings& s) { s.apiKey.clear(); }, kApiKeyKey},
        {"key with a line break", [](UpdateSettings& s) { s.apiKey.replace(40, 1, "\r\nX-Injected: 1"); }, kApiKeyKey},
        {"key too short", [](UpdateSettings& s) { s.apiKey.chop(1); }, kApiKeyKey},
    };
    for (const Case& c : cases) {
        UpdateSettings settings = good;
        c.change(settings);
        // Without this a name left by the case before could satisfy the comparison below.
        problem.clear();
        EXPECT_TRUE(updateCheckUrl(settings, false, problem).isEmpty()) << c.name;
        EXPECT_EQ(problem, c.problemKey) << c.name;
        // The text names the setting but must not carry its value. The 32 characters looked for
        // are the part of the key before the colon.
        EXPECT_FALSE(problem.contains(QString::fromLatin1(kApiKey).left(32))) << c.name;
    }
}

TEST(DownloadProgress, PercentagesAreTruncatedWholeNumbers) {
    struct Case {
        std::int64_t received;
        std::int64_t total;
        std::optional<int> percent;
    };
    // 29 of 100 must give 29, where floating point would compute 28.999999999999996 and truncate
    // it to 28. A total of -1 is Qt's sign for an unknown size, and like 0 it gives no percentage.
    // More bytes than announced stay at 100, and one byte short of the largest package still shows
    // 99.
    const Case cases[] = {
        {999, 1000, 99},   {29, 100, 29},          {0, 1000, 0},          {1000, 1000, 100},
        {1200, 1000, 100}, {10, -1, std::nullopt}, {10, 0, std::nullopt}, {kMaxPackageBytes - 1, kMaxPackageBytes, 99}};
    for (const Case& c : cases) {
        EXPECT_EQ(downloadPercent(c.received, c.total), c.percent) << c.received << "/" << c.total;
    }
}

// The script text is fixed byte for byte, because the command interpreter depends on its line
// ends, quotes and block layout.
TEST(UpgradeBatchScript, IsWrittenLineByLineWithCrLf) {
    const QByteArray script = upgradeBatchScript("C:\\Temp\\Quorvane-2.3.0 ü.exe", "Quorvane-2.3.0 ü.exe",
                                                 "C:\\Program Files\\Quorvane\\Quorvane.exe", "C:/Temp");
    // The script switches to code page 65001, which is UTF-8, so the name must be written as UTF-8
    // bytes. The interpreter expands %counter% when it reads the whole block, before the addition
    // runs: the first failed copy still sees 0, and the eleventh sees 10 and leaves the loop. The
    // package is deleted and the program started in the branch for a successful copy.
    const QByteArray expected =
        "@ECHO ON\r\n"
        "chcp 65001\r\n"
        "set counter=0\r\n"
        "set threshold=10\r\n"
        ":loop\r\n"
        "xcopy /y/v  \"C:\\Temp\\Quorvane-2.3.0 \xc3\xbc.exe\" \"C:\\Program Files\\Quorvane\\Quorvane.exe\" \r\n"
        "IF %ERRORLEVEL% NEQ 0 (\r\n"
        " set /a counter += 1\r\n"
        " echo %counter%\r\n"
        " IF %counter% GEQ %threshold% goto :finish\r\n"
        " waitfor XXX /t 1\r\n"
        " goto :loop\r\n"
        ") ELSE (\r\n"
        "cd C:/Temp\r\n"
        "del \"Quorvane-2.3.0 \xc3\xbc.exe\"\r\n"
        "waitfor XXX /t 1\r\n"
        "call \"C:\\Program Files\\Quorvane\\Quorvane.exe\" \r\n"
        ")\r\n"
        ":finish\r\n"
        "ECHO finish\r\n";
    // Compared as std::string, which GoogleTest prints as readable text when the two differ.
    EXPECT_EQ(script.toStdString(), expected.toStdString());
}

// The part after the last slash or backslash decides, compared without regard to case. A folder
// with the right name or an extra ending such as .bak is not enough, and the empty text must be
// handled too.
TEST(UpgradeBatchScript, OnlyAnExecutableNamedQuorvaneIsATarget) {
    struct Case {
        const char* target;
        bool accepted;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Quorvane\\Quorvane.exe", true},
        {"C:\\x\\QUORVANE.EXE", true},
        {"/opt/quorvane/Quorvane.exe", true},
        {"Quorvane.exe", true},
        {"", false},
        {"Q", false},
        {"C:\\Windows\\explorer.exe", false},
        {"/usr/bin/bash", false},
        {"C:\\x\\Quorvane.exe.bak", false},
        {"C:\\Quorvane.exe\\other.exe", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isUpgradeTarget(c.target), c.accepted) << c.target;
    }
}

// A folder is put in the place of one log name after another, so each call has to move on to the
// next name. With the plain name and numbers 1 to kMaxUpgradeLogNames taken, the result is an
// empty string.
TEST(UpgradeBatchScript, LogFileFallsBackToNumberedNamesAndGivesUp) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(chooseUpgradeLogFile(folder.path()), folder.path() + "/Upgrade.log");
    // A folder in the file's place cannot be opened, whoever the test runs as.
    QFile::remove(folder.path() + "/Upgrade.log");
    ASSERT_TRUE(QDir(folder.path()).mkdir("Upgrade.log"));
    EXPECT_EQ(chooseUpgradeLogFile(folder.path()), folder.path() + "/Upgrade_1.log");
    for (int n = 1; n <= kMaxUpgradeLogNames; ++n) {
        // The call before may have left a file under this name, and mkdir would fail over it.
        QFile::remove(folder.path() + QString("/Upgrade_%1.log").arg(n));
        ASSERT_TRUE(QDir(folder.path()).mkdir(QString("Upgrade_%1.log").arg(n)));
    }
    EXPECT_EQ(chooseUpgradeLogFile(folder.path()), QString());
    // The redirection travels as three separate arguments behind the script, the last of which
    // sends error output to the same log.
    EXPECT_EQ(upgradeScriptArguments("/t/Upgrade.log"), QStringList({">", "/t/Upgrade.log", "2>&1"}));
}

// Gives each test a folder of its own with a package, a key of the kind named by the parameter and
// the package's valid signature. A fatal failure in SetUp keeps the test body from running on
// half-made data.
class PackageSignatureTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(mFolder.isValid());
        mPackage = mFolder.path() + "/Quorvane-2.3.0.exe";
        QFile file(mPackage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'p') + "MZ end");
        file.close();
        const auto key = updatetest::SigningKey::make(mFolder.path(), GetParam());
        ASSERT_TRUE(key);
        mKey = *key;
        mSignature = mKey.sign(mPackage);
        ASSERT_FALSE(mSignature.isEmpty());
    }

    QTemporaryDir mFolder;
    QString mPackage;
    updatetest::SigningKey mKey;
    QByteArray mSignature;
};

TEST_P(PackageSignatureTest, OnlyTheUntouchedPackageWithItsSignatureAndKeyVerifies) {
    EXPECT_TRUE(verifyPackageSignature(mPackage, mSignature, mKey.publicKeyBase64).verified);

    // The key file's name depends on the kind alone, so a second key of the same kind in the first
    // folder would overwrite the first one.
    ASSERT_TRUE(QDir(mFolder.path()).mkdir("other"));
    const auto otherKey = updatetest::SigningKey::make(mFolder.path() + "/other", GetParam());
    ASSERT_TRUE(otherKey);
    QByteArray flipped = QByteArray::fromBase64(mSignature);
    // One flipped bit keeps length and encoding intact, so the refusal has to come from the
    // verification. In a P-256 signature of the usual 70 to 72 bytes the middle lies inside the
    // first number and not in the DER framing around it.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x01);
    struct Case {
        const char* name;
        QByteArray signature;
        QByteArray key;
        const char* failure;
    };
    // Each row breaks one input and names the text expected for it, so a check that refuses
    // everything for the same reason fails here.
    const Case cases[] = {
        {"no key", mSignature, {}, "no signature key is set"},
        {"key not Base64", mSignature, "not base64!", "not Base64"},
        {"key not a key", mSignature, QByteArray("garbage").toBase64(), "not a public key"},
        {"another key", mSignature, otherKey->publicKeyBase64, "does not verify"},
        {"no signature", {}, mKey.publicKeyBase64, "has no signature"},
        {"signature not Base64", "***", mKey.publicKeyBase64, "not Base64"},
        {"altered signature", flipped.toBase64(), mKey.publicKeyBase64, "does not verify"},
    };
    for (const Case& c : cases) {
        const SignatureCheck check = verifyPackageSignature(mPackage, c.signature, c.key);
        EXPECT_FALSE(check.verified) << c.name;
        EXPECT_TRUE(check.failure.contains(c.failure)) << c.name << ": " << check.failure.toStdString();
    }

    // This changes the package on disk, so it has to come after the cases that need it untouched.
    QFile file(mPackage);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("x");
    file.close();
    EXPECT_FALSE(verifyPackageSignature(mPackage, mSignature, mKey.publicKeyBase64).verified) << "a changed package";
    EXPECT_FALSE(verifyPackageSignature(mFolder.path() + "/missing.exe", mSignature, mKey.publicKeyBase64).verified);
}

INSTANTIATE_TEST_SUITE_P(KeyKinds, PackageSignatureTest, ::testing::Values("ed25519", "p256"));

// The RSA key and signature belong together and would verify. The refusal must therefore come from
// the kind of key, as the expected text says.
TEST(PackageSignature, KeysOfOtherKindsAreRefused) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString rsaKey = folder.path() + "/rsa.key";
    ASSERT_TRUE(updatetest::runTool(
        "openssl", {"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", rsaKey}));
    const auto der = updatetest::runTool("openssl", {"pkey", "-in", rsaKey, "-pubout", "-outform", "DER"});
    ASSERT_TRUE(der);
    const QString package = folder.path() + "/p.exe";
    QFile file(package);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("package");
    file.close();
    const auto signature = updatetest::runTool("openssl", {"dgst", "-sha256", "-sign", rsaKey, package});
    ASSERT_TRUE(signature);
    const SignatureCheck check = verifyPackageSignature(package, signature->toBase64(), der->toBase64());
    EXPECT_FALSE(check.verified);
    EXPECT_TRUE(check.failure.contains("neither Ed25519 nor ECDSA P-256"));
}

}  // namespace
