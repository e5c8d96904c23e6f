/*
 * Fits a 16:9 picture into an item by keeping the limiting side and deriving the other, then
 * halves what is left over as margins.
 */
#include "sender/app/remote_view/letterbox.h"

namespace remoteview {

namespace {

constexpr double kWideRatio = 1.7777777777777777;

}  // namespace

QRect letterboxRect(double width, double height) {
    if (width <= 0 || height <= 0) {
        return QRect();
    }
    int drawnWidth = 0;
    int drawnHeight = 0;
    // An 800 by 600 item has ratio 1.33, so width limits: the height becomes 450 and the top
    // margin 75.
    if (width / height < kWideRatio) {
        drawnWidth = static_cast<int>(width);
        drawnHeight = static_cast<int>(width / kWideRatio);
    } else {
        drawnWidth = static_cast<int>(height * kWideRatio);
        drawnHeight = static_cast<int>(height);
    }
    const int left = static_cast<int>((width - drawnWidth) * 0.5);
    const int top = static_cast<int>((height - drawnHeight) * 0.5);
    return QRect(left, top, drawnWidth, drawnHeight);
}

}  // namespace remoteview
