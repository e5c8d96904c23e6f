/*
 * Rectangle tests and changes, all relying on right and bottom being exclusive.
 */
#include "modules/desktop_capture/desktop_geometry.h"

#include <algorithm>

namespace webrtc {

// For edges 0 to 10, 9 is inside and 10 is not.
bool DesktopRect::Contains(const DesktopVector& point) const {
    return point.x() >= mLeft && point.x() < mRight && point.y() >= mTop && point.y() < mBottom;
}

bool DesktopRect::ContainsRect(const DesktopRect& rect) const {
    return rect.mLeft >= mLeft && rect.mRight <= mRight && rect.mTop >= mTop && rect.mBottom <= mBottom;
}

void DesktopRect::IntersectWith(const DesktopRect& rect) {
    mLeft = std::max(mLeft, rect.mLeft);
    mTop = std::max(mTop, rect.mTop);
    mRight = std::min(mRight, rect.mRight);
    mBottom = std::min(mBottom, rect.mBottom);
    // Disjoint inputs leave crossed edges, such as left 20 and right 10; they are reset so the
    // result is the zero rectangle.
    if (is_empty()) {
        mLeft = mTop = mRight = mBottom = 0;
    }
}

void DesktopRect::Translate(int32_t dx, int32_t dy) {
    mLeft += dx;
    mTop += dy;
    mRight += dx;
    mBottom += dy;
}

}  // namespace webrtc
