// The layer against an independent receiver (python3-aiortc), ICE on loopback only.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <sstream>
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

// Counts the frames that an encoder is asked to make key frames; a test can wait for a count.
struct KeyFrameCounter {
    // The count changes under the mutex that waitAbove holds while it checks, so an increase
    // cannot slip in between the check and the sleep.
    void add() {
        std::lock_guard<std::mutex> lock(mutex);
        ++count;
        changed.notify_all();
    }
    int value() {
        std::lock_guard<std::mutex> lock(mutex);
        return count;
    }
    // Waits until the count is strictly greater than previous and returns false on a time-out. The
    // count never goes down, so an increase that came before the call satisfies it at once; take
    // previous before the action that should raise it.
    bool waitAbove(int previous, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return count > previous; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};

// The built-in encoders, counting the frames that are asked to be key frames and the set-ups
// (which fail while refuseSetUp holds).
class CountingEncoderFactory : public webrtc::VideoEncoderFactory {
public:
    // Wraps one real encoder and passes the calls on. It holds the counters and the refusal flag
    // by reference, so their owners, the factory and the fixture's shared pointers, must outlive
    // it.
    class Encoder : public webrtc::VideoEncoder {
    public:
        Encoder(std::unique_ptr<webrtc::VideoEncoder> inner, KeyFrameCounter& keyFrames, KeyFrameCounter& setUps,
                const std::atomic<bool>& refuse)
            : mInner(std::move(inner)), mKeyFrames(keyFrames), mSetUps(setUps), mRefuse(refuse) {}
        int32_t InitEncode(const webrtc::VideoCodec* codec, int32_t cores, size_t payload) override {
            // Counted before the flag is looked at, so refused set-ups count too; the test of
            // refusals waits on just these.
            mSetUps.add();
            // The flag is read at each set-up, so clearing it takes effect with the next try. A
            // refused set-up does not reach the inner encoder.
            return mRefuse ? WEBRTC_VIDEO_CODEC_ERROR : mInner->InitEncode(codec, cores, payload);
        }
        int32_t RegisterEncodeCompleteCallback(webrtc::EncodedImageCallback* callback) override {
            return mInner->RegisterEncodeCompleteCallback(callback);
        }
        int32_t Release() override { return mInner->Release(); }
        int32_t Encode(const webrtc::VideoFrame& frame, const webrtc::CodecSpecificInfo* info,
                       const std::vector<webrtc::FrameType>* types) override {
            // The list of types may be null, which asks for nothing special. A call counts once,
            // however many of its entries ask for a key frame.
            if (types && std::find(types->begin(), types->end(), webrtc::kVideoFrameKey) != types->end()) {
                mKeyFrames.add();
            }
            return mInner->Encode(frame, info, types);
        }

    private:
        std::unique_ptr<webrtc::VideoEncoder> mInner;
        KeyFrameCounter& mKeyFrames;
        KeyFrameCounter& mSetUps;
        const std::atomic<bool>& mRefuse;
    };

    std::vector<webrtc::SdpVideoFormat> GetSupportedFormats() const override { return mInner->GetSupportedFormats(); }
    CodecInfo QueryVideoEncoder(const webrtc::SdpVideoFormat& format) const override {
        return mInner->QueryVideoEncoder(format);
    }
    std::unique_ptr<webrtc::VideoEncoder> CreateVideoEncoder(const webrtc::SdpVideoFormat& format) override {
        return std::make_unique<Encoder>(mInner->CreateVideoEncoder(format), *keyFrames, *setUps, *refuseSetUp);
    }

