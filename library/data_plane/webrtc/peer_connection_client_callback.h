#ifndef LIBRARY_DATA_PLANE_WEBRTC_PEER_CONNECTION_CLIENT_CALLBACK_H_
#define LIBRARY_DATA_PLANE_WEBRTC_PEER_CONNECTION_CLIENT_CALLBACK_H_

#include <string>
#include <vector>

#include "library/data_plane/thumbnail_buffer.h"

namespace DataPlaneWebrtc {

// The reports of a peer connection client. All but onWindowsClosed arrive on WebRTC's
// signaling thread; onWindowsClosed arrives on the thread that runs the capturer.
class PeerConnectionClientCallback {
public:
    // The local offer as SDP text, once per peer connection.
    virtual void onSdpOfferReady(std::string sdp) = 0;
    // WebRTC's ICE connection state: 0 new, 1 checking, 2 connected, 3 completed, 4 failed,
    // 5 disconnected, 6 closed.
    virtual void onConnectionStateChange(int state) = 0;
    // One local candidate as compact JSON {"candidate","sdpMLineIndex","sdpMid"}.
    virtual void onIceCandidateUpdate(std::string json) = 0;
    // The observed data channel's state: 0 connecting, 1 open, 2 closing, 3 closed.
    virtual void onDataChannelStateChange(int state) = 0;
    // One complete set of thumbnails, in the order received.
    virtual void onModerationThumbnail(std::vector<ThumbnailBuffer> thumbnails) = 0;
    // A frame could not be captured (the window is gone or the screen cannot be read).
    virtual void onWindowsClosed() = 0;
    virtual ~PeerConnectionClientCallback() = default;
};

}  // namespace DataPlaneWebrtc

#endif  // LIBRARY_DATA_PLANE_WEBRTC_PEER_CONNECTION_CLIENT_CALLBACK_H_
