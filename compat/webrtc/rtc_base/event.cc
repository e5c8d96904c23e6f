/*
 * Implements a waitable flag: a mutex guards it, and a condition variable wakes the waiters when
 * it is set.
 */
#include "rtc_base/event.h"

#include <chrono>

namespace rtc {

Event::Event(bool manualReset, bool initiallySignaled) : mManualReset(manualReset), mSignaled(initiallySignaled) {}

void Event::Set() {
    std::lock_guard<std::mutex> lock(mMutex);
    mSignaled = true;
    mCondition.notify_all();
}

void Event::Reset() {
    std::lock_guard<std::mutex> lock(mMutex);
    mSignaled = false;
}

bool Event::Wait(int give_up_after_ms) {
    std::unique_lock<std::mutex> lock(mMutex);
    auto signaled = [this] { return mSignaled; };
    if (give_up_after_ms == kForever) {
        mCondition.wait(lock, signaled);
    } else if (!mCondition.wait_for(lock, std::chrono::milliseconds(give_up_after_ms), signaled)) {
        return false;
    }
    // Still under the lock, so one Set lets a single waiter through an automatic-reset event: the
    // others wake, find the flag false and wait on.
    if (!mManualReset) {
        mSignaled = false;
    }
    return true;
}

}  // namespace rtc