    // Shared pointers, because the factory itself is moved into the peer connection factory: the
    // fixture keeps its own copies to read the counts and switch the refusal afterwards.
    std::shared_ptr<KeyFrameCounter> keyFrames = std::make_shared<KeyFrameCounter>();
    std::shared_ptr<KeyFrameCounter> setUps = std::make_shared<KeyFrameCounter>();
    std::shared_ptr<std::atomic<bool>> refuseSetUp = std::make_shared<std::atomic<bool>>(false);

private:
    std::unique_ptr<webrtc::VideoEncoderFactory> mInner = webrtc::CreateBuiltinVideoEncoderFactory();
};

// Collects log lines, which may come from other threads than the test's, hence the mutex. It is
// not recursive: code that already holds it must search lines directly instead of calling
// contains.
class LogLines : public rtc::LogSink {
public:
    void OnLogMessage(const std::string& message) override {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(message);
    }
    // True if one of the lines so far has the text somewhere in it; a line logged later needs
    // another call.
    bool contains(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

// Sets up a sender on three threads of its own and an independent receiver in another process. A
// test adds its tracks or channels to pc first and then calls negotiate, since the offer describes
// what is there at that moment.
class PeerConnectionEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SENDER_ICE_ADDRESSES", "127.0.0.1", 1);  // ICE on loopback only
        ASSERT_TRUE(rtc::InitializeSSL());
        // The factory gets these threads as raw pointers, so they are created and started before
        // it.
        for (auto* thread : {&network, &worker, &signaling}) {
            *thread = rtc::Thread::Create();
            ASSERT_TRUE((*thread)->Start());
        }
        auto encoderFactory = std::make_unique<CountingEncoderFactory>();
        // The copies have to be taken before the factory is moved away below.
        keyFrames = encoderFactory->keyFrames;
        setUps = encoderFactory->setUps;
        refuseSetUp = encoderFactory->refuseSetUp;
        factory = webrtc::CreatePeerConnectionFactory(
            network.get(), worker.get(), signaling.get(),
            new rtc::RefCountedObject<webrtc::SyntheticAudioDeviceModule>(440),
            webrtc::CreateBuiltinAudioEncoderFactory(), webrtc::CreateBuiltinAudioDecoderFactory(),
            std::move(encoderFactory), webrtc::CreateBuiltinVideoDecoderFactory(), nullptr, nullptr);
        ASSERT_TRUE(factory);
        // Without a usable receiver the test is skipped, not failed. SetUp ends here with pc still
        // null, which is why TearDown checks it.
        if (!receiver.start()) {
            GTEST_SKIP() << receiver.reason();
        }
        PeerConnectionInterface::RTCConfiguration config;
        config.enable_dtls_srtp = true;
        // No TCP candidates are gathered; the check that the offer has no tcptype rests on this.
        config.tcp_candidate_policy = PeerConnectionInterface::kTcpCandidatePolicyDisabled;
        config.sdp_semantics = webrtc::SdpSemantics::kUnifiedPlan;
        // The observer is passed as a plain pointer and must outlive the connection, which it does
        // as the member declared earlier.
        pc = factory->CreatePeerConnection(config, nullptr, nullptr, &observer);
        ASSERT_TRUE(pc);
    }

    void TearDown() override {
        // Closes the connection first, then drops it, then the factory, while the three threads
        // still run. pc is null when SetUp ended early.
        if (pc) {
            pc->Close();
        }
        pc = nullptr;
        factory = nullptr;
    }

