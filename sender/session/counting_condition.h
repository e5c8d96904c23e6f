#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace SenderCommon {
namespace detail {

// The counting wait shared by both condition classes. The counter is positive while threads
// wait (their number), zero when nobody waits and nothing is stored, and negative for the
// number of stored notifications. A releasing call takes the waiter's 1 off the counter and
// grants one release; a waiter leaves only by taking a granted release or by timing out.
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
    mutable std::mutex mMutex;
    std::condition_variable mCondition;
    std::int32_t mCounter = 0;
    std::uint64_t mReleasesGranted = 0;
};

}  // namespace detail
}  // namespace SenderCommon
