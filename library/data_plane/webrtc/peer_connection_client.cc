/*
 * Runs one sending connection from offer to teardown. The target address, callback and stream
 * settings are only stored at first; startStreaming reads the settings, opens the connection, adds
 * tracks or a data channel and asks for an offer. The offer comes back through OnSuccess and
 * leaves by the callback, as do the local candidates; the receiver's answer and then its
 * candidates come in by setupSdp and setupIce. In loop mode the connection is its own peer, and
 * its offer and candidates are fed straight back to it. stopStreaming closes the connection, while
 * cleanAVDevices ends the capture.
 */
#include "library/data_plane/webrtc/peer_connection_client.h"

#include <nlohmann/json.hpp>

#include "library/data_plane/webrtc/sdp_masking.h"
#include "library/data_plane/webrtc/stream_type.h"
#include "rtc_base/logging.h"
#include "rtc_base/refcountedobject.h"

namespace DataPlaneWebrtc {
namespace {

const char kAudioLabel[] = "audio_label";
const char kVideoLabel[] = "video_label";
// Shared by both tracks, so that the receiver groups sound and picture in one stream and can play
// them in sync.
const char kStreamId[] = "stream_id";
const char kDataChannelLabel[] = "FileSharing";
// The video's bit rate at the start and its ceiling, in bit/s; the connection adapts in between.
const int kStartBitrateBps = 10000000;
const int kMaxBitrateBps = 20000000;
// No offer here has more media sections than this.
const int64_t kMaxMLineIndex = 1023;

}  // namespace

PeerConnectionClient::PeerConnectionClient(rtc::scoped_refptr<webrtc::PeerConnectionFactoryInterface> factory)
    : mPeerConnectionFactory(factory) {
    RTC_LOG(LS_INFO) << "PeerConnectionClient++";
    RTC_LOG(LS_INFO) << "PeerConnectionClient--";
}

PeerConnectionClient::~PeerConnectionClient() {
    RTC_LOG(LS_INFO) << "~PeerConnectionClient++";
    // A connection still open is closed while the client is whole: closing reports the state.
    deletePeerConnection();
    mPeerConnectionFactory = nullptr;
    RTC_LOG(LS_INFO) << "~PeerConnectionClient--";
}

void PeerConnectionClient::init() {
    RTC_LOG(LS_INFO) << "init++";
    RTC_LOG(LS_INFO) << "init--";
}

// Only stored here; setupIce compares each received candidate with it, so it has to be set before
// the first candidate arrives.
void PeerConnectionClient::setupTargetIp(std::string ip) {
    RTC_LOG(LS_INFO) << "setupTargetIp++";
    mTargetIp = ip;
    RTC_LOG(LS_INFO) << "setupTargetIp--";
}

// The pointer is not owned and must outlive its use here, which includes the state report made
// while the connection closes. Each use checks it first, so null simply turns the reports off.
void PeerConnectionClient::registerCallback(PeerConnectionClientCallback* callback) {
    RTC_LOG(LS_INFO) << "registerCallback++";
    mCallback = callback;
    RTC_LOG(LS_INFO) << "registerCallback--";
}

// Takes effect at the next startStreaming; a connection that is already open keeps its tracks.
// windowId matters only for window capture, since the screen branch of createDesktopCapturer sets
// it back to 0.
void PeerConnectionClient::setupStreaming(int type, int windowId, bool loopMode) {
    RTC_LOG(LS_INFO) << "type = " << type;
    RTC_LOG(LS_INFO) << "windowId = " << windowId;
    mLoopMode = loopMode;
    mStreamType = type;
    mWindowId = windowId;
}

// Needs setupStreaming first, and a registered callback if the offer is to reach anyone. Loop mode
// is tested before the type, so a loop connection gets tracks whatever the type: with kThumbnails
// it would have no capturer and carry sound only.
void PeerConnectionClient::startStreaming() {
    RTC_LOG(LS_INFO) << "startStreaming++";
    // One client holds one connection at a time, so a restart closes the old one before
    // mPeerConnection is overwritten.
    if (mPeerConnection) {
        deletePeerConnection();
    }
    if (mLoopMode) {
        createPeerConnectionForLoop();
    } else {
        createPeerConnection(mStreamType != StreamType::kThumbnails);
    }
    RTC_LOG(LS_INFO) << "startStreaming--";
}

// True means only that an offer was asked for. The offer itself arrives later in OnSuccess, or its
// error in OnFailure.
bool PeerConnectionClient::createPeerConnection(bool withMedia) {
    RTC_LOG(LS_INFO) << "createPeerConnection++";
    webrtc::PeerConnectionInterface::RTCConfiguration config;
    config.enable_dtls_srtp = true;
    // No TCP candidates are gathered on this side, and setupIce drops the receiver's, so the
    // connection runs over UDP. No STUN or TURN server is configured either, so the two ends must
    // be able to reach each other directly.
    config.tcp_candidate_policy = webrtc::PeerConnectionInterface::kTcpCandidatePolicyDisabled;
    if (!openPeerConnection(config)) {
        RTC_LOG(LS_ERROR) << "createPeerConnection failed";
        return false;
    }
    if (withMedia) {
        // The tracks, or the data channel in the other branch, must exist before CreateOffer,
        // because the offer describes only what the connection holds at that moment.
        addTrack(mStreamType);
    } else {
        webrtc::DataChannelInit init;
        init.reliable = true;
        init.ordered = true;
        // -1 leaves both retransmission limits unset, as a reliable channel requires. The -1 for
        // id below lets WebRTC pick the stream number, and negotiated = false has the channel
        // announced to the receiver in-band.
        init.maxRetransmitTime = -1;
        init.maxRetransmits = -1;
        init.negotiated = false;
        init.id = -1;
        // Not observed: the thumbnails come on the channel that the receiver opens.
        mDataChannel = mPeerConnection->CreateDataChannel(kDataChannelLabel, &init);
    }
    // In order: receive no video, receive no audio, voice activity detection on, no ICE restart,
    // RTP multiplexing on. The two zeros make the media sections send-only.
    webrtc::PeerConnectionInterface::RTCOfferAnswerOptions options(0, 0, true, false, true);
    options.num_simulcast_layers = 1;
    mPeerConnection->CreateOffer(this, options);
    RTC_LOG(LS_INFO) << "createPeerConnection--";
    return true;
}

// Connects the client to itself, with no receiver involved. OnSuccess and OnIceCandidate read
// mLoopMode to know that they must feed the connection instead of the callback.
bool PeerConnectionClient::createPeerConnectionForLoop() {
    RTC_LOG(LS_INFO) << "createPeerConnectionForLoop++";
    mLoopMode = true;
    webrtc::PeerConnectionInterface::RTCConfiguration config;
    // DTLS needs one end as client and the other as server, and a connection that answers its own
    // offer cannot be both.
    config.enable_dtls_srtp = false;
    if (!openPeerConnection(config)) {
        RTC_LOG(LS_ERROR) << "createPeerConnectionForLoop failed";
        return false;
    }
    addTrack(mStreamType);
    mPeerConnection->CreateOffer(this, webrtc::PeerConnectionInterface::RTCOfferAnswerOptions());
    RTC_LOG(LS_INFO) << "createPeerConnectionForLoop--";
    return true;
}

// config is a copy, so the shared settings can be written over it without touching the caller's.
// On failure mPeerConnection stays null, and both callers return before using it.
bool PeerConnectionClient::openPeerConnection(webrtc::PeerConnectionInterface::RTCConfiguration config) {
    config.sdp_semantics = webrtc::SdpSemantics::kUnifiedPlan;
    // The two nulls make WebRTC use its own port allocator and certificate generator. Passing this
    // as observer means that the On... methods can be called from here on.
    mPeerConnection = mPeerConnectionFactory->CreatePeerConnection(config, nullptr, nullptr, this);
    if (!mPeerConnection) {
        return false;
    }
    // The estimate starts at 10 Mbit/s instead of WebRTC's much lower default, so the picture need
    // not begin blurred and climb slowly; it may rise to 20 Mbit/s. No minimum is set.
    webrtc::PeerConnectionInterface::BitrateParameters bitrate;
    bitrate.current_bitrate_bps = kStartBitrateBps;
    bitrate.max_bitrate_bps = kMaxBitrateBps;
    mPeerConnection->SetBitrate(bitrate);
    return true;
}

void PeerConnectionClient::createDesktopCapturer(int type, const webrtc::DesktopCaptureOptions& options) {
    if (type == StreamType::kScreen) {
        mDesktopCapturer = webrtc::DesktopCapturer::CreateScreenCapturer(options);
        // There is no window in screen capture, and addTrack hands this value to
        // Win32DesktopCapturer, so an id left from an earlier setup must not get through.
        mWindowId = 0;
        if (mDesktopCapturer) {
            webrtc::DesktopCapturer::SourceList screens;
            mDesktopCapturer->GetSourceList(&screens);
            // With no screen listed the capturer keeps its default source.
            if (!screens.empty()) {
                mDesktopCapturer->SelectSource(screens.front().id);
            }
            mDesktopCapturer->FocusOnSelectedSource();
        }
    } else if (type == StreamType::kWindow) {
        mDesktopCapturer = webrtc::DesktopCapturer::CreateWindowCapturer(options);
        if (mDesktopCapturer) {
            mDesktopCapturer->SelectSource(mWindowId);
            mDesktopCapturer->FocusOnSelectedSource();
        }
        RTC_LOG(LS_INFO) << "mWindowId = " << mWindowId;
    } else {
        mDesktopCapturer.reset();  // no source to capture for any other type
    }
}

// Adds sound first, then the picture, each on its own: a failure in one is logged and does not
// stop the other. The capturer passes from mDesktopCapturer through mVideoCapturer into the video
// source, and both members are empty afterwards.
void PeerConnectionClient::addTrack(int type) {
    RTC_LOG(LS_INFO) << "addTrack++";
    if (!mPeerConnection->GetSenders().empty()) {
        return;  // tracks are added once per connection
    }
    mAudioTrack = mPeerConnectionFactory->CreateAudioTrack(
        kAudioLabel, mPeerConnectionFactory->CreateAudioSource(cricket::AudioOptions()));
    auto audioResult = mPeerConnection->AddTrack(mAudioTrack, {kStreamId});
    if (!audioResult.ok()) {
        RTC_LOG(LS_ERROR) << "Failed to add audio track to PeerConnection: " << audioResult.error().message();
    }

    webrtc::DesktopCaptureOptions options = webrtc::DesktopCaptureOptions::CreateDefault();
    options.set_allow_directx_capturer(true);
    createDesktopCapturer(type, options);
    // Without a screen or window capturer nothing is started: the connection carries sound only.
    Win32DesktopCapturer* capturer = nullptr;
    if (mDesktopCapturer) {
        auto desktopCapturer = std::make_unique<Win32DesktopCapturer>(
            std::move(mDesktopCapturer), options, [this] { notifyWindowsClosed(); }, static_cast<int64_t>(mWindowId));
        // The plain pointer is taken before ownership moves away, since cleanAVDevices needs it
        // later to stop the capture.
        capturer = desktopCapturer.get();
        mVideoCapturer = std::move(desktopCapturer);
    }
    if (mVideoCapturer) {
        // The source starts the capturer on the worker thread and owns it from here on.
        rtc::scoped_refptr<webrtc::VideoTrackSourceInterface> source =
            mPeerConnectionFactory->CreateVideoSource(std::move(mVideoCapturer), nullptr);
        mVideoTrack = source ? mPeerConnectionFactory->CreateVideoTrack(kVideoLabel, source) : nullptr;
        // The capturer lives exactly as long as the track's source.
        mCapturer = mVideoTrack ? capturer : nullptr;
        if (!mVideoTrack) {
            RTC_LOG(LS_ERROR) << "create video device failed";
        } else {
            auto videoResult = mPeerConnection->AddTrack(mVideoTrack, {kStreamId});
            if (!videoResult.ok()) {
                RTC_LOG(LS_ERROR) << "Failed to add video track to PeerConnection: " << videoResult.error().message();
            }
        }
    } else {
        RTC_LOG(LS_ERROR) << "create video device failed";
    }
    RTC_LOG(LS_INFO) << "addTrack--";
}

void PeerConnectionClient::notifyWindowsClosed() {
    if (mCallback) {
        mCallback->onWindowsClosed();
    }
}

// Receives the finished offer. Setting it as the local description also starts the gathering of
// candidates, which then arrive one by one in OnIceCandidate.
void PeerConnectionClient::OnSuccess(webrtc::SessionDescriptionInterface* desc) {
    RTC_LOG(LS_INFO) << "OnSuccess++";
    std::string sdp;
    // The text is taken first because SetLocalDescription takes ownership of desc, which must not
    // be touched afterwards.
    desc->ToString(&sdp);
    mPeerConnection->SetLocalDescription(new rtc::RefCountedObject<SetLocalSessionDescriptionObserver>(), desc);
    if (mLoopMode) {
        RTC_LOG(LS_INFO) << "OnSuccess"
                         << " loop mode";
        webrtc::SdpParseError error;
        // The offer's own text is parsed again under the type "answer", which completes the
        // exchange without a receiver.
        webrtc::SessionDescriptionInterface* answer = webrtc::CreateSessionDescription("answer", sdp, &error);
        mPeerConnection->SetRemoteDescription(new rtc::RefCountedObject<SetLocalSessionDescriptionObserver>(), answer);
    } else if (mCallback) {
        mCallback->onSdpOfferReady(sdp);
    }
    RTC_LOG(LS_INFO) << "OnSuccess--";
}

// The connection stays open without an offer, and the callback is not told; the log line is the
// only trace.
void PeerConnectionClient::OnFailure(webrtc::RTCError error) {
    RTC_LOG(LS_INFO) << "OnFailure++";
    RTC_LOG(LS_ERROR) << webrtc::ToString(error.type()) << ": " << error.message();
    RTC_LOG(LS_INFO) << "OnFailure--";
}

// Sends each local candidate out as soon as it is found, as JSON with the same three keys that
// setupIce reads, for example sdpMLineIndex 0 for the first media section. A candidate that cannot
// be turned into text is skipped, and later ones still go out.
void PeerConnectionClient::OnIceCandidate(const webrtc::IceCandidateInterface* candidate) {
    RTC_LOG(LS_INFO) << "OnIceCandidate++";
    RTC_LOG(LS_INFO) << "OnIceCandidate"
                     << " " << candidate->sdp_mline_index();
    if (mLoopMode) {
        if (!mPeerConnection->AddIceCandidate(candidate)) {
            RTC_LOG(LS_WARNING) << "Failed to apply the received candidate";
        }
        RTC_LOG(LS_INFO) << "OnIceCandidate--";
        return;
    }
    std::string line;
    if (!candidate->ToString(&line)) {
        RTC_LOG(LS_WARNING) << "Failed to serialize candidate";
        return;
    }
    nlohmann::json json;
    json["candidate"] = line;
    json["sdpMLineIndex"] = candidate->sdp_mline_index();
    json["sdpMid"] = candidate->sdp_mid();
    if (mCallback) {
        mCallback->onIceCandidateUpdate(json.dump());
    }
    RTC_LOG(LS_INFO) << "OnIceCandidate--";
}

// Takes the receiver's answer to the offer that went out through onSdpOfferReady. Text that does
// not parse, or an answer that comes with no connection open, is logged and dropped.
void PeerConnectionClient::setupSdp(std::string sdp) {
    RTC_LOG(LS_INFO) << "setupSdp++";
    RTC_LOG(LS_INFO) << " setupSdp sdp = " << maskIcePasswords(sdp);
    webrtc::SdpParseError error;
    webrtc::SessionDescriptionInterface* answer = webrtc::CreateSessionDescription("answer", sdp, &error);
    if (!answer) {
        RTC_LOG(LS_ERROR) << "Can't parse received session description message. "
                          << "SdpParseError was: " << error.description;
        return;
    }
    if (!mPeerConnection) {
        // The parsed answer belongs to this method until SetRemoteDescription takes it over, so
        // this early return has to free it.
        delete answer;
        RTC_LOG(LS_ERROR) << "setupSdp without a peer connection";
        return;
    }
    mPeerConnection->SetRemoteDescription(new rtc::RefCountedObject<SetLocalSessionDescriptionObserver>(), answer);
    RTC_LOG(LS_INFO) << "setupSdp--";
}

// Applies one candidate from the receiver. It has to follow setupSdp, because WebRTC refuses
// candidates while no remote description is set.
void PeerConnectionClient::setupIce(std::string text) {
    RTC_LOG(LS_INFO) << "setupIce++";
    RTC_LOG(LS_INFO) << " ice= " << text;
    std::string candidate;
    std::string sdpMid;
    int sdpMLineIndex = 0;
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
        // at() throws when a key is missing and get() when its type is wrong. Both exceptions
        // derive from the one caught below, so a malformed message is logged and dropped before
        // anything reaches the connection.
        candidate = json.at("candidate").get<std::string>();
        sdpMid = json.at("sdpMid").get<std::string>();
        const nlohmann::json& index = json.at("sdpMLineIndex");
        // A whole number an m-line index can be: anything else (1e300, -1, 0.5) would not convert.
        if (!index.is_number_integer() || index.get<int64_t>() < 0 || index.get<int64_t>() > kMaxMLineIndex) {
            throw nlohmann::json::type_error::create(302, "sdpMLineIndex is not an m-line index", nullptr);
        }
        // The range check above makes this narrowing lossless: 1023 passes, while 1024 has already
        // been thrown out.
        sdpMLineIndex = index.get<int>();
    } catch (const nlohmann::json::exception& error) {
        RTC_LOG(LS_WARNING) << "invalid ice =  " << text << " error = " << error.what();
        return;
    }
    RTC_LOG(LS_INFO) << "AddIceCandidate mTargetIp = " << mTargetIp;
    RTC_LOG(LS_INFO) << "AddIceCandidate candidate = " << json["candidate"].dump();
    RTC_LOG(LS_INFO) << "AddIceCandidate sdpMLineIndex = " << json["sdpMLineIndex"].dump();
    RTC_LOG(LS_INFO) << "AddIceCandidate sdpMid = " << json["sdpMid"].dump();
    // The tcptype attribute appears only in TCP candidates, so finding it is enough to recognise
    // one.
    if (candidate.find("tcptype") != std::string::npos) {
        RTC_LOG(LS_INFO) << "A TCP candidate is not used";
        return;
    }
    if (candidate.find(mTargetIp) == std::string::npos) {
        RTC_LOG(LS_INFO) << "A candidate not on the receiver's address is not used";
        return;
    }
    webrtc::SdpParseError error;
    // AddIceCandidate only reads the candidate and does not take it over, unlike
    // SetRemoteDescription with its description, so the smart pointer keeps it and frees it on
    // each path.
    std::unique_ptr<webrtc::IceCandidateInterface> iceCandidate(
        webrtc::CreateIceCandidate(sdpMid, sdpMLineIndex, candidate, &error));
    if (!iceCandidate || !mPeerConnection || !mPeerConnection->AddIceCandidate(iceCandidate.get())) {
        RTC_LOG(LS_ERROR) << "Failed to apply the received candidate";
        return;
    }
    RTC_LOG(LS_INFO) << "setupIce--";
}

