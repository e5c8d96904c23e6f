// The objects behind HDC, HBITMAP and HICON values.
#pragma once

#include "compat/win32/src/handle_table.h"
#include "win32/base.h"
#include "win32/pixels.h"

#include <memory>

namespace compat::win32 {

struct GdiObject {
    virtual ~GdiObject() = default;
};

struct Bitmap : GdiObject {
    PixelImage image;
};

struct DeviceContext : GdiObject {
    // The window of a window context; null for a memory context.
    HWND window = nullptr;
    bool memory = false;
    HBITMAP selectedHandle = nullptr;
    std::shared_ptr<Bitmap> selected;
};

struct Icon {
    PixelImage image;
};

HandleTable<GdiObject>& gdiObjects();
HandleTable<Icon>& icons();

}  // namespace compat::win32
