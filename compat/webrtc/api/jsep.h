// Session descriptions and ICE candidates, and the observers of their asynchronous creation
// and application.
#ifndef API_JSEP_H_
#define API_JSEP_H_

#include <memory>
#include <string>

#include "api/rtcerror.h"
#include "p2p/base/candidate.h"
#include "rtc_base/refcount.h"

namespace webrtc {

struct SdpParseError {
    std::string line;
    std::string description;
};

class IceCandidateInterface {
public:
    virtual ~IceCandidateInterface() {}
    virtual std::string sdp_mid() const = 0;
    virtual int sdp_mline_index() const = 0;
    virtual const cricket::Candidate& candidate() const = 0;
    virtual std::string server_url() const { return std::string(); }
    // The candidate line ("candidate:..."), without "a=".
    virtual bool ToString(std::string* out) const = 0;
};

// Reads a candidate line (with or without "a="); null with the reason in error.
IceCandidateInterface* CreateIceCandidate(const std::string& sdp_mid, int sdp_mline_index, const std::string& sdp,
                                          SdpParseError* error);

enum class SdpType { kOffer, kPrAnswer, kAnswer };

const char* SdpTypeToString(SdpType type);

class SessionDescriptionInterface {
public:
    static const char kOffer[];
    static const char kPrAnswer[];
    static const char kAnswer[];

    virtual ~SessionDescriptionInterface() {}

    virtual SdpType GetType() const = 0;
    // "offer", "pranswer" or "answer".
    virtual std::string type() const = 0;
    virtual std::string session_id() const = 0;
    virtual std::string session_version() const = 0;
    virtual size_t number_of_mediasections() const = 0;
    // The whole description as SDP text.
    virtual bool ToString(std::string* out) const = 0;
};

// Reads SDP text of the given type ("offer", "pranswer", "answer"); null with the reason.
SessionDescriptionInterface* CreateSessionDescription(const std::string& type, const std::string& sdp,
                                                      SdpParseError* error);
std::unique_ptr<SessionDescriptionInterface> CreateSessionDescription(SdpType type, const std::string& sdp,
                                                                      SdpParseError* error = nullptr);

// Told of the result of CreateOffer / CreateAnswer, on the signaling thread.
class CreateSessionDescriptionObserver : public rtc::RefCountInterface {
public:
    // The observer takes the description over.
    virtual void OnSuccess(SessionDescriptionInterface* desc) = 0;
    virtual void OnFailure(const std::string&) {}
    virtual void OnFailure(RTCError error) { OnFailure(std::string(error.message())); }

protected:
    ~CreateSessionDescriptionObserver() override {}
};

// Told of the result of SetLocalDescription / SetRemoteDescription, on the signaling thread.
class SetSessionDescriptionObserver : public rtc::RefCountInterface {
public:
    virtual void OnSuccess() = 0;
    virtual void OnFailure(const std::string&) {}
    virtual void OnFailure(RTCError error) { OnFailure(std::string(error.message())); }

protected:
    ~SetSessionDescriptionObserver() override {}
};

}  // namespace webrtc

#endif  // API_JSEP_H_
