/*
 * Turns SDP text and ICE candidate lines into the description and candidate objects of the API,
 * and back into text. CreateSessionDescription has Parse check the text and take out the session
 * id, version and media ids, then builds an unchanging object around the text as it came.
 * CreateIceCandidate trims its line and leaves the parsing to cricket::Candidate. A failure gives
 * null and, where the caller passed an error object, the reason.
 */
#include <gst/sdp/sdp.h>

#include <cstring>

#include "api/jsep.h"
#include "pc/gstsupport.h"
#include "pc/jsepicecandidate.h"
#include "pc/jsepsessiondescription.h"

namespace webrtc {

const char SessionDescriptionInterface::kOffer[] = "offer";
const char SessionDescriptionInterface::kPrAnswer[] = "pranswer";
const char SessionDescriptionInterface::kAnswer[] = "answer";

const char* SdpTypeToString(SdpType type) {
    switch (type) {
    case SdpType::kOffer: return SessionDescriptionInterface::kOffer;
    case SdpType::kPrAnswer: return SessionDescriptionInterface::kPrAnswer;
    case SdpType::kAnswer: return SessionDescriptionInterface::kAnswer;
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}

JsepSessionDescription::JsepSessionDescription(SdpType type, std::string sdp, std::string sessionId,
                                               std::string sessionVersion, std::vector<std::string> mids)
    : mType(type),
      mSdp(std::move(sdp)),
      mSessionId(std::move(sessionId)),
      mSessionVersion(std::move(sessionVersion)),
      mMids(std::move(mids)) {}

bool JsepSessionDescription::ToString(std::string* out) const {
    if (!out) {
        return false;
    }
    *out = mSdp;
    return true;
}

// error may be null, but the other three pointers are used without a check. They are written only
// after every test has passed, so a failed parse leaves the caller's values as they were.
bool JsepSessionDescription::Parse(const std::string& sdp, std::string* sessionId, std::string* sessionVersion,
                                   std::vector<std::string>* mids, SdpParseError* error) {
    auto fail = [error](const std::string& line, const std::string& description) {
        if (error) {
            error->line = line;
            error->description = description;
        }
        return false;
    };
    // Either line end will do, but the version line has to be the very start of the text: a blank
    // line before it fails here.
    if (sdp.compare(0, 4, "v=0\n") != 0 && sdp.compare(0, 5, "v=0\r\n") != 0) {
        return fail(sdp.substr(0, sdp.find('\n')), "Expect line: v=0");
    }
    const gstsupport::SdpMessagePtr message = gstsupport::parseSdp(sdp);
    if (!message) {
        return fail(std::string(), "Failed to parse SDP");
    }
    const GstSDPOrigin* origin = gst_sdp_message_get_origin(message.get());
    if (origin == nullptr || origin->sess_id == nullptr) {
        return fail(std::string(), "Expect line: o=");
    }
    *sessionId = origin->sess_id;
    *sessionVersion = origin->sess_version ? origin->sess_version : "";
    mids->clear();
    for (guint i = 0; i < gst_sdp_message_medias_len(message.get()); ++i) {
        const GstSDPMedia* media = gst_sdp_message_get_media(message.get(), i);
        // A section without "a=mid" still gets an entry, so that a position in mids equals the
        // m-line index. AddIceCandidate relies on this when it turns a mid into an index.
        const gchar* mid = gst_sdp_media_get_attribute_val(media, "mid");
        mids->push_back(mid ? mid : "");
    }
    return true;
}

SessionDescriptionInterface* CreateSessionDescription(const std::string& type, const std::string& sdp,
                                                      SdpParseError* error) {
    SdpType sdpType;
    if (type == SessionDescriptionInterface::kOffer) {
        sdpType = SdpType::kOffer;
    } else if (type == SessionDescriptionInterface::kPrAnswer) {
        sdpType = SdpType::kPrAnswer;
    } else if (type == SessionDescriptionInterface::kAnswer) {
        sdpType = SdpType::kAnswer;
    } else {
        if (error) {
            error->line.clear();
            error->description = "Unknown session description type: " + type;
        }
        return nullptr;
    }
    // release() hands the object to the caller, who has to delete it; the other overload returns
    // it in a unique_ptr.
    return CreateSessionDescription(sdpType, sdp, error).release();
}

std::unique_ptr<SessionDescriptionInterface> CreateSessionDescription(SdpType type, const std::string& sdp,
                                                                      SdpParseError* error) {
    std::string sessionId;
    std::string sessionVersion;
    std::vector<std::string> mids;
    if (!JsepSessionDescription::Parse(sdp, &sessionId, &sessionVersion, &mids, error)) {
        return nullptr;
    }
    return std::make_unique<JsepSessionDescription>(type, sdp, sessionId, sessionVersion, mids);
}

JsepIceCandidate::JsepIceCandidate(std::string sdpMid, int sdpMLineIndex, cricket::Candidate candidate)
    : mSdpMid(std::move(sdpMid)), mSdpMLineIndex(sdpMLineIndex), mCandidate(std::move(candidate)) {}

bool JsepIceCandidate::ToString(std::string* out) const {
    if (!out) {
        return false;
    }
    *out = mCandidate.ToString();
    // A candidate that yields no text counts as a failure, although out has been overwritten by
    // then.
    return !out->empty();
}

IceCandidateInterface* CreateIceCandidate(const std::string& sdp_mid, int sdp_mline_index, const std::string& sdp,
                                          SdpParseError* error) {
    std::string line = sdp;
    // The line may come as it stands in SDP: "a=candidate:1 ..." with a CRLF end becomes
    // "candidate:1 ..." before it is parsed.
    if (line.compare(0, 2, "a=") == 0) {
        line.erase(0, 2);
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    cricket::Candidate candidate;
    if (sdp_mline_index < 0 || !candidate.Parse(line)) {
        if (error) {
            // The error quotes the text as it was passed, not the trimmed copy.
            error->line = sdp;
            error->description = sdp_mline_index < 0 ? "Invalid m-line index" : "Invalid candidate line";
        }
        return nullptr;
    }
    return new JsepIceCandidate(sdp_mid, sdp_mline_index, candidate);
}

}  // namespace webrtc
