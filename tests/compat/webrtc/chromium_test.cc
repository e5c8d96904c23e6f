// The layer against a receiver built on the native WebRTC library: headless Chromium answers,
// trickles its candidates right after the answer, decodes and plays. The program runs in a
// network namespace of its own, on loopback.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/audio_codecs/builtin_audio_decoder_factory.h"
#include "api/audio_codecs/builtin_audio_encoder_factory.h"
#include "api/peerconnectioninterface.h"
#include "api/video_codecs/builtin_video_decoder_factory.h"
#include "api/video_codecs/builtin_video_encoder_factory.h"
#include "media/base/testpatterncapturer.h"
#include "modules/audio_device/dummy/synthetic_audio_device_module.h"
#include "rtc_base/logging.h"
#include "rtc_base/refcountedobject.h"
#include "rtc_base/ssladapter.h"
#include "tests/compat/webrtc/test_observer.h"
#include "tests/support/receiver_process.h"

namespace {

using namespace std::chrono_literals;
using webrtc::PeerConnectionInterface;
using webrtctest::NoOpSetObserver;
using webrtctest::Observer;

class LogLines : public rtc::LogSink {
public:
    void OnLogMessage(const std::string& message) override {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(message);
    }
    bool contains(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Whether this process has a network namespace apart from its parent's (so nothing it changes
// reaches the machine).
bool inOwnNetworkNamespace() {
    struct stat own {};
    struct stat parent {};
    const std::string parentPath = "/proc/" + std::to_string(getppid()) + "/ns/net";
    return stat("/proc/self/ns/net", &own) == 0 && stat(parentPath.c_str(), &parent) == 0 &&
           own.st_ino != parent.st_ino;
}

// Runs nft with the rules on its standard input; true when it took them.
bool applyNftRules(const std::string& rules) {
    FILE* nft = popen("nft -f - 2>&1", "w");
    if (!nft) {
        return false;
    }
    fwrite(rules.data(), 1, rules.size(), nft);
    const int status = pclose(nft);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ChromiumReceiverTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SENDER_ICE_ADDRESSES", "127.0.0.1", 1);
        ASSERT_TRUE(rtc::InitializeSSL());
        rtc::LogMessage::AddLogToStream(&log, rtc::LS_INFO);
        for (auto* thread : {&network, &worker, &signaling}) {
            *thread = rtc::Thread::Create();
            ASSERT_TRUE((*thread)->Start());
        }
        factory = webrtc::CreatePeerConnectionFactory(
            network.get(), worker.get(), signaling.get(),
            new rtc::RefCountedObject<webrtc::SyntheticAudioDeviceModule>(440),
            webrtc::CreateBuiltinAudioEncoderFactory(), webrtc::CreateBuiltinAudioDecoderFactory(),
            webrtc::CreateBuiltinVideoEncoderFactory(), webrtc::CreateBuiltinVideoDecoderFactory(), nullptr, nullptr);
        ASSERT_TRUE(factory);
        if (!receiver.start()) {
            GTEST_SKIP() << receiver.reason();
        }
        PeerConnectionInterface::RTCConfiguration config;
        config.sdp_semantics = webrtc::SdpSemantics::kUnifiedPlan;
        pc = factory->CreatePeerConnection(config, nullptr, nullptr, &observer);
        ASSERT_TRUE(pc);
    }

    void TearDown() override {
        if (pc) {
            pc->Close();
        }
        pc = nullptr;
        factory = nullptr;
        rtc::LogMessage::RemoveLogToStream(&log);
    }

    void addTracks(int width, int height) {
        auto source = factory->CreateVideoSource(std::make_unique<cricket::TestPatternCapturer>(width, height, 30));
        ASSERT_TRUE(source);
        auto audio = factory->CreateAudioTrack("audio_label", factory->CreateAudioSource(cricket::AudioOptions()));
        ASSERT_TRUE(pc->AddTrack(audio, {"stream_id"}).ok());
        ASSERT_TRUE(pc->AddTrack(factory->CreateVideoTrack("video_label", source), {"stream_id"}).ok());
    }

    // Offer; Chromium answers without candidates and trickles its own at once after the answer,
    // each given to the sender as it comes. Until ICE has completed on the sender.
    // What the receiver is given can differ from the sender's own offer (offerFilter).
    void negotiate(const std::function<std::string(std::string)>& offerFilter = nullptr) {
        pc->CreateOffer(&observer, PeerConnectionInterface::RTCOfferAnswerOptions());
        ASSERT_TRUE(observer.waitUntil([&] { return observer.offer || !observer.failure.empty(); }));
        ASSERT_TRUE(observer.offer) << observer.failure;
        observer.offer->ToString(&offerSdp);
        pc->SetLocalDescription(new rtc::RefCountedObject<NoOpSetObserver>(),
                                webrtc::CreateSessionDescription(webrtc::SdpType::kOffer, offerSdp).release());
        receiver.send({{"type", "offer"}, {"sdp", offerFilter ? offerFilter(offerSdp) : offerSdp}});
        const auto answer = receiver.waitFor("answer", 20s);
        ASSERT_TRUE(answer);
        answerSdp = (*answer)["sdp"];
        webrtc::SdpParseError error;
        pc->SetRemoteDescription(new rtc::RefCountedObject<NoOpSetObserver>(),
                                 webrtc::CreateSessionDescription("answer", answerSdp, &error));
        size_t sent = 0;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            while (const auto candidate = receiver.waitFor("candidate", 0ms)) {
                std::unique_ptr<webrtc::IceCandidateInterface> parsed(webrtc::CreateIceCandidate(
                    (*candidate)["sdpMid"], (*candidate)["sdpMLineIndex"], (*candidate)["candidate"], &error));
                ASSERT_TRUE(parsed) << candidate->dump();
                EXPECT_TRUE(pc->AddIceCandidate(parsed.get())) << candidate->dump();
            }
            const bool completed = observer.waitUntil(
                [&] {
                    for (; sent < observer.candidates.size(); ++sent) {
                        nlohmann::json message = observer.candidates[sent];
                        message["type"] = "candidate";
                        receiver.send(message);
                    }
                    return observer.reached(PeerConnectionInterface::kIceConnectionCompleted);
                },
                50ms);
            if (completed) {
                return;
            }
        }
        FAIL() << "ICE did not complete";
    }

