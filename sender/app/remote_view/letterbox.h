#pragma once

#include <QRect>

namespace remoteview {

// The largest 16:9 rectangle centred in an item of the size, in whole pixels.
QRect letterboxRect(double width, double height);

}  // namespace remoteview
