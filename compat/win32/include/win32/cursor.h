// The mouse cursor: its state, shape and position on the screen.
// Linux backend: the X server's cursor image and position through XFixes; each cursor shape
// the server reports gets its own HCURSOR, kept while it is among the recent shapes.
#pragma once

#include "win32/base.h"
#include "win32/pixels.h"

#include <optional>

using HCURSOR = HICON;

constexpr DWORD CURSOR_SHOWING = 0x00000001;
constexpr DWORD CURSOR_SUPPRESSED = 0x00000002;

struct CURSORINFO {
    DWORD cbSize;
    // 0 (hidden), CURSOR_SHOWING or CURSOR_SUPPRESSED.
    DWORD flags;
    HCURSOR hCursor;
    POINT ptScreenPos;
};

// cbSize must be the structure's size (ERROR_INVALID_PARAMETER otherwise).
BOOL GetCursorInfo(CURSORINFO* info);

namespace compat::win32 {

// A cursor shape as pixels: 0xAARRGGBB with premultiplied colours, and the hotspot inside it.
struct CursorImage {
    PixelImage image;
    POINT hotspot{0, 0};
};

// The shape behind a cursor handle; none for a handle that is unknown or no longer kept.
std::optional<CursorImage> cursorImage(HCURSOR cursor);

}  // namespace compat::win32