// Disables the video track only: the connection stays up, sound goes on and WebRTC sends black
// frames, so resuming needs no new offer. Without a video track, as in the moderator's form,
// nothing happens.
void PeerConnectionClient::pauseProjection() {
    RTC_LOG(LS_INFO) << "pauseProjection++";
    if (mVideoTrack) {
        mVideoTrack->set_enabled(false);
    }
    RTC_LOG(LS_INFO) << "pauseProjection--";
}

void PeerConnectionClient::resumeProjection() {
    RTC_LOG(LS_INFO) << "resumeProjection++";
    if (mVideoTrack) {
        mVideoTrack->set_enabled(true);
    }
    RTC_LOG(LS_INFO) << "resumeProjection--";
}

// Sets the stream settings back to their defaults, so setupStreaming has to be called again before
// the next start; the callback and target address are kept. The tracks and the capturer are not
// released here but in cleanAVDevices.
void PeerConnectionClient::stopStreaming() {
    RTC_LOG(LS_INFO) << "stopStreaming++";
    mLoopMode = false;
    mWindowId = 0;
    mStreamType = StreamType::kNone;
    deletePeerConnection();
    RTC_LOG(LS_INFO) << "stopStreaming--";
}

// Does nothing for parts that are already gone, so it can run from stopStreaming and again from
// the destructor.
void PeerConnectionClient::deletePeerConnection() {
    RTC_LOG(LS_INFO) << "deletePeerConnection++";
    if (mDataChannel) {
        // The observer goes first, so that closing the channel does not come back through
        // OnStateChange.
        mDataChannel->UnregisterObserver();
        mDataChannel->Close();
        mDataChannel = nullptr;
    }
    if (mPeerConnection) {
        mPeerConnection->Close();
        mPeerConnection = nullptr;
    }
    RTC_LOG(LS_INFO) << "deletePeerConnection--";
}

