/*
 * Turns a printf-style call into one tagged, masked line on Qt's debug stream. providerLog picks
 * the tag and leaves the rest to writeTaggedLogLine, which other loggers can call with a tag of
 * their own; ProviderScopeTrace logs through providerLog.
 */
#include "sender/source_provider/provider_log.h"

#include <QMessageLogger>

#include <string>

#include "library/collaboration_protocol/message_log_mask.h"
#include "library/collaboration_protocol/platform_log.h"

namespace wcpsourceprovider {

const char* providerLogTag(ProviderLogLevel level) {
    static const char* const tags[] = {"[PROVIDER][F]", "[PROVIDER][E]", "[PROVIDER][W]",
                                       "[PROVIDER][I]", "[PROVIDER][D]", "[PROVIDER][V]"};
    const int first = static_cast<int>(ProviderLogLevel::Fatal);
    const int number = static_cast<int>(level);
    // Level 3 gives index 3 - 1 = 2, the "[W]" tag; the table must keep the enum's order.
    return number >= first && number <= static_cast<int>(ProviderLogLevel::Verbose) ? tags[number - first] : nullptr;
}

void writeTaggedLogLine(const char* tag, const char* format, va_list args) noexcept {
    try {
        std::string text = wirelesscollaborationprotocol::formatLogText(format, args);
        // Trailing line ends go first, so a text of nothing but line ends writes no line.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        if (text.empty()) {
            return;
        }
        // Masking follows formatting so that it also covers what came in through the arguments.
        text = wirelesscollaborationprotocol::maskMessageText(text);
        // The text is passed as an argument, so a percent sign in it is not read as a format.
        QMessageLogger().debug("%s %s", tag, text.c_str());
    } catch (...) {
        // A log line is never worth an exception in the caller's thread.
    }
}

void providerLog(ProviderLogLevel level, const char* format, ...) {
    const char* tag = providerLogTag(level);
    if (tag == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    writeTaggedLogLine(tag, format, args);
    va_end(args);
}

ProviderScopeTrace::ProviderScopeTrace(const char* owner, const char* function) : mOwner(owner), mFunction(function) {
    providerLog(ProviderLogLevel::Debug, "%s::%s++\n", mOwner, mFunction);
}

ProviderScopeTrace::~ProviderScopeTrace() {
    providerLog(ProviderLogLevel::Debug, "%s::%s--\n", mOwner, mFunction);
}

}  // namespace wcpsourceprovider
