// The high-resolution performance counter.
// Linux backend: the monotonic clock in nanoseconds (a frequency of 10^9).
#pragma once

#include "win32/base.h"

BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
// Counts per second; constant while the system runs.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
