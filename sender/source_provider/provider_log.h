#pragma once

#include <cstdarg>

namespace wcpsourceprovider {

// The log function of the source provider's classes: formats printf-style and hands one line to
// Qt's debug stream, tagged by level: 1 "[PROVIDER][F]", 2 "[PROVIDER][E]", 3 "[PROVIDER][W]",
// 4 "[PROVIDER][I]", 5 "[PROVIDER][D]", 6 "[PROVIDER][V]"; any other level writes nothing.
// The format is always a constant of the caller; texts from the network travel as arguments.
// Login codes and passwords inside a logged protocol message are masked. Never throws.
void providerLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The tag of a providerLog level; null for a level that writes nothing.
const char* providerLogTag(int level);

// Formats the arguments, masks every login code and password in the text, and hands
// "<tag> <text>" to Qt's debug stream, without the text's own line end. Writes nothing when the
// format cannot be applied. Never throws.
void writeTaggedLogLine(const char* tag, const char* format, va_list args) noexcept;

}  // namespace wcpsourceprovider
