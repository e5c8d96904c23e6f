// The performance counter: the monotonic clock, counted in 100 ns units (frequency 10,000,000).
#pragma once

#include "win32/base.h"

BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
