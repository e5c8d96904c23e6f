/*
 * Reads std::chrono::steady_clock in nanoseconds and derives the coarser units by integer
 * division, so 1,999,999 ns gives 1 ms.
 */
#include "rtc_base/timeutils.h"

#include <chrono>

namespace rtc {

int64_t TimeNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t TimeMicros() {
    return TimeNanos() / kNumNanosecsPerMicrosec;
}

int64_t TimeMillis() {
    return TimeNanos() / kNumNanosecsPerMillisec;
}

}  // namespace rtc
