/*
 * Implements a send-only peer connection on GStreamer's webrtcbin. AddTrack builds one branch per
 * track, from an appsrc through a payloader into webrtcbin; descriptions and candidates reach
 * webrtcbin as signals, with promises for the replies. Public methods that touch the connection's
 * state move to the signaling thread, and callbacks from GStreamer and libnice return to it
 * through Target::post. Media starts only once webrtcbin reports the connection as up and the
 * peer's certificate matches the remote description's fingerprint. closeInternal takes everything
 * down and cuts off callbacks that are still queued.
 */
#include "pc/peerconnection.h"

#include <gst/app/gstappsrc.h>
#include <gst/sdp/sdp.h>
#include <nice/nice.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "media/base/h264_profile_level_id.h"
#include "media/base/mediaconstants.h"
#include "pc/answerbundle.h"
#include "pc/dtlsfingerprint.h"
#include "pc/gstsupport.h"
#include "pc/jsepicecandidate.h"
#include "rtc_base/logging.h"
#include "rtc_base/refcountedobject.h"

namespace webrtc {
namespace {

// makeVideoChain counts upwards from here and steps over the audio payload type: 110 is followed
// by 112.
const int kFirstVideoPayloadType = 96;
const int kAudioPayloadType = 111;
// The video's bit rates, in bit/s, until SetBitrate gives others.
const int kDefaultStartBitrateBps = 10000000;
const int kDefaultMaxBitrateBps = 20000000;
// The environment variable that restricts ICE to the listed local addresses (comma-separated).
const char kIceAddressesVariable[] = "SENDER_ICE_ADDRESSES";

// Removes the media-id header extension from an offer: webrtcbin leaves its value empty, and
// receivers that rely on it then drop the stream.
std::string withoutMidExtension(const std::string& sdp) {
    // getline drops the line feed and the loop puts it back, while a carriage return stays in the
    // line, so CRLF text keeps its ends. An empty text stays empty, which CreateOffer's callback
    // reads as a failed offer.
    std::istringstream lines(sdp);
    std::string result;
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 9, "a=extmap:") == 0 &&
            line.find("urn:ietf:params:rtp-hdrext:sdes:mid") != std::string::npos) {
            continue;
        }
        result += line + "\n";
    }
    return result;
}

GstWebRTCSDPType toGstType(SdpType type) {
    switch (type) {
    case SdpType::kOffer: return GST_WEBRTC_SDP_TYPE_OFFER;
    case SdpType::kPrAnswer: return GST_WEBRTC_SDP_TYPE_PRANSWER;
    case SdpType::kAnswer: return GST_WEBRTC_SDP_TYPE_ANSWER;
    }
    return GST_WEBRTC_SDP_TYPE_OFFER;
}

const char* h264ProfileName(H264::Profile profile) {
    switch (profile) {
    case H264::kProfileConstrainedBaseline: return "constrained-baseline";
    case H264::kProfileBaseline: return "baseline";
    case H264::kProfileMain: return "main";
    case H264::kProfileConstrainedHigh: return "constrained-high";
    case H264::kProfileHigh: return "high";
    }
    return "constrained-baseline";
}

std::string h264LevelName(H264::Level level) {
    if (level == H264::kLevel1_b) {
        return "1b";
    }
    // The level is stored as ten times its number: 31 gives "3" and "1", so "3.1", while 40 has no
    // remainder and gives "4". Level 1b does not fit that scheme and is handled first.
    const int value = static_cast<int>(level);
    return value % 10 == 0 ? std::to_string(value / 10) : std::to_string(value / 10) + "." + std::to_string(value % 10);
}

const char* candidateTypeName(NiceCandidateType type) {
    switch (type) {
    case NICE_CANDIDATE_TYPE_HOST: return "host";
    case NICE_CANDIDATE_TYPE_SERVER_REFLEXIVE: return "srflx";
    case NICE_CANDIDATE_TYPE_PEER_REFLEXIVE: return "prflx";
    case NICE_CANDIDATE_TYPE_RELAYED: return "relay";
    }
    return "unknown";
}

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::istringstream stream(text);
    for (std::string item; std::getline(stream, item, ',');) {
        // Empty items are dropped, so "a,,b," gives "a" and "b"; blanks around an item are kept.
        if (!item.empty()) {
            items.push_back(item);
        }
    }
    return items;
}

}  // namespace

// What webrtcbin's callbacks hold: the signaling thread and the connection, cleared (on the
// signaling thread) when the connection closes.
struct PeerConnection::Target {
    rtc::Thread* signalingThread;
    // Read on the signaling thread only. closeInternal clears it there too, or after that thread
    // has stopped, so it needs no lock.
    PeerConnection* pc;

    template <typename F>
    static void post(const std::shared_ptr<Target>& target, F f) {
        // The task keeps the Target alive, not the connection. Whether the connection is still
        // there is decided when the task runs, not when it is posted: after closeInternal the
        // pointer is null, and f is dropped along with whatever it captured.
        target->signalingThread->PostTask(RTC_FROM_HERE, [target, f] {
            if (target->pc) {
                f(target->pc);
            }
        });
    }
};

// Turns the delayed message from setDescription into a call of handleIceTimeout; the message id
// carries the generation it was posted for. The connection owns this handler and destroys it in
// closeInternal, so mPc does not outlive its object.
class PeerConnection::TimeoutHandler : public rtc::MessageHandler {
public:
    explicit TimeoutHandler(PeerConnection* pc) : mPc(pc) {}
    void OnMessage(rtc::Message* msg) override { mPc->handleIceTimeout(msg->message_id); }

private:
    PeerConnection* const mPc;
};

// What AddTrack hands out: a fixed pair of track and stream ids. Media type and id are the
// track's, so the sender has no id of its own.
class PeerConnection::Sender : public RtpSenderInterface {
public:
    Sender(rtc::scoped_refptr<MediaStreamTrackInterface> track, std::vector<std::string> streamIds)
        : mTrack(std::move(track)), mStreamIds(std::move(streamIds)) {}
    rtc::scoped_refptr<MediaStreamTrackInterface> track() const override { return mTrack; }
    cricket::MediaType media_type() const override {
        return mTrack->kind() == MediaStreamTrackInterface::kVideoKind ? cricket::MEDIA_TYPE_VIDEO
                                                                       : cricket::MEDIA_TYPE_AUDIO;
    }
    std::string id() const override { return mTrack->id(); }
    std::vector<std::string> stream_ids() const override { return mStreamIds; }

private:
    const rtc::scoped_refptr<MediaStreamTrackInterface> mTrack;
    const std::vector<std::string> mStreamIds;
};

// Ties a sender to webrtcbin's transceiver. It holds a reference of its own, so mid() and name()
// can still read the object after the pipeline has let go of it. Callers must expect a null
// receiver, because the connection only sends.
class PeerConnection::Transceiver : public RtpTransceiverInterface {
public:
    Transceiver(rtc::scoped_refptr<Sender> sender, GstWebRTCRTPTransceiver* transceiver)
        : mSender(std::move(sender)), mTransceiver(GST_WEBRTC_RTP_TRANSCEIVER(gst_object_ref(transceiver))) {}

    cricket::MediaType media_type() const override { return mSender->media_type(); }
    // Read from webrtcbin at each call rather than stored, because the transceiver gets its mid
    // only in the course of negotiation; until then the result is empty.
    std::optional<std::string> mid() const override {
        const gstsupport::TextPtr mid = gstsupport::getText(mTransceiver.get(), "mid");
        std::optional<std::string> result;
        if (mid) {
            result = mid.get();
        }
        return result;
    }
    rtc::scoped_refptr<RtpSenderInterface> sender() const override { return mSender; }
    std::string name() const {
        // gst_object_get_name returns a new copy, which TextPtr frees. withTrackIds looks for this
        // name in the offer.
        const gstsupport::TextPtr name(gst_object_get_name(GST_OBJECT(mTransceiver.get())));
        return name ? name.get() : "";
    }
    rtc::scoped_refptr<RtpReceiverInterface> receiver() const override { return nullptr; }
    RtpTransceiverDirection direction() const override { return RtpTransceiverDirection::kSendOnly; }

private:
    const rtc::scoped_refptr<Sender> mSender;
    const gstsupport::ObjectPtr<GstWebRTCRTPTransceiver> mTransceiver;
};

rtc::scoped_refptr<PeerConnectionInterface> PeerConnection::Create(PeerConnectionFactory* factory,
                                                                   const RTCConfiguration& configuration,
                                                                   PeerConnectionObserver* observer) {
    // initialize runs on the finished object, since it connects signals that lead back to it. When
    // it fails, dropping pc runs the destructor, whose closeInternal takes down whatever was
    // built.
    rtc::scoped_refptr<PeerConnection> pc = new rtc::RefCountedObject<PeerConnection>(factory, configuration, observer);
    if (!pc->initialize()) {
        return nullptr;
    }
    return pc;
}

