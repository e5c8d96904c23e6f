// Points, sizes and rectangles of the desktop, in pixels.
#ifndef MODULES_DESKTOP_CAPTURE_DESKTOP_GEOMETRY_H_
#define MODULES_DESKTOP_CAPTURE_DESKTOP_GEOMETRY_H_

#include <cstdint>

namespace webrtc {

// A point or an offset; coordinates may be negative, as for a display left of the origin. The
// arithmetic returns new values, leaves its operands alone and needs results that fit 32 bits.
class DesktopVector {
public:
    DesktopVector() : mX(0), mY(0) {}
    DesktopVector(int32_t x, int32_t y) : mX(x), mY(y) {}

    int32_t x() const { return mX; }
    int32_t y() const { return mY; }
    bool is_zero() const { return mX == 0 && mY == 0; }
    bool equals(const DesktopVector& other) const { return mX == other.mX && mY == other.mY; }
    void set(int32_t x, int32_t y) {
        mX = x;
        mY = y;
    }
    DesktopVector add(const DesktopVector& other) const { return DesktopVector(mX + other.mX, mY + other.mY); }
    DesktopVector subtract(const DesktopVector& other) const { return DesktopVector(mX - other.mX, mY - other.mY); }
    DesktopVector operator-() const { return DesktopVector(-mX, -mY); }

private:
    int32_t mX;
    int32_t mY;
};

// A width and a height kept exactly as given. Nothing clamps a negative side, so code that
// allocates or loops by them has to test or clamp first.
class DesktopSize {
public:
    DesktopSize() : mWidth(0), mHeight(0) {}
    DesktopSize(int32_t width, int32_t height) : mWidth(width), mHeight(height) {}

    int32_t width() const { return mWidth; }
    int32_t height() const { return mHeight; }
    // One side at zero or below is enough: 0 by 50 and -1 by 50 are both empty.
    bool is_empty() const { return mWidth <= 0 || mHeight <= 0; }
    // Compares the raw numbers, so 0 by 50 and 0 by 0 differ although both are empty.
    bool equals(const DesktopSize& other) const { return mWidth == other.mWidth && mHeight == other.mHeight; }
    void set(int32_t width, int32_t height) {
        mWidth = width;
        mHeight = height;
    }

private:
    int32_t mWidth;
    int32_t mHeight;
};

// A rectangle: left and top are inside it, right and bottom just outside.
class DesktopRect {
public:
    static DesktopRect MakeSize(const DesktopSize& size) { return DesktopRect(0, 0, size.width(), size.height()); }
    static DesktopRect MakeWH(int32_t width, int32_t height) { return DesktopRect(0, 0, width, height); }
    // Takes a size, where MakeLTRB takes the far corner: (10, 5, 20, 20) here gives right 30 and
    // bottom 25. The sums must fit 32 bits.
    static DesktopRect MakeXYWH(int32_t x, int32_t y, int32_t width, int32_t height) {
        return DesktopRect(x, y, x + width, y + height);
    }
    // Stores the edges unsorted; a right edge at or before the left one makes an empty rectangle.
    static DesktopRect MakeLTRB(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        return DesktopRect(left, top, right, bottom);
    }
    static DesktopRect MakeOriginSize(const DesktopVector& origin, const DesktopSize& size) {
        return MakeXYWH(origin.x(), origin.y(), size.width(), size.height());
    }

    DesktopRect() : mLeft(0), mTop(0), mRight(0), mBottom(0) {}

    int32_t left() const { return mLeft; }
    int32_t top() const { return mTop; }
    int32_t right() const { return mRight; }
    int32_t bottom() const { return mBottom; }
    // Needs no plus one because right is outside: left 10 and right 30 span the 20 pixels 10 to
    // 29. Reversed edges give a negative width.
    int32_t width() const { return mRight - mLeft; }
    int32_t height() const { return mBottom - mTop; }
    DesktopVector top_left() const { return DesktopVector(mLeft, mTop); }
    DesktopSize size() const { return DesktopSize(width(), height()); }

    bool is_empty() const { return mLeft >= mRight || mTop >= mBottom; }
    bool equals(const DesktopRect& other) const {
        return mLeft == other.mLeft && mTop == other.mTop && mRight == other.mRight && mBottom == other.mBottom;
    }
    bool Contains(const DesktopVector& point) const;
    // Compares edges only, so equal rectangles contain each other, and an empty one must still
    // have its edges within this one.
    bool ContainsRect(const DesktopRect& rect) const;
    // Shrinks this rectangle to its intersection with rect (empty when they do not meet).
    void IntersectWith(const DesktopRect& rect);
    // Moves opposite edges by the same amount, so the size is kept.
    void Translate(int32_t dx, int32_t dy);
    void Translate(const DesktopVector& d) { Translate(d.x(), d.y()); }

private:
    DesktopRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : mLeft(left), mTop(top), mRight(right), mBottom(bottom) {}

    int32_t mLeft;
    int32_t mTop;
    int32_t mRight;
    int32_t mBottom;
};

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_DESKTOP_GEOMETRY_H_
