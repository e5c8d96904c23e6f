// The peer connection, its observer and the factory that makes both, with their tracks and
// sources.
#ifndef API_PEERCONNECTIONINTERFACE_H_
#define API_PEERCONNECTIONINTERFACE_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/audio_options.h"
#include "api/datachannelinterface.h"
#include "api/jsep.h"
#include "api/mediaconstraintsinterface.h"
#include "api/mediastreaminterface.h"
#include "api/rtcerror.h"
#include "api/rtpreceiverinterface.h"
#include "api/rtpsenderinterface.h"
#include "api/rtptransceiverinterface.h"
#include "media/base/videocapturer.h"
#include "p2p/base/portallocator.h"
#include "rtc_base/rtccertificategenerator.h"

namespace webrtc {

enum class SdpSemantics { kPlanB, kUnifiedPlan };

class PeerConnectionInterface : public rtc::RefCountInterface {
public:
    enum SignalingState {
        kStable,
        kHaveLocalOffer,
        kHaveLocalPrAnswer,
        kHaveRemoteOffer,
        kHaveRemotePrAnswer,
        kClosed,
    };

    enum IceGatheringState { kIceGatheringNew, kIceGatheringGathering, kIceGatheringComplete };

    enum IceConnectionState {
        kIceConnectionNew,
        kIceConnectionChecking,
        kIceConnectionConnected,
        kIceConnectionCompleted,
        kIceConnectionFailed,
        kIceConnectionDisconnected,
        kIceConnectionClosed,
        kIceConnectionMax,
    };

    struct IceServer {
        std::vector<std::string> urls;
        std::string username;
        std::string password;
    };
    typedef std::vector<IceServer> IceServers;

    enum IceTransportsType { kNone, kRelay, kNoHost, kAll };
    enum BundlePolicy { kBundlePolicyBalanced, kBundlePolicyMaxBundle, kBundlePolicyMaxCompat };
    enum RtcpMuxPolicy { kRtcpMuxPolicyNegotiate, kRtcpMuxPolicyRequire };
    enum TcpCandidatePolicy { kTcpCandidatePolicyEnabled, kTcpCandidatePolicyDisabled };

    static const int kUndefined = -1;

    struct RTCConfiguration {
        IceServers servers;
        IceTransportsType type = kAll;
        BundlePolicy bundle_policy = kBundlePolicyBalanced;
        RtcpMuxPolicy rtcp_mux_policy = kRtcpMuxPolicyRequire;
        TcpCandidatePolicy tcp_candidate_policy = kTcpCandidatePolicyEnabled;
        // DTLS-SRTP; without it media would go unencrypted, which this layer does not offer.
        std::optional<bool> enable_dtls_srtp;
        SdpSemantics sdp_semantics = SdpSemantics::kPlanB;
        // How long ICE may take to connect after the remote description is applied, in ms;
        // kUndefined: 30 s. When it runs out, the state becomes kIceConnectionFailed.
        int ice_connection_receiving_timeout = kUndefined;
    };

    struct RTCOfferAnswerOptions {
        static const int kUndefined = -1;
        static const int kMaxOfferToReceiveMedia = 1;
        static const int kOfferToReceiveMediaTrue = 1;

        RTCOfferAnswerOptions() = default;
        RTCOfferAnswerOptions(int offer_to_receive_video, int offer_to_receive_audio, bool voice_activity_detection,
                              bool ice_restart, bool use_rtp_mux)
            : offer_to_receive_video(offer_to_receive_video),
              offer_to_receive_audio(offer_to_receive_audio),
              voice_activity_detection(voice_activity_detection),
              ice_restart(ice_restart),
              use_rtp_mux(use_rtp_mux) {}

        int offer_to_receive_video = kUndefined;
        int offer_to_receive_audio = kUndefined;
        bool voice_activity_detection = true;
        bool ice_restart = false;
        bool use_rtp_mux = true;
        int num_simulcast_layers = 1;
    };

    struct BitrateParameters {
        std::optional<int> min_bitrate_bps;
        std::optional<int> current_bitrate_bps;
        std::optional<int> max_bitrate_bps;
    };

    // Unified Plan: a sender for the track, in a new send-only transceiver.
    virtual RTCErrorOr<rtc::scoped_refptr<RtpSenderInterface>> AddTrack(
        rtc::scoped_refptr<MediaStreamTrackInterface> track, const std::vector<std::string>& stream_ids) = 0;
    virtual std::vector<rtc::scoped_refptr<RtpSenderInterface>> GetSenders() const = 0;
    virtual std::vector<rtc::scoped_refptr<RtpReceiverInterface>> GetReceivers() const = 0;
    virtual std::vector<rtc::scoped_refptr<RtpTransceiverInterface>> GetTransceivers() const = 0;

    // A data channel; the first one gives the offer its data section. Null on failure.
    virtual rtc::scoped_refptr<DataChannelInterface> CreateDataChannel(const std::string& label,
                                                                       const DataChannelInit* config) = 0;

