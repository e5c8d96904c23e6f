// A waitable event (manual or automatic reset).
#ifndef RTC_BASE_EVENT_H_
#define RTC_BASE_EVENT_H_

#include <condition_variable>
#include <mutex>

namespace rtc {

class Event {
public:
    static const int kForever = -1;

    Event(bool manualReset, bool initiallySignaled);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // Waits up to give_up_after_ms (kForever: no limit); true when the event was signalled.
    bool Wait(int give_up_after_ms);

private:
    const bool mManualReset;
    bool mSignaled;
    std::mutex mMutex;
    std::condition_variable mCondition;
};

}  // namespace rtc

#endif  // RTC_BASE_EVENT_H_
