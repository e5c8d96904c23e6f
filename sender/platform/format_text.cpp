/*
 * Formats into a growing buffer: a first pass either fits or yields the exact length needed for
 * the next one.
 */
#include "sender/platform/format_text.h"

#include <cstdio>
#include <vector>

namespace SenderCommon {

bool formatText(std::string& text, const char* format, va_list args) noexcept {
    text.clear();
    if (!format)
        return false;
    try {
        std::vector<char> buffer(64);
        for (;;) {
            va_list attempt;
            // vsnprintf uses up the list it is given, so each pass works on a fresh copy.
            va_copy(attempt, args);
            const int length = std::vsnprintf(buffer.data(), buffer.size(), format, attempt);
            va_end(attempt);
            if (length < 0)
                return false;
            // The length leaves out the terminator: 64 characters do not fit into 64 bytes, so the
            // buffer becomes 65 and the next pass fits.
            if (static_cast<std::size_t>(length) < buffer.size()) {
                text.assign(buffer.data(), static_cast<std::size_t>(length));
                return true;
            }
            buffer.resize(static_cast<std::size_t>(length) + 1);
        }
    } catch (...) {
        text.clear();
        return false;
    }
}

}  // namespace SenderCommon
