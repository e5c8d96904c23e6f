// Microsoft::WRL::Wrappers::CriticalSection: a re-entrant lock that spins a little before it
// blocks, and its scope guard.
#pragma once

#include <mutex>

#include <win32/base.h>

namespace Microsoft::WRL::Wrappers {

class CriticalSection {
public:
    // Holds the lock until it is destroyed or Unlock is called.
    class SyncLock {
    public:
        SyncLock(SyncLock&& other) noexcept : mSection(other.mSection) { other.mSection = nullptr; }
        SyncLock(const SyncLock&) = delete;
        SyncLock& operator=(const SyncLock&) = delete;
        SyncLock& operator=(SyncLock&&) = delete;
        ~SyncLock() { Unlock(); }

        void Unlock() {
            if (mSection) {
                mSection->mMutex.unlock();
                mSection = nullptr;
            }
        }
        bool IsLocked() const { return mSection != nullptr; }

    private:
        friend class CriticalSection;
        explicit SyncLock(CriticalSection* section) : mSection(section) {}
        CriticalSection* mSection;
    };

    // spinCount: attempts to take the lock before the thread waits for it.
    explicit CriticalSection(ULONG spinCount = 0) : mSpinCount(spinCount) {}
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    SyncLock Lock() {
        for (ULONG i = 0; i < mSpinCount; ++i) {
            if (mMutex.try_lock()) {
                return SyncLock(this);
            }
        }
        mMutex.lock();
        return SyncLock(this);
    }
    static SyncLock Lock(CriticalSection* section) { return section->Lock(); }
    // Locked only when the lock was free (or already held by this thread).
    SyncLock TryLock() { return SyncLock(mMutex.try_lock() ? this : nullptr); }
    bool IsValid() const { return true; }

private:
    std::recursive_mutex mMutex;
    const ULONG mSpinCount;
};

}  // namespace Microsoft::WRL::Wrappers
