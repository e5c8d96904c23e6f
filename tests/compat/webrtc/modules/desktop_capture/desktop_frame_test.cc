// Desktop frames: copies between frames and cropped frames that share their parent's pixels.
#include "modules/desktop_capture/desktop_frame.h"
#include "modules/desktop_capture/cropped_desktop_frame.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace webrtc;

namespace {

// Copies the bytes out, since the frame hands out a byte pointer. The position lookup respects the
// stride, so this works for cropped frames too.
uint32_t pixelAt(const DesktopFrame& frame, int x, int y) {
    uint32_t value = 0;
    std::memcpy(&value, frame.GetFrameDataAtPos(DesktopVector(x, y)), sizeof(value));
    return value;
}

// Gives each pixel its own value, y * 1000 + x, so (3, 2) holds 2003 and a wrong row or column
// shows up at once. This stays unique for widths up to 1000.
std::unique_ptr<DesktopFrame> numbered(int width, int height) {
    std::unique_ptr<DesktopFrame> frame(new BasicDesktopFrame(DesktopSize(width, height)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t value = static_cast<uint32_t>(y * 1000 + x);
            std::memcpy(frame->GetFrameDataAtPos(DesktopVector(x, y)), &value, sizeof(value));
        }
    return frame;
}

}  // namespace

TEST(DesktopFrame, CroppedFrameSharesPixelsAndStrideAndMovesTheCorner) {
    std::unique_ptr<DesktopFrame> parent = numbered(10, 8);
    parent->set_top_left(DesktopVector(100, 200));
    parent->set_dpi(DesktopVector(144, 144));
    // Stride and pixel address are noted now because parent is moved into the cropped frame and is
    // null afterwards.
    const int stride = parent->stride();
    const uint8_t* at32 = parent->GetFrameDataAtPos(DesktopVector(3, 2));

    std::unique_ptr<DesktopFrame> cropped =
        CreateCroppedDesktopFrame(std::move(parent), DesktopRect::MakeXYWH(3, 2, 4, 5));
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->size().width(), 4);
    EXPECT_EQ(cropped->size().height(), 5);
    EXPECT_EQ(cropped->stride(), stride);
    EXPECT_EQ(cropped->data(), at32);
    // The crop offset is added to the parent's corner: 100 + 3 and 200 + 2.
    EXPECT_TRUE(cropped->top_left().equals(DesktopVector(103, 202)));
    EXPECT_TRUE(cropped->dpi().equals(DesktopVector(144, 144)));
    // Position (1, 4) in the crop is (4, 6) in the parent, hence 6004.
    EXPECT_EQ(pixelAt(*cropped, 1, 4), 6u * 1000 + 4);
}

// The first rectangle ends at x = 12 in a frame 10 wide, the second starts at -1. Both give null
// instead of being clipped to the part that fits.
TEST(DesktopFrame, CropOutsideTheFrameIsRefused) {
    EXPECT_FALSE(CreateCroppedDesktopFrame(numbered(10, 8), DesktopRect::MakeXYWH(8, 0, 4, 4)));
    EXPECT_FALSE(CreateCroppedDesktopFrame(numbered(10, 8), DesktopRect::MakeXYWH(-1, 0, 4, 4)));
}

TEST(DesktopFrame, CopyOfAPaddedFrameIsPackedWithTheSamePixelsAndInformation) {
    // Cropping 6 of 10 columns keeps the parent's stride, so 4 unused pixels follow each row. The
    // copy must drop them, which the stride check and the pixel loop confirm.
    std::unique_ptr<DesktopFrame> padded =
        CreateCroppedDesktopFrame(numbered(10, 8), DesktopRect::MakeXYWH(0, 0, 6, 8));
    padded->set_capture_time_ms(42);
    std::unique_ptr<DesktopFrame> copy(BasicDesktopFrame::CopyOf(*padded));
    EXPECT_EQ(copy->stride(), 6 * DesktopFrame::kBytesPerPixel);
    EXPECT_EQ(copy->capture_time_ms(), 42);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(pixelAt(*copy, x, y), static_cast<uint32_t>(y * 1000 + x));
}
