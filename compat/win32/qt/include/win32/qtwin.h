// Conversion of the layer's icons and bitmaps to Qt pixmaps.
#pragma once

#include "win32/base.h"

#include <QPixmap>

namespace QtWin {

enum HBitmapFormat { HBitmapNoAlpha, HBitmapPremultipliedAlpha, HBitmapAlpha };

// A null pixmap for an unknown handle.
QPixmap fromHICON(HICON icon);
QPixmap fromHBITMAP(HBITMAP bitmap, HBitmapFormat format = HBitmapNoAlpha);

}  // namespace QtWin
