/*
 * Gives platform log code the prefix of a level and the finished text of a printf-style message,
 * whatever its length.
 */
#include "library/collaboration_protocol/platform_log.h"

#include <cstdio>
#include <vector>

namespace wirelesscollaborationprotocol {

const char* logLevelTag(int level) {
    static const char* const tags[] = {"[WCP][F]", "[WCP][E]", "[WCP][W]", "[WCP][I]", "[WCP][D]", "[WCP][V]"};
    return level >= 0 && level <= 5 ? tags[level] : nullptr;
}

std::string formatLogText(const char* format, va_list args) {
    if (format == nullptr) {
        return {};
    }
    char small[512];
    va_list copy;
    // Each vsnprintf pass uses up a va_list, so both passes work on copies of args.
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0) {
        return {};
    }
    // needed leaves out the NUL: 511 characters fit here, 512 take the second pass.
    if (static_cast<std::size_t>(needed) < sizeof small) {
        return std::string(small, static_cast<std::size_t>(needed));
    }
    std::vector<char> large(static_cast<std::size_t>(needed) + 1);
    va_copy(copy, args);
    std::vsnprintf(large.data(), large.size(), format, copy);
    va_end(copy);
    return std::string(large.data(), static_cast<std::size_t>(needed));
}

}  // namespace wirelesscollaborationprotocol