void PeerConnectionClient::cleanAVDevices() {
    RTC_LOG(LS_INFO) << "cleanAVDevices++";
    // The capture loop ends here, on its own thread, so that no windows-closed report can reach
    // a deleted client. The video source owns the capturer: releasing the tracks lets it destroy
    // the capturer once, on this thread.
    if (mCapturer) {
        mCapturer->Stop();
        mCapturer = nullptr;
    }
    mVideoTrack = nullptr;
    mAudioTrack = nullptr;
    mVideoCapturer.reset();
    RTC_LOG(LS_INFO) << "cleanAVDevices--";
}

void PeerConnectionClient::OnSignalingChange(webrtc::PeerConnectionInterface::SignalingState new_state) {
    RTC_LOG(LS_INFO) << "OnSignalingChange++";
    RTC_LOG(LS_INFO) << "OnSignalingChange " << static_cast<int>(new_state);
    RTC_LOG(LS_INFO) << "OnSignalingChange--";
}

void PeerConnectionClient::OnAddStream(rtc::scoped_refptr<webrtc::MediaStreamInterface>) {
    RTC_LOG(LS_INFO) << "OnAddStream++";
    RTC_LOG(LS_INFO) << "OnAddStream--";
}

void PeerConnectionClient::OnRemoveStream(rtc::scoped_refptr<webrtc::MediaStreamInterface>) {
    RTC_LOG(LS_INFO) << "OnRemoveStream++";
    RTC_LOG(LS_INFO) << "OnRemoveStream--";
}

