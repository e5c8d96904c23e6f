#include "sender/app/log_printf.h"

#include "sender/platform/format_text.h"

#include <QMessageLogger>

#include <string>

void logPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text;
    const bool formatted = SenderCommon::formatText(text, format, args);
    va_end(args);
    try {
        QMessageLogger().debug("%s", formatted ? text.c_str() : "string formatting error");
    } catch (...) {
        // A log line is never worth an exception in the caller's thread.
    }
}