    // Offer, answer and candidates until ICE has completed on the sender.
    void negotiate() {
        // The two zeros ask to receive no video and no audio, which is why the media sections are
        // sendonly. The rest: voice activity detection on, no ICE restart, RTP and RTCP on one
        // transport.
        PeerConnectionInterface::RTCOfferAnswerOptions options(0, 0, true, false, true);
        pc->CreateOffer(&observer, options);
        // Ends on a failure as well as on an offer, so an error is reported at once with its text
        // instead of as a time-out.
        ASSERT_TRUE(observer.waitUntil([&] { return observer.offer || !observer.failure.empty(); }));
        ASSERT_TRUE(observer.offer) << observer.failure;
        std::string sdp;
        observer.offer->ToString(&sdp);
        // Kept for the tests, which look into the text after negotiate returns.
        offerSdp = sdp;
        // The connection takes ownership of the description, hence release(). The result is not
        // observed here; a description that does not take shows up as ICE not completing.
        pc->SetLocalDescription(new rtc::RefCountedObject<NoOpSetObserver>(),
                                webrtc::CreateSessionDescription(webrtc::SdpType::kOffer, sdp).release());
        receiver.send({{"type", "offer"}, {"sdp", sdp}});
        const auto answer = receiver.waitFor("answer", 20s);
        ASSERT_TRUE(answer);
        webrtc::SdpParseError error;
        pc->SetRemoteDescription(new rtc::RefCountedObject<NoOpSetObserver>(),
                                 webrtc::CreateSessionDescription("answer", (*answer)["sdp"], &error));
        // Lives outside the lambda, which may run many times: with three candidates sent and a
        // fourth arriving, the next run sends just the fourth.
        size_t sent = 0;
        // The condition does work too: whenever it is evaluated it first passes new candidates to
        // the receiver, then checks the ICE state. Sending starts after the answer has come, so
        // the receiver already knows the offer.
        const bool completed = observer.waitUntil([&] {
            for (; sent < observer.candidates.size(); ++sent) {
                nlohmann::json message = observer.candidates[sent];
                message["type"] = "candidate";
                receiver.send(message);
            }
            return observer.reached(PeerConnectionInterface::kIceConnectionCompleted);
        });
        ASSERT_TRUE(completed) << "ICE did not complete " << nlohmann::json(observer.candidates).dump() << " "
                               << receiver.received("state").size();
    }

