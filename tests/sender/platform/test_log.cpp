/*
 * Formats each log message and appends it to one list shared by the whole process. A mutex guards
 * that list, so any thread may log; tests clear it themselves.
 */
#include "tests/sender/platform/test_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace testsupport {
namespace {
std::mutex gMutex;
std::vector<std::string> gLines;
}  // namespace

void recordLog(const char* format, ...) {
    // Text beyond 4095 characters is cut, not overrun.
    char buffer[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.emplace_back(buffer);
}

std::vector<std::string> loggedLines() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gLines;
}

void clearLoggedLines() {
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.clear();
}

bool anyLineContains(const std::string& text) {
    // Searches a copy, so the lock is not held meanwhile.
    for (const std::string& line : loggedLines()) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace testsupport
