#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace Sender {

// Nanoseconds of a monotonic clock (origin arbitrary); tests hand in their own.
using MonotonicClock = std::function<std::int64_t()>;

inline std::int64_t steadyClockNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace Sender
