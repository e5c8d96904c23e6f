// The client's handling of remote candidates, its capturer and its reports over a real
// connection without a peer. The Windows layer's simulation stands in for the screen and the
// windows, which the scripted desktop captures.
#include <gtest/gtest.h>

#include <cstdint>

#include "library/data_plane/webrtc/peer_connection_client_factory.h"
#include "modules/desktop_capture/scripted/scripted_desktop.h"
#include "tests/library/data_plane/recording_callback.h"
#include "tests/library/data_plane/test_log.h"
#include "win32/backend.h"
#include "win32/simulation.h"

namespace {

using DataPlaneWebrtc::PeerConnectionClient;
using DataPlaneWebrtc::PeerConnectionClientFactory;

// Passes each report of the client on to the RecordingCallback used by the tests, whose methods
// carry other names. It adds no logic, so what a test sees in recorder is what the client
// reported.
class ForwardingCallback : public DataPlaneWebrtc::PeerConnectionClientCallback {
public:
    void onSdpOfferReady(std::string sdp) override { recorder.onDataPlaneSdpOfferReady(sdp); }
    void onConnectionStateChange(int state) override { recorder.onDataPlaneConnectionStateChange(state); }
    void onIceCandidateUpdate(std::string json) override { recorder.onDataPlaneIceCandidateUpdate(json); }
    void onDataChannelStateChange(int state) override { recorder.onDataPlaneDataChannelStateChange(state); }
    void onModerationThumbnail(std::vector<ThumbnailBuffer> set) override {
        recorder.onDataPlaneModerationThumbnail(set);
    }
    void onWindowsClosed() override { recorder.onDataPlaneWindowsClosed(); }
    RecordingCallback recorder;
};

// Gives each test a factory that has been initialised and one client with the callback registered,
// but not yet streaming. Tests that call neither startStreaming() nor offerFor() therefore work on
// a client without a connection.
class PeerConnectionClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Done before the factory and the client exist, so the loopback address is in place
        // whenever it is read. The last argument overwrites a value inherited from the
        // environment.
        setenv("SENDER_ICE_ADDRESSES", "127.0.0.1", 1);
        testlog::clear();
        factory = std::make_unique<PeerConnectionClientFactory>(&testlog::logLine);
        ASSERT_TRUE(factory->init());
        client = factory->createPeerConnectionClient();
        // Registered before any test starts streaming, so that the first offer cannot be missed.
        client->registerCallback(&callback);
    }
    void TearDown() override {
        // Null when a test has deleted the client itself, or when SetUp stopped at a failed
        // init().
        if (client) {
            factory->deletePeerConnectionClient(client);
        }
        // The client goes first, then the factory that made it, and both while callback and
        // windows are still alive.
        factory.reset();
    }

    // Streams the capture type until the offer is out; returns the offer.
    std::string offerFor(int type, int windowId) {
        // Counting from here matters when a test asks for a second offer: with one offer already
        // recorded, the wait below needs two, whereas a check for a non-empty list would pass at
        // once.
        const size_t before = callback.recorder.offers.size();
        client->setupStreaming(type, windowId, false);
        client->startStreaming();
        // An ASSERT cannot be used in a function that returns a value, so after a timeout the code
        // runs on, and the return below has to handle an empty list.
        EXPECT_TRUE(callback.recorder.waitUntil([&] { return callback.recorder.offers.size() > before; }));
        std::lock_guard<std::mutex> lock(callback.recorder.mutex);
        return callback.recorder.offers.empty() ? std::string() : callback.recorder.offers.back();
    }

    // A pointer cannot be cast directly to a narrower integer, hence the step through intptr_t
    // before the handle is cut to the int that setupStreaming takes.
    static int windowId(HWND window) { return static_cast<int>(reinterpret_cast<std::intptr_t>(window)); }

    // Outlives the factory: the capture loop runs until the client is deleted.
    compat::win32::sim::Scope windows;
    // TearDown empties this before the members are destroyed. Left to the reverse order of
    // declaration, callback would be destroyed first, while the client could still report to it.
    std::unique_ptr<PeerConnectionClientFactory> factory;
    // Not deleted directly but handed back through deletePeerConnectionClient. A test that does so
    // itself must set this to null.
    PeerConnectionClient* client = nullptr;
    ForwardingCallback callback;
};

