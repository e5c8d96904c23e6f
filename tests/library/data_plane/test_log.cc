/*
 * Formats printf-style lines into one process-wide list that tests can search, wait on or empty. A
 * single mutex guards the list; logLine() appends under it and then wakes waitFor(), so lines may
 * come from any thread.
 */
#include "tests/library/data_plane/test_log.h"

#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace testlog {
namespace {

std::mutex& mutex() {
    static std::mutex m;
    return m;
}

std::vector<std::string>& store() {
    static std::vector<std::string> s;
    return s;
}

std::condition_variable& added() {
    static std::condition_variable c;
    return c;
}

// The caller must hold mutex(). waitFor() needs this form, since contains() would lock a second
// time.
bool containsLocked(const std::string& text) {
    for (const std::string& line : store()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

void logLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring uses up an argument list, so the first pass gets a copy and the second pass the
    // original.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A length of 0 and a formatting error both end as an empty line.
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) {
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    {
        std::lock_guard<std::mutex> lock(mutex());
        store().push_back(text);
    }
    added().notify_all();
}

std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(mutex());
    return store();
}

bool contains(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex());
    return containsLocked(text);
}

bool waitFor(const std::string& text, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex());
    return added().wait_for(lock, timeout, [&text] { return containsLocked(text); });
}

void clear() {
    std::lock_guard<std::mutex> lock(mutex());
    store().clear();
}

}  // namespace testlog
