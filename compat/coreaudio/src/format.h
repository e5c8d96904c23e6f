// Wave formats as the layer compares them: sample type, width, channels and rate.
#pragma once

#include "coreaudio/audioclient.h"

#include <optional>

namespace compat::coreaudio {

struct FormatSpec {
    WORD channels = 2;
    DWORD rate = 48000;
    WORD bits = 16;
    bool floatingPoint = false;

    WORD blockAlign() const { return static_cast<WORD>(channels * bits / 8); }
    bool operator==(const FormatSpec& other) const {
        return channels == other.channels && rate == other.rate && bits == other.bits &&
               floatingPoint == other.floatingPoint;
    }
};

// None for a record that is not PCM or IEEE float, or whose sizes do not add up.
std::optional<FormatSpec> describe(const WAVEFORMATEX* format);
// A CoTaskMemAlloc'd WAVEFORMATEXTENSIBLE of the format.
WAVEFORMATEX* allocateFormat(const FormatSpec& format);

}  // namespace compat::coreaudio