// Each case stores a target address, passes one JSON text and reads the outcome from the log.
// Either the text is refused early with its own message, or it gets as far as the attempt to apply
// it, which fails because this client never started streaming.
TEST_F(PeerConnectionClientTest, RemoteCandidatesAreFilteredByTcpTypeAndTargetAddress) {
    struct Case {
        const char* target;
        std::string json;
        const char* expectedLog;
        bool dropped;  // refused before any attempt to apply it
    };
    // Wraps a candidate line in complete JSON, so that the rows built with it can only be refused
    // for the line itself.
    const auto candidate = [](const std::string& line) {
        return R"({"sdpMid":"application0","sdpMLineIndex":0,"candidate":")" + line + "\"}";
    };
    const Case cases[] = {
        {"192.168.1.1", candidate("candidate:1 1 tcp 1518280447 192.168.1.1 9 typ host tcptype active"),
         "A TCP candidate is not used", true},
        {"192.168.1.1", candidate("candidate:1 1 udp 2130706431 10.0.0.5 5000 typ host"),
         "A candidate not on the receiver's address is not used", true},
        // A substring test: 192.168.1.10 contains 192.168.1.1.
        {"192.168.1.1", candidate("candidate:1 1 udp 2130706431 192.168.1.10 5000 typ host"),
         "AddIceCandidate candidate", false},
        {"", candidate("candidate:1 1 udp 2130706431 10.0.0.5 5000 typ host"), "AddIceCandidate candidate", false},
        {"", "not json", "invalid ice =  not json error = ", true},
        {"", R"({"candidate":"candidate:1 1 udp 1 1.2.3.4 5 typ host","sdpMLineIndex":0})", "invalid ice =  ", true},
        {"", R"({"candidate":"candidate:1 1 udp 1 1.2.3.4 5 typ host","sdpMLineIndex":"0","sdpMid":"0"})",
         "invalid ice =  ", true},
        // An index that no int holds, or no m-line has, is refused before any conversion.
        {"", R"({"candidate":"candidate:1 1 udp 1 1.2.3.4 5 typ host","sdpMLineIndex":1e300,"sdpMid":"0"})",
         "invalid ice =  ", true},
        {"", R"({"candidate":"candidate:1 1 udp 1 1.2.3.4 5 typ host","sdpMLineIndex":-1,"sdpMid":"0"})",
         "invalid ice =  ", true},
        {"", R"({"candidate":"candidate:1 1 udp 1 1.2.3.4 5 typ host","sdpMLineIndex":0.5,"sdpMid":"0"})",
         "invalid ice =  ", true},
        {"",
         R"({"candidate":"candidate:1 1 udp 1 1.2.3.4 5 typ host","sdpMLineIndex":18446744073709551615,"sdpMid":"0"})",
         "invalid ice =  ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // All cases share one client and one log, so lines of an earlier case would otherwise
        // satisfy the searches below.
        testlog::clear();
        // Has to come before setupIce, which filters by the address stored last.
        client->setupTargetIp(c.target);
        client->setupIce(c.json);
        EXPECT_TRUE(testlog::contains(c.expectedLog));
        // Without a connection a candidate that passes the filter fails to apply.
        EXPECT_EQ(testlog::contains("Failed to apply the received candidate"), !c.dropped);
    }
}

TEST_F(PeerConnectionClientTest, SdpTextsInTheLogHaveTheirIcePasswordMasked) {
    client->setupSdp("v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\na=ice-pwd:TopSecretValue\r\n");
    EXPECT_TRUE(testlog::contains(" setupSdp sdp = "));
    EXPECT_TRUE(testlog::contains("a=ice-pwd:********"));
    // Searches the whole log, so the password may not slip out through another line either.
    EXPECT_FALSE(testlog::contains("TopSecretValue"));
}

// One client must survive a full stop and start again with a different capture type. The exact
// counts, 1 and then 2, also show that each start yields a single offer.
TEST_F(PeerConnectionClientTest, RestartAfterStopMakesANewOfferAndStatesEndClosed) {
    client->setupStreaming(6, 0, false);
    client->startStreaming();
    ASSERT_TRUE(callback.recorder.waitUntil([&] { return callback.recorder.offers.size() == 1; }));
    client->stopStreaming();
    // This 6 is a connection state and has nothing to do with the capture type 6 passed above.
    EXPECT_TRUE(callback.recorder.waitUntil([&] { return callback.recorder.reachedState(6); }));
    client->setupStreaming(1, 0, false);
    client->startStreaming();
    ASSERT_TRUE(callback.recorder.waitUntil([&] { return callback.recorder.offers.size() == 2; }));
    // Taken after the last wait, because reports may still come in while the client streams and
    // the list is read directly here.
    std::lock_guard<std::mutex> lock(callback.recorder.mutex);
    EXPECT_NE(callback.recorder.offers[1].find("m=video"), std::string::npos);
}

