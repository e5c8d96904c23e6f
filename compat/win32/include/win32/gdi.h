// Device contexts and bitmaps, enough to render a window into memory.
#pragma once

#include "win32/base.h"

constexpr UINT PW_CLIENTONLY = 0x00000001;
constexpr UINT PW_RENDERFULLCONTENT = 0x00000002;
constexpr DWORD GR_GDIOBJECTS = 0;

// The device context of a whole window, its frame included; give it back with ReleaseDC.
HDC GetWindowDC(HWND window);
// The device context of a window's client area, or of the whole screen for a null window.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// A 32-bit bitmap, black at first; null for a size of zero or less.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Selects a bitmap into a memory context and answers the one it held before.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
// Renders the window into the bitmap selected into dc, its top-left corner at (0, 0).
BOOL PrintWindow(HWND window, HDC dc, UINT flags);
// GR_GDIOBJECTS: the number of device contexts and bitmaps the process holds.
DWORD GetGuiResources(HANDLE process, DWORD flags);
