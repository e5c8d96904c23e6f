/*
 * Writes debug text to stderr as UTF-8, but only while a tracer such as a debugger is attached;
 * otherwise the text is dropped. The tracer state is read from /proc on each call with text, so
 * attaching later takes effect at once.
 */
#include "win32/debug.h"
#include "win32/text_conversion.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool tracerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            // Skips the 10 characters of the label; strtoul passes over the blank space after it,
            // and 0 means that no tracer is attached.
            return std::strtoul(line.c_str() + 10, nullptr, 10) != 0;
        }
    }
    return false;
}

// Wide characters are UTF-32 here; anything that is no character becomes U+FFFD.
std::string toUtf8(const wchar_t* text) {
    std::string utf8;
    for (; *text; ++text) {
        const auto c = static_cast<char32_t>(*text);
        compat::win32::appendUtf8(utf8, compat::win32::isUnicodeScalar(c) ? c : U'\uFFFD');
    }
    return utf8;
}

}  // namespace

void OutputDebugStringW(LPCWSTR text) {
    if (!text || !tracerAttached()) {
        return;
    }
    const std::string utf8 = toUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}