TEST_F(PeerConnectionClientTest, LoopModeReportsNoOfferAndNoCandidate) {
    client->setupStreaming(6, 0, true);
    client->startStreaming();
    // Looked up without waiting, as startStreaming has logged it by the time it returns. The offer
    // and the candidate come later and need waitFor.
    EXPECT_TRUE(testlog::contains("createPeerConnectionForLoop--"));
    // The offer is made and a candidate gathered, and the loop keeps both to itself.
    ASSERT_TRUE(testlog::waitFor("OnSuccess loop mode"));
    // Both events must have happened before the lists are checked. Otherwise empty lists would
    // only show that nothing had been produced yet.
    ASSERT_TRUE(testlog::waitFor("OnIceCandidate--"));
    std::lock_guard<std::mutex> lock(callback.recorder.mutex);
    EXPECT_TRUE(callback.recorder.offers.empty());
    EXPECT_TRUE(callback.recorder.candidates.empty());
}

// The same window id is given to both capture types: type 1 must ignore it and type 2 must use it.
TEST_F(PeerConnectionClientTest, TheScreenOrTheChosenWindowFeedsTheVideoTrack) {
    compat::win32::sim::WindowSpec spec;
    spec.title = L"shared";
    spec.rect = RECT{100, 100, 900, 700};
    const HWND window = windows->addWindow(spec);
    // The scripted desktop is a single instance shared by the tests, so only the growth of its
    // counter says anything here.
    const int capturesBefore = webrtc::ScriptedDesktop::instance().captureCount();

    std::string offer = offerFor(1, windowId(window));
    EXPECT_NE(offer.find("m=video"), std::string::npos);
    EXPECT_FALSE(testlog::contains("mWindowId = ")) << "a screen is captured, not the window";
    client->stopStreaming();

    // Keeps the first stream's lines out of the searches that follow the second one.
    testlog::clear();
    offer = offerFor(2, windowId(window));
    EXPECT_NE(offer.find("m=video"), std::string::npos);
    EXPECT_TRUE(testlog::contains("mWindowId = " + std::to_string(windowId(window))));
    EXPECT_FALSE(testlog::contains("create video device failed"));
    EXPECT_GT(webrtc::ScriptedDesktop::instance().captureCount(), capturesBefore);
    std::lock_guard<std::mutex> lock(callback.recorder.mutex);
    // The window stays open throughout, so not even stopping and restarting may report it closed.
    EXPECT_EQ(callback.recorder.windowsClosed, 0);
}

// A vanished window does not end the capture loop: each failed step reports again, and only
// deleting the client stops it.
TEST_F(PeerConnectionClientTest, AClosedWindowIsReportedAtEveryStepUntilTheClientIsDeleted) {
    compat::win32::sim::WindowSpec spec;
    spec.title = L"closing";
    const HWND window = windows->addWindow(spec);
    // The offer itself is not needed, but waiting for it ensures that streaming has begun before
    // the window disappears.
    offerFor(2, windowId(window));
    windows->removeWindow(window);
    ASSERT_TRUE(callback.recorder.waitUntil([&] { return callback.recorder.windowsClosed >= 2; }))
        << "one report per failed capture step";

    factory->deletePeerConnectionClient(client);
    // Stops TearDown from deleting the client a second time.
    client = nullptr;
    int reported = 0;
    {
        // Read only after the deletion, because until then the loop may add further reports. The
        // capture count below is taken late for the same reason.
        std::lock_guard<std::mutex> lock(callback.recorder.mutex);
        reported = callback.recorder.windowsClosed;
    }
    const int captures = webrtc::ScriptedDesktop::instance().captureCount();
    // Several capture periods: a loop that still ran would capture and report again.
    EXPECT_FALSE(callback.recorder.waitUntil([&] { return callback.recorder.windowsClosed > reported; },
                                             std::chrono::milliseconds(300)));
    EXPECT_EQ(webrtc::ScriptedDesktop::instance().captureCount(), captures);
}

TEST_F(PeerConnectionClientTest, WithoutAnXServerTheOfferCarriesSoundOnly) {
    compat::win32::selectBackend(compat::win32::Backend::Linux);
    // Must precede offerFor, which starts the stream and with it the attempt to open a video
    // device.
    compat::win32::setX11DisplayName(":4095");  // no server answers there
    const std::string offer = offerFor(1, 0);
    // The name is a setting of the process, so it is put back as soon as the offer has been made.
    compat::win32::setX11DisplayName("");
    // A video device that cannot be created does not stop the start: an offer still comes, merely
    // without a video section.
    EXPECT_NE(offer.find("m=audio"), std::string::npos);
    EXPECT_EQ(offer.find("m=video"), std::string::npos);
    EXPECT_TRUE(testlog::contains("create video device failed"));
}

}  // namespace
