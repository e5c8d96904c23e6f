// Drawing the cursor into a frame and putting the covered pixels back.
#include "library/data_plane/webrtc/desktop_capturer/win32/win32_desktop_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using namespace webrtc;

namespace {

// A frame over pixels that the test keeps, so that they can be read after the frame is gone.
class BorrowedFrame : public DesktopFrame {
public:
    // The base class does not free the pixels it is given, so they have to outlive the frame.
    BorrowedFrame(int width, int height, int stride, uint8_t* data)
        : DesktopFrame(DesktopSize(width, height), stride, data, nullptr) {}
};

using Pixel = std::array<uint8_t, 4>;

struct Canvas {
    static constexpr int kWidth = 6;
    static constexpr int kHeight = 4;
    // Rows padded by two pixels.
    static constexpr int kStride = (kWidth + 2) * 4;
    // 32 bytes a row, 24 of them pixels, and 128 in all. Code that mistakes the width for the
    // stride would hit the wrong pixels from the second row on.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kStride * kHeight, 0);

    Canvas(Pixel fill) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                std::memcpy(&bytes[y * kStride + x * 4], fill.data(), 4);
    }
    Pixel at(int x, int y) const {
        Pixel p;
        std::memcpy(p.data(), &bytes[y * kStride + x * 4], 4);
        return p;
    }
    std::unique_ptr<DesktopFrame> frame() {
        return std::make_unique<BorrowedFrame>(kWidth, kHeight, kStride, bytes.data());
    }
};

// A one-row cursor of the given pixels with its hotspot at its first pixel.
MouseCursor cursorOf(const std::vector<Pixel>& pixels) {
    // The MouseCursor takes ownership of the image and deletes it.
    auto* image = new BasicDesktopFrame(DesktopSize(static_cast<int>(pixels.size()), 1));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        std::memcpy(image->data() + i * 4, pixels[i].data(), 4);
    return MouseCursor(image, DesktopVector(0, 0));
}

const Pixel kBackground{0x60, 0x40, 0x20, 0xFF};

}  // namespace

TEST(Win32DesktopFrame, BlendsPremultipliedPixelsByAlphaAndRestoresThem) {
    Canvas canvas(kBackground);
    const Pixel transparent{0x11, 0x22, 0x33, 0x00};
    const Pixel opaque{0x01, 0x02, 0x03, 0xFF};
    // The colour is already multiplied by its alpha of 0x80, so it is added as it is and only the
    // background is weighted.
    const Pixel half{0x40, 0x40, 0x40, 0x80};
    MouseCursor cursor = cursorOf({transparent, opaque, half});
    {
        Win32DesktopFrame frame(canvas.frame(), cursor, DesktopVector(2, 1));
        // The transparent pixel has colour bytes of its own, which would turn 0x60 into 0x71 if
        // they were added; with alpha 0 it must change nothing.
        EXPECT_EQ(canvas.at(2, 1), kBackground);
        EXPECT_EQ(canvas.at(3, 1), opaque);
        // frame byte * (255 - a) / 255 + cursor byte, alpha left alone.
        const Pixel blended{static_cast<uint8_t>(0x60 * 127 / 255 + 0x40),
                            static_cast<uint8_t>(0x40 * 127 / 255 + 0x40),
                            static_cast<uint8_t>(0x20 * 127 / 255 + 0x40), 0xFF};
        EXPECT_EQ(canvas.at(4, 1), blended);
        EXPECT_EQ(canvas.at(5, 1), kBackground);
        EXPECT_EQ(frame.stride(), Canvas::kStride);
    }
    // The frame was destroyed at the end of the block above, which is when the covered pixels are
    // put back.
    for (int y = 0; y < Canvas::kHeight; ++y)
        for (int x = 0; x < Canvas::kWidth; ++x)
            ASSERT_EQ(canvas.at(x, y), kBackground) << x << "," << y;
}

TEST(Win32DesktopFrame, ACursorAtTheEdgeIsCutOffAndOneOutsideIsNotDrawn) {
    const Pixel white{0xFF, 0xFF, 0xFF, 0xFF};
    MouseCursor cursor = cursorOf({white, white, white});
    struct Case {
        DesktopVector position;
        std::vector<int> drawnColumns;
    };
    // The cursor is three columns wide. At -1 its first column is lost, at 4 its last. 6 and row 4
    // are the first positions past the canvas, and at -3 it ends just before column 0.
    const Case cases[] = {
        {DesktopVector(-1, 0), {0, 1}}, {DesktopVector(4, 3), {4, 5}}, {DesktopVector(6, 0), {}},
        {DesktopVector(-3, 0), {}},     {DesktopVector(0, 4), {}},
    };
    for (const Case& c : cases) {
        Canvas canvas(kBackground);
        {
            Win32DesktopFrame frame(canvas.frame(), cursor, c.position);
            // Held within the canvas because the case at row 4 has no row of its own to read; row
            // 3, the nearest, must be unchanged.
            const int row = std::max(0, std::min(c.position.y(), Canvas::kHeight - 1));
            for (int x = 0; x < Canvas::kWidth; ++x) {
                const bool drawn = std::find(c.drawnColumns.begin(), c.drawnColumns.end(), x) != c.drawnColumns.end();
                EXPECT_EQ(canvas.at(x, row), drawn ? white : kBackground) << c.position.x() << " column " << x;
            }
        }
        for (int x = 0; x < Canvas::kWidth; ++x)
            ASSERT_EQ(canvas.at(x, std::max(0, std::min(c.position.y(), Canvas::kHeight - 1))), kBackground);
    }
}
