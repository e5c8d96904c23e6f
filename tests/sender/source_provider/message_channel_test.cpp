// The message channel on a live secure WebSocket: frames both ways, and the receiver's key
// trusted on first use. The fake receiver listens on a free port of 127.0.0.1.
#include "sender/source_provider/wcp_message_channel.h"
#include "sender/source_provider/wcp_platform.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "library/collaboration_protocol/protocol.h"
#include "library/collaboration_protocol/state_machine.h"
#include "tests/sender/source_provider/fake_receiver/fake_receiver.h"
#include "tests/sender/source_provider/support/qt_test_application.h"
#include "tests/support/qt_log_capture.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;
using fakereceiver::FakeReceiver;
using fakereceiver::TestCertificate;
using wcpsourceprovider::KnownReceivers;
using wcpsourceprovider::WCPMessageChannel;

class MessageChannelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sourceprovidertest::ensureQtApplication(); }

    void SetUp() override {
        ASSERT_TRUE(mFolder.isValid());
        mCertificate = TestCertificate::make(mFolder.path(), "receiver");
        ASSERT_TRUE(mCertificate);
        mReceiver = std::make_unique<FakeReceiver>(*mCertificate);
        // The tests send the receiver's keep-alives themselves.
        mReceiver->setAnswerFirstKeepAlive(false);
        ASSERT_TRUE(mReceiver->listen(0));
    }

    void TearDown() override {
        for (auto& [channel, engine] : mChannels) {
            if (engine) {
                engine->stop();
            }
            channel->stop();
            channel->detach();
            delete channel;
        }
        sourceprovidertest::spinFor(20);
    }

    // A channel on a new socket, with the engine started on it when asked.
    WCPMessageChannel* makeChannel(bool withEngine) {
        auto* channel = new WCPMessageChannel;
        mSocket = new QWebSocket(QString(), QWebSocketProtocol::Version13, nullptr);
        channel->open(mSocket);
        channel->setKnownReceivers(KnownReceivers(knownReceiversPath()));
        std::unique_ptr<wcp::Protocol> engine;
        if (withEngine) {
            engine = std::make_unique<wcp::Protocol>(&mPlatform, wcp::Protocol::RoleClient);
            engine->start(channel, 0, 10000, false);
        }
        mChannels.emplace_back(channel, std::move(engine));
        return channel;
    }

    wcp::Protocol& engine() { return *mChannels.back().second; }
    bool awaitFrames(std::size_t count) {
        return sourceprovidertest::spinUntil([&] { return mReceiver->frames().size() >= count; }, 10000);
    }
    QString knownReceiversPath() const { return mFolder.path() + "/known_receivers"; }

    QTemporaryDir mFolder;
    std::optional<TestCertificate> mCertificate;
    std::unique_ptr<FakeReceiver> mReceiver;
    wcpsourceprovider::WCPPlatform mPlatform;
    QWebSocket* mSocket = nullptr;  // owned by the last channel
    std::vector<std::pair<WCPMessageChannel*, std::unique_ptr<wcp::Protocol>>> mChannels;
};

TEST_F(MessageChannelTest, CarriesEachMessageAsOneBinaryFrame) {
    WCPMessageChannel* channel = makeChannel(true);
    ASSERT_EQ(channel->start("127.0.0.1", mReceiver->port()), 0);
    EXPECT_TRUE(channel->isChannelEnabled());

    // The engine greets an open link with its keep-alive, which ends in a NUL.
    ASSERT_TRUE(awaitFrames(1));
    const QByteArray keepAlive = mReceiver->frames()[0].bytes;
    EXPECT_TRUE(mReceiver->frames()[0].binary);
    EXPECT_EQ(keepAlive, QByteArray(fakereceiver::kKeepAlive, int(std::strlen(fakereceiver::kKeepAlive)) + 1));

    engine().connect();
    ASSERT_TRUE(sourceprovidertest::spinUntil([&] { return mReceiver->request("Basic.Connect").has_value(); }, 5000));
    const QByteArray request = mReceiver->frames()[1].bytes;
    EXPECT_TRUE(request.endsWith('}'));
    EXPECT_FALSE(request.contains('\0'));

    // A text frame is not read; the same keep-alive as a binary frame opens the login.
    mReceiver->sendText(fakereceiver::kKeepAlive);
    sourceprovidertest::spinFor(200);
    EXPECT_EQ(engine().getState(), wcp::SessionState::ConnectionInit);
    mReceiver->send(fakereceiver::kKeepAlive, true);
    EXPECT_TRUE(sourceprovidertest::spinUntil(
        [&] { return engine().getState() == wcp::SessionState::AuthenticationOpen; }, 5000));
}

TEST_F(MessageChannelTest, AStoppedChannelSendsAndReadsNothing) {
    WCPMessageChannel* channel = makeChannel(true);
    ASSERT_EQ(channel->start("127.0.0.1", mReceiver->port()), 0);
    ASSERT_TRUE(awaitFrames(1));

    testsupport::QtLogCapture log;
    channel->stop();
    channel->stop();
    EXPECT_FALSE(channel->isChannelEnabled());
    engine().connect();
    EXPECT_TRUE(log.contains("WCPMessageChannel::sendData The channel was disabled!"));
    mReceiver->send(fakereceiver::kKeepAlive, true);
    sourceprovidertest::spinFor(200);
    EXPECT_EQ(mReceiver->frames().size(), 1u);
    EXPECT_EQ(engine().getState(), wcp::SessionState::ConnectionInit);
}

