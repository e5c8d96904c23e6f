/*
 * Runs asynchronous callbacks on a small pool of threads behind the platform functions at the end.
 * An async result goes through put() either straight into the pool's job list or into a serial
 * queue, whose single job runs one item at a time. Startup and shutdown are counted: the first
 * start creates the threads, the last shutdown joins them and drops what did not run. One mutex
 * guards the shared state, and callbacks run without it, so they may post more work.
 */
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "compat/mediafoundation/src/platform.h"
#include "mfapi.h"
#include "mferror.h"
#include "wrl/client.h"

using Microsoft::WRL::ComPtr;

namespace compat::mediafoundation {
namespace {

void invoke(IMFAsyncResult* result) {
    IMFAsyncCallback* callback = callbackOf(result);
    if (callback) {
        callback->Invoke(result);
    }
}

// The platform's work queues: the standard queue is a pool of threads that take jobs in the
// order they were posted; a serial queue keeps its own items and has at most one job in the
// pool at a time, which runs one item and posts itself again while items remain.
class WorkQueues {
public:
    static WorkQueues& instance() {
        static WorkQueues queues;
        return queues;
    }

    ~WorkQueues() { stop(); }

    HRESULT startup() {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mStarts++ == 0) {
            mStopping = false;
            // hardware_concurrency() may return 0, which the clamp turns into 2 threads; 16 cores
            // give 4.
            const unsigned count = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
            for (unsigned i = 0; i < count; ++i) {
                mThreads.emplace_back([this] { run(); });
            }
        }
        return S_OK;
    }

    HRESULT shutdown() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStarts == 0) {
                return MF_E_PLATFORM_NOT_INITIALIZED;
            }
            if (--mStarts > 0) {
                return S_OK;
            }
        }
        // stop() takes mMutex itself and joins threads that need it, so the lock above has to end
        // first.
        stop();
        return S_OK;
    }

    HRESULT put(DWORD queue, ComPtr<IMFAsyncResult> result) {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mStarts == 0) {
            return MF_E_PLATFORM_NOT_INITIALIZED;
        }
        if (queue == MFASYNC_CALLBACK_QUEUE_STANDARD) {
            // The captured pointer keeps the result alive until the job has run or is dropped.
            mJobs.emplace_back([result] { invoke(result.Get()); });
        } else {
            const auto it = liveSerialLocked(queue);
            if (it == mSerial.end()) {
                return MF_E_INVALID_WORKQUEUE;
            }
            const std::shared_ptr<SerialQueue>& serial = it->second;
            serial->items.push_back(std::move(result));
            // A job already scheduled will reach the new item itself; a second one could run two
            // items of the queue at once.
            if (!serial->scheduled) {
                serial->scheduled = true;
                scheduleLocked(queue, serial);
            }
        }
        mWake.notify_one();
        return S_OK;
    }

    HRESULT allocateSerial(DWORD target, DWORD* queue) {
        if (!queue) {
            return E_POINTER;
        }
        std::lock_guard<std::mutex> lock(mMutex);
        if (mStarts == 0) {
            return MF_E_PLATFORM_NOT_INITIALIZED;
        }
        // Serial queues run their items on the standard queue's pool, so no other target is
        // accepted.
        if (target != MFASYNC_CALLBACK_QUEUE_STANDARD) {
            return MF_E_INVALID_WORKQUEUE;
        }
        *queue = mNextSerialId++;
        mSerial.emplace(*queue, std::make_shared<SerialQueue>());
        return S_OK;
    }

    HRESULT lockQueue(DWORD queue) { return changeLocks(queue, 1); }

    HRESULT unlockQueue(DWORD queue) { return changeLocks(queue, -1); }