PeerConnection::PeerConnection(PeerConnectionFactory* factory, const RTCConfiguration& configuration,
                               PeerConnectionObserver* observer)
    : mFactory(factory),
      mSignalingThread(factory->signalingThread()),
      mConfiguration(configuration),
      mObserver(observer),
      mTarget(std::make_shared<Target>(Target{factory->signalingThread(), this})),
      mTimeoutHandler(std::make_unique<TimeoutHandler>(this)) {}

PeerConnection::~PeerConnection() {
    bool closed = false;
    mSignalingThread->Invoke<void>(RTC_FROM_HERE, [this, &closed] {
        closeInternal(true);
        closed = true;
    });
    if (!closed) {
        closeInternal(false);  // the signaling thread has stopped: tear down here, telling no one
    }
}

bool PeerConnection::initialize() {
    if (mConfiguration.enable_dtls_srtp.has_value() && !*mConfiguration.enable_dtls_srtp) {
        RTC_LOG(LS_WARNING) << "Media is always sent with DTLS-SRTP here";
    }
    mPipeline.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
    mWebrtc = gstsupport::makeElement("webrtcbin");
    if (!mWebrtc) {
        return false;
    }
    gst_bin_add(GST_BIN(mPipeline.get()), mWebrtc.get());
    GstElement* const webrtcbin = mWebrtc.get();
    // One transport for all sections. The candidate handling, the certificate check and the
    // component test in onComponentState count on it.
    g_object_set(webrtcbin, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
    for (const IceServer& server : mConfiguration.servers) {
        for (const std::string& url : server.urls) {
            if (url.compare(0, 5, "stun:") == 0) {
                g_object_set(webrtcbin, "stun-server", ("stun://" + url.substr(5)).c_str(), nullptr);
            } else if (url.compare(0, 5, "turn:") == 0) {
                gboolean added = FALSE;
                const std::string uri = "turn://" + server.username + ":" + server.password + "@" + url.substr(5);
                g_signal_emit_by_name(webrtcbin, "add-turn-server", uri.c_str(), &added);
            }
        }
    }
    // Done before the pipeline starts, so that the agent has its addresses and options before it
    // gathers. It also sets mNiceAgent, which the handler for "component-state-changed" below is
    // connected to.
    configureIce();

    // The handlers are connected before the pipeline goes to PLAYING, so that no early signal is
    // missed. Each holds its own copy of mTarget instead of a pointer to the connection, since it
    // may run on a GStreamer or libnice thread.
    gstsupport::connectSignal(webrtcbin, "on-negotiation-needed", G_CALLBACK(&PeerConnection::onNegotiationNeeded),
                              mTarget);
    gstsupport::connectSignal(webrtcbin, "on-ice-candidate", G_CALLBACK(&PeerConnection::onIceCandidate), mTarget);
    gstsupport::connectSignal(webrtcbin, "on-data-channel", G_CALLBACK(&PeerConnection::onDataChannel), mTarget);
    gstsupport::connectSignal(webrtcbin, "notify::ice-gathering-state", G_CALLBACK(&PeerConnection::onGatheringState),
                              mTarget);
    gstsupport::connectSignal(webrtcbin, "notify::signaling-state", G_CALLBACK(&PeerConnection::onSignalingState),
                              mTarget);
    gstsupport::connectSignal(webrtcbin, "notify::connection-state", G_CALLBACK(&PeerConnection::onConnectionState),
                              mTarget);
    // Without libnice's agent no component changes arrive; a failure that webrtcbin reports still
    // reaches handleConnectionState.
    if (mNiceAgent) {
        gstsupport::connectSignal(mNiceAgent.get(), "component-state-changed",
                                  G_CALLBACK(&PeerConnection::onComponentState), mTarget);
    }
    const gstsupport::ObjectPtr<GstBus> bus(gst_pipeline_get_bus(GST_PIPELINE(mPipeline.get())));
    gst_bus_set_sync_handler(bus.get(), &PeerConnection::onBusMessage, nullptr, nullptr);

    if (gst_element_set_state(mPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        RTC_LOG(LS_ERROR) << "The peer connection's pipeline does not start";
        return false;
    }
    return true;
}

void PeerConnection::configureIce() {
    const auto ice = gstsupport::getObject<gstsupport::GObjectPtr<GObject>>(mWebrtc.get(), "ice-agent");
    if (!ice) {
        RTC_LOG(LS_WARNING) << "webrtcbin has no ICE agent";
        return;
    }
    gstsupport::setIfPresent(
        ice.get(), "ice-tcp",
        mConfiguration.tcp_candidate_policy == PeerConnectionInterface::kTcpCandidatePolicyEnabled);
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice.get()), "agent")) {
        mNiceAgent = gstsupport::getObject<gstsupport::GObjectPtr<GObject>>(ice.get(), "agent");
    }
    if (!mNiceAgent) {
        RTC_LOG(LS_WARNING) << "No libnice agent: ICE states cannot be followed";
        return;
    }
    // No UPnP: it would multicast SSDP requests on every interface.
    g_object_set(mNiceAgent.get(), "upnp", FALSE, nullptr);

    // The environment variable wins over the factory options. With neither, the list stays empty
    // and libnice chooses the interfaces itself.
    std::vector<std::string> addresses;
    const char* restricted = std::getenv(kIceAddressesVariable);
    if (restricted && *restricted) {
        addresses = splitList(restricted);
    } else if (!(mFactory->options().network_ignore_mask &
                 PeerConnectionFactoryInterface::Options::kAdapterTypeLoopback)) {
        // libnice leaves loopback out unless every address is given explicitly.
        GList* ips = nice_interfaces_get_local_ips(TRUE);
        for (GList* item = ips; item; item = item->next) {
            addresses.push_back(static_cast<const char*>(item->data));
        }
        g_list_free_full(ips, g_free);
    }
    for (const std::string& text : addresses) {
        NiceAddress address;
        nice_address_init(&address);
        if (!nice_address_set_from_string(&address, text.c_str())) {
            RTC_LOG(LS_WARNING) << "Not an IP address for ICE: " << text;
            continue;
        }
        nice_agent_add_local_address(NICE_AGENT(mNiceAgent.get()), &address);
    }
}

// Runs on the thread that posted the message, so it only logs and touches no state of the
// connection. Dropping each message here also keeps the bus queue from filling up, as no main loop
// reads it.
GstBusSyncReply PeerConnection::onBusMessage(GstBus*, GstMessage* message, gpointer) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR || GST_MESSAGE_TYPE(message) == GST_MESSAGE_WARNING) {
        GError* parsedError = nullptr;
        gchar* parsedDebug = nullptr;
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            gst_message_parse_error(message, &parsedError, &parsedDebug);
        } else {
            gst_message_parse_warning(message, &parsedError, &parsedDebug);
        }
        const gstsupport::ErrorPtr error(parsedError);
        const gstsupport::TextPtr debug(parsedDebug);
        // Errors of single elements (an SCTP association ending at tear-down, for one) do not
        // end the connection; ICE and DTLS report what does.
        RTC_LOG(LS_WARNING) << "GStreamer " << (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR ? "error" : "warning")
                            << " from " << GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) << ": "
                            << (error ? error->message : "") << " (" << (debug ? debug.get() : "") << ")";
    }
    // A sync handler that drops a message owns it: kept, each message would keep its source
    // (the pipeline, webrtcbin and with them the ICE agent's thread and sockets) alive.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// Shared by Close and the destructor; a second call returns at once. notify is false when there is
// no signaling thread left to call the observer on.
void PeerConnection::closeInternal(bool notify) {
    if (mClosed) {
        return;
    }
    mClosed = true;
    // The ways in are cut first: queued tasks find a null pointer, and a countdown of an earlier
    // generation no longer counts. mObserver stays set for now, because the final state changes
    // below still go to it.
    mTarget->pc = nullptr;
    ++mIceTimeoutGeneration;
    mTimeoutHandler.reset();
    // The streams stop and the channels are detached before the pipeline goes down under them.
    stopMedia();
    for (const auto& channel : mDataChannels) {
        channel->detach();
    }
    if (mPipeline) {
        // GStreamer requires an element to be in the NULL state before its last reference goes;
        // the change also ends the streaming threads.
        gst_element_set_state(mPipeline.get(), GST_STATE_NULL);
    }
    // This map and the next are keyed by raw stream and appsrc pointers, so they are emptied
    // before the objects behind those keys go.
    mStreamTransceivers.clear();
    mVideoPayloads.clear();
    mVideoStreams.clear();
    mAudioStreams.clear();
    mDataChannels.clear();
    mTransceivers.clear();
    if (mNiceAgent) {
        // webrtcbin's side may hold the agent as well, so it can live on after our reference is
        // dropped; the handler is therefore removed by hand. Disconnecting also frees the
        // handler's copy of mTarget.
        g_signal_handlers_disconnect_matched(mNiceAgent.get(), G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                             reinterpret_cast<gpointer>(&PeerConnection::onComponentState), nullptr);
        mNiceAgent.reset();
    }
    mWebrtc.reset();
    mPipeline.reset();
    // The new states are stored before the observer is called, so that a query from inside its
    // callback already gets the closed ones.
    const bool iceChanged = mIceState != kIceConnectionClosed;
    const bool signalingChanged = mSignalingState != kClosed;
    mIceState = kIceConnectionClosed;
    mSignalingState = kClosed;
    if (notify && mObserver) {
        if (iceChanged) {
            mObserver->OnIceConnectionChange(kIceConnectionClosed);
        }
        if (signalingChanged) {
            mObserver->OnSignalingChange(kClosed);
        }
    }
    mObserver = nullptr;
}

