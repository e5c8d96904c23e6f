/*
 * Holds one ICE candidate with the media section it belongs to, given both as mid and as m-line
 * index; the fields are const, so a candidate stays as it was built and ToString makes its text on
 * demand.
 */
#ifndef PC_JSEPICECANDIDATE_H_
#define PC_JSEPICECANDIDATE_H_

#include <string>

#include "api/jsep.h"

namespace webrtc {

class JsepIceCandidate : public IceCandidateInterface {
public:
    JsepIceCandidate(std::string sdpMid, int sdpMLineIndex, cricket::Candidate candidate);

    std::string sdp_mid() const override { return mSdpMid; }
    int sdp_mline_index() const override { return mSdpMLineIndex; }
    const cricket::Candidate& candidate() const override { return mCandidate; }
    bool ToString(std::string* out) const override;

private:
    const std::string mSdpMid;
    const int mSdpMLineIndex;
    const cricket::Candidate mCandidate;
};

}  // namespace webrtc

#endif  // PC_JSEPICECANDIDATE_H_
