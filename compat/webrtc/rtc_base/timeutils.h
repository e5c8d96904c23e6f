// Monotonic clock of the WebRTC code.
#ifndef RTC_BASE_TIMEUTILS_H_
#define RTC_BASE_TIMEUTILS_H_

#include <cstdint>

namespace rtc {

static const int64_t kNumMillisecsPerSec = 1000;
static const int64_t kNumMicrosecsPerSec = 1000000;
static const int64_t kNumNanosecsPerSec = 1000000000;
static const int64_t kNumMicrosecsPerMillisec = 1000;
static const int64_t kNumNanosecsPerMillisec = 1000000;
static const int64_t kNumNanosecsPerMicrosec = 1000;

int64_t TimeNanos();
int64_t TimeMicros();
int64_t TimeMillis();
// The result is a point on the TimeMillis clock, so compare it only with other TimeMillis values,
// not wall-clock time.
inline int64_t TimeAfter(int64_t elapsedMs) {
    return TimeMillis() + elapsedMs;
}
// Negative when later precedes earlier: TimeDiff(100, 250) is -150.
inline int64_t TimeDiff(int64_t later, int64_t earlier) {
    return later - earlier;
}
inline int64_t TimeSince(int64_t earlier) {
    return TimeMillis() - earlier;
}
// Goes negative once later has passed; -1 would mean kForever if handed to
// Thread::ProcessMessages.
inline int64_t TimeUntil(int64_t later) {
    return later - TimeMillis();
}

}  // namespace rtc

#endif  // RTC_BASE_TIMEUTILS_H_
