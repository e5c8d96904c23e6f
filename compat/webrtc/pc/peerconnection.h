// A peer connection over a GStreamer pipeline around webrtcbin. Every API call runs on the
// signaling thread (calls from other threads wait for it there); webrtcbin's signals and
// promise replies arrive on its own threads and are re-posted to the signaling thread, where
// the observer is told. Nothing here ever waits on webrtcbin's threads.
#ifndef PC_PEERCONNECTION_H_
#define PC_PEERCONNECTION_H_

#include <gst/gst.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api/peerconnectioninterface.h"
#include "pc/datachannel.h"
#include "pc/gstsupport.h"
#include "pc/jsepsessiondescription.h"
#include "pc/peerconnectionfactory.h"
#include "pc/videosendstream.h"
#include "pc/voiceengine.h"

namespace webrtc {

class PeerConnection : public PeerConnectionInterface {
public:
    // Called on the signaling thread; null when the pipeline cannot be built.
    static rtc::scoped_refptr<PeerConnectionInterface> Create(PeerConnectionFactory* factory,
                                                              const RTCConfiguration& configuration,
                                                              PeerConnectionObserver* observer);

    RTCErrorOr<rtc::scoped_refptr<RtpSenderInterface>> AddTrack(rtc::scoped_refptr<MediaStreamTrackInterface> track,
                                                                const std::vector<std::string>& stream_ids) override;
    std::vector<rtc::scoped_refptr<RtpSenderInterface>> GetSenders() const override;
    std::vector<rtc::scoped_refptr<RtpReceiverInterface>> GetReceivers() const override;
    std::vector<rtc::scoped_refptr<RtpTransceiverInterface>> GetTransceivers() const override;
    rtc::scoped_refptr<DataChannelInterface> CreateDataChannel(const std::string& label,
                                                               const DataChannelInit* config) override;
    const SessionDescriptionInterface* local_description() const override;
    const SessionDescriptionInterface* remote_description() const override;
    void CreateOffer(CreateSessionDescriptionObserver* observer, const RTCOfferAnswerOptions& options) override;
    void CreateAnswer(CreateSessionDescriptionObserver* observer, const RTCOfferAnswerOptions& options) override;
    void SetLocalDescription(SetSessionDescriptionObserver* observer, SessionDescriptionInterface* desc) override;
    void SetRemoteDescription(SetSessionDescriptionObserver* observer, SessionDescriptionInterface* desc) override;
    bool AddIceCandidate(const IceCandidateInterface* candidate) override;
    RTCError SetBitrate(const BitrateParameters& bitrate) override;
    SignalingState signaling_state() override;
    IceConnectionState ice_connection_state() override;
    IceGatheringState ice_gathering_state() override;
    void Close() override;

    // How long ICE may take after the remote description when the configuration names no time.
    static constexpr int kDefaultIceTimeoutMs = 30000;

protected:
    PeerConnection(PeerConnectionFactory* factory, const RTCConfiguration& configuration,
                   PeerConnectionObserver* observer);
    ~PeerConnection() override;

private:
    struct Target;
    class TimeoutHandler;
    class Sender;
    class Transceiver;

    bool initialize();
    void configureIce();
    void closeInternal(bool notify);
    void setDescription(bool local, SetSessionDescriptionObserver* observer,
                        std::unique_ptr<SessionDescriptionInterface> desc);
    std::string withTrackIds(const std::string& sdp) const;
    bool addMediaBranch(const rtc::scoped_refptr<Sender>& sender, bool video);

