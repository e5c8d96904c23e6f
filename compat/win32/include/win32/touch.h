// Touch injection. Its two functions are not linked: they are looked up at run time with
// GetProcAddress(GetModuleHandleW(L"User32.dll"), name). The Linux backend has no touch
// injection and answers null; the simulation offers it unless a test takes it away.
#pragma once

#include "win32/base.h"

using POINTER_INPUT_TYPE = DWORD;
constexpr POINTER_INPUT_TYPE PT_POINTER = 1;
constexpr POINTER_INPUT_TYPE PT_TOUCH = 2;

using POINTER_FLAGS = UINT32;
constexpr POINTER_FLAGS POINTER_FLAG_NONE = 0x00000000;
constexpr POINTER_FLAGS POINTER_FLAG_INRANGE = 0x00000002;
constexpr POINTER_FLAGS POINTER_FLAG_INCONTACT = 0x00000004;
constexpr POINTER_FLAGS POINTER_FLAG_DOWN = 0x00010000;
constexpr POINTER_FLAGS POINTER_FLAG_UPDATE = 0x00020000;
constexpr POINTER_FLAGS POINTER_FLAG_UP = 0x00040000;

using TOUCH_FLAGS = UINT32;
using TOUCH_MASK = UINT32;
constexpr TOUCH_MASK TOUCH_MASK_NONE = 0x00000000;
constexpr TOUCH_MASK TOUCH_MASK_CONTACTAREA = 0x00000001;
constexpr TOUCH_MASK TOUCH_MASK_ORIENTATION = 0x00000002;
constexpr TOUCH_MASK TOUCH_MASK_PRESSURE = 0x00000004;

constexpr DWORD TOUCH_FEEDBACK_DEFAULT = 0x1;
constexpr DWORD TOUCH_FEEDBACK_INDIRECT = 0x2;
constexpr DWORD TOUCH_FEEDBACK_NONE = 0x3;

struct POINTER_INFO {
    POINTER_INPUT_TYPE pointerType;
    UINT32 pointerId;
    UINT32 frameId;
    POINTER_FLAGS pointerFlags;
    HANDLE sourceDevice;
    HWND hwndTarget;
    POINT ptPixelLocation;
    POINT ptHimetricLocation;
    POINT ptPixelLocationRaw;
    POINT ptHimetricLocationRaw;
    DWORD dwTime;
    UINT32 historyCount;
    INT32 InputData;
    DWORD dwKeyStates;
    ULONGLONG PerformanceCount;
};

struct POINTER_TOUCH_INFO {
    POINTER_INFO pointerInfo;
    TOUCH_FLAGS touchFlags;
    TOUCH_MASK touchMask;
    RECT rcContact;
    RECT rcContactRaw;
    UINT32 orientation;
    UINT32 pressure;
};

// The types of the two functions, to cast what GetProcAddress answers.
using InitializeTouchInjectionFn = BOOL (*)(UINT32 maxCount, DWORD feedbackMode);
using InjectTouchInputFn = BOOL (*)(UINT32 count, const POINTER_TOUCH_INFO* contacts);