    // Members are destroyed from the bottom up, so the threads go after the factory and the
    // connection that run on them. Keep them first.
    std::unique_ptr<rtc::Thread> network, worker, signaling;
    rtc::scoped_refptr<webrtc::PeerConnectionFactoryInterface> factory;
    testsupport::ReceiverProcess receiver;
    Observer observer;
    rtc::scoped_refptr<PeerConnectionInterface> pc;
    std::string offerSdp;
    std::shared_ptr<KeyFrameCounter> keyFrames;
    std::shared_ptr<KeyFrameCounter> setUps;
    std::shared_ptr<std::atomic<bool>> refuseSetUp;
};

TEST_F(PeerConnectionEndToEndTest, ReceiverDecodesH264AndHearsTheTone) {
    // The receiver has to report this same size, 640 by 360, from the frames that it decodes.
    auto source = factory->CreateVideoSource(std::make_unique<cricket::TestPatternCapturer>(640, 360, 30));
    ASSERT_TRUE(source);
    auto videoTrack = factory->CreateVideoTrack("video_label", source);
    auto audioTrack = factory->CreateAudioTrack("audio_label", factory->CreateAudioSource(cricket::AudioOptions()));
    ASSERT_TRUE(pc->AddTrack(audioTrack, {"stream_id"}).ok());
    ASSERT_TRUE(pc->AddTrack(videoTrack, {"stream_id"}).ok());
    // A track that already has a sender is refused, and the number of senders stays at 2.
    EXPECT_FALSE(pc->AddTrack(videoTrack, {"stream_id"}).ok());
    EXPECT_EQ(pc->GetSenders().size(), 2u);

    negotiate();
    EXPECT_NE(offerSdp.find("m=audio"), std::string::npos);
    // This offer has media sections but no data channel, so m=application must be absent while
    // audio and H264 are present.
    EXPECT_NE(offerSdp.find("a=sendonly"), std::string::npos);
    EXPECT_NE(offerSdp.find("H264"), std::string::npos);
    EXPECT_EQ(offerSdp.find("m=application"), std::string::npos);
    EXPECT_EQ(offerSdp.find("sdes:mid"), std::string::npos);
    EXPECT_EQ(offerSdp.find("tcptype"), std::string::npos);
    // Every format of the encoder factory, in its order; NACK and RTX for the first.
    int payloadType = 96;
    for (const webrtc::SdpVideoFormat& format : webrtc::CreateBuiltinVideoEncoderFactory()->GetSupportedFormats()) {
        // Payload types count up from 96 with the formats, so the third one is looked for as
        // "a=fmtp:98 ". The space at the end keeps a longer number with the same beginning from
        // matching.
        const std::string prefix = "a=fmtp:" + std::to_string(payloadType++) + " ";
        const size_t at = offerSdp.find(prefix);
        ASSERT_NE(at, std::string::npos) << prefix << offerSdp;
        // Cuts the line off at its carriage return, so that a parameter of a later format cannot
        // satisfy the checks for this one.
        const std::string fmtp = offerSdp.substr(at, offerSdp.find('\r', at) - at);
        // at() throws if a format has no such parameter, so an incomplete format fails the test as
        // well.
        EXPECT_NE(fmtp.find("packetization-mode=" + format.parameters.at("packetization-mode")), std::string::npos)
            << fmtp;
        EXPECT_NE(fmtp.find("profile-level-id=" + format.parameters.at("profile-level-id")), std::string::npos) << fmtp;
    }
    // The line end belongs to the search: without it, "nack pli" would match although plain NACK
    // is missing.
    EXPECT_NE(offerSdp.find("a=rtcp-fb:96 nack\r\n"), std::string::npos);
    // The apt parameter names the payload type that an RTX stream repeats, here the first video
    // format.
    EXPECT_NE(offerSdp.find("apt=96"), std::string::npos);
    EXPECT_NE(offerSdp.find("OPUS/48000/2"), std::string::npos);

    // The receiver reports video after decoding, so this covers encoding, encryption, transport
    // and decoding together.
    const auto video = receiver.waitFor("video", 20s);
    ASSERT_TRUE(video) << "no decoded frame";
    EXPECT_EQ((*video)["width"], 640);
    EXPECT_EQ((*video)["height"], 360);
    const auto audio = receiver.waitFor("audio", 20s);
    ASSERT_TRUE(audio) << "no audio";
    EXPECT_TRUE((*audio)["tone"].get<bool>()) << audio->dump();

    // The receiver's key-frame request (RTCP PLI) reaches the encoder.
    const int keyFramesBefore = keyFrames->value();
    EXPECT_GE(keyFramesBefore, 1);  // the stream starts with one
    receiver.send({{"type", "request-key-frame"}});
    // The receiver's confirmation comes first, so a failure in the next check points to the
    // sender's side rather than to a request that was never made.
    ASSERT_TRUE(receiver.waitFor("key-frame-requested", 10s));
    EXPECT_TRUE(keyFrames->waitAbove(keyFramesBefore, 10s)) << "the PLI did not ask for a key frame";

    pc->Close();
    // Checked without waiting: the closed ICE state must have reached the observer by the time
    // Close returns.
    EXPECT_EQ(observer.iceStates.back(), PeerConnectionInterface::kIceConnectionClosed);
    EXPECT_EQ(pc->signaling_state(), PeerConnectionInterface::kClosed);
}

TEST_F(PeerConnectionEndToEndTest, DataChannelOnlyConnectionReportsIceAndCarriesTheReceiversChannel) {
    webrtc::DataChannelInit init;
    init.reliable = true;
    auto own = pc->CreateDataChannel("FileSharing", &init);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->label(), "FileSharing");

    // No track was added, so the offer has an application section and no video; ICE must still run
    // and be reported.
    negotiate();
    EXPECT_NE(offerSdp.find("m=application"), std::string::npos);
    EXPECT_EQ(offerSdp.find("m=video"), std::string::npos);
    EXPECT_TRUE(observer.reached(PeerConnectionInterface::kIceConnectionChecking));

