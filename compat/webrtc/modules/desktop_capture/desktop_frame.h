// One captured picture of the desktop or a window: 4 bytes a pixel in the order blue, green,
// red, alpha, rows `stride` bytes apart (the stride may exceed the width's bytes).
#ifndef MODULES_DESKTOP_CAPTURE_DESKTOP_FRAME_H_
#define MODULES_DESKTOP_CAPTURE_DESKTOP_FRAME_H_

#include <cstdint>
#include <memory>

#include "modules/desktop_capture/desktop_geometry.h"
#include "modules/desktop_capture/shared_memory.h"

namespace webrtc {

class DesktopFrame {
public:
    static const int kBytesPerPixel = 4;

    virtual ~DesktopFrame();

    const DesktopSize& size() const { return mSize; }

    // Where the frame's top-left pixel sits on the screen that was captured.
    const DesktopVector& top_left() const { return mTopLeft; }
    void set_top_left(const DesktopVector& top_left) { mTopLeft = top_left; }
    // The frame's rectangle on that screen.
    DesktopRect rect() const { return DesktopRect::MakeOriginSize(mTopLeft, mSize); }

    int stride() const { return mStride; }
    uint8_t* data() const { return mData; }
    SharedMemory* shared_memory() const { return mSharedMemory; }

    // Dots per inch of the screen the frame was captured from; (0, 0) when unknown.
    const DesktopVector& dpi() const { return mDpi; }
    void set_dpi(const DesktopVector& dpi) { mDpi = dpi; }

    int64_t capture_time_ms() const { return mCaptureTimeMs; }
    void set_capture_time_ms(int64_t time_ms) { mCaptureTimeMs = time_ms; }

    uint32_t capturer_id() const { return mCapturerId; }
    void set_capturer_id(uint32_t capturer_id) { mCapturerId = capturer_id; }

    // Copies rows of pixels into dest_rect, which must lie inside the frame.
    void CopyPixelsFrom(const uint8_t* src_buffer, int src_stride, const DesktopRect& dest_rect);
    void CopyPixelsFrom(const DesktopFrame& src_frame, const DesktopVector& src_pos, const DesktopRect& dest_rect);

    // The address of the pixel at pos (inside the frame).
    uint8_t* GetFrameDataAtPos(const DesktopVector& pos) const;

    // Copies the top-left corner, DPI, capture time and capturer id of other.
    void CopyFrameInfoFrom(const DesktopFrame& other);

protected:
    DesktopFrame(DesktopSize size, int stride, uint8_t* data, SharedMemory* shared_memory);

    uint8_t* const mData;
    SharedMemory* const mSharedMemory;

private:
    DesktopFrame(const DesktopFrame&) = delete;
    DesktopFrame& operator=(const DesktopFrame&) = delete;

    const DesktopSize mSize;
    const int mStride;
    DesktopVector mTopLeft;
    DesktopVector mDpi;
    int64_t mCaptureTimeMs = 0;
    uint32_t mCapturerId = 0;
};

// A frame whose pixels live in its own memory, rows packed without padding, all zero at first.
class BasicDesktopFrame : public DesktopFrame {
public:
    explicit BasicDesktopFrame(DesktopSize size);
    ~BasicDesktopFrame() override;

    // A copy of the pixels and the frame information of frame.
    static DesktopFrame* CopyOf(const DesktopFrame& frame);
};

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_DESKTOP_FRAME_H_
