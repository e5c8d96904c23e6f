/*
 * Runs Win32-style threads on detached std::threads, each paired with a waitable object that
 * records its end. CreateThread returns once the new thread has reported its id; the start routine
 * may by then be running or already finished. When the routine returns, its exit code is stored
 * under the shared wait mutex and all waiters are woken, which is how WaitForSingleObject on a
 * thread handle ends.
 */
#include "win32/thread.h"

#include "compat/win32/src/waitable.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

using namespace compat::win32;

namespace {

// Keeps the default acquiredLocked, so an ended thread stays signalled and every later wait on it
// succeeds at once.
class Thread : public Waitable {
public:
    bool signaledLocked() const override { return mEnded; }

    void endLocked(DWORD exitCode) {
        mExitCode = exitCode;
        mEnded = true;
    }
    DWORD exitCodeLocked() const { return mEnded ? mExitCode : STILL_ACTIVE; }

    // Only stored and read back; the scheduler isn't told. Atomic because it is used without the
    // wait mutex.
    std::atomic<int> priority{THREAD_PRIORITY_NORMAL};
    std::atomic<DWORD> id{0};

private:
    bool mEnded = false;
    DWORD mExitCode = 0;
};

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD creationFlags,
                    LPDWORD threadId) {
    // No creation flag is supported, so a request to start suspended fails instead of running the
    // thread early.
    if (!start || creationFlags != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<Thread>();
    // Shared: set_value may still be finishing when this function has returned.
    auto idPromise = std::make_shared<std::promise<DWORD>>();
    std::future<DWORD> idFuture = idPromise->get_future();
    try {
        // The running thread keeps its object alive, whatever happens to the handle.
        std::thread([thread, start, parameter, idPromise] {
            thread->id.store(GetCurrentThreadId());
            idPromise->set_value(thread->id.load());
            const DWORD exitCode = start(parameter);
            {
                // Exit code and end flag change together under the lock, so GetExitCodeThread
                // can't see one without the other.
                std::lock_guard<std::mutex> lock(Waitable::mutex());
                thread->endLocked(exitCode);
            }
            Waitable::changed().notify_all();
        }).detach();
    } catch (const std::system_error&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Blocks until the new thread has set its id, so that threadId is filled before the caller
    // continues.
    const DWORD id = idFuture.get();
    if (threadId)
        *threadId = id;
    return makeHandle(thread);
}

BOOL SetThreadPriority(HANDLE handle, int priority) {
    auto thread = objectAs<Thread>(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    thread->priority.store(priority);
    return TRUE;
}

int GetThreadPriority(HANDLE handle) {
    auto thread = objectAs<Thread>(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    return thread->priority.load();
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    auto thread = objectAs<Thread>(handle);
    if (!thread || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(Waitable::mutex());
    *exitCode = thread->exitCodeLocked();
    return TRUE;
}

DWORD GetCurrentThreadId() {
    return static_cast<DWORD>(syscall(SYS_gettid));
}
