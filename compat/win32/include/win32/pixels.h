// Pixels behind the layer's bitmaps and icons, for the code that turns them into images.
#pragma once

#include "win32/base.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace compat::win32 {

// Rows top to bottom, each pixel 0xAARRGGBB.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    PixelImage() = default;
    PixelImage(int w, int h, std::uint32_t fill = 0xFF000000u);
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A copy of the bitmap's pixels; none for an unknown handle.
std::optional<PixelImage> bitmapPixels(HBITMAP bitmap);
// A copy of the icon's pixels; none for an unknown handle.
std::optional<PixelImage> iconPixels(HICON icon);
// A new icon that owns a copy of the pixels; free it with DestroyIcon.
HICON createIcon(const PixelImage& image);

}  // namespace compat::win32
