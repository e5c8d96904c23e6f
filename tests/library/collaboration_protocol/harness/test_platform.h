#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "library/collaboration_protocol/platform.h"

namespace wcptest {

// A platform whose timers run only when the test ticks them, and which keeps every log line.
// Safe to call from several threads; timer callbacks run outside its lock, on the ticking thread,
// and stopTimer waits for a running callback of that timer unless called from it. Tick from one
// thread at a time.
class TestPlatform : public wirelesscollaborationprotocol::Platform {
public:
    struct LogLine {
        int level;
        std::string text;  // the formatted text, without the level tag
    };

    struct Identity {
        std::string uuid = "0f1e2d3c-sender";
        std::string os = "Linux";
        std::string name = "Test Sender";
        std::string version = "1.0.0";
        std::string userName = "Alice";
        std::string extraInfo;
        std::string venderName = "Quorvane";
        std::string currentTime = "2024-01-01 00:00:00";
    };

    Identity identity;

    void log(int level, const char* format, ...) override;
    std::string getUUID() override { return identity.uuid; }
    std::string getOS() override { return identity.os; }
    std::string getName() override { return identity.name; }
    std::string getVersion() override { return identity.version; }
    std::string getUserName() override { return identity.userName; }
    std::string getExtraInfo() override { return identity.extraInfo; }
    std::string getVenderName() override { return identity.venderName; }
    std::string getCurrentTime() override { return identity.currentTime; }
    std::int64_t startTimer(wirelesscollaborationprotocol::PlatformTimer* client, unsigned int intervalMs,
                            int oneShot) override;
    bool stopTimer(std::int64_t id) override;

    // Timers. The next startTimer call that is the n-th from now (1 the very next) returns -1.
    void refuseTimerStart(int nthCall);
    // Moves the hand clock forward, running every callback that falls due, in deadline order.
    void advance(unsigned int ms);
    // One callback of the running timer with that id, at once.
    void fireTimer(std::int64_t id);
    std::size_t runningTimerCount() const;
    // The id of a running timer with that interval, or -1.
    std::int64_t runningTimerWithInterval(unsigned int intervalMs) const;

    // Log lines. Off: lines are not formatted or kept (for benchmarks).
    void setLogCapture(bool on);
    std::vector<LogLine> logLines() const;
    // A level for countLines that matches every level.
    static constexpr int AnyLevel = -1;
    // Lines at that level (a LogLevel, or AnyLevel) whose text contains the fragment.
    std::size_t countLines(int level, const std::string& fragment = "") const;
    bool hasLine(const std::string& fragment) const { return countLines(AnyLevel, fragment) != 0; }
    // Every captured text joined, one line each.
    std::string logText() const;
    void clearLog();

private:
    struct Timer {
        wirelesscollaborationprotocol::PlatformTimer* client;
        unsigned int interval;
        bool oneShot;
        std::uint64_t due;
    };

    // Runs the callback outside the lock, marked as running so that stopTimer can wait for it.
    void runCallback(std::unique_lock<std::mutex>& lock, wirelesscollaborationprotocol::PlatformTimer* client,
                     std::int64_t id);

    mutable std::mutex mMutex;
    std::condition_variable mCallbackDone;
    std::int64_t mRunningId = -1;
    std::thread::id mRunningThread;
    std::vector<LogLine> mLines;
    bool mCapture = true;
    std::map<std::int64_t, Timer> mTimers;
    std::int64_t mNextTimerId = 1;
    std::uint64_t mNow = 0;
    int mRefuseCountdown = 0;
};

}  // namespace wcptest
