#pragma once

#include "sender/platform/log_callback.h"

#include <atomic>

namespace SenderSystem {

// The log function the Windows controllers write through; set by each system controller.
extern std::atomic<LogCallback> gPlatformLogCallback;

// Formats printf-style and hands the finished text to gPlatformLogCallback as the argument of
// "%s"; drops it while none is set. Never throws.
void platformLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace SenderSystem