void PeerConnection::Close() {
    if (!mSignalingThread->IsCurrent()) {
        // Invoke blocks until the call has run, which is why the lambdas of the public methods may
        // capture their arguments by reference.
        mSignalingThread->Invoke<void>(RTC_FROM_HERE, [this] { Close(); });
        return;
    }
    closeInternal(true);
}

// makeElement returns null on failure and the chain keeps that gap, so one test after building
// covers every element.
bool PeerConnection::MediaBranch::complete() const {
    return std::all_of(chain.begin(), chain.end(), [](const auto& element) { return element != nullptr; });
}

// Builds, links and registers everything for one track: the elements, the transceiver wrapper and
// the send stream. Until linkBranch the elements belong to branch alone, so an early return
// releases them. mBranchCount only goes up, which keeps the appsrc names distinct.
bool PeerConnection::addMediaBranch(const rtc::scoped_refptr<Sender>& sender, bool video) {
    const rtc::scoped_refptr<MediaStreamTrackInterface> track = sender->track();
    const int index = mBranchCount++;
    // A fixed SSRC known before any packet: webrtcbin writes "a=ssrc" lines with the stream id
    // ("msid") into the offer only for caps that carry it.
    const guint ssrc = g_random_int_range(1, G_MAXINT32);
    MediaBranch branch;
    branch.chain.push_back(gstsupport::makeElement("appsrc", ("src_" + std::to_string(index)).c_str()));
    if (video) {
        if (!makeVideoChain(ssrc, &branch)) {
            return false;
        }
    } else {
        makeAudioChain(ssrc, &branch);
    }
    if (!branch.complete()) {
        return false;
    }
    GstElement* const appsrc = branch.chain.front().get();
    // The streams stamp each buffer themselves: audio by its sample count, video by the
    // frame's capture time.
    g_object_set(appsrc, "format", GST_FORMAT_TIME, "is-live", TRUE, "do-timestamp", FALSE, nullptr);
    // A stalled network must not make the queue grow without bound: the oldest data goes.
    gstsupport::setIfPresent(G_OBJECT(appsrc), "max-bytes", video ? 8 * 1024 * 1024 : 256 * 1024);
    gstsupport::setIfPresent(G_OBJECT(appsrc), "leaky-type", 2);

    // codecCaps must be complete by now, since webrtcbin sets up the transceiver from them. From
    // here on the pipeline holds references of its own to the elements.
    const gstsupport::ObjectPtr<GstWebRTCRTPTransceiver> transceiver = linkBranch(branch, sender->stream_ids());
    if (!transceiver) {
        RTC_LOG(LS_ERROR) << "webrtcbin refused the " << (video ? "video" : "audio") << " track";
        return false;
    }
    g_object_set(transceiver.get(), "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, "codec-preferences",
                 branch.codecCaps.get(), nullptr);
    if (video) {
        // Lost packets are asked for again (NACK) and resent on a stream of their own (RTX).
        gstsupport::setIfPresent(G_OBJECT(transceiver.get()), "do-nack", TRUE);
        mVideoPayloads[appsrc] = branch.payloads;
    }
    for (const auto& element : branch.chain) {
        // The pipeline is already playing, but an element added to it keeps its own state until it
        // is told to follow. Without this the branch would pass no data.
        gst_element_sync_state_with_parent(element.get());
    }

    rtc::scoped_refptr<Transceiver> wrapped = new rtc::RefCountedObject<Transceiver>(sender, transceiver.get());
    mTransceivers.push_back(wrapped);
    if (video) {
        auto stream = std::make_unique<VideoSendStream>(mFactory->videoEncoderFactory(), branch.videoFormat, appsrc,
                                                        static_cast<VideoTrackInterface*>(track.get()));
        // Rates given to SetBitrate before the track was added still apply; the defaults, 10 and
        // 20 Mbit/s, fill in what was left out.
        stream->setBitrate(mBitrate.current_bitrate_bps.value_or(kDefaultStartBitrateBps),
                           mBitrate.max_bitrate_bps.value_or(kDefaultMaxBitrateBps));
        // The stream's address is the key; moving the unique_ptr into the vector does not change
        // it.
        mStreamTransceivers[stream.get()] = wrapped;
        mVideoStreams.push_back(std::move(stream));
    } else {
        auto stream = std::make_unique<AudioSendStream>(appsrc, static_cast<AudioTrackInterface*>(track.get()));
        mStreamTransceivers[stream.get()] = wrapped;
        mAudioStreams.push_back(std::move(stream));
    }
    // startMedia does nothing while media is running, so a track added to a connection that is
    // already up is started here.
    if (mMediaStarted) {
        if (video) {
            mVideoStreams.back()->start();
        } else {
            mFactory->addAudioStream(mAudioStreams.back().get());
        }
    }
    return true;
}

// Fills in the video format, the payload list and the caps, and ends the chain with the payloader.
// Caps and payloads are built in one loop, so that entry i of both has the same payload type;
// followAnswer depends on that match. An empty format list fails before anything is added.
bool PeerConnection::makeVideoChain(guint ssrc, MediaBranch* branch) {
    // Every format the factory lists, in its order, one payload type each; the stream starts
    // with the first and follows the answer's choice.
    const std::vector<SdpVideoFormat> formats = mFactory->videoEncoderFactory()->GetSupportedFormats();
    if (formats.empty()) {
        RTC_LOG(LS_ERROR) << "The video encoder factory offers no format";
        return false;
    }
    branch->videoFormat = formats.front();
    gstsupport::ObjectPtr<GstElement> pay = gstsupport::makeElement("rtph264pay");
    if (pay) {
        // An interval of -1 sends the SPS and PPS with every IDR frame, so that a receiver can
        // start decoding at any of them. The SSRC must be the one in the caps, which the offer
        // announces.
        g_object_set(pay.get(), "config-interval", -1, "ssrc", ssrc, nullptr);
    }
    branch->codecCaps.reset(gst_caps_new_empty());
    int payloadType = kFirstVideoPayloadType;
    for (const SdpVideoFormat& format : formats) {
        // Audio uses 111 in the same bundle. With 16 formats, the first 15 take 96 to 110 and the
        // last one takes 112.
        if (payloadType == kAudioPayloadType) {
            ++payloadType;
        }
        // A format that leaves a parameter out is described with a fallback. For the profile that
        // is 42e01f, constrained baseline at level 3.1, the same pair that applyVideoPayload falls
        // back on.
        const auto param = [&format](const char* name, const char* fallback) {
            const auto it = format.parameters.find(name);
            return it == format.parameters.end() ? std::string(fallback) : it->second;
        };
        gst_caps_append_structure(
            branch->codecCaps.get(),
            gst_structure_new(
                "application/x-rtp", "media", G_TYPE_STRING, "video", "encoding-name", G_TYPE_STRING, "H264", "payload",
                G_TYPE_INT, payloadType, "clock-rate", G_TYPE_INT, 90000, "packetization-mode", G_TYPE_STRING,
                param(cricket::kH264FmtpPacketizationMode, "0").c_str(), "profile-level-id", G_TYPE_STRING,
                param(cricket::kH264FmtpProfileLevelId, "42e01f").c_str(), "level-asymmetry-allowed", G_TYPE_STRING,
                param(cricket::kH264FmtpLevelAsymmetryAllowed, "1").c_str(), "rtcp-fb-nack", G_TYPE_BOOLEAN, TRUE,
                "rtcp-fb-nack-pli", G_TYPE_BOOLEAN, TRUE, "rtcp-fb-ccm-fir", G_TYPE_BOOLEAN, TRUE, "ssrc", G_TYPE_UINT,
                ssrc, nullptr));
        branch->payloads.push_back({payloadType, format});
        ++payloadType;
    }
    // A failed appsrc is null here and is left for complete() to find, as is a failed payloader,
    // which applyVideoPayload accepts as null.
    if (GstElement* appsrc = branch->chain.front().get()) {
        applyVideoPayload(appsrc, pay.get(), branch->payloads.front());
    }
    branch->chain.push_back(std::move(pay));
    return true;
}

