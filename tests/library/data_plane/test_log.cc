#include "test_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace testlog {
namespace {

std::mutex& mutex()
{
    static std::mutex m;
    return m;
}

std::vector<std::string>& store()
{
    static std::vector<std::string> s;
    return s;
}

}  // namespace

void logLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) {
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    std::lock_guard<std::mutex> lock(mutex());
    store().push_back(text);
}

std::vector<std::string> lines()
{
    std::lock_guard<std::mutex> lock(mutex());
    return store();
}

bool contains(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex());
    for (const std::string& line : store()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void clear()
{
    std::lock_guard<std::mutex> lock(mutex());
    store().clear();
}

}  // namespace testlog
