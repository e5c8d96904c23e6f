// The source provider and the source, without a receiver.
#include "sender/source_provider/decimal_id.h"
#include "sender/source_provider/status_codes.h"
#include "sender/source_provider/wcp_message_channel.h"
#include "sender/source_provider/wcp_platform.h"
#include "sender/source_provider/wcp_source.h"
#include "sender/source_provider/wcp_source_provider.h"

#include <QWebSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/sender/source_provider/support/qt_test_application.h"
#include "tests/sender/source_provider/support/source_callback_recorder.h"
#include "tests/support/qt_log_capture.h"

namespace {

using namespace wcpsourceprovider;

// Counts removals only; the call for an added source is ignored because these tests check it
// nowhere.
class RemovalRecorder : public WCPSourceProvider::WCPSourceProviderCallbackFunction {
public:
    void providerAddSource() override {}
    void providerRemoveSource() override { ++removals; }
    int removals = 0;
};

// The suite's set-up runs once, before its first test, so the Qt application exists by the time
// any test body makes a provider or a source.
class SourceProviderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sourceprovidertest::ensureQtApplication(); }
};

// createSource() gives null until open() has made the platform, and close() takes the platform
// away again. A fresh source already knows its provider, address and port, but has client id -1
// and no connection.
TEST_F(SourceProviderTest, MakesSourcesOnlyWhileItHasItsPlatform) {
    WCPSourceProvider provider;
    EXPECT_EQ(provider.createSource("192.168.1.5", 3140), nullptr);
    ASSERT_EQ(provider.open(), kStatusOk);
    ASSERT_NE(provider.platform(), nullptr);

    std::unique_ptr<WCPSource> source(provider.createSource("192.168.1.5", 3140));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(provider.currentSource(), source.get());
    EXPECT_EQ(source->sourceProvider(), &provider);
    EXPECT_EQ(source->address(), "192.168.1.5");
    EXPECT_EQ(source->port(), 3140);
    EXPECT_EQ(source->clientId(), -1);
    EXPECT_FALSE(source->isConnected());
    // The source is stopped and destroyed while the provider is still open. The 20 ms of event
    // loop then let work posted to this thread run before close() removes the platform.
    source->stop();
    source.reset();
    sourceprovidertest::spinFor(20);
    EXPECT_EQ(provider.close(), kStatusOk);
    EXPECT_EQ(provider.platform(), nullptr);
}

// destroySource() succeeds with or without a callback. The first call comes before one is set, so
// the count stays 0; the second raises it to 1, although this provider never made a source.
TEST_F(SourceProviderTest, HandsTheRemovalOfASourceToItsCallback) {
    WCPSourceProvider provider;
    RemovalRecorder callback;
    EXPECT_EQ(provider.setSourceProviderCallbackFunctionHandler(nullptr), kStatusInvalidArgument);
    EXPECT_EQ(provider.destroySource(), kStatusOk);
    EXPECT_EQ(callback.removals, 0);
    EXPECT_EQ(provider.setSourceProviderCallbackFunctionHandler(&callback), kStatusOk);
    EXPECT_EQ(provider.destroySource(), kStatusOk);
    EXPECT_EQ(callback.removals, 1);
}

// The source is built directly on a platform and never gets a message channel. Each operation must
// answer with a status at once, and the recorder must stay empty, so a refusal is told by the
// return value and not by a callback.
TEST_F(SourceProviderTest, OperationsBeforeTheLinkExistsAreRefusedAndSendNothing) {
    WCPPlatform platform;
    WCPSource source(&platform, "192.168.1.5", 3140);
    sourceprovidertest::SourceCallbackRecorder recorder;
    source.setSourceCallbackFunctionHandler(&recorder);
    testsupport::QtLogCapture log;
    EXPECT_EQ(source.setMessageChannel(nullptr), kStatusInvalidArgument);
    EXPECT_EQ(source.start(), kStatusNotInitialised);  // no channel
    EXPECT_EQ(source.startAuth(), kStatusNotInitialised);
    EXPECT_EQ(source.setPassword("482913"), kStatusNotInitialised);
    EXPECT_EQ(source.connectToSink(), kStatusNotInitialised);
    EXPECT_EQ(source.configSync(0), kStatusNotInitialised);
    // updateInfo() reports its bad argument here, whereas configSync(0) above reports the missing
    // link. Reordering the checks inside either method would change these results.
    EXPECT_EQ(source.updateInfo(0, "Ana"), kStatusInvalidArgument);
    EXPECT_EQ(source.disconnectSource(), kStatusOk);
    source.closeChannel();
    EXPECT_TRUE(log.contains("WCPSource::closeChannel The channel is not enabled."));
    // The password given to setPassword() above must not reach the log, even though that call was
    // refused.
    EXPECT_FALSE(log.contains("482913"));
    // Closing a channel that was never enabled logs a line but does not mark the channel as
    // closed.
    EXPECT_FALSE(source.isChannelClosed());
    EXPECT_TRUE(recorder.calls().empty());
    EXPECT_EQ(source.addOptionalModuleStreamingModuleHandler(), kStatusCreationFailed);
    EXPECT_TRUE(log.contains("WCPSource::addOptionalModuleStreamingModuleHandler WCPStreamingHandler init fail"));
}