// Builds the chain that turns raw samples into Opus packets. The converter and the resampler bring
// the samples to a format and rate that the encoder takes. Elements that could not be made go in
// as null pointers for complete() to find.
void PeerConnection::makeAudioChain(guint ssrc, MediaBranch* branch) {
    branch->chain.push_back(gstsupport::makeElement("audioconvert"));
    branch->chain.push_back(gstsupport::makeElement("audioresample"));
    gstsupport::ObjectPtr<GstElement> opus = gstsupport::makeElement("opusenc");
    if (opus) {
        g_object_set(opus.get(), "bitrate", 96000, nullptr);
    }
    branch->chain.push_back(std::move(opus));
    gstsupport::ObjectPtr<GstElement> pay = gstsupport::makeElement("rtpopuspay");
    if (pay) {
        // Payload type and SSRC must equal those in codecCaps below: the offer announces the caps,
        // while the packets carry what the payloader writes.
        g_object_set(pay.get(), "pt", kAudioPayloadType, "ssrc", ssrc, nullptr);
    }
    branch->chain.push_back(std::move(pay));
    // Opus is always described with two channels ("opus/48000/2"); receivers read a section
    // without a channel count as mono and refuse it.
    branch->codecCaps.reset(gst_caps_new_simple(
        "application/x-rtp", "media", G_TYPE_STRING, "audio", "encoding-name", G_TYPE_STRING, "OPUS", "payload",
        G_TYPE_INT, kAudioPayloadType, "clock-rate", G_TYPE_INT, 48000, "encoding-params", G_TYPE_STRING, "2",
        "minptime", G_TYPE_STRING, "10", "useinbandfec", G_TYPE_STRING, "1", "ssrc", G_TYPE_UINT, ssrc, nullptr));
}

// Adds the branch to the pipeline, links it and plugs its end into a new sink pad of webrtcbin.
// The pad brings a transceiver, which is returned with a reference; null here means that the pad
// was refused or did not link.
gstsupport::ObjectPtr<GstWebRTCRTPTransceiver> PeerConnection::linkBranch(const MediaBranch& branch,
                                                                          const std::vector<std::string>& streamIds) {
    for (const auto& element : branch.chain) {
        gst_bin_add(GST_BIN(mPipeline.get()), element.get());
    }
    for (size_t i = 0; i + 1 < branch.chain.size(); ++i) {
        gst_element_link(branch.chain[i].get(), branch.chain[i + 1].get());
    }
    GstPadTemplate* templ = gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(mWebrtc.get()), "sink_%u");
    // Passing the caps with the request tells webrtcbin the codecs at once; the null name leaves
    // the pad's number to webrtcbin.
    const gstsupport::ObjectPtr<GstPad> sinkPad(
        gst_element_request_pad(mWebrtc.get(), templ, nullptr, branch.codecCaps.get()));
    const gstsupport::ObjectPtr<GstPad> srcPad(gst_element_get_static_pad(branch.chain.back().get(), "src"));
    if (!sinkPad || gst_pad_link(srcPad.get(), sinkPad.get()) != GST_PAD_LINK_OK) {
        return nullptr;
    }
    // The property takes one value, so only the first stream id goes in. It is looked up first
    // because not every webrtcbin pad has it.
    if (!streamIds.empty() && g_object_class_find_property(G_OBJECT_GET_CLASS(sinkPad.get()), "msid")) {
        g_object_set(sinkPad.get(), "msid", streamIds.front().c_str(), nullptr);  // "a=msid:" of the section
    }
    return gstsupport::getObject<gstsupport::ObjectPtr<GstWebRTCRTPTransceiver>>(sinkPad.get(), "transceiver");
}

RTCErrorOr<rtc::scoped_refptr<RtpSenderInterface>> PeerConnection::AddTrack(
    rtc::scoped_refptr<MediaStreamTrackInterface> track, const std::vector<std::string>& stream_ids) {
    if (!mSignalingThread->IsCurrent()) {
        return mSignalingThread->Invoke<RTCErrorOr<rtc::scoped_refptr<RtpSenderInterface>>>(
            RTC_FROM_HERE, [&] { return AddTrack(track, stream_ids); });
    }
    if (mClosed) {
        return RTCError(RTCErrorType::INVALID_STATE, "PeerConnection is closed.");
    }
    if (!track) {
        return RTCError(RTCErrorType::INVALID_PARAMETER, "Track is null.");
    }
    const std::string kind = track->kind();
    if (kind != MediaStreamTrackInterface::kAudioKind && kind != MediaStreamTrackInterface::kVideoKind) {
        return RTCError(RTCErrorType::UNSUPPORTED_PARAMETER, "Track has invalid kind: " + kind);
    }
    // One sender per track object: the comparison is by pointer, not by id.
    for (const auto& sender : mSenders) {
        if (sender->track() == track) {
            return RTCError(RTCErrorType::INVALID_PARAMETER, "Sender already exists for track " + track->id() + ".");
        }
    }
    rtc::scoped_refptr<Sender> sender = new rtc::RefCountedObject<Sender>(track, stream_ids);
    // The sender is listed only once its branch stands, so GetSenders does not show a track whose
    // branch could not be built.
    if (!addMediaBranch(sender, kind == MediaStreamTrackInterface::kVideoKind)) {
        return RTCError(RTCErrorType::INTERNAL_ERROR, "Failed to create the sending branch for track " + track->id());
    }
    mSenders.push_back(sender);
    return rtc::scoped_refptr<RtpSenderInterface>(sender);
}

std::vector<rtc::scoped_refptr<RtpSenderInterface>> PeerConnection::GetSenders() const {
    if (!mSignalingThread->IsCurrent()) {
        return mSignalingThread->Invoke<std::vector<rtc::scoped_refptr<RtpSenderInterface>>>(
            RTC_FROM_HERE, [this] { return GetSenders(); });
    }
    return std::vector<rtc::scoped_refptr<RtpSenderInterface>>(mSenders.begin(), mSenders.end());
}

std::vector<rtc::scoped_refptr<RtpReceiverInterface>> PeerConnection::GetReceivers() const {
    return {};  // this connection only sends
}

std::vector<rtc::scoped_refptr<RtpTransceiverInterface>> PeerConnection::GetTransceivers() const {
    if (!mSignalingThread->IsCurrent()) {
        return mSignalingThread->Invoke<std::vector<rtc::scoped_refptr<RtpTransceiverInterface>>>(
            RTC_FROM_HERE, [this] { return GetTransceivers(); });
    }
    return std::vector<rtc::scoped_refptr<RtpTransceiverInterface>>(mTransceivers.begin(), mTransceivers.end());
}

rtc::scoped_refptr<DataChannelInterface> PeerConnection::CreateDataChannel(const std::string& label,
                                                                           const DataChannelInit* config) {
    if (!mSignalingThread->IsCurrent()) {
        return mSignalingThread->Invoke<rtc::scoped_refptr<DataChannelInterface>>(
            RTC_FROM_HERE, [&] { return CreateDataChannel(label, config); });
    }
    if (mClosed) {
        return nullptr;
    }
    const DataChannelInit init = config ? *config : DataChannelInit();
    const gstsupport::StructurePtr options(gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, init.ordered,
                                                             "protocol", G_TYPE_STRING, init.protocol.c_str(),
                                                             "negotiated", G_TYPE_BOOLEAN, init.negotiated, nullptr));
    // A negative number means "not set": the field is left out and webrtcbin applies its default.
    // 0 is a real value here, as it asks for no retransmission at all.
    if (init.maxRetransmits >= 0) {
        gst_structure_set(options.get(), "max-retransmits", G_TYPE_INT, init.maxRetransmits, nullptr);
    }
    if (init.maxRetransmitTime >= 0) {
        gst_structure_set(options.get(), "max-packet-lifetime", G_TYPE_INT, init.maxRetransmitTime, nullptr);
    }
    if (init.id >= 0) {
        gst_structure_set(options.get(), "id", G_TYPE_INT, init.id, nullptr);
    }
    GstWebRTCDataChannel* created = nullptr;
    g_signal_emit_by_name(mWebrtc.get(), "create-data-channel", label.c_str(), options.get(), &created);
    const gstsupport::GObjectPtr<GstWebRTCDataChannel> channel(created);
    if (!channel) {
        RTC_LOG(LS_ERROR) << "webrtcbin refused the data channel \"" << label << "\"";
        return nullptr;
    }
    rtc::scoped_refptr<GstDataChannel> wrapped = GstDataChannel::Create(mSignalingThread, channel.get());
    // Kept so that closeInternal can detach the channel even if the caller still holds it by then.
    mDataChannels.push_back(wrapped);
    return wrapped;
}

