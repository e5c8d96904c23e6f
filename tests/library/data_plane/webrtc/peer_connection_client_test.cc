// The client's handling of remote candidates and the thumbnail reports over a real connection
// without a peer.
#include <gtest/gtest.h>

#include "recording_callback.h"
#include "test_log.h"
#include "webrtc/peer_connection_client_factory.h"

namespace {

using DataPlaneWebrtc::PeerConnectionClient;
using DataPlaneWebrtc::PeerConnectionClientFactory;

class ForwardingCallback : public DataPlaneWebrtc::PeerConnectionClientCallback {
public:
    void onSdpOfferReady(std::string sdp) override { recorder.onDataPlaneSdpOfferReady(sdp); }
    void onConnectionStateChange(int state) override { recorder.onDataPlaneConnectionStateChange(state); }
    void onIceCandidateUpdate(std::string json) override { recorder.onDataPlaneIceCandidateUpdate(json); }
    void onDataChannelStateChange(int state) override { recorder.onDataPlaneDataChannelStateChange(state); }
    void onModerationThumbnail(std::vector<ThumbnailBuffer> set) override { recorder.onDataPlaneModerationThumbnail(set); }
    void onWindowsClosed() override { recorder.onDataPlaneWindowsClosed(); }
    RecordingCallback recorder;
};

class PeerConnectionClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SENDER_ICE_ADDRESSES", "127.0.0.1", 1);
        testlog::clear();
        factory = std::make_unique<PeerConnectionClientFactory>(&testlog::logLine);
        ASSERT_TRUE(factory->init());
        client = factory->createPeerConnectionClient();
        client->registerCallback(&callback);
    }
    void TearDown() override
    {
        factory->deletePeerConnectionClient(client);
        factory.reset();
    }

    std::unique_ptr<PeerConnectionClientFactory> factory;
    PeerConnectionClient* client = nullptr;
    ForwardingCallback callback;
};

TEST_F(PeerConnectionClientTest, RemoteCandidatesAreFilteredByTcpTypeAndTargetAddress)
{
    struct Case {
        const char* target;
        std::string json;
        const char* expectedLog;
    };
    const auto candidate = [](const std::string& line) {
        return R"({"sdpMid":"application0","sdpMLineIndex":0,"candidate":")" + line + "\"}";
    };
    const Case cases[] = {
        {"192.168.1.1", candidate("candidate:1 1 tcp 1518280447 192.168.1.1 9 typ host tcptype active"),
         "retrun by tcptype"},
        {"192.168.1.1", candidate("candidate:1 1 udp 2130706431 10.0.0.5 5000 typ host"), "retrun by not target ip"},
        // A substring test: 192.168.1.10 contains 192.168.1.1.
        {"192.168.1.1", candidate("candidate:1 1 udp 2130706431 192.168.1.10 5000 typ host"), "AddIceCandidate candidate"},
        {"", candidate("candidate:1 1 udp 2130706431 10.0.0.5 5000 typ host"), "AddIceCandidate candidate"},
        {"", "not json", "invalid ice =  not json error = "},
        {"", R"({"candidate":"candidate:1 1 udp 1 1.2.3.4 5 typ host","sdpMLineIndex":0})", "invalid ice =  "},
        {"", R"({"candidate":"candidate:1 1 udp 1 1.2.3.4 5 typ host","sdpMLineIndex":"0","sdpMid":"0"})",
         "invalid ice =  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        testlog::clear();
        client->setupTargetIp(c.target);
        client->setupIce(c.json);
        EXPECT_TRUE(testlog::contains(c.expectedLog));
        const bool dropped = std::string(c.expectedLog).find("retrun") == 0 ||
                             std::string(c.expectedLog).find("invalid") == 0;
        // Without a connection a candidate that passes the filter fails to apply.
        EXPECT_EQ(testlog::contains("Failed to apply the received candidate"), !dropped);
    }
}

TEST_F(PeerConnectionClientTest, SdpTextsInTheLogHaveTheirIcePasswordMasked)
{
    client->setupSdp("v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\na=ice-pwd:TopSecretValue\r\n");
    EXPECT_TRUE(testlog::contains(" setupSdp sdp = "));
    EXPECT_TRUE(testlog::contains("a=ice-pwd:********"));
    EXPECT_FALSE(testlog::contains("TopSecretValue"));
}

TEST_F(PeerConnectionClientTest, RestartAfterStopMakesANewOfferAndStatesEndClosed)
{
    client->setupStreaming(6, 0, false);
    client->startStreaming();
    ASSERT_TRUE(callback.recorder.waitUntil([&] { return callback.recorder.offers.size() == 1; }));
    client->stopStreaming();
    EXPECT_TRUE(callback.recorder.waitUntil([&] { return callback.recorder.reachedState(6); }));
    client->setupStreaming(1, 0, false);
    client->startStreaming();
    ASSERT_TRUE(callback.recorder.waitUntil([&] { return callback.recorder.offers.size() == 2; }));
    std::lock_guard<std::mutex> lock(callback.recorder.mutex);
    EXPECT_NE(callback.recorder.offers[1].find("m=video"), std::string::npos);
}

TEST_F(PeerConnectionClientTest, LoopModeReportsNoOfferAndNoCandidate)
{
    client->setupStreaming(6, 0, true);
    client->startStreaming();
    EXPECT_TRUE(testlog::contains("createPeerConnectionForLoop--"));
    EXPECT_TRUE(callback.recorder.waitUntil([] { return false; }, std::chrono::milliseconds(1500)) == false);
    std::lock_guard<std::mutex> lock(callback.recorder.mutex);
    EXPECT_TRUE(callback.recorder.offers.empty());
    EXPECT_TRUE(callback.recorder.candidates.empty());
}

}  // namespace
