/*
 * Holds the pixel access and copying shared by all frames, and the frame type that allocates its
 * own memory. The base class only points at pixels; a derived class decides who frees them. Copies
 * between frames end in the raw-buffer overload, which walks source and destination by their own
 * strides.
 */
#include "modules/desktop_capture/desktop_frame.h"

#include <cstring>

#include "rtc_base/checks.h"

namespace webrtc {

DesktopFrame::DesktopFrame(DesktopSize size, int stride, uint8_t* data, SharedMemory* shared_memory)
    : mData(data), mSharedMemory(shared_memory), mSize(size), mStride(stride) {}

DesktopFrame::~DesktopFrame() = default;

void DesktopFrame::CopyPixelsFrom(const uint8_t* src_buffer, int src_stride, const DesktopRect& dest_rect) {
    RTC_CHECK(DesktopRect::MakeSize(size()).ContainsRect(dest_rect));
    // An empty rectangle may have a negative width, which would turn into a huge byte count in the
    // cast below.
    if (dest_rect.is_empty()) {
        return;
    }
    uint8_t* dest = GetFrameDataAtPos(dest_rect.top_left());
    const size_t rowBytes = static_cast<size_t>(dest_rect.width()) * kBytesPerPixel;
    for (int y = 0; y < dest_rect.height(); ++y) {
        // Copies row by row because the strides may differ, and only the visible bytes, so row
        // padding in the destination stays untouched.
        std::memcpy(dest, src_buffer, rowBytes);
        src_buffer += src_stride;
        dest += stride();
    }
}

void DesktopFrame::CopyPixelsFrom(const DesktopFrame& src_frame, const DesktopVector& src_pos,
                                  const DesktopRect& dest_rect) {
    // Checks the source side only; the overload called below checks dest_rect against this frame.
    RTC_CHECK(
        DesktopRect::MakeSize(src_frame.size()).ContainsRect(DesktopRect::MakeOriginSize(src_pos, dest_rect.size())));
    CopyPixelsFrom(src_frame.GetFrameDataAtPos(src_pos), src_frame.stride(), dest_rect);
}

// The products are computed in ptrdiff_t, so on 64-bit targets a large frame does not overflow
// int. With stride 400, (10, 5) lies at byte 2040.
uint8_t* DesktopFrame::GetFrameDataAtPos(const DesktopVector& pos) const {
    return mData + static_cast<ptrdiff_t>(stride()) * pos.y() + static_cast<ptrdiff_t>(kBytesPerPixel) * pos.x();
}

void DesktopFrame::CopyFrameInfoFrom(const DesktopFrame& other) {
    mTopLeft = other.mTopLeft;
    mDpi = other.mDpi;
    mCaptureTimeMs = other.mCaptureTimeMs;
    mCapturerId = other.mCapturerId;
}

namespace {

int packedStride(const DesktopSize& size) {
    return size.width() > 0 ? size.width() * DesktopFrame::kBytesPerPixel : 0;
}

// Negative sides count as zero, and the trailing parentheses zero the pixels.
uint8_t* allocatePixels(const DesktopSize& size) {
    const size_t rows = size.height() > 0 ? static_cast<size_t>(size.height()) : 0;
    return new uint8_t[static_cast<size_t>(packedStride(size)) * rows]();
}

}  // namespace

BasicDesktopFrame::BasicDesktopFrame(DesktopSize size)
    : DesktopFrame(size, packedStride(size), allocatePixels(size), nullptr) {}

// Frees here what allocatePixels made, since the base destructor leaves mData alone.
BasicDesktopFrame::~BasicDesktopFrame() {
    delete[] mData;
}

// The caller owns the result. Its rows are packed even if the source's are not: width 100 with
// stride 448 becomes stride 400.
DesktopFrame* BasicDesktopFrame::CopyOf(const DesktopFrame& frame) {
    DesktopFrame* result = new BasicDesktopFrame(frame.size());
    result->CopyPixelsFrom(frame, DesktopVector(), DesktopRect::MakeSize(frame.size()));
    result->CopyFrameInfoFrom(frame);
    return result;
}

}  // namespace webrtc
