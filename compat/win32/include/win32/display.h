// The screen: its size in pixels, the display devices and their current modes.
// Linux backend: the X server's RandR monitors (the primary one first), or the whole root
// window when the server has no RandR.
#pragma once

#include "win32/base.h"

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;

// SM_CXSCREEN, SM_CYSCREEN: the primary display's size; the virtual screen is the smallest
// rectangle around every display. 0 for any other index or when there is no display.
int GetSystemMetrics(int index);

constexpr DWORD DISPLAY_DEVICE_ATTACHED_TO_DESKTOP = 0x00000001;
constexpr DWORD DISPLAY_DEVICE_PRIMARY_DEVICE = 0x00000004;

struct DISPLAY_DEVICEW {
    DWORD cb;
    WCHAR DeviceName[32];
    WCHAR DeviceString[128];
    DWORD StateFlags;
    WCHAR DeviceID[128];
    WCHAR DeviceKey[128];
};

// Lists the display adapters' outputs by index; device must be null (the monitors of one
// output are not listed). FALSE past the last one, or when cb is not the structure's size.
BOOL EnumDisplayDevicesW(LPCWSTR device, DWORD deviceIndex, DISPLAY_DEVICEW* displayDevice, DWORD flags);

constexpr DWORD ENUM_CURRENT_SETTINGS = static_cast<DWORD>(-1);
constexpr DWORD DM_POSITION = 0x00000020;
constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;

struct POINTL {
    LONG x;
    LONG y;
};

// The display part of a device mode; dmFields names the members that were filled in.
struct DEVMODEW {
    WCHAR dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    POINTL dmPosition;
    DWORD dmDisplayOrientation;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
};

// The current mode of the named device (a DeviceName from EnumDisplayDevicesW, or null for
// the primary display): its position on the virtual screen, size and depth. Only
// ENUM_CURRENT_SETTINGS is known; FALSE for an unknown device or a dmSize below the structure's.
BOOL EnumDisplaySettingsExW(LPCWSTR deviceName, DWORD modeNum, DEVMODEW* devMode, DWORD flags);