// Null until a local description has been applied. The pointer is only lent: the next one applied
// replaces the object behind it.
const SessionDescriptionInterface* PeerConnection::local_description() const {
    if (!mSignalingThread->IsCurrent()) {
        return mSignalingThread->Invoke<const SessionDescriptionInterface*>(RTC_FROM_HERE,
                                                                            [this] { return local_description(); });
    }
    return mLocalDescription.get();
}

// Set as soon as SetRemoteDescription passes its checks, unlike the local one. The pointer is only
// lent and goes with the next remote description, or when webrtcbin refuses this one.
const SessionDescriptionInterface* PeerConnection::remote_description() const {
    if (!mSignalingThread->IsCurrent()) {
        return mSignalingThread->Invoke<const SessionDescriptionInterface*>(RTC_FROM_HERE,
                                                                            [this] { return remote_description(); });
    }
    return mRemoteDescription.get();
}

void PeerConnection::CreateOffer(CreateSessionDescriptionObserver* observer, const RTCOfferAnswerOptions& options) {
    if (!mSignalingThread->IsCurrent()) {
        mSignalingThread->Invoke<void>(RTC_FROM_HERE, [&] { CreateOffer(observer, options); });
        return;
    }
    if (!observer) {
        RTC_LOG(LS_ERROR) << "CreateOffer - observer is NULL.";
        return;
    }
    if (mClosed) {
        // Holds the observer through the callback; one that came without any other reference is
        // released after it.
        rtc::scoped_refptr<CreateSessionDescriptionObserver> keep(observer);
        observer->OnFailure(RTCError(RTCErrorType::INVALID_STATE, "CreateOffer called when PeerConnection is closed."));
        return;
    }
    // Travels as the promise's user data, since the change function is a plain function pointer
    // and cannot capture. The last argument deletes it when the promise is done with it.
    struct Request {
        std::shared_ptr<Target> target;
        rtc::scoped_refptr<CreateSessionDescriptionObserver> observer;
    };
    auto* request = new Request{mTarget, observer};
    const gstsupport::PromisePtr promise(gst_promise_new_with_change_func(
        [](GstPromise* promise, gpointer data) {
            auto* request = static_cast<Request*>(data);
            // Stays empty on every failure, with error telling why; the posted task chooses
            // between success and failure by this alone.
            std::string sdp;
            std::string error = "webrtcbin made no offer";
            // The promise has already changed state when this function runs, so the wait returns
            // at once with the result. An interrupted or expired promise gives something other
            // than REPLIED.
            if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
                const GstStructure* reply = gst_promise_get_reply(promise);
                GstWebRTCSessionDescription* made = nullptr;
                if (reply && gst_structure_has_field(reply, "error")) {
                    GError* replied = nullptr;
                    gst_structure_get(reply, "error", G_TYPE_ERROR, &replied, nullptr);
                    const gstsupport::ErrorPtr gerror(replied);
                    error = gerror ? gerror->message : error;
                } else if (reply) {
                    gst_structure_get(reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &made, nullptr);
                }
                const gstsupport::SessionDescriptionPtr offer(made);
                if (offer) {
                    sdp = withoutMidExtension(gstsupport::sdpText(offer->sdp).get());
                }
            }
            rtc::scoped_refptr<CreateSessionDescriptionObserver> observer = request->observer;
            // The change function may run on a webrtcbin thread, while withTrackIds reads
            // mTransceivers and so has to wait for the signaling thread. If the connection has
            // closed by then, the observer is not called.
            Target::post(request->target, [observer, sdp, error](PeerConnection* pc) {
                if (sdp.empty()) {
                    observer->OnFailure(RTCError(RTCErrorType::INTERNAL_ERROR, error));
                    return;
                }
                SdpParseError parseError;
                std::unique_ptr<SessionDescriptionInterface> desc =
                    CreateSessionDescription(SdpType::kOffer, pc->withTrackIds(sdp), &parseError);
                if (!desc) {
                    observer->OnFailure(RTCError(RTCErrorType::INTERNAL_ERROR, parseError.description));
                    return;
                }
                observer->OnSuccess(desc.release());
            });
        },
        request, [](gpointer data) { delete static_cast<Request*>(data); }));
    g_signal_emit_by_name(mWebrtc.get(), "create-offer", nullptr, promise.get());
}

std::string PeerConnection::withTrackIds(const std::string& sdp) const {
    // webrtcbin names the track of "msid" after its transceiver: the track's own id goes in its
    // place, and each media section gets the "a=msid" line that Unified Plan receivers read.
    std::istringstream lines(sdp);
    std::string result;
    std::string pendingMsid;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Only lines such as "a=ssrc:7 msid:s0 name0" matter, where name0 stands for a
        // transceiver's name. With the track id "cam" the line becomes "a=ssrc:7 msid:s0 cam", and
        // "a=msid:s0 cam" goes in above it.
        const size_t msid = line.compare(0, 7, "a=ssrc:") == 0 ? line.find(" msid:") : std::string::npos;
        if (msid != std::string::npos) {
            for (const auto& transceiver : mTransceivers) {
                const std::string name = " " + transceiver->name();
                // The name counts only at the very end of the line and with the space before it,
                // so a longer word that merely ends in it is left alone. at + 1 keeps that space.
                const size_t at = line.rfind(name);
                if (at != std::string::npos && at + name.size() == line.size()) {
                    line.replace(at + 1, name.size() - 1, transceiver->sender()->id());
                }
            }
            // The 6 skips " msid:" itself. The search keeps the line from being written twice when
            // a track has more than one "a=ssrc" line with its msid.
            const std::string value = line.substr(msid + 6);
            if (result.find("a=msid:" + value + "\r\n") == std::string::npos) {
                result += "a=msid:" + value + "\r\n";
            }
        }
        // Lines leave here with CRLF, whatever they ended in before; the search for an earlier
        // "a=msid" line depends on that.
        result += line + "\r\n";
    }
    return result;
}

// Does nothing but report failure, on the signaling thread like any other result.
void PeerConnection::CreateAnswer(CreateSessionDescriptionObserver* observer, const RTCOfferAnswerOptions&) {
    if (!mSignalingThread->IsCurrent()) {
        mSignalingThread->Invoke<void>(RTC_FROM_HERE, [&] { CreateAnswer(observer, RTCOfferAnswerOptions()); });
        return;
    }
    if (observer) {
        rtc::scoped_refptr<CreateSessionDescriptionObserver> keep(observer);
        observer->OnFailure(RTCError(RTCErrorType::UNSUPPORTED_OPERATION, "This peer connection only makes offers."));
    }
}

void PeerConnection::SetLocalDescription(SetSessionDescriptionObserver* observer, SessionDescriptionInterface* desc) {
    // Takes ownership right away, so that early returns free the description. release() stands
    // inside the block: if Invoke does not run it, owned still frees the object.
    std::unique_ptr<SessionDescriptionInterface> owned(desc);
    if (!mSignalingThread->IsCurrent()) {
        mSignalingThread->Invoke<void>(RTC_FROM_HERE, [&] { SetLocalDescription(observer, owned.release()); });
        return;
    }
    setDescription(true, observer, std::move(owned));
}

void PeerConnection::SetRemoteDescription(SetSessionDescriptionObserver* observer, SessionDescriptionInterface* desc) {
    std::unique_ptr<SessionDescriptionInterface> owned(desc);
    if (!mSignalingThread->IsCurrent()) {
        mSignalingThread->Invoke<void>(RTC_FROM_HERE, [&] { SetRemoteDescription(observer, owned.release()); });
        return;
    }
    setDescription(false, observer, std::move(owned));
}

