// WebRTC's logging: RTC_LOG(severity) << ...; lines go to the log sinks added with
// LogMessage::AddLogToStream and, when enabled, to standard error.
//
// Each line reaches a sink as "(" file ":" line "): " message "\n", where file is the source
// file's name without its folders.
#ifndef RTC_BASE_LOGGING_H_
#define RTC_BASE_LOGGING_H_

#include <sstream>
#include <string>

namespace rtc {

enum LoggingSeverity {
    LS_SENSITIVE,
    LS_VERBOSE,
    LS_INFO,
    LS_WARNING,
    LS_ERROR,
    LS_NONE,
    INFO = LS_INFO,
    WARNING = LS_WARNING,
    LERROR = LS_ERROR
};

// Receives finished log lines; called on whichever thread logs.
class LogSink {
public:
    LogSink() {}
    virtual ~LogSink() {}
    // Passes tag, ": " and the line to the one-argument form.
    virtual void OnLogMessage(const std::string& msg, LoggingSeverity severity, const char* tag);
    virtual void OnLogMessage(const std::string& message) = 0;
};

class LogMessage {
public:
    LogMessage(const char* file, int line, LoggingSeverity sev);
    ~LogMessage();
    LogMessage(const LogMessage&) = delete;
    LogMessage& operator=(const LogMessage&) = delete;

    std::ostream& stream() { return mPrintStream; }

    // True when a line of this severity reaches any output.
    static bool Loggable(LoggingSeverity sev);

    // Minimum severity written to standard error (LS_NONE: nothing).
    static void LogToDebug(LoggingSeverity minSev);
    static LoggingSeverity GetLogToDebug();
    // Whether the debug output (standard error) is written at all.
    static void SetLogToStderr(bool logToStderr);

    // Adds a sink that receives every line of at least minSev; removes it again.
    static void AddLogToStream(LogSink* stream, LoggingSeverity minSev);
    static void RemoveLogToStream(LogSink* stream);
    static int GetLogToStream(LogSink* stream = nullptr);

    // Adds the thread id and the time to the lines (both off by default).
    static void LogThreads(bool on = true);
    static void LogTimestamps(bool on = true);

private:
    std::ostringstream mPrintStream;
    LoggingSeverity mSeverity;
    const char* mTag;
};

// Turns the stream expression into void, so that RTC_LOG fits the ternary operator.
class LogMessageVoidify {
public:
    void operator&(std::ostream&) {}
};

}  // namespace rtc

#define RTC_LOG_SEVERITY_PRECONDITION(sev) \
    !(::rtc::LogMessage::Loggable(sev)) ? static_cast<void>(0) : ::rtc::LogMessageVoidify()&

#define RTC_LOG_FILE_LINE(sev, file, line) \
    RTC_LOG_SEVERITY_PRECONDITION(sev)     \
    ::rtc::LogMessage(file, line, sev).stream()

#define RTC_LOG(sev) RTC_LOG_FILE_LINE(::rtc::sev, __FILE__, __LINE__)
#define RTC_LOG_V(sev) RTC_LOG_FILE_LINE(sev, __FILE__, __LINE__)
#define RTC_LOG_F(sev) RTC_LOG(sev) << __FUNCTION__ << ": "
#define RTC_LOG_T(sev) RTC_LOG(sev) << this << ": "
#define RTC_LOG_T_F(sev) RTC_LOG(sev) << this << ": " << __FUNCTION__ << ": "

#endif  // RTC_BASE_LOGGING_H_
