// A video format as SDP names it: the codec name and its format parameters.
#ifndef API_VIDEO_CODECS_SDP_VIDEO_FORMAT_H_
#define API_VIDEO_CODECS_SDP_VIDEO_FORMAT_H_

#include <map>
#include <string>

namespace webrtc {

struct SdpVideoFormat {
    using Parameters = std::map<std::string, std::string>;

    explicit SdpVideoFormat(const std::string& name);
    SdpVideoFormat(const std::string& name, const Parameters& parameters);
    SdpVideoFormat(const SdpVideoFormat&);
    SdpVideoFormat(SdpVideoFormat&&);
    SdpVideoFormat& operator=(const SdpVideoFormat&);
    SdpVideoFormat& operator=(SdpVideoFormat&&);
    ~SdpVideoFormat();

    friend bool operator==(const SdpVideoFormat& a, const SdpVideoFormat& b);
    friend bool operator!=(const SdpVideoFormat& a, const SdpVideoFormat& b) { return !(a == b); }

    // "H264: {packetization-mode: 1, profile-level-id: 42e01f}"
    std::string ToString() const;

    std::string name;
    Parameters parameters;
};

}  // namespace webrtc

#endif  // API_VIDEO_CODECS_SDP_VIDEO_FORMAT_H_
