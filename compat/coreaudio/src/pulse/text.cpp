/*
 * Converts between UTF-8 bytes and wide strings, giving one wide character per decoded sequence
 * and U+FFFD where the input can't be decoded.
 */
#include "compat/coreaudio/src/pulse/text.h"

#include "win32/text_conversion.h"

#include <cstdint>

namespace compat::coreaudio {

std::wstring fromUtf8(const std::string& text) {
    std::wstring wide;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        // A sequence cut off by the end of the text is replaced here, before the loop below reads
        // past the last byte.
        if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
            wide += L'\xFFFD';
            ++i;
            continue;
        }
        // The mask keeps the lead's payload bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
        std::uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = valid && (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        wide += valid ? static_cast<wchar_t>(code) : L'\xFFFD';
        // A bad sequence skips only its lead, so C3 41 yields U+FFFD and then 'A'.
        i += valid ? extra + 1 : 1;
    }
    return wide;
}

std::string toUtf8(const std::wstring& text) {
    std::string utf8;
    for (wchar_t wide : text) {
        const auto c = static_cast<char32_t>(wide);
        compat::win32::appendUtf8(utf8, c > 0x10FFFF ? U'\uFFFD' : c);
    }
    return utf8;
}

}  // namespace compat::coreaudio
