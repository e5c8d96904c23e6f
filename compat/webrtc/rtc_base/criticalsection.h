// Re-entrant lock and its scope guard, as the WebRTC classes use them.
#ifndef RTC_BASE_CRITICALSECTION_H_
#define RTC_BASE_CRITICALSECTION_H_

#include <mutex>

namespace rtc {

// A recursive lock: the thread that holds it may enter it again.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() const { mMutex.lock(); }
    bool TryEnter() const { return mMutex.try_lock(); }
    void Leave() const { mMutex.unlock(); }

private:
    mutable std::recursive_mutex mMutex;
};

// Holds a CriticalSection for the length of a scope.
class CritScope {
public:
    explicit CritScope(const CriticalSection* cs) : mCs(cs) { mCs->Enter(); }
    ~CritScope() { mCs->Leave(); }
    CritScope(const CritScope&) = delete;
    CritScope& operator=(const CritScope&) = delete;

private:
    const CriticalSection* const mCs;
};

}  // namespace rtc

#endif  // RTC_BASE_CRITICALSECTION_H_
