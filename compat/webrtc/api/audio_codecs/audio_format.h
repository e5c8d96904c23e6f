/*
 * Describes one audio codec by name, clock rate, channel count and string parameters. It is a
 * plain value: copying it copies the strings and the map too.
 */
#ifndef API_AUDIO_CODECS_AUDIO_FORMAT_H_
#define API_AUDIO_CODECS_AUDIO_FORMAT_H_

#include <cstddef>
#include <map>
#include <string>

namespace webrtc {

// An audio format as SDP names it.
struct SdpAudioFormat {
    using Parameters = std::map<std::string, std::string>;

    // Leaves parameters empty, as the built-in factories do for opus at 48000 Hz with 2 channels.
    SdpAudioFormat(const std::string& name, int clockrate_hz, size_t num_channels)
        : name(name), clockrate_hz(clockrate_hz), num_channels(num_channels) {}
    SdpAudioFormat(const std::string& name, int clockrate_hz, size_t num_channels, const Parameters& param)
        : name(name), clockrate_hz(clockrate_hz), num_channels(num_channels), parameters(param) {}

    std::string name;
    int clockrate_hz;
    size_t num_channels;
    Parameters parameters;
};

}  // namespace webrtc

#endif  // API_AUDIO_CODECS_AUDIO_FORMAT_H_