    virtual const SessionDescriptionInterface* local_description() const = 0;
    virtual const SessionDescriptionInterface* remote_description() const = 0;

    virtual void CreateOffer(CreateSessionDescriptionObserver* observer, const RTCOfferAnswerOptions& options) = 0;
    virtual void CreateAnswer(CreateSessionDescriptionObserver* observer, const RTCOfferAnswerOptions& options) = 0;
    // Both take the description over.
    virtual void SetLocalDescription(SetSessionDescriptionObserver* observer, SessionDescriptionInterface* desc) = 0;
    virtual void SetRemoteDescription(SetSessionDescriptionObserver* observer, SessionDescriptionInterface* desc) = 0;
    // A remote candidate; false when it cannot be applied (no remote description, bad m-line).
    virtual bool AddIceCandidate(const IceCandidateInterface* candidate) = 0;

    virtual RTCError SetBitrate(const BitrateParameters& bitrate) = 0;

    virtual SignalingState signaling_state() = 0;
    virtual IceConnectionState ice_connection_state() = 0;
    virtual IceGatheringState ice_gathering_state() = 0;

    // Ends the connection: state kIceConnectionClosed, observer told, no further reports.
    virtual void Close() = 0;

protected:
    ~PeerConnectionInterface() override {}
};

// Reports of a peer connection, all on the signaling thread.
class PeerConnectionObserver {
public:
    virtual ~PeerConnectionObserver() = default;

    virtual void OnSignalingChange(PeerConnectionInterface::SignalingState new_state) = 0;
    virtual void OnAddStream(rtc::scoped_refptr<MediaStreamInterface>) {}
    virtual void OnRemoveStream(rtc::scoped_refptr<MediaStreamInterface>) {}
    virtual void OnDataChannel(rtc::scoped_refptr<DataChannelInterface> data_channel) = 0;
    virtual void OnRenegotiationNeeded() = 0;
    virtual void OnIceConnectionChange(PeerConnectionInterface::IceConnectionState new_state) = 0;
    virtual void OnIceGatheringChange(PeerConnectionInterface::IceGatheringState new_state) = 0;
    virtual void OnIceCandidate(const IceCandidateInterface* candidate) = 0;
    virtual void OnIceCandidatesRemoved(const std::vector<cricket::Candidate>&) {}
    virtual void OnIceConnectionReceivingChange(bool) {}
    virtual void OnAddTrack(rtc::scoped_refptr<RtpReceiverInterface>,
                            const std::vector<rtc::scoped_refptr<MediaStreamInterface>>&) {}
    virtual void OnTrack(rtc::scoped_refptr<RtpTransceiverInterface>) {}
    virtual void OnRemoveTrack(rtc::scoped_refptr<RtpReceiverInterface>) {}
    virtual void OnInterestingUsage(int) {}
};

class PeerConnectionFactoryInterface : public rtc::RefCountInterface {
public:
    class Options {
    public:
        Options() {}
        bool disable_encryption = false;
        bool disable_sctp_data_channels = false;
        // rtc::AdapterType bits of the networks that ICE leaves out. The loopback bit is set by
        // default; clearing it makes ICE gather on 127.0.0.1 too.
        int network_ignore_mask = kAdapterTypeLoopback;

        static const int kAdapterTypeLoopback = 1 << 4;
    };

    virtual void SetOptions(const Options& options) = 0;

    virtual rtc::scoped_refptr<PeerConnectionInterface> CreatePeerConnection(
        const PeerConnectionInterface::RTCConfiguration& configuration,
        std::unique_ptr<cricket::PortAllocator> allocator,
        std::unique_ptr<rtc::RTCCertificateGeneratorInterface> cert_generator, PeerConnectionObserver* observer) = 0;

    virtual rtc::scoped_refptr<MediaStreamInterface> CreateLocalMediaStream(const std::string& stream_id) = 0;

    // The source of the audio device module's recording.
    virtual rtc::scoped_refptr<AudioSourceInterface> CreateAudioSource(const cricket::AudioOptions& options) = 0;

    // A source over the capturer, which it owns from now on and starts on the worker thread.
    virtual rtc::scoped_refptr<VideoTrackSourceInterface> CreateVideoSource(
        std::unique_ptr<cricket::VideoCapturer> capturer, const MediaConstraintsInterface* constraints) = 0;
    virtual rtc::scoped_refptr<VideoTrackSourceInterface> CreateVideoSource(
        std::unique_ptr<cricket::VideoCapturer> capturer);

    virtual rtc::scoped_refptr<VideoTrackInterface> CreateVideoTrack(const std::string& label,
                                                                     VideoTrackSourceInterface* source) = 0;
    virtual rtc::scoped_refptr<AudioTrackInterface> CreateAudioTrack(const std::string& label,
                                                                     AudioSourceInterface* source) = 0;

protected:
    ~PeerConnectionFactoryInterface() override {}
};

}  // namespace webrtc

#include "api/create_peerconnection_factory.h"

#endif  // API_PEERCONNECTIONINTERFACE_H_