    const std::string tooLarge(70000, '\x01');  // above the 64 KiB that one message may carry
    // Three messages, the middle one given as hex so that it travels as raw bytes, including a
    // zero and a byte that is not valid UTF-8.
    receiver.send({{"type", "open-channel"},
                   {"label", "thumbnails"},
                   {"messages", {{{"text", "{\"messageType\":2}"}}, {{"hex", "00ff10"}}, {{"text", "last"}}}}});
    ASSERT_TRUE(observer.waitUntil([&] { return observer.messages.size() >= 3; })) << "messages missing";
    EXPECT_EQ(observer.messages[0], "{\"messageType\":2}");
    // The length is given because the first byte is zero, and a string built without it would be
    // empty.
    EXPECT_EQ(observer.messages[1], std::string("\x00\xff\x10", 3));
    EXPECT_EQ(observer.messages[2], "last");
    ASSERT_TRUE(observer.remoteChannel);
    EXPECT_EQ(observer.remoteChannel->label(), "thumbnails");
    // The opening is waited for separately, as the state changes are recorded apart from the
    // messages.
    EXPECT_TRUE(observer.waitUntil([&] {
        return !observer.channelStates.empty() && observer.channelStates.back() == webrtc::DataChannelInterface::kOpen;
    }));
    EXPECT_FALSE(own->Send(webrtc::DataBuffer(rtc::CopyOnWriteBuffer(tooLarge.data(), tooLarge.size()), true)));
}

// Messages on a channel that nobody observes wait, but only so many: the oldest go, with one
// log line, and the newest reach the observer that comes at last, in order.
TEST_F(PeerConnectionEndToEndTest, UnobservedChannelKeepsOnlyTheNewestMessages) {
    LogLines log;
    rtc::LogMessage::AddLogToStream(&log, rtc::LS_INFO);
    // Set before negotiate, so that the observer does not attach itself to the receiver's channel
    // when it appears.
    observer.observeChannels = false;
    ASSERT_TRUE(pc->CreateDataChannel("FileSharing", nullptr));
    negotiate();
    const size_t kept = 256;  // what the layer keeps for a channel without observer
    // 300 messages, numbered 0 to 299: 44 more than are kept. If they all arrive before the
    // observer does, 0 to 43 are dropped and 44 is the first one delivered.
    const size_t total = kept + 44;
    nlohmann::json messages = nlohmann::json::array();
    for (size_t i = 0; i < total; ++i) {
        messages.push_back({{"text", std::to_string(i)}});
    }
    receiver.send({{"type", "open-channel"}, {"label", "thumbnails"}, {"messages", messages}});
    ASSERT_TRUE(observer.waitUntil([&] { return observer.remoteChannel != nullptr; }));
    // A reference of the test's own, used to attach the observer later and to detach it at the
    // end.
    rtc::scoped_refptr<webrtc::DataChannelInterface> channel = observer.remoteChannel;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The log line tells that dropping has begun, not that all 300 messages are in. The rest may
    // still be on the way when the observer is attached.
    while (!log.contains("oldest messages are dropped") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);  // nothing reports a message that nobody observes
    }
    ASSERT_TRUE(log.contains("oldest messages are dropped"));
    channel->RegisterObserver(&observer);
    // The channel keeps order, so once 299 is here nothing more is to come.
    ASSERT_TRUE(observer.waitUntil(
        [&] { return !observer.messages.empty() && observer.messages.back() == std::to_string(total - 1); }));
    // The oldest went; what follows is whole and in order (messages that arrive after the
    // observer came are not held back at all).
    const size_t firstKept = std::stoul(observer.messages.front());
    // At least message 0 was dropped, as the log line shows. At most 44 went, which is the case
    // when the observer comes after the last message; if it comes earlier, fewer are lost.
    EXPECT_GE(firstKept, 1u);
    EXPECT_LE(firstKept, total - kept);
    // The numbers must run on without a gap or a repeat: if the first is 44, entry 255 is 299.
    for (size_t i = 0; i < observer.messages.size(); ++i) {
        ASSERT_EQ(observer.messages[i], std::to_string(firstKept + i));
    }
    // Other threads may still be logging. The lines are searched directly because contains would
    // lock the same mutex again.
    std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& line) { return line.find("oldest messages") != std::string::npos; }),
              1);
    // The observer is detached while both it and the channel still exist.
    channel->UnregisterObserver();
}

