// Atomic reference counter used by rtc::RefCountedObject.
#ifndef RTC_BASE_REFCOUNTER_H_
#define RTC_BASE_REFCOUNTER_H_

#include <atomic>

#include "rtc_base/refcount.h"

namespace webrtc {
namespace webrtc_impl {

// Counts references atomically; DecRef tells its caller when the last one is gone.
class RefCounter {
public:
    explicit RefCounter(int initialCount) : mCount(initialCount) {}

    void IncRef() { mCount.fetch_add(1, std::memory_order_relaxed); }

    rtc::RefCountReleaseStatus DecRef() {
        // fetch_sub returns the value before the subtraction, so 1 means the count is now 0. The
        // ordering lets the last owner see the other owners' writes before it destroys the object.
        const int previous = mCount.fetch_sub(1, std::memory_order_acq_rel);
        return previous == 1 ? rtc::RefCountReleaseStatus::kDroppedLastRef
                             : rtc::RefCountReleaseStatus::kOtherRefsRemained;
    }

    bool HasOneRef() const { return mCount.load(std::memory_order_acquire) == 1; }

private:
    std::atomic<int> mCount;
};

}  // namespace webrtc_impl
}  // namespace webrtc

#endif  // RTC_BASE_REFCOUNTER_H_
