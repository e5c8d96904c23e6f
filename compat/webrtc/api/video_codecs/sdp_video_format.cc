/*
 * Builds, compares and prints a codec name with its parameters.
 */
#include "api/video_codecs/sdp_video_format.h"

#include <sstream>

namespace webrtc {

SdpVideoFormat::SdpVideoFormat(const std::string& name) : name(name) {}
SdpVideoFormat::SdpVideoFormat(const std::string& name, const Parameters& parameters)
    : name(name), parameters(parameters) {}
SdpVideoFormat::SdpVideoFormat(const SdpVideoFormat&) = default;
SdpVideoFormat::SdpVideoFormat(SdpVideoFormat&&) = default;
SdpVideoFormat& SdpVideoFormat::operator=(const SdpVideoFormat&) = default;
SdpVideoFormat& SdpVideoFormat::operator=(SdpVideoFormat&&) = default;
SdpVideoFormat::~SdpVideoFormat() = default;

// Compares exact text: "h264" differs from "H264", and a parameter left out differs from one that
// spells out its default.
bool operator==(const SdpVideoFormat& a, const SdpVideoFormat& b) {
    return a.name == b.name && a.parameters == b.parameters;
}

std::string SdpVideoFormat::ToString() const {
    std::ostringstream text;
    text << name << ": {";
    // Empty before the first entry only. The map is sorted by key, so equal formats print alike;
    // without parameters the result is "H264: {}".
    const char* separator = "";
    for (const auto& kv : parameters) {
        text << separator << kv.first << ": " << kv.second;
        separator = ", ";
    }
    text << "}";
    return text.str();
}

}  // namespace webrtc