    struct VideoPayload {
        int payloadType;
        SdpVideoFormat format;
    };
    // One track's sending branch before it joins the pipeline: its elements from the appsrc to
    // the payloader, and the caps that its webrtcbin pad and transceiver take.
    struct MediaBranch {
        std::vector<gstsupport::ObjectPtr<GstElement>> chain;
        gstsupport::CapsPtr codecCaps;
        std::vector<VideoPayload> payloads;  // video only, in the order offered
        SdpVideoFormat videoFormat{"H264"};
        bool complete() const;
    };
    // Append the payloading elements behind the branch's appsrc; false (video) when the encoder
    // factory offers no format.
    bool makeVideoChain(guint ssrc, MediaBranch* branch);
    void makeAudioChain(guint ssrc, MediaBranch* branch);
    // Adds the branch to the pipeline and links it to a new webrtcbin pad; the pad's transceiver,
    // or null when webrtcbin refuses the branch.
    gstsupport::ObjectPtr<GstWebRTCRTPTransceiver> linkBranch(const MediaBranch& branch,
                                                              const std::vector<std::string>& streamIds);
    static void applyVideoPayload(GstElement* appsrc, GstElement* pay, const VideoPayload& payload);
    void followAnswer(const std::string& answer);
    void resignalLocalCandidates();
    std::string remoteCertificate() const;
    bool isRejected(const void* stream) const;

    // On the signaling thread, from webrtcbin's reports.
    void handleLocalCandidate(unsigned mline, const std::string& candidate);
    void handleComponentState(unsigned state);
    void handleConnectionState(int state);
    void handleDataChannel(const rtc::scoped_refptr<GstDataChannel>& channel);
    void handleIceTimeout(uint32_t generation);
    void setIceConnectionState(IceConnectionState state);
    void startMedia();
    void stopMedia();

    static void onNegotiationNeeded(GstElement*, gpointer data);
    static void onIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data);
    static void onDataChannel(GstElement*, GstWebRTCDataChannel* channel, gpointer data);
    static void onGatheringState(GObject*, GParamSpec*, gpointer data);
    static void onSignalingState(GObject*, GParamSpec*, gpointer data);
    static void onConnectionState(GObject*, GParamSpec*, gpointer data);
    static void onComponentState(GObject*, guint stream, guint component, guint state, gpointer data);
    static GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data);

    const rtc::scoped_refptr<PeerConnectionFactory> mFactory;
    rtc::Thread* const mSignalingThread;
    const RTCConfiguration mConfiguration;
    PeerConnectionObserver* mObserver;
    std::shared_ptr<Target> mTarget;
    std::unique_ptr<TimeoutHandler> mTimeoutHandler;

    gstsupport::ObjectPtr<GstElement> mPipeline;
    // Held beside the pipeline's own reference.
    gstsupport::ObjectPtr<GstElement> mWebrtc;
    gstsupport::GObjectPtr<GObject> mNiceAgent;

    std::vector<rtc::scoped_refptr<Sender>> mSenders;
    std::vector<rtc::scoped_refptr<Transceiver>> mTransceivers;
    std::vector<std::unique_ptr<VideoSendStream>> mVideoStreams;
    std::vector<std::unique_ptr<AudioSendStream>> mAudioStreams;
    std::vector<rtc::scoped_refptr<GstDataChannel>> mDataChannels;
    std::unique_ptr<SessionDescriptionInterface> mLocalDescription;
    std::unique_ptr<SessionDescriptionInterface> mRemoteDescription;
    std::vector<std::string> mLocalMids;
    // The section that local candidates name: the offer's first, then the answer's BUNDLE tag.
    std::string mCandidateMid;
    int mCandidateIndex = 0;
    std::vector<cricket::Candidate> mLocalCandidates;
    std::vector<std::string> mRejectedMids;
    std::map<const void*, rtc::scoped_refptr<Transceiver>> mStreamTransceivers;  // by send stream
    std::map<GstElement*, std::vector<VideoPayload>> mVideoPayloads;             // by appsrc
    BitrateParameters mBitrate;

    SignalingState mSignalingState = kStable;
    IceConnectionState mIceState = kIceConnectionNew;
    IceGatheringState mGatheringState = kIceGatheringNew;
    bool mMediaStarted = false;
    bool mClosed = false;
    uint32_t mIceTimeoutGeneration = 0;
    int mBranchCount = 0;
};

}  // namespace webrtc

#endif  // PC_PEERCONNECTION_H_
