// One WebRTC peer connection towards the receiver. In the media form (capture type 1 or 2) it
// sends the audio track "audio_label" and the video track "video_label" in the stream
// "stream_id"; in the moderator's form (capture type 6) it has only the data channel
// "FileSharing", and the receiver sends the thumbnails on a channel that it opens itself. The
// sender makes the offer; SDP and candidates travel as text through the callback.
#ifndef LIBRARY_DATA_PLANE_WEBRTC_PEER_CONNECTION_CLIENT_H_
#define LIBRARY_DATA_PLANE_WEBRTC_PEER_CONNECTION_CLIENT_H_

#include <cstdint>
#include <memory>
#include <string>

#include "api/peerconnectioninterface.h"
#include "library/data_plane/webrtc/desktop_capturer/win32/win32_desktop_capturer.h"
#include "library/data_plane/webrtc/peer_connection_client_callback.h"
#include "library/data_plane/webrtc/stream_type.h"
#include "library/data_plane/webrtc/thumbnail_channel.h"
#include "media/base/videocapturer.h"
#include "modules/desktop_capture/desktop_capture_options.h"
#include "modules/desktop_capture/desktop_capturer.h"

namespace DataPlaneWebrtc {

class PeerConnectionClient : public webrtc::PeerConnectionObserver,
                             public webrtc::CreateSessionDescriptionObserver,
                             public webrtc::DataChannelObserver {
public:
    explicit PeerConnectionClient(rtc::scoped_refptr<webrtc::PeerConnectionFactoryInterface> factory);
    ~PeerConnectionClient() override;

    void init();
    void setupTargetIp(std::string ip);
    void registerCallback(PeerConnectionClientCallback* callback);
    void setupStreaming(int type, int windowId, bool loopMode);
    void startStreaming();
    void setupSdp(std::string sdp);
    void setupIce(std::string json);
    void pauseProjection();
    void resumeProjection();
    void stopStreaming();
    // Run by the factory on WebRTC's worker thread before it deletes the client.
    void cleanAVDevices();

    // webrtc::PeerConnectionObserver
    void OnSignalingChange(webrtc::PeerConnectionInterface::SignalingState new_state) override;
    void OnAddStream(rtc::scoped_refptr<webrtc::MediaStreamInterface> stream) override;
    void OnRemoveStream(rtc::scoped_refptr<webrtc::MediaStreamInterface> stream) override;
    void OnDataChannel(rtc::scoped_refptr<webrtc::DataChannelInterface> channel) override;
    void OnRenegotiationNeeded() override;
    void OnIceConnectionChange(webrtc::PeerConnectionInterface::IceConnectionState new_state) override;
    void OnIceGatheringChange(webrtc::PeerConnectionInterface::IceGatheringState new_state) override;
    void OnIceCandidate(const webrtc::IceCandidateInterface* candidate) override;
    void OnIceConnectionReceivingChange(bool receiving) override;
    void OnAddTrack(rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver,
                    const std::vector<rtc::scoped_refptr<webrtc::MediaStreamInterface>>& streams) override;
    void OnTrack(rtc::scoped_refptr<webrtc::RtpTransceiverInterface> transceiver) override;
    void OnRemoveTrack(rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver) override;

    // webrtc::CreateSessionDescriptionObserver: WebRTC only observes the client; the factory
    // owns it, so the reference count does nothing.
    void AddRef() const override {}
    rtc::RefCountReleaseStatus Release() const override { return rtc::RefCountReleaseStatus::kOtherRefsRemained; }
    void OnSuccess(webrtc::SessionDescriptionInterface* desc) override;
    void OnFailure(webrtc::RTCError error) override;

    // webrtc::DataChannelObserver
    void OnStateChange() override;
    void OnMessage(const webrtc::DataBuffer& buffer) override;

    // Accompanies every SetLocalDescription and SetRemoteDescription; only logs.
    class SetLocalSessionDescriptionObserver : public webrtc::SetSessionDescriptionObserver {
    public:
        void OnSuccess() override;
        void OnFailure(webrtc::RTCError error) override;
    };

private:
    bool createPeerConnection(bool withMedia);
    bool createPeerConnectionForLoop();
    // The settings both forms share (Unified Plan, the start and maximum bit rates) over config;
    // false when no connection could be made.
    bool openPeerConnection(webrtc::PeerConnectionInterface::RTCConfiguration config);
    void addTrack(int type);
    // Makes WebRTC's screen (type 1) or window (type 2) capturer with its source selected into
    // mDesktopCapturer; any other type, or a capturer that cannot be made, leaves it empty.
    void createDesktopCapturer(int type, const webrtc::DesktopCaptureOptions& options);
    void deletePeerConnection();
    // Reports a frame that could not be captured; runs on the capturer's thread.
    void notifyWindowsClosed();

    bool mLoopMode = false;
    int32_t mWindowId = 0;
    int32_t mStreamType = StreamType::kNone;
    PeerConnectionClientCallback* mCallback = nullptr;
    rtc::scoped_refptr<webrtc::PeerConnectionInterface> mPeerConnection;
    rtc::scoped_refptr<webrtc::PeerConnectionFactoryInterface> mPeerConnectionFactory;
    // The capturer behind mVideoTrack; its video source owns it.
    Win32DesktopCapturer* mCapturer = nullptr;
    std::unique_ptr<webrtc::DesktopCapturer> mDesktopCapturer;
    std::unique_ptr<cricket::VideoCapturer> mVideoCapturer;
    rtc::scoped_refptr<webrtc::VideoTrackInterface> mVideoTrack;
    rtc::scoped_refptr<webrtc::AudioTrackInterface> mAudioTrack;
    rtc::scoped_refptr<webrtc::DataChannelInterface> mDataChannel;
    ThumbnailChannel mThumbnails;
    std::string mTargetIp;
};

}  // namespace DataPlaneWebrtc

#endif  // LIBRARY_DATA_PLANE_WEBRTC_PEER_CONNECTION_CLIENT_H_