// The last reference to a channel may go on any thread, even while the signaling thread waits
// for that very thread: the channel never waits for the signaling thread.
TEST_F(PeerConnectionEndToEndTest, ChannelGoesWithoutWaitingForTheSignalingThread) {
    rtc::scoped_refptr<webrtc::DataChannelInterface> channel = pc->CreateDataChannel("FileSharing", nullptr);
    ASSERT_TRUE(channel);
    pc->Close();  // the connection lets go of its own reference
    // Shared with the releasing thread, which holds its own copy: if that thread is left behind
    // after the time-out, the promise is still there to be set.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> released = done->get_future();
    // Invoke runs the lambda on the signaling thread and blocks the test until it returns. The
    // signaling thread is thus busy waiting while the other thread drops the channel, and a
    // release that needed it could not finish.
    const bool inTime = signaling->Invoke<bool>(RTC_FROM_HERE, [&] {
        std::thread releasing([&channel, done] {
            channel = nullptr;
            done->set_value();
        });
        // The limit turns a deadlock into a false result instead of a test that hangs.
        const bool ok = released.wait_for(5s) == std::future_status::ready;
        if (ok) {
            // A thread object must be joined or detached before it is destroyed, or the program
            // terminates. Joining is quick here, as the promise is set in the thread's last step;
            // after a time-out it would wait for the stuck thread.
            releasing.join();
        } else {
            releasing.detach();
        }
        return ok;
    });
    EXPECT_TRUE(inTime) << "the channel waited for the signaling thread";
}

// An answer without any candidate, and none of ours sent: ICE can never start checking, and
// only the layer's own time-out reports the failure.
TEST_F(PeerConnectionEndToEndTest, IceWithoutCandidatesFailsAfterTheTimeOut) {
    PeerConnectionInterface::RTCConfiguration config;
    config.sdp_semantics = webrtc::SdpSemantics::kUnifiedPlan;
    // In milliseconds. The wait at the end allows 10 seconds, so the failure has ample time to
    // arrive after 1.5.
    config.ice_connection_receiving_timeout = 1500;
    // A separate observer, so the states of the fixture's own connection cannot be taken for those
    // of this one.
    Observer quiet;
    rtc::scoped_refptr<PeerConnectionInterface> lonely =
        factory->CreatePeerConnection(config, nullptr, nullptr, &quiet);
    ASSERT_TRUE(lonely);
    ASSERT_TRUE(lonely->CreateDataChannel("FileSharing", nullptr));
    lonely->CreateOffer(&quiet, PeerConnectionInterface::RTCOfferAnswerOptions());
    ASSERT_TRUE(quiet.waitUntil([&] { return quiet.offer != nullptr; }));
    std::string sdp;
    quiet.offer->ToString(&sdp);
    lonely->SetLocalDescription(new rtc::RefCountedObject<NoOpSetObserver>(),
                                webrtc::CreateSessionDescription(webrtc::SdpType::kOffer, sdp).release());
    receiver.send({{"type", "offer"}, {"sdp", sdp}});
    const auto answer = receiver.waitFor("answer", 20s);
    ASSERT_TRUE(answer);
    std::string withoutCandidates;
    std::istringstream lines((*answer)["sdp"].get<std::string>());
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 tests whether the line starts with the text. getline removes the
        // line feed but leaves the carriage return, so adding "\n" restores the SDP line ending.
        if (line.rfind("a=candidate:", 0) != 0) {
            withoutCandidates += line + "\n";
        }
    }
    webrtc::SdpParseError error;
    lonely->SetRemoteDescription(new rtc::RefCountedObject<NoOpSetObserver>(),
                                 webrtc::CreateSessionDescription("answer", withoutCandidates, &error));
    // The offer went out without our candidates and the answer came in without the receiver's, so
    // neither side has an address to check.
    EXPECT_TRUE(quiet.waitUntil([&] { return quiet.reached(PeerConnectionInterface::kIceConnectionFailed); }, 10s));
    lonely->Close();
}

