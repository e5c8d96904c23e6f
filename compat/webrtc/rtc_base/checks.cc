/*
 * Builds the message of a failed check, prints it to stderr and aborts the process.
 */
#include "rtc_base/checks.h"

#include <cstdio>
#include <cstdlib>

namespace rtc {
namespace webrtc_checks_impl {

FatalMessage::FatalMessage(const char* file, int line, const char* condition) {
    mStream << "\n\n#\n# Fatal error in: " << file << ", line " << line
            << "\n# last system error: 0\n# Check failed: " << condition << "\n# ";
}

// Runs at the end of the check's full expression, after the caller's streamed text was added.
FatalMessage::~FatalMessage() {
    mStream << "\n#\n";
    const std::string text = mStream.str();
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    std::abort();
}

}  // namespace webrtc_checks_impl
}  // namespace rtc
