// A session description held as SDP text, checked by GStreamer's SDP parser.
#ifndef PC_JSEPSESSIONDESCRIPTION_H_
#define PC_JSEPSESSIONDESCRIPTION_H_

#include <string>
#include <vector>

#include "api/jsep.h"

namespace webrtc {

class JsepSessionDescription : public SessionDescriptionInterface {
public:
    // Reads the text; false with the reason in error when it is not usable SDP.
    static bool Parse(const std::string& sdp, std::string* sessionId, std::string* sessionVersion,
                      std::vector<std::string>* mids, SdpParseError* error);

    JsepSessionDescription(SdpType type, std::string sdp, std::string sessionId, std::string sessionVersion,
                           std::vector<std::string> mids);

    SdpType GetType() const override { return mType; }
    std::string type() const override { return SdpTypeToString(mType); }
    std::string session_id() const override { return mSessionId; }
    std::string session_version() const override { return mSessionVersion; }
    size_t number_of_mediasections() const override { return mMids.size(); }
    bool ToString(std::string* out) const override;

    const std::string& sdp() const { return mSdp; }
    // The "a=mid" of each media section, in order ("" where there is none).
    const std::vector<std::string>& mids() const { return mMids; }

private:
    const SdpType mType;
    const std::string mSdp;
    const std::string mSessionId;
    const std::string mSessionVersion;
    const std::vector<std::string> mMids;
};

}  // namespace webrtc

#endif  // PC_JSEPSESSIONDESCRIPTION_H_