// Takes over the channel that the receiver opened. It replaces the one made in
// createPeerConnection, and from here on OnStateChange, OnMessage and deletePeerConnection deal
// with this channel alone.
void PeerConnectionClient::OnDataChannel(rtc::scoped_refptr<webrtc::DataChannelInterface> channel) {
    RTC_LOG(LS_INFO) << "OnDataChannel++";
    if (mDataChannel) {
        mDataChannel->UnregisterObserver();
    }
    mDataChannel = channel;
    mDataChannel->RegisterObserver(this);
    RTC_LOG(LS_INFO) << "OnDataChannel--";
}

void PeerConnectionClient::OnRenegotiationNeeded() {
    RTC_LOG(LS_INFO) << "OnRenegotiationNeeded++";
    RTC_LOG(LS_INFO) << "OnRenegotiationNeeded--";
}

// Passes WebRTC's enum value on as a bare number, so the callback's side depends on its order:
// connected is 2, failed is 4 and closed is 6.
void PeerConnectionClient::OnIceConnectionChange(webrtc::PeerConnectionInterface::IceConnectionState new_state) {
    RTC_LOG(LS_INFO) << "OnIceConnectionChange++";
    RTC_LOG(LS_INFO) << "OnIceConnectionChange " << static_cast<int>(new_state);
    if (mCallback) {
        mCallback->onConnectionStateChange(static_cast<int>(new_state));
    }
    RTC_LOG(LS_INFO) << "OnIceConnectionChange--";
}

