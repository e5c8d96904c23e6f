/*
 * Turns an icon or bitmap handle into a Qt pixmap: the pixels are copied out of the layer, then
 * row by row into a QImage, from which the pixmap is made. The pixel values are never converted
 * here; only the format given to the image decides how their alpha is read.
 */
#include "win32/qtwin.h"

#include "win32/pixels.h"

#include <QImage>

#include <cstring>

namespace {

QImage toImage(const compat::win32::PixelImage& pixels, QImage::Format format) {
    QImage image(pixels.width, pixels.height, format);
    if (image.isNull())
        return image;
    // The source rows are packed, so with width 3 row 2 starts at pixel 6; the image tells where
    // its own row begins.
    for (int y = 0; y < pixels.height; ++y)
        std::memcpy(image.scanLine(y), &pixels.pixels[static_cast<std::size_t>(y) * pixels.width],
                    static_cast<std::size_t>(pixels.width) * sizeof(std::uint32_t));
    return image;
}

}  // namespace

namespace QtWin {

QPixmap fromHICON(HICON icon) {
    auto pixels = compat::win32::iconPixels(icon);
    if (!pixels || pixels->width <= 0 || pixels->height <= 0)
        return QPixmap();
    return QPixmap::fromImage(toImage(*pixels, QImage::Format_ARGB32));
}

QPixmap fromHBITMAP(HBITMAP bitmap, HBitmapFormat format) {
    auto pixels = compat::win32::bitmapPixels(bitmap);
    if (!pixels || pixels->width <= 0 || pixels->height <= 0)
        return QPixmap();
    switch (format) {
    case HBitmapNoAlpha: return QPixmap::fromImage(toImage(*pixels, QImage::Format_RGB32));
    case HBitmapPremultipliedAlpha: return QPixmap::fromImage(toImage(*pixels, QImage::Format_ARGB32_Premultiplied));
    case HBitmapAlpha: break;
    }
    return QPixmap::fromImage(toImage(*pixels, QImage::Format_ARGB32));
}

}  // namespace QtWin
