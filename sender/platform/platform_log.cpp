/*
 * Formats each message completely before handing it to the callback installed at that moment.
 */
#include "sender/platform/platform_log.h"

#include "sender/platform/format_text.h"

#include <string>

namespace SenderSystem {

std::atomic<LogCallback> gPlatformLogCallback{nullptr};

void platformLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text;
    const bool formatted = SenderCommon::formatText(text, format, args);
    va_end(args);
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // changes it.
    const LogCallback callback = gPlatformLogCallback.load();
    if (!callback)
        return;
    callback("%s", formatted ? text.c_str() : "string formatting error");
}

}  // namespace SenderSystem