// The common path of both directions: check, update the connection's own records, hand the message
// to webrtcbin and finish in the promise's callback. A local description is stored once it has
// been applied; a remote one is stored at once and rolled back on failure.
void PeerConnection::setDescription(bool local, SetSessionDescriptionObserver* observer,
                                    std::unique_ptr<SessionDescriptionInterface> desc) {
    rtc::scoped_refptr<SetSessionDescriptionObserver> keep(observer);
    const char* name = local ? "SetLocalDescription" : "SetRemoteDescription";
    auto fail = [&](RTCErrorType type, const std::string& message) {
        if (observer) {
            observer->OnFailure(RTCError(type, std::string(name) + ": " + message));
        }
    };
    if (!desc) {
        fail(RTCErrorType::INVALID_PARAMETER, "SessionDescription is NULL.");
        return;
    }
    if (mClosed) {
        fail(RTCErrorType::INVALID_STATE, "called in wrong state: kClosed");
        return;
    }
    std::string sdp;
    desc->ToString(&sdp);
    gstsupport::SdpMessagePtr message = gstsupport::parseSdp(sdp);
    if (!message) {
        fail(RTCErrorType::SYNTAX_ERROR, "Failed to parse SessionDescription.");
        return;
    }
    if (local) {
        std::string sessionId;
        std::string sessionVersion;
        // Takes the mids of the local description for handleLocalCandidate. Candidates start out
        // under the first section, until an answer names another one for the transport. This comes
        // before webrtcbin gets the description, because gathering can start from there.
        JsepSessionDescription::Parse(sdp, &sessionId, &sessionVersion, &mLocalMids, nullptr);
        mCandidateMid = mLocalMids.empty() ? std::string() : mLocalMids.front();
        mCandidateIndex = 0;
    } else if (desc->GetType() != SdpType::kOffer) {
        BundledAnswer bundled;
        gstsupport::SdpMessagePtr rebundled;
        // webrtcbin gets the rewritten text only if it differs and parses; otherwise the message
        // made from the original stays. followAnswer and mRemoteDescription use the answer as it
        // came.
        if (bundleAnswer(sdp, &bundled) && bundled.sdp != sdp && (rebundled = gstsupport::parseSdp(bundled.sdp))) {
            RTC_LOG(LS_INFO) << "The answer refused " << bundled.rejectedMids.size()
                             << " section(s): the others stay on the offer's transport";
            message = std::move(rebundled);
        }
        mRejectedMids = bundled.rejectedMids;
        followAnswer(sdp);
        // If candidates went out under section "0" and the answer puts the transport in section
        // "1", the mid and index move there and the stored candidates go out again. An answer that
        // keeps the section sends nothing twice.
        if (!bundled.transportMid.empty() && bundled.transportMid != mCandidateMid) {
            mCandidateMid = bundled.transportMid;
            mCandidateIndex = bundled.transportIndex;
            resignalLocalCandidates();
        }
    }
    // The description takes the message over.
    const gstsupport::SessionDescriptionPtr gstDesc(
        gst_webrtc_session_description_new(toGstType(desc->GetType()), message.release()));
    // As in the native library, a remote description holds from this call on: candidates that
    // follow it at once are taken, and webrtcbin applies both in the order given.
    std::shared_ptr<SessionDescriptionInterface> previousRemote;
    if (!local) {
        // desc itself moves into the request, so the connection keeps a copy made from its text.
        // The former description waits in the request, for the case that webrtcbin refuses the new
        // one.
        std::string text;
        desc->ToString(&text);
        previousRemote = std::move(mRemoteDescription);
        mRemoteDescription = CreateSessionDescription(desc->GetType(), text);
    }

    struct Request {
        std::shared_ptr<Target> target;
        rtc::scoped_refptr<SetSessionDescriptionObserver> observer;
        std::unique_ptr<SessionDescriptionInterface> desc;
        bool local;
        std::shared_ptr<SessionDescriptionInterface> previousRemote;
    };
    auto* request = new Request{mTarget, observer, std::move(desc), local, std::move(previousRemote)};
    const gstsupport::PromisePtr promise(gst_promise_new_with_change_func(
        [](GstPromise* promise, gpointer data) {
            auto* request = static_cast<Request*>(data);
            std::string error;
            // A reply without an "error" field, or no reply structure at all, leaves error empty
            // and counts as success.
            if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) {
                error = "the description was not applied";
            } else if (const GstStructure* reply = gst_promise_get_reply(promise)) {
                if (gst_structure_has_field(reply, "error")) {
                    GError* replied = nullptr;
                    gst_structure_get(reply, "error", G_TYPE_ERROR, &replied, nullptr);
                    const gstsupport::ErrorPtr gerror(replied);
                    error = gerror ? gerror->message : "unknown error";
                }
            }
            // Target::post copies its function, and a lambda that holds a unique_ptr cannot be
            // copied, so the description moves to a shared_ptr.
            std::shared_ptr<SessionDescriptionInterface> desc(request->desc.release());
            rtc::scoped_refptr<SetSessionDescriptionObserver> observer = request->observer;
            const bool local = request->local;
            std::shared_ptr<SessionDescriptionInterface> previousRemote = request->previousRemote;
            Target::post(request->target, [observer, desc, local, error, previousRemote](PeerConnection* pc) {
                if (!error.empty()) {
                    // Undoes the early store. If there was no former description, the connection
                    // has none again and AddIceCandidate refuses candidates as before.
                    if (!local && previousRemote) {
                        std::string text;
                        previousRemote->ToString(&text);
                        pc->mRemoteDescription = CreateSessionDescription(previousRemote->GetType(), text);
                    } else if (!local) {
                        pc->mRemoteDescription.reset();
                    }
                    if (observer) {
                        observer->OnFailure(RTCError(RTCErrorType::INVALID_PARAMETER, error));
                    }
                    return;
                }
                if (local) {
                    std::string text;
                    desc->ToString(&text);
                    pc->mLocalDescription = CreateSessionDescription(desc->GetType(), text);
                } else {
                    // Each remote description that is applied starts the countdown anew: the
                    // generation goes up, say from 1 to 2, and the message still under way with 1
                    // is ignored by handleIceTimeout. A configured value of 0 or less means the
                    // default.
                    const int timeoutMs = pc->mConfiguration.ice_connection_receiving_timeout > 0
                                              ? pc->mConfiguration.ice_connection_receiving_timeout
                                              : kDefaultIceTimeoutMs;
                    pc->mSignalingThread->PostDelayed(RTC_FROM_HERE, timeoutMs, pc->mTimeoutHandler.get(),
                                                      ++pc->mIceTimeoutGeneration);
                }
                if (observer) {
                    observer->OnSuccess();
                }
            });
        },
        request, [](gpointer data) { delete static_cast<Request*>(data); }));
    g_signal_emit_by_name(mWebrtc.get(), local ? "set-local-description" : "set-remote-description", gstDesc.get(),
                          promise.get());
}

bool PeerConnection::AddIceCandidate(const IceCandidateInterface* candidate) {
    if (!mSignalingThread->IsCurrent()) {
        return mSignalingThread->Invoke<bool>(RTC_FROM_HERE, [&] { return AddIceCandidate(candidate); });
    }
    if (mClosed || !candidate) {
        return false;
    }
    if (!mRemoteDescription) {
        RTC_LOG(LS_ERROR) << "AddIceCandidate: ICE candidates can't be added without any remote session description.";
        return false;
    }
    int mline = candidate->sdp_mline_index();
    // The cast holds because mRemoteDescription is always made by CreateSessionDescription and
    // never taken over from the caller.
    const auto* remote = static_cast<const JsepSessionDescription*>(mRemoteDescription.get());
    const std::vector<std::string>& mids = remote->mids();
    // A mid that is known decides; the index counts only if the mid is empty or not in the remote
    // description. With mids "a" and "b", a candidate for "b" with index 0 goes to section 1.
    if (!candidate->sdp_mid().empty()) {
        for (size_t i = 0; i < mids.size(); ++i) {
            if (mids[i] == candidate->sdp_mid()) {
                mline = static_cast<int>(i);
            }
        }
    }
    if (mline < 0 || static_cast<size_t>(mline) >= mids.size()) {
        RTC_LOG(LS_ERROR) << "AddIceCandidate: invalid m-line index " << mline;
        return false;
    }
    std::string line;
    candidate->ToString(&line);
    g_signal_emit_by_name(mWebrtc.get(), "add-ice-candidate", static_cast<guint>(mline), line.c_str());
    return true;
}

RTCError PeerConnection::SetBitrate(const BitrateParameters& bitrate) {
    if (!mSignalingThread->IsCurrent()) {
        return mSignalingThread->Invoke<RTCError>(RTC_FROM_HERE, [&] { return SetBitrate(bitrate); });
    }
    // Missing values are filled in for the check only: min becomes 0, current becomes min, max
    // becomes current. A min of 2000000 alone passes, as it stands for all three; with a current
    // of 1000000 beside it the call fails. The streams get the given values or the defaults.
    const int minBps = bitrate.min_bitrate_bps.value_or(0);
    const int currentBps = bitrate.current_bitrate_bps.value_or(minBps);
    const int maxBps = bitrate.max_bitrate_bps.value_or(currentBps);
    if (minBps < 0 || currentBps < minBps || (bitrate.max_bitrate_bps && maxBps < currentBps)) {
        return RTCError(RTCErrorType::INVALID_RANGE, "Invalid bitrate parameters");
    }
    mBitrate = bitrate;
    for (const auto& stream : mVideoStreams) {
        stream->setBitrate(bitrate.current_bitrate_bps.value_or(kDefaultStartBitrateBps),
                           bitrate.max_bitrate_bps.value_or(kDefaultMaxBitrateBps));
    }
    return RTCError::OK();
}

