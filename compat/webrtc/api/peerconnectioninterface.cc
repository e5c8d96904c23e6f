/*
 * Implements the one-argument CreateVideoSource by moving the capturer on to the two-argument
 * overload with null constraints.
 */
#include "api/peerconnectioninterface.h"

namespace webrtc {

rtc::scoped_refptr<VideoTrackSourceInterface> PeerConnectionFactoryInterface::CreateVideoSource(
    std::unique_ptr<cricket::VideoCapturer> capturer) {
    return CreateVideoSource(std::move(capturer), nullptr);
}

}  // namespace webrtc