TEST_F(MessageChannelTest, TrustsTheFirstKeyOfAnAddressAndRefusesAnotherOne) {
    testsupport::QtLogCapture log;
    WCPMessageChannel* first = makeChannel(false);
    ASSERT_EQ(first->start("127.0.0.1", mReceiver->port()), 0);
    ASSERT_TRUE(sourceprovidertest::spinUntil([&] { return mReceiver->links() == 1; }, 10000));
    EXPECT_EQ(KnownReceivers(knownReceiversPath()).rememberedFingerprint("127.0.0.1"),
              mCertificate->publicKeyFingerprint);
    EXPECT_TRUE(log.contains("first connection to the receiver 127.0.0.1"));

    // The same receiver again: its key is known.
    WCPMessageChannel* again = makeChannel(false);
    ASSERT_EQ(again->start("127.0.0.1", mReceiver->port()), 0);
    ASSERT_TRUE(sourceprovidertest::spinUntil([&] { return mReceiver->links() == 2; }, 10000));

    // Another receiver at that address, with a key of its own: no link, nothing sent.
    const auto otherCertificate = TestCertificate::make(mFolder.path(), "impostor");
    ASSERT_TRUE(otherCertificate);
    FakeReceiver impostor(*otherCertificate);
    ASSERT_TRUE(impostor.listen(0));
    WCPMessageChannel* refused = makeChannel(false);
    QWebSocket* socket = mSocket;
    bool disconnected = false;
    QObject watch;
    QObject::connect(socket, &QWebSocket::disconnected, &watch, [&] { disconnected = true; });
    ASSERT_EQ(refused->start("127.0.0.1", impostor.port()), 0);
    EXPECT_TRUE(sourceprovidertest::spinUntil([&] { return disconnected; }, 10000));
    EXPECT_EQ(impostor.links(), 0);
    EXPECT_TRUE(impostor.frames().empty());
    EXPECT_TRUE(
        log.contains("[PROVIDER][E] WCPMessageChannel::onWebSocketSSLErrors connection refused: the receiver "
                     "127.0.0.1 presented the key sha256:" +
                     otherCertificate->publicKeyFingerprint.toStdString()));
    EXPECT_TRUE(log.contains(knownReceiversPath().toStdString()));
    EXPECT_EQ(KnownReceivers(knownReceiversPath()).rememberedFingerprint("127.0.0.1"),
              mCertificate->publicKeyFingerprint);
}

// A certificate that an authority the system trusts vouches for is still held to the remembered
// key: an impostor with such a certificate gets no link and hears nothing.
TEST_F(MessageChannelTest, AnAuthorityVouchingForAnotherKeyDoesNotReplaceTheRememberedOne) {
    ASSERT_EQ(KnownReceivers(knownReceiversPath()).check("127.0.0.1", mCertificate->publicKeyFingerprint),
              KnownReceivers::Verdict::Learned);
    const auto vouched = TestCertificate::make(mFolder.path(), "vouched", "IP:127.0.0.1");
    ASSERT_TRUE(vouched);
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.setCaCertificates(QSslCertificate::fromPath(vouched->certificatePath));
    QSslConfiguration::setDefaultConfiguration(trusting);
    FakeReceiver impostor(*vouched);
    ASSERT_TRUE(impostor.listen(0));

    testsupport::QtLogCapture log;
    WCPMessageChannel* channel = makeChannel(false);
    bool disconnected = false;
    QObject watch;
    QObject::connect(mSocket, &QWebSocket::disconnected, &watch, [&] { disconnected = true; });
    ASSERT_EQ(channel->start("127.0.0.1", impostor.port()), 0);
    EXPECT_TRUE(sourceprovidertest::spinUntil([&] { return disconnected; }, 10000));
    QSslConfiguration::setDefaultConfiguration(saved);
    EXPECT_TRUE(impostor.frames().empty());
    EXPECT_TRUE(log.contains("connection refused: the receiver 127.0.0.1 presented the key sha256:" +
                             vouched->publicKeyFingerprint.toStdString()));
    EXPECT_EQ(KnownReceivers(knownReceiversPath()).rememberedFingerprint("127.0.0.1"),
              mCertificate->publicKeyFingerprint);
}

// A store of keys that other users may change proves nothing: the receiver is refused even with
// the key on file, and nothing is sent.
TEST_F(MessageChannelTest, RefusesTheReceiverWhenOthersMayChangeTheRememberedKeys) {
    ASSERT_EQ(KnownReceivers(knownReceiversPath()).check("127.0.0.1", mCertificate->publicKeyFingerprint),
              KnownReceivers::Verdict::Learned);
    QFile store(knownReceiversPath());
    ASSERT_TRUE(store.setPermissions(store.permissions() | QFileDevice::WriteOther));

    testsupport::QtLogCapture log;
    WCPMessageChannel* channel = makeChannel(false);
    bool disconnected = false;
    QObject watch;
    QObject::connect(mSocket, &QWebSocket::disconnected, &watch, [&] { disconnected = true; });
    ASSERT_EQ(channel->start("127.0.0.1", mReceiver->port()), 0);
    EXPECT_TRUE(sourceprovidertest::spinUntil([&] { return disconnected; }, 10000));
    EXPECT_EQ(mReceiver->links(), 0);
    EXPECT_TRUE(mReceiver->frames().empty());
    EXPECT_TRUE(
        log.contains("[PROVIDER][E] WCPMessageChannel::onWebSocketSSLErrors connection refused: the receivers' "
                     "keys in " +
                     knownReceiversPath().toStdString() +
                     " cannot be used for the receiver 127.0.0.1: other users may change the file"));
}

}  // namespace
