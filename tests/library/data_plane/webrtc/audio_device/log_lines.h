// Collects the WebRTC log lines written while it exists (any thread), for tests that check what
// the audio device logs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "rtc_base/logging.h"

namespace audio_test {

class LogLines : public rtc::LogSink {
public:
    LogLines() { rtc::LogMessage::AddLogToStream(this, rtc::LS_VERBOSE); }
    ~LogLines() override { rtc::LogMessage::RemoveLogToStream(this); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    void OnLogMessage(const std::string& message) override {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(message);
        mChanged.notify_all();
    }

    // Whether a line holding the text was written.
    bool contains(const std::string& text) {
        std::lock_guard<std::mutex> lock(mMutex);
        return findLocked(text);
    }

    // Waits up to the time-out for a line holding the text.
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, timeout, [&] { return findLocked(text); });
    }

private:
    bool findLocked(const std::string& text) const {
        for (const std::string& line : mLines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<std::string> mLines;
};

}  // namespace audio_test