void PeerConnectionClient::OnIceGatheringChange(webrtc::PeerConnectionInterface::IceGatheringState new_state) {
    RTC_LOG(LS_INFO) << "OnIceGatheringChange++";
    RTC_LOG(LS_INFO) << "OnIceGatheringChange " << static_cast<int>(new_state);
    RTC_LOG(LS_INFO) << "OnIceGatheringChange--";
}

void PeerConnectionClient::OnIceConnectionReceivingChange(bool receiving) {
    RTC_LOG(LS_INFO) << "OnIceConnectionReceivingChange++";
    RTC_LOG(LS_INFO) << "OnIceConnectionReceivingChange " << receiving;
    RTC_LOG(LS_INFO) << "OnIceConnectionReceivingChange--";
}

void PeerConnectionClient::OnAddTrack(rtc::scoped_refptr<webrtc::RtpReceiverInterface>,
                                      const std::vector<rtc::scoped_refptr<webrtc::MediaStreamInterface>>&) {
    RTC_LOG(LS_INFO) << "OnAddTrack++";
    RTC_LOG(LS_INFO) << "OnAddTrack--";
}

void PeerConnectionClient::OnTrack(rtc::scoped_refptr<webrtc::RtpTransceiverInterface>) {}

void PeerConnectionClient::OnRemoveTrack(rtc::scoped_refptr<webrtc::RtpReceiverInterface>) {
    RTC_LOG(LS_INFO) << "OnRemoveTrack++";
    RTC_LOG(LS_INFO) << "OnRemoveTrack--";
}

