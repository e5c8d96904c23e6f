/*
 * Replaces real time and real logging with a hand-moved clock, a timer table and a list of
 * captured lines, all guarded by one mutex. Timers enter the table through startTimer and run only
 * when advance or fireTimer picks them. Both go through runCallback, which drops the mutex and
 * marks the running id so that stopTimer on another thread can wait for it.
 */
#include "tests/library/collaboration_protocol/harness/test_platform.h"

#include <cstdarg>

#include "library/collaboration_protocol/platform_log.h"

namespace wcptest {

void TestPlatform::log(int level, const char* format, ...) {
    if (wirelesscollaborationprotocol::logLevelTag(level) == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mCapture) {
            return;
        }
    }
    va_list args;
    va_start(args, format);
    std::string text = wirelesscollaborationprotocol::formatLogText(format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(mMutex);
    mLines.push_back({level, std::move(text)});
}

std::int64_t TestPlatform::startTimer(wirelesscollaborationprotocol::PlatformTimer* client, unsigned int intervalMs,
                                      int oneShot) {
    std::lock_guard<std::mutex> lock(mMutex);
    // Zero means no refusal is pending. After refuseTimerStart(2) the first call lowers the count
    // to 1 and succeeds, the second reaches 0 and returns -1, and later calls succeed again.
    if (mRefuseCountdown > 0 && --mRefuseCountdown == 0) {
        return -1;
    }
    const std::int64_t id = mNextTimerId++;
    mTimers[id] = Timer{client, intervalMs, oneShot != 0, mNow + intervalMs};
    return id;
}

bool TestPlatform::stopTimer(std::int64_t id) {
    std::unique_lock<std::mutex> lock(mMutex);
    const bool stopped = mTimers.erase(id) != 0;
    // The timer is already out of the table, so no new callback of it can begin; one still running
    // is waited for. On the callback's own thread the wait would never end, because the mark is
    // cleared only after the callback returns.
    mCallbackDone.wait(lock, [&] { return mRunningId != id || mRunningThread == std::this_thread::get_id(); });
    return stopped;
}

void TestPlatform::runCallback(std::unique_lock<std::mutex>& lock, wirelesscollaborationprotocol::PlatformTimer* client,
                               std::int64_t id) {
    mRunningId = id;
    mRunningThread = std::this_thread::get_id();
    lock.unlock();
    client->timerCallback(id);
    lock.lock();
    mRunningId = -1;
    mCallbackDone.notify_all();
}

void TestPlatform::refuseTimerStart(int nthCall) {
    std::lock_guard<std::mutex> lock(mMutex);
    mRefuseCountdown = nthCall;
}

void TestPlatform::advance(unsigned int ms) {
    std::unique_lock<std::mutex> lock(mMutex);
    const std::uint64_t target = mNow + ms;
    for (;;) {
        auto next = mTimers.end();
        for (auto it = mTimers.begin(); it != mTimers.end(); ++it) {
            // The strict comparison gives equal deadlines to the lower id. The search restarts
            // after every callback, since the callback may have started or stopped timers.
            if (it->second.due <= target && (next == mTimers.end() || it->second.due < next->second.due)) {
                next = it;
            }
        }
        if (next == mTimers.end()) {
            break;
        }
        const std::int64_t id = next->first;
        wirelesscollaborationprotocol::PlatformTimer* client = next->second.client;
        // Set before the callback, so a timer started there counts from this deadline. A 3000 ms
        // timer started at 0 runs at 3000, 6000 and 9000 under advance(10000).
        mNow = next->second.due;
        if (next->second.oneShot) {
            mTimers.erase(next);
        } else {
            // Rescheduled before the callback, which may erase the entry. A zero interval moves on
            // by 1, or the loop would never pass the target.
            next->second.due += next->second.interval == 0 ? 1 : next->second.interval;
        }
        runCallback(lock, client, id);
    }
    mNow = target;
}

// The clock and the deadline stay as they are, so a periodic timer still runs at its due time in
// advance.
void TestPlatform::fireTimer(std::int64_t id) {
    std::unique_lock<std::mutex> lock(mMutex);
    auto it = mTimers.find(id);
    if (it == mTimers.end()) {
        return;
    }
    wirelesscollaborationprotocol::PlatformTimer* client = it->second.client;
    if (it->second.oneShot) {
        mTimers.erase(it);
    }
    runCallback(lock, client, id);
}

std::size_t TestPlatform::runningTimerCount() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mTimers.size();
}

std::int64_t TestPlatform::runningTimerWithInterval(unsigned int intervalMs) const {
    std::lock_guard<std::mutex> lock(mMutex);
    for (const auto& [id, timer] : mTimers) {
        if (timer.interval == intervalMs) {
            return id;
        }
    }
    return -1;
}

void TestPlatform::setLogCapture(bool on) {
    std::lock_guard<std::mutex> lock(mMutex);
    mCapture = on;
}

std::vector<TestPlatform::LogLine> TestPlatform::logLines() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mLines;
}

std::size_t TestPlatform::countLines(int level, const std::string& fragment) const {
    std::lock_guard<std::mutex> lock(mMutex);
    std::size_t count = 0;
    for (const LogLine& line : mLines) {
        if ((level < 0 || line.level == level) && line.text.find(fragment) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

std::string TestPlatform::logText() const {
    std::lock_guard<std::mutex> lock(mMutex);
    std::string text;
    for (const LogLine& line : mLines) {
        text += line.text;
        if (text.empty() || text.back() != '\n') {
            text += '\n';
        }
    }
    return text;
}

void TestPlatform::clearLog() {
    std::lock_guard<std::mutex> lock(mMutex);
    mLines.clear();
}

}  // namespace wcptest