    nlohmann::json stats() {
        receiver.send({{"type", "stats"}});
        const auto reply = receiver.waitFor("stats", 10s);
        return reply ? *reply : nlohmann::json::object();
    }

    std::unique_ptr<rtc::Thread> network, worker, signaling;
    rtc::scoped_refptr<webrtc::PeerConnectionFactoryInterface> factory;
    testsupport::ReceiverProcess receiver{{}, testsupport::ReceiverProcess::Kind::kChromium};
    Observer observer;
    LogLines log;
    rtc::scoped_refptr<PeerConnectionInterface> pc;
    std::string offerSdp;
    std::string answerSdp;
};

// Chromium accepts both sections (Opus with its two channels), ICE completes over host
// candidates that arrived right after the answer, the picture has the size and the BT.601
// colours sent, the tone is heard and the audio needs almost no concealment.
TEST_F(ChromiumReceiverTest, PlaysPictureAndToneWithTheColoursSent) {
    addTracks(640, 360);
    negotiate();
    EXPECT_NE(lowered(offerSdp).find("a=rtpmap:111 opus/48000/2"), std::string::npos) << offerSdp;
    EXPECT_EQ(answerSdp.find("m=audio 0 "), std::string::npos) << answerSdp;
    EXPECT_EQ(answerSdp.find("m=video 0 "), std::string::npos) << answerSdp;
    EXPECT_TRUE(log.contains("ICE selected pair: local host, remote host"));

    const auto video = receiver.waitFor("video", 10s);
    ASSERT_TRUE(video) << "no decoded frame";
    EXPECT_EQ((*video)["width"], 640);
    EXPECT_EQ((*video)["height"], 360);
    // The grey background (Y 96, U 128, V 160) in BT.601 limited range is about (144, 67, 93);
    // read as BT.709 it would be about (150, 76, 93). The moving bar covers one point at most.
    receiver.send({{"type", "sample-video"}, {"points", {{5, 180}, {320, 180}, {634, 180}}}});
    const auto sample = receiver.waitFor("video-sample", 10s);
    ASSERT_TRUE(sample && sample->contains("colours")) << (sample ? sample->dump() : "no sample");
    int matching = 0;
    for (const auto& colour : (*sample)["colours"]) {
        matching += std::abs(colour[0].get<int>() - 144) <= 4 && std::abs(colour[1].get<int>() - 67) <= 4 &&
                    std::abs(colour[2].get<int>() - 93) <= 4;
    }
    EXPECT_GE(matching, 2) << sample->dump();

    const auto tone = receiver.waitFor("audio", 10s, [](const nlohmann::json& m) { return m["tone"].get<bool>(); });
    EXPECT_TRUE(tone) << "no 440 Hz tone heard";
    // Three seconds of sound played out, then how much of it was concealed.
    nlohmann::json report;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    do {
        std::this_thread::sleep_for(250ms);  // the receiver's counters are polled
        report = stats();
    } while (std::chrono::steady_clock::now() < deadline &&
             !(report.contains("audio") && report["audio"]["total"].get<double>() > 3 * 48000.0));
    ASSERT_TRUE(report.contains("audio")) << report.dump();
    const double total = report["audio"]["total"].get<double>();
    ASSERT_GT(total, 3 * 48000.0) << report.dump();
    EXPECT_LT(report["audio"]["concealed"].get<double>() / total, 0.05) << report.dump();
#ifndef __SANITIZE_ADDRESS__
    // A timing bound: under AddressSanitizer the sender runs several times slower and Chromium's
    // buffer grows with it, so only the optimised build checks it.
    EXPECT_LT(report["audio"]["jitterBufferMs"].get<double>(), 120.0) << report.dump();
#endif
}

// The answer refuses the first section (audio, as Chromium does with Opus without its channel
// count): the video section still plays, over the offer's transport, and candidates name the
// section the answer kept.
TEST_F(ChromiumReceiverTest, RefusedFirstSectionLeavesTheOthersPlaying) {
    addTracks(320, 180);
    negotiate([](std::string offer) {
        const size_t at = offer.find("OPUS/48000/2");
        return at == std::string::npos ? offer : offer.replace(at, 12, "OPUS/48000");
    });
    EXPECT_NE(answerSdp.find("m=audio 0 "), std::string::npos) << answerSdp;
    const auto video = receiver.waitFor("video", 10s);
    ASSERT_TRUE(video) << "no decoded frame";
    EXPECT_EQ((*video)["width"], 320);
    std::lock_guard<std::mutex> lock(observer.mutex);
    ASSERT_FALSE(observer.candidates.empty());
    EXPECT_EQ(observer.candidates.back()["sdpMLineIndex"], 1);
}

// 2% of the video packets lost for 15 s: NACK and RTX repair them before the picture freezes.
TEST_F(ChromiumReceiverTest, LostVideoPacketsAreResentWithoutFreezing) {
    if (!inOwnNetworkNamespace()) {
        GTEST_SKIP() << "packet loss is only made in a network namespace of the test's own";
    }
    addTracks(1280, 720);
    negotiate();
    EXPECT_NE(offerSdp.find("nack\r\n"), std::string::npos) << offerSdp;
    EXPECT_NE(lowered(offerSdp).find("rtx/90000"), std::string::npos) << offerSdp;
    ASSERT_TRUE(receiver.waitFor("video", 10s));
    // The video packets: RTP (version 2) of payload type 96, whose header SRTP leaves readable.
    // Audio, retransmissions, RTCP, ICE and DTLS pass.
    ASSERT_TRUE(
        applyNftRules("table inet loss {\n chain out {\n  type filter hook output priority 0;\n"
                      "  meta l4proto udp @th,64,2 2 @th,73,7 96 numgen random mod 100 < 2 drop\n }\n}\n"))
        << "nft refused the rules";
    const nlohmann::json before = stats();
    std::this_thread::sleep_for(15s);  // the stream itself is what is measured, for this long
    const nlohmann::json after = stats();
    applyNftRules("delete table inet loss\n");
    ASSERT_TRUE(after.contains("video")) << after.dump();
    EXPECT_GT(after["frames"].get<int>() - before["frames"].get<int>(), 15 * 20) << after.dump();
    EXPECT_LT(after["maxGapMs"].get<double>(), 200.0) << after.dump();
    EXPECT_GT(after["video"].value("nacks", 0), 0) << after.dump();
    EXPECT_GT(after["video"].value("retransmitted", 0), 0) << after.dump();
}

}  // namespace
