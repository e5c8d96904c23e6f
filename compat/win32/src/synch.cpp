/*
 * Implements Win32 events and the wait calls on one process-wide mutex and condition variable,
 * shared by every waitable object. A state change is made under the mutex and then announced to
 * all sleepers. A waiter tests its objects under the same mutex, sleeps on the condition variable
 * and tests again after each wake. SetEvent and ResetEvent both go through setEventState, and a
 * single-object wait is a multiple wait with a count of one.
 */
#include "win32/synch.h"

#include "compat/win32/src/waitable.h"

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace compat::win32;

namespace {

class Event : public Waitable {
public:
    Event(bool manualReset, bool signaled) : mManualReset(manualReset), mSignaled(signaled) {}

    bool signaledLocked() const override { return mSignaled; }
    void acquiredLocked() override {
        // An auto-reset event is used up by the wait it ends, so one SetEvent releases at most one
        // waiter; a manual-reset event stays set until ResetEvent.
        if (!mManualReset)
            mSignaled = false;
    }
    void setLocked(bool signaled) { mSignaled = signaled; }

private:
    const bool mManualReset;
    bool mSignaled;
};

bool setEventState(HANDLE handle, bool signaled) {
    auto event = objectAs<Event>(handle);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(Waitable::mutex());
        event->setLocked(signaled);
    }
    // Waiters for different objects sleep on the same condition variable, so waking just one could
    // pick a thread that waits for something else. A reset can't end a wait and needs no wake.
    if (signaled)
        Waitable::changed().notify_all();
    return true;
}

}  // namespace

namespace compat::win32 {

// Never destroyed: threads of the layer (a sound thread that a stop left behind, say) may still
// signal or wait while the process runs its exit handlers.
std::mutex& Waitable::mutex() {
    static std::mutex* const waitMutex = new std::mutex;
    return *waitMutex;
}

std::condition_variable& Waitable::changed() {
    static std::condition_variable* const waitChanged = new std::condition_variable;
    return *waitChanged;
}

}  // namespace compat::win32

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    if (name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return makeHandle(std::make_shared<Event>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event) {
    return setEventState(event, true) ? TRUE : FALSE;
}

BOOL ResetEvent(HANDLE event) {
    return setEventState(event, false) ? TRUE : FALSE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // The objects are held for the whole wait, so that a handle closed meanwhile stays valid.
    std::vector<std::shared_ptr<Waitable>> objects;
    for (DWORD i = 0; i < count; ++i) {
        auto object = objectAs<Waitable>(handles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    // Fixed once, so that wakes caused by other objects don't stretch the timeout.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Held from the test until the wait itself releases it, so a SetEvent in between can't be
    // missed.
    std::unique_lock<std::mutex> lock(Waitable::mutex());
    for (;;) {
        if (waitAll) {
            // Every object is tested before the first is acquired; otherwise an auto-reset event
            // could be used up while another object still holds the wait back.
            bool all = true;
            for (const auto& object : objects)
                all = all && object->signaledLocked();
            if (all) {
                for (const auto& object : objects)
                    object->acquiredLocked();
                return WAIT_OBJECT_0;
            }
        } else {
            // The lowest signalled index wins and only that object is acquired: with events 1 and
            // 2 set, the call returns WAIT_OBJECT_0 + 1 and event 2 stays set.
            for (DWORD i = 0; i < count; ++i) {
                if (objects[i]->signaledLocked()) {
                    objects[i]->acquiredLocked();
                    return WAIT_OBJECT_0 + i;
                }
            }
        }
        if (milliseconds == INFINITE) {
            Waitable::changed().wait(lock);
        } else if (Waitable::changed().wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last look: the object may have been signalled right at the deadline.
            for (DWORD i = 0; i < count && !waitAll; ++i) {
                if (objects[i]->signaledLocked()) {
                    objects[i]->acquiredLocked();
                    return WAIT_OBJECT_0 + i;
                }
            }
            return WAIT_TIMEOUT;
        }
    }
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
