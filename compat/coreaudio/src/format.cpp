/*
 * Converts between the wave format records of the Windows interface and the layer's FormatSpec.
 * Records from a caller are checked for consistency on the way in, and those made here always take
 * the extensible form.
 */
#include "compat/coreaudio/src/format.h"

#include "win32/com.h"

#include <cstring>

namespace compat::coreaudio {

std::optional<FormatSpec> describe(const WAVEFORMATEX* format) {
    if (!format || format->nChannels == 0 || format->nSamplesPerSec == 0 || format->wBitsPerSample == 0)
        return std::nullopt;
    FormatSpec spec;
    spec.channels = format->nChannels;
    spec.rate = format->nSamplesPerSec;
    spec.bits = format->wBitsPerSample;
    if (format->wFormatTag == WAVE_FORMAT_PCM) {
        spec.floatingPoint = false;
    } else if (format->wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
        // The 22 bytes are what the extensible record adds to WAVEFORMATEX; with a smaller cbSize
        // the sub-format may not be there to read.
        spec.floatingPoint = true;
    } else if (format->wFormatTag == WAVE_FORMAT_EXTENSIBLE && format->cbSize >= 22) {
        const auto* extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(format);
        GUID subFormat;
        std::memcpy(&subFormat, &extensible->SubFormat, sizeof(subFormat));
        if (subFormat == KSDATAFORMAT_SUBTYPE_PCM)
            spec.floatingPoint = false;
        else if (subFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT)
            spec.floatingPoint = true;
        else
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Sizes must follow from the other fields: 2 channels of 16 bits give a block of 4 bytes, and
    // at 48000 Hz 192000 bytes a second.
    if (spec.bits % 8 != 0 || format->nBlockAlign != spec.blockAlign() ||
        format->nAvgBytesPerSec != spec.rate * spec.blockAlign())
        return std::nullopt;
    return spec;
}

// Returns null when memory runs out; otherwise the caller frees the record with CoTaskMemFree.
WAVEFORMATEX* allocateFormat(const FormatSpec& spec) {
    auto* format = static_cast<WAVEFORMATEXTENSIBLE*>(CoTaskMemAlloc(sizeof(WAVEFORMATEXTENSIBLE)));
    if (!format)
        return nullptr;
    std::memset(format, 0, sizeof(*format));
    format->Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    format->Format.nChannels = spec.channels;
    format->Format.nSamplesPerSec = spec.rate;
    format->Format.wBitsPerSample = spec.bits;
    format->Format.nBlockAlign = spec.blockAlign();
    format->Format.nAvgBytesPerSec = spec.rate * spec.blockAlign();
    format->Format.cbSize = 22;
    format->Samples.wValidBitsPerSample = spec.bits;
    // Stereo is front left and right (0x1 + 0x2), mono is front centre (0x4); other counts leave
    // the speaker positions unspecified.
    format->dwChannelMask = spec.channels == 2 ? 0x3u : (spec.channels == 1 ? 0x4u : 0u);
    const GUID& subFormat = spec.floatingPoint ? KSDATAFORMAT_SUBTYPE_IEEE_FLOAT : KSDATAFORMAT_SUBTYPE_PCM;
    std::memcpy(&format->SubFormat, &subFormat, sizeof(GUID));
    return &format->Format;
}

}  // namespace compat::coreaudio
