/*
 * Keeps armed timers in a heap and fires them from a single thread. Callers add entries and wake
 * the thread; the thread sleeps until the front deadline, then pops due entries and runs their
 * callbacks with the mutex released. Stopping a timer only empties its callback, and the dead
 * entry is discarded when it reaches the front. One mutex guards the heap, the counters, the
 * running id and the stop flag.
 */
#include "sender/source_provider/timer_service.h"

#include <algorithm>
#include <utility>

namespace wcpsourceprovider {

namespace {

// The longest single sleep of the thread: ten days.
constexpr std::chrono::hours kLongestSleep(24 * 10);

}  // namespace

// mThread is the last member declared, so the mutex and heap exist before the loop starts using
// them.
TimerService::TimerService() : mThread([this] { threadLoop(); }) {}

TimerService::~TimerService() {
    std::vector<Entry> dropped;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        dropped.swap(mHeap);
        mStopping = true;
    }
    mWakeUp.notify_all();
    mThread.join();
}

// The standard heap functions put the greatest element in front, so ordering by "later" brings the
// earliest deadline there.
bool TimerService::later(const Entry& a, const Entry& b) {
    return a.deadline != b.deadline ? a.deadline > b.deadline : a.order > b.order;
}

void TimerService::push(Entry entry) {
    entry.order = mOrder++;
    mHeap.push_back(std::move(entry));
    std::push_heap(mHeap.begin(), mHeap.end(), later);
}

TimerService::Entry TimerService::pop() {
    std::pop_heap(mHeap.begin(), mHeap.end(), later);
    Entry top = std::move(mHeap.back());
    mHeap.pop_back();
    return top;
}

std::int64_t TimerService::add(unsigned int intervalMs, bool oneShot, Callback callback) {
    std::int64_t id;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        id = ++mLastId;
        // A repeating timer of 0 ms would keep the thread busy for ever.
        const auto interval = std::chrono::milliseconds(oneShot ? intervalMs : std::max(intervalMs, 1u));
        push(Entry{Clock::now() + interval, 0, oneShot, interval, id, std::move(callback)});
    }
    mWakeUp.notify_one();
    return id;
}

bool TimerService::remove(std::int64_t id) {
    // Declared outside the lock's scope: destroying the callback may run the destructors of its
    // captures, which must not happen under the mutex.
    Callback released;
    bool found = false;
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (Entry& entry : mHeap) {
            if (entry.id == id && entry.callback) {
                released = std::move(entry.callback);
                entry.callback = nullptr;
                found = true;
                break;
            }
        }
        // On the timer thread this wait would be for the caller's own callback and would never
        // end. A running one-shot has already left the heap, so for it the result is false, yet
        // other threads still wait.
        if (std::this_thread::get_id() != mThread.get_id()) {
            mCallbackDone.wait(lock, [&] { return mRunningId != id; });
        }
    }
    return found;
}

std::size_t TimerService::clear() {
    // Declared before the lock, so the dropped callbacks are destroyed after the mutex is
    // released.
    std::vector<Entry> dropped;
    std::lock_guard<std::mutex> lock(mMutex);
    dropped.swap(mHeap);
    return mHeap.size();
}

void TimerService::threadLoop() {
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mStopping) {
        while (!mHeap.empty() && !mHeap.front().callback) {
            pop();
        }
        if (mHeap.empty()) {
            mWakeUp.wait(lock);
            continue;
        }
        const Clock::time_point now = Clock::now();
        const Clock::time_point deadline = mHeap.front().deadline;
        if (now < deadline) {
            // A deadline 25 days away is reached in sleeps of 10, 10 and 5 days; each wake-up
            // looks at the front again, which also picks up an earlier timer added meanwhile.
            mWakeUp.wait_until(lock, std::min(deadline, now + kLongestSleep));
            continue;
        }
        runDueTimers(lock);
    }
}

void TimerService::runDueTimers(std::unique_lock<std::mutex>& lock) {
    while (!mStopping && !mHeap.empty() && Clock::now() >= mHeap.front().deadline) {
        Entry due = pop();
        if (!due.callback) {
            continue;
        }
        // Re-armed before the callback runs, so that the callback can remove its own timer. With a
        // deadline of 100 ms and a period of 50, a thread that arrives at 210 fires for 100, 150
        // and 200, then sleeps until 250.
        if (!due.oneShot) {
            Entry next = due;
            next.deadline += due.interval;
            push(std::move(next));
        }
        mRunningId = due.id;
        lock.unlock();
        due.callback(due.id);
        // Released while mRunningId is still set, so a waiting remove() returns only after this
        // copy's captures are gone too.
        due.callback = nullptr;
        lock.lock();
        mRunningId = -1;
        mCallbackDone.notify_all();
    }
}

}  // namespace wcpsourceprovider
