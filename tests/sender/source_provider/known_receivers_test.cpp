// Trust on first use: the remembered keys and the fingerprint of a certificate's key.
#include "sender/source_provider/known_receivers.h"
#include "sender/source_provider/public_key_fingerprint.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/sender/source_provider/fake_receiver/test_certificate.h"

namespace {

using wcpsourceprovider::KnownReceivers;
using Verdict = KnownReceivers::Verdict;

const QByteArray kKeyA(64, 'a');
const QByteArray kKeyB = QByteArray(63, 'b') + '0';

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class KnownReceiversTest : public ::testing::Test {
protected:
    QString storePath() const { return mHome.path() + "/.quorvane/known_receivers"; }
    QTemporaryDir mHome;
};

TEST_F(KnownReceiversTest, RemembersTheFirstKeyAndAcceptsOnlyThatOneLater) {
    const KnownReceivers receivers(storePath());
    EXPECT_EQ(receivers.check("192.168.1.5", kKeyA), Verdict::Learned);
    EXPECT_EQ(receivers.check("192.168.1.5", kKeyA), Verdict::Known);
    QByteArray remembered;
    EXPECT_EQ(receivers.check("192.168.1.5", kKeyB, &remembered), Verdict::Mismatch);
    EXPECT_EQ(remembered, kKeyA);
    // Another receiver is a first contact of its own.
    EXPECT_EQ(receivers.check("192.168.1.6", kKeyB), Verdict::Learned);

    const QByteArray file = readAll(storePath());
    EXPECT_TRUE(file.startsWith("# "));
    EXPECT_TRUE(file.contains("\n192.168.1.5 sha256:" + kKeyA + "\n"));
    EXPECT_TRUE(file.endsWith("192.168.1.6 sha256:" + kKeyB + "\n"));
    EXPECT_EQ(QFile(storePath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST_F(KnownReceiversTest, ForgettingAReceiverIsDeletingItsLine) {
    const KnownReceivers receivers(storePath());
    ASSERT_EQ(receivers.check("192.168.1.5", kKeyA), Verdict::Learned);
    ASSERT_EQ(receivers.check("192.168.1.6", kKeyA), Verdict::Learned);
    QByteArray file = readAll(storePath());
    file.replace("192.168.1.5 sha256:" + kKeyA + "\n", "");
    QFile rewrite(storePath());
    ASSERT_TRUE(rewrite.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rewrite.write(file);
    rewrite.close();

    EXPECT_EQ(receivers.check("192.168.1.5", kKeyB), Verdict::Learned);
    EXPECT_EQ(receivers.check("192.168.1.6", kKeyA), Verdict::Known);
}

// A line of the receiver that does not read leaves its key unknown: the receiver is refused
// rather than met again for the first time. Other lines that do not read are skipped.
TEST_F(KnownReceiversTest, ALineThatDoesNotReadRefusesItsReceiverOnly) {
    ASSERT_TRUE(QDir().mkpath(mHome.path() + "/.quorvane"));
    QFile file(storePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "# note\n\n192.168.1.5\n192.168.1.5 md5:1234\n192.168.1.5 sha256:xyz\n"
        "192.168.1.7 sha256:" +
        kKeyA + " extra\n192.168.1.8 \t sha256:" + kKeyB.toUpper());
    file.close();
    const QByteArray before = readAll(storePath());

    const KnownReceivers receivers(storePath());
    EXPECT_EQ(receivers.rememberedFingerprint("192.168.1.5"), QByteArray());
    EXPECT_EQ(receivers.rememberedFingerprint("192.168.1.7"), QByteArray());
    EXPECT_EQ(receivers.rememberedFingerprint("192.168.1.8"), kKeyB);
    for (const char* address : {"192.168.1.5", "192.168.1.7"}) {
        QString problem;
        EXPECT_EQ(receivers.check(address, kKeyA, nullptr, &problem), Verdict::Untrusted) << address;
        EXPECT_TRUE(problem.contains("line")) << problem.toStdString();
    }
    EXPECT_EQ(readAll(storePath()), before);
    EXPECT_EQ(receivers.check("192.168.1.8", kKeyB), Verdict::Known);
    // A file without a last line end gets one before the next line.
    EXPECT_EQ(receivers.check("192.168.1.6", kKeyA), Verdict::Learned);
    EXPECT_TRUE(readAll(storePath()).endsWith(kKeyB.toUpper() + "\n192.168.1.6 sha256:" + kKeyA + "\n"));
}

TEST_F(KnownReceiversTest, AFileThatCannotBeReadOrThatOthersMayChangeIsNotTrusted) {
    const KnownReceivers receivers(storePath());
    ASSERT_EQ(receivers.check("192.168.1.5", kKeyA), Verdict::Learned);
    QFile store(storePath());
    const QFileDevice::Permissions ownerOnly = store.permissions();
    ASSERT_TRUE(store.setPermissions(ownerOnly | QFileDevice::WriteOther));
    QString problem;
    EXPECT_EQ(receivers.check("192.168.1.5", kKeyA, nullptr, &problem), Verdict::Untrusted);
    EXPECT_TRUE(problem.contains("other users")) << problem.toStdString();
    EXPECT_EQ(receivers.check("192.168.1.6", kKeyA), Verdict::Untrusted);
    ASSERT_TRUE(store.setPermissions(ownerOnly));
    EXPECT_EQ(receivers.check("192.168.1.5", kKeyA), Verdict::Known);

    // A store that is there but cannot be read is no first contact either.
    const QString folderPath = mHome.path() + "/folder";
    ASSERT_TRUE(QDir().mkpath(folderPath));
    const KnownReceivers unreadable(folderPath);
    EXPECT_EQ(unreadable.check("192.168.1.5", kKeyA, nullptr, &problem), Verdict::Untrusted);
    EXPECT_TRUE(problem.contains("cannot be read")) << problem.toStdString();
}

TEST_F(KnownReceiversTest, AnAddressOrAFolderThatCannotBeWrittenIsNotRemembered) {
    const KnownReceivers receivers(storePath());
    EXPECT_EQ(receivers.check("10.0.0.1\nevil sha256:" + QString(kKeyA), kKeyB), Verdict::NotRemembered);
    EXPECT_EQ(receivers.check("", kKeyB), Verdict::NotRemembered);
    EXPECT_FALSE(QFile::exists(storePath()));

    QFile blocker(mHome.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const KnownReceivers unwritable(mHome.path() + "/file/known_receivers");
    EXPECT_EQ(unwritable.check("192.168.1.5", kKeyA), Verdict::NotRemembered);
}

TEST_F(KnownReceiversTest, TheDefaultFileLivesInTheProgramFolderOfTheHomeFolder) {
    EXPECT_EQ(KnownReceivers::defaultPath(), QDir::homePath() + "/.quorvane/known_receivers");
}

TEST(PublicKeyFingerprint, IsTheDigestOfTheKeyAsOpensslComputesIt) {
    QTemporaryDir folder;
    const auto first = fakereceiver::TestCertificate::make(folder.path(), "first");
    const auto second = fakereceiver::TestCertificate::make(folder.path(), "second");
    ASSERT_TRUE(first && second);
    const QList<QSslCertificate> firstCertificate = QSslCertificate::fromPath(first->certificatePath);
    const QList<QSslCertificate> secondCertificate = QSslCertificate::fromPath(second->certificatePath);
    ASSERT_EQ(firstCertificate.size(), 1);
    ASSERT_EQ(secondCertificate.size(), 1);
    EXPECT_EQ(wcpsourceprovider::publicKeyFingerprint(firstCertificate.front()), first->publicKeyFingerprint);
    EXPECT_EQ(wcpsourceprovider::publicKeyFingerprint(secondCertificate.front()), second->publicKeyFingerprint);
    EXPECT_NE(first->publicKeyFingerprint, second->publicKeyFingerprint);
    EXPECT_EQ(wcpsourceprovider::publicKeyFingerprint(QSslCertificate()), QByteArray());
}

}  // namespace
