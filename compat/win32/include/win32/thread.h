// Threads. Each is a detached POSIX thread; its handle stays valid until closed, and a wait on
// it ends when the thread has returned. Closing the handle does not stop the thread.
//
// Linux: priorities are recorded and reported, not applied: the real-time classes need
// privileges and would let one runaway thread stall the machine.
#pragma once

#include "win32/base.h"
#include "win32/synch.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

constexpr DWORD STILL_ACTIVE = 259;

// Creation flags other than 0 are refused (null, ERROR_INVALID_PARAMETER).
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
// STILL_ACTIVE while the thread runs, then the start routine's result.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetCurrentThreadId();