// Reports the state as WebRTC's number, where open is 1 and closed is 3. The state is read from
// mDataChannel, because the observer call carries no value.
void PeerConnectionClient::OnStateChange() {
    RTC_LOG(LS_INFO) << "DataPlaneWebrtc::PeerConnectionClient::OnStateChange"
                     << "+++";
    if (mDataChannel) {
        const int state = static_cast<int>(mDataChannel->state());
        RTC_LOG(LS_INFO) << " data channel state= " << state;
        if (mCallback) {
            mCallback->onDataChannelStateChange(state);
        }
    }
    RTC_LOG(LS_INFO) << "DataPlaneWebrtc::PeerConnectionClient::OnStateChange"
                     << "---";
}

// Hands the raw bytes to mThumbnails, treating text and binary messages alike. The callback hears
// of it only when that call returns a set.
void PeerConnectionClient::OnMessage(const webrtc::DataBuffer& buffer) {
    RTC_LOG(LS_INFO) << "DataPlaneWebrtc::PeerConnectionClient::OnMessage"
                     << "+++";
    RTC_LOG(LS_VERBOSE) << "DataPlaneWebrtc::PeerConnectionClient::OnMessage"
                        << " size = " << buffer.size();
    std::optional<std::vector<ThumbnailBuffer>> set = mThumbnails.onMessage(buffer.data.data(), buffer.size());
    if (set && mCallback) {
        mCallback->onModerationThumbnail(*set);
    }
    RTC_LOG(LS_INFO) << "DataPlaneWebrtc::PeerConnectionClient::OnMessage"
                     << "---";
}

void PeerConnectionClient::SetLocalSessionDescriptionObserver::OnSuccess() {
    RTC_LOG(LS_INFO) << "OnSuccess++";
    RTC_LOG(LS_INFO) << " Set SDP success";
    RTC_LOG(LS_INFO) << "OnSuccess--";
}

// A refused description, local or remote, ends here as a log line: neither the client nor its
// callback is told.
void PeerConnectionClient::SetLocalSessionDescriptionObserver::OnFailure(webrtc::RTCError error) {
    RTC_LOG(LS_INFO) << "OnFailure++";
    RTC_LOG(LS_ERROR) << "OnFailure"
                      << " Set SDP Fail, ERROR:(" << webrtc::ToString(error.type()) << ") " << error.message();
    RTC_LOG(LS_INFO) << "OnFailure--";
}

}  // namespace DataPlaneWebrtc
