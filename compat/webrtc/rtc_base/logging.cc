/*
 * Builds each log line in a temporary object and writes it out when that object is destroyed. The
 * constructor puts the optional time and thread id and the source position into the stream, the
 * caller appends its text, and the destructor adds the newline and passes the line to standard
 * error and to the sinks whose threshold it meets. One process-wide state, guarded by a mutex,
 * holds the outputs and switches. A change of outputs also refreshes an atomic minimum severity,
 * so that a disabled log statement is skipped without taking the lock.
 */
#include "rtc_base/logging.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "rtc_base/timeutils.h"

namespace rtc {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::pair<LogSink*, LoggingSeverity>> streams;
    LoggingSeverity debugSeverity = LS_NONE;
    bool logToStderr = true;
    bool threads = false;
    bool timestamps = false;
    // Lowest severity any output wants; read without the lock by Loggable.
    std::atomic<int> minSeverity{LS_NONE};
};

LogState& state() {
    static LogState* s = new LogState;  // lives to the process's end: logging may run at exit
    return *s;
}

// Called with the lock held.
void updateMinSeverity(LogState& s) {
    // With standard error off, its threshold must not count, so the search starts at LS_NONE, the
    // highest value. Debug at LS_WARNING and one sink at LS_INFO give LS_INFO.
    int minSev = s.logToStderr ? s.debugSeverity : LS_NONE;
    for (const auto& entry : s.streams) {
        minSev = std::min<int>(minSev, entry.second);
    }
    s.minSeverity.store(minSev, std::memory_order_relaxed);
}

const char* fileNameFromPath(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

void LogSink::OnLogMessage(const std::string& msg, LoggingSeverity, const char* tag) {
    OnLogMessage(tag + (": " + msg));
}

LogMessage::LogMessage(const char* file, int line, LoggingSeverity sev) : mSeverity(sev), mTag("libjingle") {
    LogState& s = state();
    bool threads;
    bool timestamps;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        threads = s.threads;
        timestamps = s.timestamps;
    }
    if (timestamps) {
        const int64_t ms = TimeMillis();
        char text[32];
        // Both parts wrap at 1000: 1234567 ms is printed as [234:567].
        std::snprintf(text, sizeof(text), "[%03lld:%03lld]", static_cast<long long>(ms / 1000 % 1000),
                      static_cast<long long>(ms % 1000));
        mPrintStream << text;
    }
    if (threads) {
        mPrintStream << "[" << static_cast<long>(syscall(SYS_gettid)) << "] ";
    }
    mPrintStream << "(" << fileNameFromPath(file) << ":" << line << "): ";
}

LogMessage::~LogMessage() {
    mPrintStream << "\n";
    const std::string line = mPrintStream.str();
    LogState& s = state();
    // Held while the sinks run, so a sink must not log or change the outputs from OnLogMessage:
    // the mutex is not recursive. In return, no other thread is still calling a sink once
    // RemoveLogToStream has returned.
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.logToStderr && mSeverity >= s.debugSeverity) {
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
    }
    for (const auto& entry : s.streams) {
        if (mSeverity >= entry.second) {
            entry.first->OnLogMessage(line);
        }
    }
}

bool LogMessage::Loggable(LoggingSeverity sev) {
    // LS_NONE is a threshold and not a severity to log at, hence the upper bound. The relaxed read
    // may briefly miss a change made on another thread.
    return sev >= state().minSeverity.load(std::memory_order_relaxed) && sev < LS_NONE;
}

void LogMessage::LogToDebug(LoggingSeverity minSev) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.debugSeverity = minSev;
    updateMinSeverity(s);
}

LoggingSeverity LogMessage::GetLogToDebug() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.debugSeverity;
}

void LogMessage::SetLogToStderr(bool logToStderr) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.logToStderr = logToStderr;
    updateMinSeverity(s);
}

void LogMessage::AddLogToStream(LogSink* stream, LoggingSeverity minSev) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.streams.emplace_back(stream, minSev);
    updateMinSeverity(s);
}

void LogMessage::RemoveLogToStream(LogSink* stream) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.streams.erase(
        std::remove_if(s.streams.begin(), s.streams.end(),
                       [stream](const std::pair<LogSink*, LoggingSeverity>& entry) { return entry.first == stream; }),
        s.streams.end());
    updateMinSeverity(s);
}

int LogMessage::GetLogToStream(LogSink* stream) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The lowest threshold wins when a sink was added more than once; a null stream asks about all
    // sinks, and no match leaves LS_NONE.
    int sev = LS_NONE;
    for (const auto& entry : s.streams) {
        if (stream == nullptr || stream == entry.first) {
            sev = std::min<int>(sev, entry.second);
        }
    }
    return sev;
}

void LogMessage::LogThreads(bool on) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.threads = on;
}

void LogMessage::LogTimestamps(bool on) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.timestamps = on;
}

}  // namespace rtc