private:
    struct SerialQueue {
        std::deque<ComPtr<IMFAsyncResult>> items;
        // True from the posting of the queue's job until that job finds no items left.
        bool scheduled = false;
        // Starts at 1 for the allocation: one lockQueue() makes it 2, and two unlocks then bring
        // it to 0.
        int locks = 1;
    };

    WorkQueues() = default;

    // Called with mMutex held: the serial queue with that id while a lock keeps it, or mSerial.end().
    std::map<DWORD, std::shared_ptr<SerialQueue>>::iterator liveSerialLocked(DWORD queue) {
        const auto it = mSerial.find(queue);
        // A queue without locks may still be in the map while its job works through the items, but
        // it takes no new items or locks.
        return it != mSerial.end() && it->second->locks > 0 ? it : mSerial.end();
    }

    // One lock more or one fewer on a serial queue (the standard queue takes none). A queue whose
    // last lock went is forgotten, at once when no job of it is scheduled, otherwise by that job.
    HRESULT changeLocks(DWORD queue, int change) {
        std::lock_guard<std::mutex> lock(mMutex);
        if (queue == MFASYNC_CALLBACK_QUEUE_STANDARD) {
            return S_OK;
        }
        const auto it = liveSerialLocked(queue);
        if (it == mSerial.end()) {
            return MF_E_INVALID_WORKQUEUE;
        }
        it->second->locks += change;
        if (it->second->locks == 0 && !it->second->scheduled) {
            mSerial.erase(it);
        }
        return S_OK;
    }

    void scheduleLocked(DWORD id, std::shared_ptr<SerialQueue> serial) {
        mJobs.emplace_back([this, id, serial] { runSerial(id, serial); });
    }

    void runSerial(DWORD id, const std::shared_ptr<SerialQueue>& serial) {
        ComPtr<IMFAsyncResult> item;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // There is an item here: a job is scheduled only when the queue has one, and no other
            // job of this queue takes items meanwhile.
            item = std::move(serial->items.front());
            serial->items.pop_front();
        }
        invoke(item.Get());
        // Released before the mutex is taken, since the release may run code that calls back into
        // the queues.
        item = nullptr;
        std::lock_guard<std::mutex> lock(mMutex);
        if (serial->items.empty()) {
            serial->scheduled = false;
            const auto it = mSerial.find(id);
            if (serial->locks == 0 && it != mSerial.end() && it->second == serial) {
                mSerial.erase(it);
            }
        } else if (!mStopping) {
            // The next item goes to the end of mJobs, so a long serial queue does not keep a pool
            // thread from other jobs. This holds for a queue without locks too, which runs on
            // until it is empty.
            scheduleLocked(id, serial);
            mWake.notify_one();
        }
    }

    void run() {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mWake.wait(lock, [this] { return mStopping || !mJobs.empty(); });
            // Tested ahead of the jobs, so pending ones are left for stop() to drop.
            if (mStopping) {
                return;
            }
            std::function<void()> job = std::move(mJobs.front());
            mJobs.pop_front();
            lock.unlock();
            job();
            // Destroys the captured objects while the mutex is still free, as runSerial() does
            // with its item.
            job = nullptr;
            lock.lock();
        }
    }

    // Stops the threads; jobs and items that did not run are dropped, outside the lock,
    // since dropping them releases objects.
    void stop() {
        // Declared ahead of the lock guard at the end, so their contents are destroyed after it
        // unlocks.
        std::vector<std::thread> threads;
        std::deque<std::function<void()>> jobs;
        std::map<DWORD, std::shared_ptr<SerialQueue>> serial;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStopping = true;
            threads.swap(mThreads);
        }
        mWake.notify_all();
        // Joined without the mutex, which the threads need in order to finish. A job in progress
        // runs to its end first.
        for (std::thread& thread : threads) {
            thread.join();
        }
        std::lock_guard<std::mutex> lock(mMutex);
        jobs.swap(mJobs);
        serial.swap(mSerial);
        mStarts = 0;
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    int mStarts = 0;
    bool mStopping = false;
    std::vector<std::thread> mThreads;
    std::deque<std::function<void()>> mJobs;
    std::map<DWORD, std::shared_ptr<SerialQueue>> mSerial;
    DWORD mNextSerialId = 0x00010000;
};

}  // namespace
}  // namespace compat::mediafoundation

using compat::mediafoundation::WorkQueues;

HRESULT MFStartup(ULONG version, DWORD) {
    if (version != MF_VERSION) {
        return E_INVALIDARG;
    }
    return WorkQueues::instance().startup();
}

HRESULT MFShutdown() {
    return WorkQueues::instance().shutdown();
}

HRESULT MFPutWorkItem2(DWORD queue, LONG, IMFAsyncCallback* callback, IUnknown* state) {
    if (!callback) {
        return E_INVALIDARG;
    }
    ComPtr<IMFAsyncResult> result;
    // The result carries the callback and its state to the pool thread. The unnamed LONG has no
    // effect on the order.
    const HRESULT hr = MFCreateAsyncResult(nullptr, callback, state, &result);
    return FAILED(hr) ? hr : WorkQueues::instance().put(queue, std::move(result));
}

HRESULT MFInvokeCallback(IMFAsyncResult* result) {
    IMFAsyncCallback* callback = result ? compat::mediafoundation::callbackOf(result) : nullptr;
    if (!callback) {
        return E_INVALIDARG;
    }
    DWORD flags = 0;
    DWORD queue = MFASYNC_CALLBACK_QUEUE_STANDARD;
    // A callback may fail this call, as with E_NOTIMPL, to accept the defaults. The queue is set
    // again in case the failed call had written to it.
    if (FAILED(callback->GetParameters(&flags, &queue))) {
        queue = MFASYNC_CALLBACK_QUEUE_STANDARD;
    }
    return WorkQueues::instance().put(queue, ComPtr<IMFAsyncResult>(result));
}

HRESULT MFAllocateSerialWorkQueue(DWORD targetQueue, DWORD* serialQueue) {
    return WorkQueues::instance().allocateSerial(targetQueue, serialQueue);
}

HRESULT MFLockWorkQueue(DWORD queue) {
    return WorkQueues::instance().lockQueue(queue);
}

HRESULT MFUnlockWorkQueue(DWORD queue) {
    return WorkQueues::instance().unlockQueue(queue);
}