PeerConnectionInterface::SignalingState PeerConnection::signaling_state() {
    if (!mSignalingThread->IsCurrent()) {
        return mSignalingThread->Invoke<SignalingState>(RTC_FROM_HERE, [this] { return signaling_state(); });
    }
    return mSignalingState;
}

PeerConnectionInterface::IceConnectionState PeerConnection::ice_connection_state() {
    if (!mSignalingThread->IsCurrent()) {
        return mSignalingThread->Invoke<IceConnectionState>(RTC_FROM_HERE, [this] { return ice_connection_state(); });
    }
    return mIceState;
}

PeerConnectionInterface::IceGatheringState PeerConnection::ice_gathering_state() {
    if (!mSignalingThread->IsCurrent()) {
        return mSignalingThread->Invoke<IceGatheringState>(RTC_FROM_HERE, [this] { return ice_gathering_state(); });
    }
    return mGatheringState;
}

// Signal handlers are plain functions, so the connection is reached through the Target in data,
// and the observer is called on the signaling thread.
void PeerConnection::onNegotiationNeeded(GstElement*, gpointer data) {
    Target::post(gstsupport::fromUserData<Target>(data), [](PeerConnection* pc) {
        if (pc->mObserver) {
            pc->mObserver->OnRenegotiationNeeded();
        }
    });
}

void PeerConnection::onIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
    // The text belongs to the signal and is valid only during this call, so the task gets a copy.
    const std::string line = candidate ? candidate : "";
    Target::post(gstsupport::fromUserData<Target>(data),
                 [mline, line](PeerConnection* pc) { pc->handleLocalCandidate(mline, line); });
}

void PeerConnection::onDataChannel(GstElement*, GstWebRTCDataChannel* channel, gpointer data) {
    // Wrapped here, at once: the peer may send on the channel before the signaling thread
    // gets to it, and the wrapper keeps what arrives until an observer is there.
    const std::shared_ptr<Target>& target = gstsupport::fromUserData<Target>(data);
    rtc::scoped_refptr<GstDataChannel> wrapped = GstDataChannel::Create(target->signalingThread, channel);
    Target::post(target, [wrapped](PeerConnection* pc) { pc->handleDataChannel(wrapped); });
}

void PeerConnection::onGatheringState(GObject* webrtc, GParamSpec*, gpointer data) {
    GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
    // Read here, on the notifying thread, so that the task reports the state as of this
    // notification even if it has changed again by the time the task runs.
    g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
    Target::post(gstsupport::fromUserData<Target>(data), [state](PeerConnection* pc) {
        const IceGatheringState mapped = state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE    ? kIceGatheringComplete
                                         : state == GST_WEBRTC_ICE_GATHERING_STATE_GATHERING ? kIceGatheringGathering
                                                                                             : kIceGatheringNew;
        if (mapped != pc->mGatheringState) {
            pc->mGatheringState = mapped;
            if (pc->mObserver) {
                pc->mObserver->OnIceGatheringChange(mapped);
            }
        }
    });
}

void PeerConnection::onSignalingState(GObject* webrtc, GParamSpec*, gpointer data) {
    GstWebRTCSignalingState state = GST_WEBRTC_SIGNALING_STATE_STABLE;
    g_object_get(webrtc, "signaling-state", &state, nullptr);
    Target::post(gstsupport::fromUserData<Target>(data), [state](PeerConnection* pc) {
        SignalingState mapped = kStable;
        switch (state) {
        case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_OFFER: mapped = kHaveLocalOffer; break;
        case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_OFFER: mapped = kHaveRemoteOffer; break;
        case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_PRANSWER: mapped = kHaveLocalPrAnswer; break;
        case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_PRANSWER: mapped = kHaveRemotePrAnswer; break;
        case GST_WEBRTC_SIGNALING_STATE_CLOSED: mapped = kClosed; break;
        default: mapped = kStable;
        }
        if (mapped != pc->mSignalingState) {
            pc->mSignalingState = mapped;
            if (pc->mObserver) {
                pc->mObserver->OnSignalingChange(mapped);
            }
        }
    });
}

void PeerConnection::onConnectionState(GObject* webrtc, GParamSpec*, gpointer data) {
    GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    g_object_get(webrtc, "connection-state", &state, nullptr);
    Target::post(gstsupport::fromUserData<Target>(data),
                 [state](PeerConnection* pc) { pc->handleConnectionState(static_cast<int>(state)); });
}

void PeerConnection::onComponentState(GObject* agent, guint stream, guint component, guint state, gpointer data) {
    if (component != NICE_COMPONENT_TYPE_RTP) {
        return;  // RTCP is multiplexed: the first component carries the whole connection
    }
    NiceCandidate* local = nullptr;
    NiceCandidate* remote = nullptr;
    if (state == NICE_COMPONENT_STATE_READY &&
        nice_agent_get_selected_pair(NICE_AGENT(agent), stream, component, &local, &remote)) {
        RTC_LOG(LS_INFO) << "ICE selected pair: local " << candidateTypeName(local->type) << ", remote "
                         << candidateTypeName(remote->type);
    }
    Target::post(gstsupport::fromUserData<Target>(data),
                 [state](PeerConnection* pc) { pc->handleComponentState(state); });
}

void PeerConnection::handleLocalCandidate(unsigned mline, const std::string& candidate) {
    std::string line = candidate;
    if (line.compare(0, 2, "a=") == 0) {
        line.erase(0, 2);
    }
    if (line.empty()) {
        return;  // the end of gathering; the gathering state tells it
    }
    cricket::Candidate parsed;
    if (!parsed.Parse(line)) {
        RTC_LOG(LS_WARNING) << "Unusable local candidate: " << line;
        return;
    }
    // Everything is bundled: every candidate belongs to the BUNDLE group's transport.
    std::string mid = mCandidateMid;
    int index = mCandidateIndex;
    // Without a mid for the transport, as before a local description with mids is set, webrtcbin's
    // own section number is used; a number beyond the list gives an empty mid.
    if (mid.empty()) {
        mid = mline < mLocalMids.size() ? mLocalMids[mline] : std::string();
        index = static_cast<int>(mline);
    }
    // Stored even without an observer, because resignalLocalCandidates needs them all if an answer
    // moves the transport.
    mLocalCandidates.push_back(parsed);
    // Lives on the stack: the observer may use it during the callback and must copy what it wants
    // to keep.
    JsepIceCandidate jsepCandidate(mid, index, parsed);
    if (mObserver) {
        mObserver->OnIceCandidate(&jsepCandidate);
    }
}

void PeerConnection::resignalLocalCandidates() {
    // The answer moved the BUNDLE tag to another section: the receiver takes candidates only for
    // sections it accepted, so the ones already signalled go out again under the new tag.
    for (const cricket::Candidate& candidate : mLocalCandidates) {
        JsepIceCandidate jsepCandidate(mCandidateMid, mCandidateIndex, candidate);
        if (mObserver) {
            mObserver->OnIceCandidate(&jsepCandidate);
        }
    }
}

// Takes an untyped pointer because video and audio streams share one map. A stream without an
// entry, or whose transceiver has no mid yet, counts as accepted.
bool PeerConnection::isRejected(const void* stream) const {
    const auto it = mStreamTransceivers.find(stream);
    if (it == mStreamTransceivers.end()) {
        return false;
    }
    const std::optional<std::string> mid = it->second->mid();
    return mid && std::find(mRejectedMids.begin(), mRejectedMids.end(), *mid) != mRejectedMids.end();
}

// Sets both ends of the video branch to one offered format: the caps of the frames that go in and
// the payload type that the payloader writes. It runs when the branch is built and again when an
// answer picks a format; pay may be null.
void PeerConnection::applyVideoPayload(GstElement* appsrc, GstElement* pay, const VideoPayload& payload) {
    const auto param = [&payload](const char* name, const char* fallback) {
        const auto it = payload.format.parameters.find(name);
        return it == payload.format.parameters.end() ? std::string(fallback) : it->second;
    };
    const std::string mode = param(cricket::kH264FmtpPacketizationMode, "0");
    // The payloader only takes a stream whose profile and level fit the chosen format.
    const std::optional<H264::ProfileLevelId> profileLevel = H264::ParseSdpProfileLevelId(payload.format.parameters);
    const H264::ProfileLevelId fallback(H264::kProfileConstrainedBaseline, H264::kLevel3_1);
    const gstsupport::CapsPtr srcCaps(gst_caps_new_simple(
        "video/x-h264", "stream-format", G_TYPE_STRING, "byte-stream", "alignment", G_TYPE_STRING, "au", "profile",
        G_TYPE_STRING, h264ProfileName(profileLevel.value_or(fallback).profile), "level", G_TYPE_STRING,
        h264LevelName(profileLevel.value_or(fallback).level).c_str(), nullptr));
    g_object_set(appsrc, "caps", srcCaps.get(), nullptr);
    if (pay) {
        g_object_set(pay, "pt", payload.payloadType, nullptr);
        // Aggregation (STAP-A) only where packetization mode 1 allows it.
        gstsupport::setIfPresent(G_OBJECT(pay), "aggregate-mode", mode == "1" ? 1 : 0);
    }
}

