// The factory's life cycle and its log sink.
#include <gtest/gtest.h>

#include "coreaudio/backend.h"
#include "library/data_plane/webrtc/peer_connection_client_factory.h"
#include "rtc_base/logging.h"
#include "tests/library/data_plane/test_log.h"
#include "tests/library/data_plane/webrtc/audio_device/pulse_server.h"
#include "win32/simulation.h"

namespace {

using DataPlaneWebrtc::PeerConnectionClientFactory;

// Before init() a client request yields null and a log line. A second init() still returns true
// and only logs that there was nothing to do, so callers may repeat it.
TEST(PeerConnectionClientFactoryTest, InitTwiceAndClientsMadeAndDeleted) {
    compat::win32::sim::Scope windows;  // the scripted desktop is the screen each client captures
    testlog::clear();
    auto factory = std::make_unique<PeerConnectionClientFactory>(&testlog::logLine);
    EXPECT_EQ(factory->createPeerConnectionClient(), nullptr);
    EXPECT_TRUE(testlog::contains("createPeerConnectionClient Not initialized"));
    EXPECT_TRUE(factory->init());
    EXPECT_TRUE(factory->init());
    EXPECT_TRUE(testlog::contains("init already initialized"));
    for (int i = 0; i < 2; ++i) {
        DataPlaneWebrtc::PeerConnectionClient* client = factory->createPeerConnectionClient();
        ASSERT_NE(client, nullptr);
        client->setupStreaming(1, 0, false);
        client->startStreaming();
        // The client is deleted while it still streams, so deletion has to cope without a
        // stopStreaming() before it.
        EXPECT_TRUE(factory->deletePeerConnectionClient(client));
    }
    // Destroyed by hand, since the destructor's closing log line has to be looked up before the
    // log is cleared.
    factory.reset();
    EXPECT_TRUE(testlog::contains("~PeerConnectionClientFactory--"));
    // The sink is gone with the factory.
    testlog::clear();
    RTC_LOG(LS_ERROR) << "after the factory";
    EXPECT_FALSE(testlog::contains("after the factory"));
}

// The program's loopback module where a sound server runs; where none does, WebRTC's default
// module stands in and the factory starts all the same.
TEST(PeerConnectionClientFactoryTest, TheAudioDeviceModuleIsTheProgramsOwnWhereASoundServerRuns) {
    audio_test::PulseServer server(48000, 2);
    ASSERT_TRUE(server.running()) << server.error();
    const char kOwnModule[] = "HLZAudio::HLZAudioDeviceModuleWin32::Init";
    const char kDefaultModule[] = "webrtc::AudioDeviceModule::Create";
    struct Case {
        std::string server;
        const char* used;
        const char* unused;
    };
    const Case cases[] = {{server.address(), kOwnModule, kDefaultModule},
                          {"unix:/nonexistent/sender-test-socket", kDefaultModule, kOwnModule}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        // Set before the factory is made, so that whichever start-up step picks the module sees
        // this case's address.
        compat::coreaudio::setPulseServer(c.server);
        testlog::clear();
        {
            // The inner scope ends the factory before the log is read and before the next case
            // changes the address.
            PeerConnectionClientFactory factory(&testlog::logLine);
            EXPECT_TRUE(factory.init());
            DataPlaneWebrtc::PeerConnectionClient* client = factory.createPeerConnectionClient();
            ASSERT_NE(client, nullptr);
            factory.deletePeerConnectionClient(client);
        }
        // Expected in both cases: the choice is made behind this call, and the two lines below
        // tell which module came out of it.
        EXPECT_TRUE(testlog::contains("HLZAudio::hlz_audio_device_module_factory::Create"));
        EXPECT_TRUE(testlog::contains(c.used));
        EXPECT_FALSE(testlog::contains(c.unused));
    }
    // The setting belongs to the process, not to this test, so the unreachable socket of the last
    // case must not stay for later tests.
    compat::coreaudio::setPulseServer("");
}

TEST(PeerConnectionClientFactoryTest, FactoryNeverInitialisedStillRemovesItsSink) {
    testlog::clear();
    { PeerConnectionClientFactory factory(&testlog::logLine); }
    // The destructor runs deinit even without an init, which finds nothing to undo. The log sink
    // was added by the constructor and still has to go.
    EXPECT_TRUE(testlog::contains("deinit already deinitialized"));
    testlog::clear();
    RTC_LOG(LS_ERROR) << "nobody listens";
    // Stricter than a search for the text: after the clear not a single line may arrive.
    EXPECT_TRUE(testlog::lines().empty());
}

TEST(PeerConnectionClientFactoryTest, WebRtcLinesReachTheLogAsDataAtInfoAndAbove) {
    testlog::clear();
    PeerConnectionClientFactory factory(&testlog::logLine);
    // The percent signs must arrive unchanged. Were the message used as the format itself, %s
    // would read an argument that was not passed and %n would write through one.
    RTC_LOG(LS_INFO) << "100% %s %n done";
    RTC_LOG(LS_VERBOSE) << "verbose line";
    EXPECT_TRUE(testlog::contains("): 100% %s %n done"));
    EXPECT_FALSE(testlog::contains("verbose line"));
    // WebRTC ends its messages with a newline, which must be gone by the time a line reaches the
    // callback.
    for (const std::string& line : testlog::lines()) {
        EXPECT_TRUE(line.empty() || line.back() != '\n') << line;
    }
}

TEST(PeerConnectionClientFactoryTest, WithoutCallbackLinesGoToStandardOutputOnly) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        // A null callback is allowed and selects standard output. The scope removes the sink
        // before the captured texts are fetched.
        PeerConnectionClientFactory factory(nullptr);
        RTC_LOG(LS_WARNING) << "to standard output";
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("): to standard output\n"), std::string::npos) << out;
    EXPECT_EQ(err.find("to standard output"), std::string::npos) << err;
}

}  // namespace
