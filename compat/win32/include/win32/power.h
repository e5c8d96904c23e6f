// Keeping the display and the system awake.
#pragma once

#include "win32/base.h"

using EXECUTION_STATE = DWORD;
constexpr EXECUTION_STATE ES_SYSTEM_REQUIRED = 0x00000001;
constexpr EXECUTION_STATE ES_DISPLAY_REQUIRED = 0x00000002;
constexpr EXECUTION_STATE ES_CONTINUOUS = 0x80000000;

// Answers the state it replaces, 0 on failure. The Linux backend suspends the X screen saver
// (and with it display power management) while the display is required.
EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags);