// The answer without candidates, and the receiver's candidates given right after it, before
// webrtcbin has applied the answer: they are kept, and ICE completes over a pair of host
// candidates (not over a peer-reflexive one learnt from the receiver's checks).
TEST_F(PeerConnectionEndToEndTest, CandidatesRightAfterTheAnswerAreKept) {
    LogLines log;
    rtc::LogMessage::AddLogToStream(&log, rtc::LS_INFO);
    ASSERT_TRUE(pc->CreateDataChannel("FileSharing", nullptr));
    pc->CreateOffer(&observer, PeerConnectionInterface::RTCOfferAnswerOptions());
    ASSERT_TRUE(observer.waitUntil([&] { return observer.offer != nullptr; }));
    std::string sdp;
    observer.offer->ToString(&sdp);
    pc->SetLocalDescription(new rtc::RefCountedObject<NoOpSetObserver>(),
                            webrtc::CreateSessionDescription(webrtc::SdpType::kOffer, sdp).release());
    receiver.send({{"type", "offer"}, {"sdp", sdp}});
    const auto answer = receiver.waitFor("answer", 20s);
    ASSERT_TRUE(answer);
    std::string withoutCandidates;
    std::vector<std::string> candidates;
    std::istringstream lines((*answer)["sdp"].get<std::string>());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("a=candidate:", 0) == 0) {
            // Drops the leading "a=" and the carriage return. In "a=candidate:1\r" the last other
            // character has index 12, so 12 - 1 = 11 characters are taken from index 2:
            // "candidate:1".
            candidates.push_back(line.substr(2, line.find_last_not_of("\r") - 1));
        } else {
            withoutCandidates += line + "\n";
        }
    }
    // With no candidates the loop below would check nothing and the test would lose its point.
    ASSERT_FALSE(candidates.empty());
    webrtc::SdpParseError error;
    // Returns without the result being awaited, so the candidates that follow can overtake the
    // answer's application.
    pc->SetRemoteDescription(new rtc::RefCountedObject<NoOpSetObserver>(),
                             webrtc::CreateSessionDescription("answer", withoutCandidates, &error));
    for (const std::string& line : candidates) {
        // The offer has one section, the data channel's, so mid "0" and index 0 name it.
        std::unique_ptr<webrtc::IceCandidateInterface> candidate(webrtc::CreateIceCandidate("0", 0, line, &error));
        ASSERT_TRUE(candidate) << line;
        // The candidate stays owned by the unique_ptr here. It has to be accepted although the
        // answer may not be applied yet.
        EXPECT_TRUE(pc->AddIceCandidate(candidate.get())) << line;
    }
    // Ours are not sent: the host pair can only come from the receiver's trickled candidates.
    EXPECT_TRUE(observer.waitUntil([&] { return observer.reached(PeerConnectionInterface::kIceConnectionCompleted); }));
    // The completed state alone would not tell which pair won; the log line shows that both ends
    // are host candidates.
    EXPECT_TRUE(log.contains("ICE selected pair: local host, remote host"));
    // The sink is a local, so it leaves the log before it goes out of scope.
    rtc::LogMessage::RemoveLogToStream(&log);
}

