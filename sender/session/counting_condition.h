#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace SenderCommon {
namespace detail {

// The counting wait shared by both condition classes. The counter is positive while threads
// wait (their number), zero when nobody waits and nothing is stored, and negative for the
// number of stored notifications. Each blocked thread queues itself; a releasing call takes the
// first queued waiter's 1 off the counter and marks that waiter released, so a thread that starts
// waiting afterwards cannot take the release. A waiter leaves only when released or by timing out.
class CountingCondition {
public:
    // Longest wait: ten days. A longer wait is cut to this and, if it runs out, counts as released.
    static constexpr std::uint32_t kLongestWaitMs = 864000000u;

    void wait();
    bool waitFor(std::uint32_t ms);
    // Releases one waiter; with nobody waiting, stores the notification when `store` is true.
    void notifyOne(bool store);
    void notifyAll();

    // The counter as it stands: waiting threads (positive) or stored notifications (negative).
    std::int32_t counter() const;

private:
    // A blocked thread, on its own stack, linked into the queue while it is not released.
    struct Waiter {
        bool released = false;
        Waiter* next = nullptr;
        Waiter* previous = nullptr;
    };

    // All three need the mutex held.
    void enqueue(Waiter& waiter);
    void unlink(Waiter& waiter);
    void releaseFirst();

    mutable std::mutex mMutex;
    std::condition_variable mCondition;
    std::int32_t mCounter = 0;
    Waiter* mFirst = nullptr;
    Waiter* mLast = nullptr;
};

}  // namespace detail
}  // namespace SenderCommon