// Stopping is final, and a second stop() still returns kStatusOk. The status of the later start()
// equals the one for a source without a channel, so the log line checked in the next test is what
// tells the two causes apart.
TEST_F(SourceProviderTest, AStoppedSourceDoesNotStartAgain) {
    WCPSourceProvider provider;
    ASSERT_EQ(provider.open(), kStatusOk);
    std::unique_ptr<WCPSource> source(provider.createSource("192.168.1.5", 3140));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->stop(), kStatusOk);
    EXPECT_EQ(source->stop(), kStatusOk);
    EXPECT_EQ(source->start(), kStatusNotInitialised);
    source.reset();
    sourceprovidertest::spinFor(20);
    provider.close();
}

TEST_F(SourceProviderTest, AnOperationRefusedEarlyStillWritesItsExitLine) {
    // One refused call with its expected status and its complete log, from the entry line ending
    // in "++" through the error to the exit line ending in "--".
    struct Case {
        const char* name;
        std::function<int(WCPSource&)> call;
        int result;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"a stopped source's start",
         [](WCPSource& source) {
             source.stop();
             return source.start();
         },
         kStatusNotInitialised,
         {"[PROVIDER][D] WCPSource::start++", "[PROVIDER][E] WCPSource::start the source was stopped",
          "[PROVIDER][D] WCPSource::start--"}},
        {"a streaming operation with an invalid id",
         [](WCPSource& source) { return source.openStreaming(0); },
         kStatusInvalidArgument,
         {"[PROVIDER][D] WCPSource::openStreaming++", "[PROVIDER][E] WCPSource::openStreaming invalid id 0",
          "[PROVIDER][D] WCPSource::openStreaming--"}},
    };
    WCPPlatform platform;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new source, since the first one stops its source for good.
        WCPSource source(&platform, "192.168.1.5", 3140);
        std::vector<std::string> lines;
        int result = 0;
        {
            // The lines are copied while the capture lives, and the scope ends it before the
            // checks run.
            testsupport::QtLogCapture log;
            result = c.call(source);
            lines = log.lines();
        }
        EXPECT_EQ(result, c.result);
        // In the first case stop() runs before start() and may log too, so the comparison begins
        // at the entry line of the call under test. It runs to the end of the log, so a line after
        // the exit line fails as well.
        auto from = std::find(lines.begin(), lines.end(), c.lines.front());
        ASSERT_NE(from, lines.end());
        EXPECT_EQ(std::vector<std::string>(from, lines.end()), c.lines);
    }
}

TEST(MessageChannel, TakesOneSocketOnly) {
    sourceprovidertest::ensureQtApplication();
    WCPMessageChannel channel;
    auto* first = new QWebSocket;
    auto* second = new QWebSocket;
    EXPECT_EQ(channel.open(nullptr), kStatusInvalidArgument);
    EXPECT_EQ(channel.open(first), kStatusOk);
    EXPECT_EQ(channel.open(second), kStatusAlreadySet);
    // Only the refused socket is deleted here; the accepted one is left to the channel.
    delete second;
    EXPECT_EQ(channel.setSource(nullptr), kStatusInvalidArgument);
    EXPECT_FALSE(channel.isChannelEnabled());
    // A host that cannot form a receiver URL is refused before the channel counts as enabled.
    EXPECT_EQ(channel.start("not a host/path", 3140), kStatusInvalidArgument);
    EXPECT_FALSE(channel.isChannelEnabled());
}

TEST(MessageChannel, TheReceiverUrlIsSchemeHostAndPortOnly) {
    EXPECT_EQ(WCPMessageChannel::receiverUrl("192.168.1.5", 3140).toString(), "wss://192.168.1.5:3140");
    // An IPv6 address needs brackets, or its colons could not be told from the one before the
    // port.
    EXPECT_EQ(WCPMessageChannel::receiverUrl("::1", 3140).toString(), "wss://[::1]:3140");
    // Apart from the empty host and the one with a space, each of these would slip another URL
    // part in through the host: a path, a port, a user name or a query.
    for (const char* host : {"", "192.168.1.5/x", "192.168.1.5:80", "user@192.168.1.5", "a b", "host?q"}) {
        EXPECT_FALSE(WCPMessageChannel::receiverUrl(host, 3140).isValid()) << host;
    }
    // Valid ports run from 1 to 65535, so 0 and 70000 fall just outside and far outside.
    EXPECT_FALSE(WCPMessageChannel::receiverUrl("192.168.1.5", 0).isValid());
    EXPECT_FALSE(WCPMessageChannel::receiverUrl("192.168.1.5", 70000).isValid());
}

// The result is optional, so -1 stays an ordinary value and cannot be mistaken for a failure.
TEST(DecimalId, OnlyAWholeDecimalIntegerIsAnId) {
    EXPECT_EQ(parseDecimalId("5"), 5);
    EXPECT_EQ(parseDecimalId("0"), 0);
    EXPECT_EQ(parseDecimalId("-1"), -1);
    EXPECT_EQ(parseDecimalId("2147483647"), 2147483647);
    // The whole text must be the number: spaces, a plus sign, a hex prefix, an exponent or a
    // trailing letter refuse it. 2147483648 is one above the largest 32-bit int and gives no value
    // instead of wrapping round.
    for (const char* text : {"", " 5", "5 ", "+5", "5x", "0x10", "2147483648", "1e3", "abc", "-"}) {
        EXPECT_EQ(parseDecimalId(text), std::nullopt) << text;
    }
}

}  // namespace
