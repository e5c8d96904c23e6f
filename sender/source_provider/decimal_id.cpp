/*
 * Strict text-to-int conversion on std::from_chars, which neither throws nor looks at the locale.
 */
#include "sender/source_provider/decimal_id.h"

#include <charconv>

namespace wcpsourceprovider {

std::optional<int> parseDecimalId(const std::string& text) {
    int value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    // "12x" yields 12 but stops at the x, so it is refused.
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace wcpsourceprovider
