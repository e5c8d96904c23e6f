#include "sender/session/session_log.h"

#include <QDebug>
#include <QString>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace Sender {

namespace {

// A longer line is cut; log lines are never that long.
constexpr std::size_t kLineCapacityBytes = 16384;

void writeLine(const char* format, va_list args) noexcept {
    try {
        std::vector<char> text(kLineCapacityBytes);
        const int length = std::vsnprintf(text.data(), text.size(), format, args);
        if (length < 0) {
            return;
        }
        QString line = QString::fromUtf8(text.data());
        while (line.endsWith(QLatin1Char('\n'))) {
            line.chop(1);
        }
        qDebug().noquote() << line;
    } catch (...) {
        // A log line is never worth a failure of its caller.
    }
}

}  // namespace

void sessionLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLine(format, args);
    va_end(args);
}

void sessionLogCallback(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLine(format, args);
    va_end(args);
}

}  // namespace Sender
