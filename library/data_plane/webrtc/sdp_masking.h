#ifndef LIBRARY_DATA_PLANE_WEBRTC_SDP_MASKING_H_
#define LIBRARY_DATA_PLANE_WEBRTC_SDP_MASKING_H_

#include <string>

namespace DataPlaneWebrtc {

// The SDP text with the value of every "a=ice-pwd:" line replaced by eight asterisks: the ICE
// password is a credential and never reaches the log.
std::string maskIcePasswords(const std::string& sdp);

}  // namespace DataPlaneWebrtc

#endif  // LIBRARY_DATA_PLANE_WEBRTC_SDP_MASKING_H_
