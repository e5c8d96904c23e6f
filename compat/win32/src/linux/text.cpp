/*
 * Turns UTF-8 bytes into a wide string in one pass, one wchar_t per code point. The lead byte
 * tells how many continuation bytes follow and holds the top bits of the code; each continuation
 * byte adds six more. Malformed input does not fail the call: U+FFFD stands in for it in the
 * result.
 */
#include "compat/win32/src/linux/text.h"

namespace compat::win32::linux_backend {

std::wstring fromUtf8(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07;
            extra = 3;
        } else {
            out.push_back(L'\uFFFD');
            ++i;
            continue;
        }
        if (i + static_cast<std::size_t>(extra) >= text.size()) {
            out.push_back(L'\uFFFD');
            break;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            // For the euro sign, E2 82 AC, the lead leaves 2, the next byte makes it 0x82 and the
            // last one 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(L'\uFFFD');
            // Only the lead is skipped, so the byte that broke the sequence is read again as a
            // lead: C3 41 gives U+FFFD and then A.
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(code));
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace compat::win32::linux_backend
