#pragma once

#include "sender/platform/log_callback.h"

// The program's log function (a LogCallback): formats printf-style and writes the text to the
// program log through Qt's debug stream. Callable from any thread; never throws.
void logPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