// A certificate other than the one the answer names: DTLS fails, and the observer hears it as
// the failed ICE state.
TEST_F(PeerConnectionEndToEndTest, DtlsFailureIsReportedAsFailedIce) {
    ASSERT_TRUE(pc->CreateDataChannel("FileSharing", nullptr));
    pc->CreateOffer(&observer, PeerConnectionInterface::RTCOfferAnswerOptions());
    ASSERT_TRUE(observer.waitUntil([&] { return observer.offer != nullptr; }));
    std::string sdp;
    observer.offer->ToString(&sdp);
    pc->SetLocalDescription(new rtc::RefCountedObject<NoOpSetObserver>(),
                            webrtc::CreateSessionDescription(webrtc::SdpType::kOffer, sdp).release());
    receiver.send({{"type", "offer"}, {"sdp", sdp}});
    const auto answer = receiver.waitFor("answer", 20s);
    ASSERT_TRUE(answer);
    std::string forged;
    std::istringstream lines((*answer)["sdp"].get<std::string>());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("a=fingerprint:sha-256 ", 0) == 0) {
            std::string digest = "AB";
            // One pair and 31 more make the 32 bytes of a SHA-256 digest. The fingerprint is well
            // formed and wrong in value, so the answer still parses and the mismatch shows in the
            // DTLS handshake.
            for (int i = 1; i < 32; ++i) {
                digest += ":AB";
            }
            // The carriage return that getline left on the old line went with it, so it is put
            // back.
            line = "a=fingerprint:sha-256 " + digest + "\r";
        }
        forged += line + "\n";
    }
    webrtc::SdpParseError error;
    pc->SetRemoteDescription(new rtc::RefCountedObject<NoOpSetObserver>(),
                             webrtc::CreateSessionDescription("answer", forged, &error));
    // The candidates are still in the answer and the certificate is what does not match, so the
    // failed state here reports DTLS rather than missing connectivity.
    EXPECT_TRUE(
        observer.waitUntil([&] { return observer.reached(PeerConnectionInterface::kIceConnectionFailed); }, 20s));
}

// An encoder that refuses its set-up is tried again with each frame, but logged once per run of
// failures.
TEST_F(PeerConnectionEndToEndTest, RefusedEncoderSetUpIsLoggedOncePerRunOfFailures) {
    LogLines log;
    rtc::LogMessage::AddLogToStream(&log, rtc::LS_INFO);
    *refuseSetUp = true;
    auto source = factory->CreateVideoSource(std::make_unique<cricket::TestPatternCapturer>(320, 180, 30));
    ASSERT_TRUE(pc->AddTrack(factory->CreateVideoTrack("video_label", source), {"stream_id"}).ok());
    // The refusal was switched on before this, so the very first set-up already fails.
    negotiate();
    // Waits for an eleventh set-up, to be sure that the run of failures is long. At 30 frames a
    // second, with a try for each, that takes well under a second once frames flow.
    EXPECT_TRUE(setUps->waitAbove(10, 10s));
    *refuseSetUp = false;
    // The next frame's set-up passes, and the stream must recover without a new negotiation.
    ASSERT_TRUE(receiver.waitFor("video", 10s)) << "no picture once the encoder takes its set-up";
    std::lock_guard<std::mutex> lock(log.mutex);
    // At least eleven refusals, but a single line in the log.
    EXPECT_EQ(
        std::count_if(log.lines.begin(), log.lines.end(),
                      [](const std::string& line) { return line.find("Video encoder refused") != std::string::npos; }),
        1);
}

TEST_F(PeerConnectionEndToEndTest, CandidatesNeedARemoteDescription) {
    webrtc::SdpParseError error;
    // A well-formed candidate, as the assertion below confirms, so its refusal by pc can be put
    // down to the missing remote description.
    std::unique_ptr<webrtc::IceCandidateInterface> candidate(
        webrtc::CreateIceCandidate("0", 0, "candidate:1 1 UDP 2015363327 127.0.0.1 5000 typ host", &error));
    ASSERT_TRUE(candidate);
    EXPECT_FALSE(pc->AddIceCandidate(candidate.get()));
    // The same line with a priority that is not a number gives null. So do a text that is not SDP
    // and, in the last line, the type "rollback".
    EXPECT_FALSE(webrtc::CreateIceCandidate("0", 0, "candidate:1 1 UDP x 127.0.0.1 5000 typ host", &error));
    EXPECT_FALSE(webrtc::CreateSessionDescription("answer", "not sdp", &error));
    EXPECT_FALSE(webrtc::CreateSessionDescription("rollback", "v=0\r\n", &error));
}

}  // namespace
