// Options of a local audio source; unset values keep the engine's defaults.
#ifndef API_AUDIO_OPTIONS_H_
#define API_AUDIO_OPTIONS_H_

#include <optional>

namespace cricket {

struct AudioOptions {
    std::optional<bool> echo_cancellation;
    std::optional<bool> auto_gain_control;
    std::optional<bool> noise_suppression;
    std::optional<bool> highpass_filter;
    std::optional<bool> typing_detection;
};

}  // namespace cricket

#endif  // API_AUDIO_OPTIONS_H_
