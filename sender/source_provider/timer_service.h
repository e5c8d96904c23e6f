#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace wcpsourceprovider {

// Timers on one thread of their own, kept in a heap ordered by deadline. The thread sleeps until
// the earliest deadline. Callbacks run on that thread, one at a time, with no lock of the service
// held, and may add or remove timers. A repeating timer is re-armed from its previous deadline,
// so a late thread fires the missed periods back to back until it has caught up.
class TimerService {
public:
    using Callback = std::function<void(std::int64_t id)>;

    // Starts the thread; throws std::system_error when it cannot be started.
    TimerService();
    // Drops every timer and joins the thread; a callback that runs is finished first. Must not
    // run on the timer thread.
    ~TimerService();

    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;

    // Arms a timer due intervalMs from now; ids start at 1 and are never reused.
    std::int64_t add(unsigned int intervalMs, bool oneShot, Callback callback);
    // Stops the timer: false when no armed timer has that id. Unless called on the timer thread
    // (from a callback), it returns only once a running callback of that id has returned, so
    // that no callback for the id runs or starts afterwards.
    bool remove(std::int64_t id);
    // Drops every armed timer; returns the number left (0).
    std::size_t clear();

private:
    using Clock = std::chrono::steady_clock;

    struct Entry {
        Clock::time_point deadline;
        std::uint64_t order;  // among equal deadlines the older entry comes first
        bool oneShot;
        std::chrono::milliseconds interval;
        std::int64_t id;
        Callback callback;  // empty once the timer is stopped
    };
    // The heap's ordering: true when a is due after b.
    static bool later(const Entry& a, const Entry& b);

    void push(Entry entry);
    Entry pop();
    void threadLoop();
    void runDueTimers(std::unique_lock<std::mutex>& lock);

    std::mutex mMutex;
    std::condition_variable mWakeUp;        // the thread's sleep until the next deadline
    std::condition_variable mCallbackDone;  // remove() waiting for a running callback
    std::vector<Entry> mHeap;
    std::int64_t mLastId = 0;
    std::uint64_t mOrder = 0;
    std::int64_t mRunningId = -1;
    bool mStopping = false;
    std::thread mThread;
};

}  // namespace wcpsourceprovider
