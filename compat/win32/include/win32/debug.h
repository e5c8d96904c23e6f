// Debugger output.
#pragma once

#include "win32/base.h"

// Hands the text to a debugger. The Linux backend writes it, as UTF-8, to standard error
// while a tracer (a debugger) is attached to the process, and drops it otherwise.
void OutputDebugStringW(LPCWSTR text);