// Finds each video stream's section of the answer by mid and looks up the payload type listed
// first there. If the offer had 96 and 97 and the answer lists "97 96", the format stored under 97
// is applied. Without a match, as for a payload type that was not offered, the stream keeps its
// format.
void PeerConnection::followAnswer(const std::string& answer) {
    // The stream sends the format of the answer's first payload type.
    const gstsupport::SdpMessagePtr message = gstsupport::parseSdp(answer);
    if (!message) {
        return;
    }
    for (const auto& stream : mVideoStreams) {
        const auto transceiver = mStreamTransceivers.find(stream.get());
        const auto payloads = mVideoPayloads.find(stream->appsrc());
        if (transceiver == mStreamTransceivers.end() || payloads == mVideoPayloads.end()) {
            continue;
        }
        const std::optional<std::string> mid = transceiver->second->mid();
        for (guint i = 0; mid && i < gst_sdp_message_medias_len(message.get()); ++i) {
            const GstSDPMedia* media = gst_sdp_message_get_media(message.get(), i);
            // g_strcmp0 accepts null, so a section without a mid simply does not match. The
            // formats are counted before the first one is read.
            if (g_strcmp0(gst_sdp_media_get_attribute_val(media, "mid"), mid->c_str()) != 0 ||
                gst_sdp_media_formats_len(media) == 0) {
                continue;
            }
            const int chosen = std::atoi(gst_sdp_media_get_format(media, 0));
            for (const VideoPayload& payload : payloads->second) {
                if (payload.payloadType != chosen) {
                    continue;
                }
                // The video chain is just appsrc and payloader, so the element behind the appsrc's
                // peer pad is the payloader. With another element put between them, this would
                // find that one instead.
                const gstsupport::ObjectPtr<GstPad> src(gst_element_get_static_pad(stream->appsrc(), "src"));
                const gstsupport::ObjectPtr<GstPad> peer(gst_pad_get_peer(src.get()));
                const gstsupport::ObjectPtr<GstElement> pay(peer ? gst_pad_get_parent_element(peer.get()) : nullptr);
                applyVideoPayload(stream->appsrc(), pay.get(), payload);
                stream->setFormat(payload.format);
                RTC_LOG(LS_INFO) << "Video is sent as " << payload.format.ToString() << " (payload type " << chosen
                                 << ")";
            }
        }
    }
}

void PeerConnection::handleComponentState(unsigned state) {
    switch (state) {
    case NICE_COMPONENT_STATE_CONNECTING: setIceConnectionState(kIceConnectionChecking); break;
    case NICE_COMPONENT_STATE_CONNECTED: setIceConnectionState(kIceConnectionConnected); break;
    case NICE_COMPONENT_STATE_READY: setIceConnectionState(kIceConnectionCompleted); break;
    case NICE_COMPONENT_STATE_FAILED: setIceConnectionState(kIceConnectionFailed); break;
    case NICE_COMPONENT_STATE_DISCONNECTED:
        // A disconnect counts only for a connection that was up: libnice's components start out as
        // disconnected, and that is no news for a connection that is still new or checking.
        if (mIceState == kIceConnectionConnected || mIceState == kIceConnectionCompleted) {
            setIceConnectionState(kIceConnectionDisconnected);
        }
        break;
    default: break;
    }
}

void PeerConnection::handleIceTimeout(uint32_t generation) {
    if (generation != mIceTimeoutGeneration) {
        return;
    }
    // Only a connection still waiting for ICE fails here; any other state means that it got
    // through or has already ended.
    if (mIceState == kIceConnectionNew || mIceState == kIceConnectionChecking) {
        RTC_LOG(LS_WARNING) << "ICE did not connect in time";
        setIceConnectionState(kIceConnectionFailed);
    }
}

void PeerConnection::setIceConnectionState(IceConnectionState state) {
    // Repeats and changes after closing are dropped, so the observer hears only of real
    // transitions. Apart from closeInternal, mIceState changes nowhere else.
    if (state == mIceState || mClosed) {
        return;
    }
    RTC_LOG(LS_INFO) << "ICE connection state: " << static_cast<int>(mIceState) << " => " << static_cast<int>(state);
    mIceState = state;
    if (mObserver) {
        mObserver->OnIceConnectionChange(state);
    }
}

// Gives the PEM text of the certificate that the DTLS peer presented, or an empty string when
// there is no transport or certificate yet; certificateMatchesFingerprint refuses the empty one.
std::string PeerConnection::remoteCertificate() const {
    using DtlsTransportPtr = gstsupport::ObjectPtr<GstWebRTCDTLSTransport>;
    // Everything is bundled: one DTLS transport, reached through the association or the first
    // transceiver.
    DtlsTransportPtr dtls;
    if (const auto sctp = gstsupport::getObject<gstsupport::GObjectPtr<GObject>>(mWebrtc.get(), "sctp-transport")) {
        dtls = gstsupport::getObject<DtlsTransportPtr>(sctp.get(), "transport");
    }
    if (!dtls) {
        GstWebRTCRTPTransceiver* first = nullptr;
        // Transceiver 0 serves as well as any other, since all share the transport. The signal
        // returns a reference, which the pointer below releases.
        g_signal_emit_by_name(mWebrtc.get(), "get-transceiver", 0, &first);
        const gstsupport::ObjectPtr<GstWebRTCRTPTransceiver> transceiver(first);
        if (transceiver) {
            if (const auto sender =
                    gstsupport::getObject<gstsupport::ObjectPtr<GstWebRTCRTPSender>>(transceiver.get(), "sender")) {
                dtls = gstsupport::getObject<DtlsTransportPtr>(sender.get(), "transport");
            }
        }
    }
    std::string pem;
    if (dtls) {
        const gstsupport::TextPtr text = gstsupport::getText(dtls.get(), "remote-certificate");
        pem = text ? text.get() : "";
    }
    return pem;
}

void PeerConnection::handleConnectionState(int state) {
    if (state == GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED) {
        std::string remote;
        // Without a remote description the text stays empty, no fingerprint is found and the check
        // fails, so media does not start with nothing to compare against.
        if (mRemoteDescription) {
            mRemoteDescription->ToString(&remote);
        }
        // webrtcbin takes any certificate: media flows only to the peer the answer names.
        if (!certificateMatchesFingerprint(remoteCertificate(), sdpFingerprint(remote))) {
            RTC_LOG(LS_ERROR) << "The DTLS peer's certificate does not match the remote fingerprint";
            // The connection object stays open: media stops, the failed state is reported, and
            // closing it is left to the application.
            stopMedia();
            setIceConnectionState(kIceConnectionFailed);
            return;
        }
        startMedia();
    } else if (state == GST_WEBRTC_PEER_CONNECTION_STATE_FAILED) {
        // DTLS failed (or ICE under it): the native API reports either as a failed connection.
        RTC_LOG(LS_ERROR) << "The connection failed (DTLS or ICE)";
        setIceConnectionState(kIceConnectionFailed);
    }
}

void PeerConnection::handleDataChannel(const rtc::scoped_refptr<GstDataChannel>& wrapped) {
    // Stored like the channels created locally, so that closeInternal detaches it as well.
    mDataChannels.push_back(wrapped);
    if (mObserver) {
        mObserver->OnDataChannel(wrapped);
    }
}

// Called each time webrtcbin reports connected and the certificate matches; the flag makes a
// repeated report do nothing. Streams whose section the answer refused are left out.
void PeerConnection::startMedia() {
    if (mMediaStarted) {
        return;
    }
    mMediaStarted = true;
    for (const auto& stream : mVideoStreams) {
        if (!isRejected(stream.get())) {
            stream->start();
        }
    }
    for (const auto& stream : mAudioStreams) {
        if (!isRejected(stream.get())) {
            mFactory->addAudioStream(stream.get());
        }
    }
}

// Video streams are stopped whether or not they were started. Audio streams are taken from the
// factory only if media was started, and that includes refused ones that startMedia left out.
// Clearing the flag lets startMedia run again.
void PeerConnection::stopMedia() {
    for (const auto& stream : mVideoStreams) {
        stream->stop();
    }
    if (mMediaStarted) {
        for (const auto& stream : mAudioStreams) {
            mFactory->removeAudioStream(stream.get());
        }
    }
    mMediaStarted = false;
}

}  // namespace webrtc
