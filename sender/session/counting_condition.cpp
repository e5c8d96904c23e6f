#include "sender/session/counting_condition.h"

#include <chrono>

namespace SenderCommon {
namespace detail {

void CountingCondition::enqueue(Waiter& waiter) {
    waiter.previous = mLast;
    if (mLast != nullptr) {
        mLast->next = &waiter;
    } else {
        mFirst = &waiter;
    }
    mLast = &waiter;
}

void CountingCondition::unlink(Waiter& waiter) {
    (waiter.previous != nullptr ? waiter.previous->next : mFirst) = waiter.next;
    (waiter.next != nullptr ? waiter.next->previous : mLast) = waiter.previous;
    waiter.next = nullptr;
    waiter.previous = nullptr;
}

// The counter is positive, so a waiter is queued. Every blocked thread shares the condition
// variable, so the caller wakes them all and only the released ones leave.
void CountingCondition::releaseFirst() {
    --mCounter;
    Waiter& waiter = *mFirst;
    unlink(waiter);
    waiter.released = true;
}

void CountingCondition::wait() {
    std::unique_lock<std::mutex> lock(mMutex);
    if (++mCounter <= 0) {
        return;  // a stored notification was consumed
    }
    Waiter self;
    enqueue(self);
    mCondition.wait(lock, [&self] { return self.released; });
}

bool CountingCondition::waitFor(std::uint32_t ms) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(mMutex);
    if (++mCounter <= 0) {
        return true;
    }
    if (ms == 0) {
        --mCounter;
        return false;
    }
    const bool cut = ms > kLongestWaitMs;
    const auto deadline = start + std::chrono::milliseconds(cut ? kLongestWaitMs : ms);
    Waiter self;
    enqueue(self);
    if (mCondition.wait_until(lock, deadline, [&self] { return self.released; })) {
        return true;
    }
    unlink(self);
    --mCounter;
    return cut;
}

void CountingCondition::notifyOne(bool store) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mCounter > 0) {
        releaseFirst();
        mCondition.notify_all();
    } else if (store) {
        --mCounter;
    }
}

void CountingCondition::notifyAll() {
    // Every counted waiter is released in one hold of the mutex: a released waiter may destroy
    // the object as soon as it runs, so nothing here may touch it once the lock is given up.
    std::lock_guard<std::mutex> lock(mMutex);
    if (mCounter <= 0) {
        return;
    }
    while (mCounter > 0) {
        releaseFirst();
    }
    mCondition.notify_all();
}

std::int32_t CountingCondition::counter() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mCounter;
}

}  // namespace detail
}  // namespace SenderCommon
