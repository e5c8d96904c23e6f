#pragma once

#include <cstdarg>

namespace wcpsourceprovider {

// The levels of providerLog by name. Their numbers are the provider's own, 1 to 6, one above the
// protocol library's LogLevel of the same name.
enum class ProviderLogLevel : int { Fatal = 1, Error = 2, Warning = 3, Info = 4, Debug = 5, Verbose = 6 };

// The log function of the source provider's classes: formats printf-style and hands one line to
// Qt's debug stream, tagged by level: Fatal "[PROVIDER][F]", Error "[PROVIDER][E]", Warning
// "[PROVIDER][W]", Info "[PROVIDER][I]", Debug "[PROVIDER][D]", Verbose "[PROVIDER][V]"; a value
// outside the six writes nothing. The format is always a constant of the caller; texts from the
// network travel as arguments. Login codes and passwords inside a logged protocol message are
// masked. Never throws.
void providerLog(ProviderLogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The tag of a providerLog level; null for a value outside the six.
const char* providerLogTag(ProviderLogLevel level);

// The entry and exit lines of one operation at ProviderLogLevel::Debug: "<owner>::<function>++"
// when made and "<owner>::<function>--" when it goes out of scope, so that every way out of the
// operation writes the exit line. Both texts must outlive the object.
class ProviderScopeTrace {
public:
    ProviderScopeTrace(const char* owner, const char* function);
    ~ProviderScopeTrace();

    ProviderScopeTrace(const ProviderScopeTrace&) = delete;
    ProviderScopeTrace& operator=(const ProviderScopeTrace&) = delete;

private:
    const char* const mOwner;
    const char* const mFunction;
};

// Formats the arguments, masks every login code and password in the text, and hands
// "<tag> <text>" to Qt's debug stream, without the text's own line end. Writes nothing when the
// format cannot be applied. Never throws.
void writeTaggedLogLine(const char* tag, const char* format, va_list args) noexcept;

}  // namespace wcpsourceprovider
