/*
 * Draws the cursor straight into a captured frame's own pixels, without copying the frame. The
 * constructor shares the wrapped frame's buffer with the base class and calls drawCursor, which
 * clips the cursor to the frame, keeps a copy of the covered area and blends. The destructor
 * undoes the drawing from that copy.
 */
#include "library/data_plane/webrtc/desktop_capturer/win32/win32_desktop_frame.h"

#include <utility>

// The base class is initialised before mWrappedFrame, so frame is still valid while its size and
// pointers are read.
Win32DesktopFrame::Win32DesktopFrame(std::unique_ptr<webrtc::DesktopFrame> frame, const webrtc::MouseCursor& cursor,
                                     const webrtc::DesktopVector& position)
    : webrtc::DesktopFrame(frame->size(), frame->stride(), frame->data(), frame->shared_memory()),
      mWrappedFrame(std::move(frame)) {
    CopyFrameInfoFrom(*mWrappedFrame);
    drawCursor(cursor, position);
}

Win32DesktopFrame::~Win32DesktopFrame() {
    // mWrappedFrame still owns the pixels here, since members are destroyed after this body.
    if (mRestoreFrame) {
        CopyPixelsFrom(*mRestoreFrame, webrtc::DesktopVector(),
                       webrtc::DesktopRect::MakeOriginSize(mRestorePosition, mRestoreFrame->size()));
    }
}

void Win32DesktopFrame::drawCursor(const webrtc::MouseCursor& cursor, const webrtc::DesktopVector& position) {
    const webrtc::DesktopFrame* image = cursor.image();
    if (!image) {
        return;
    }
    const webrtc::DesktopVector origin = position.subtract(cursor.hotspot());
    webrtc::DesktopRect target = webrtc::DesktopRect::MakeOriginSize(origin, image->size());
    // A 32 by 32 cursor with hotspot (10, 10) at (5, 5) starts at (-5, -5) and is clipped to 27 by
    // 27 at (0, 0).
    target.IntersectWith(webrtc::DesktopRect::MakeSize(size()));
    if (target.is_empty()) {
        return;
    }

    mRestoreFrame = std::make_unique<webrtc::BasicDesktopFrame>(target.size());
    mRestoreFrame->CopyPixelsFrom(*this, target.top_left(), webrtc::DesktopRect::MakeSize(target.size()));
    mRestorePosition = target.top_left();

    // Where the visible part begins inside the cursor image: (5, 5) in the example above.
    const webrtc::DesktopVector inCursor = target.top_left().subtract(origin);
    for (int y = 0; y < target.height(); ++y) {
        uint8_t* pixel = GetFrameDataAtPos(webrtc::DesktopVector(target.left(), target.top() + y));
        const uint8_t* cursorPixel = image->GetFrameDataAtPos(webrtc::DesktopVector(inCursor.x(), inCursor.y() + y));
        for (int x = 0; x < target.width(); ++x, pixel += kBytesPerPixel, cursorPixel += kBytesPerPixel) {
            const int alpha = cursorPixel[3];
            if (alpha == 0) {
                continue;
            }
            if (alpha == 255) {
                pixel[0] = cursorPixel[0];
                pixel[1] = cursorPixel[1];
                pixel[2] = cursorPixel[2];
                pixel[3] = cursorPixel[3];
                continue;
            }
            // Premultiplied colours: the cursor's share is already in its bytes.
            for (int i = 0; i < 3; ++i) {
                // A frame byte of 200 under alpha 128 and a cursor byte of 50 gives 200 * 127 /
                // 255 = 99, plus 50 = 149.
                pixel[i] = static_cast<uint8_t>(pixel[i] * (255 - alpha) / 255 + cursorPixel[i]);
            }
        }
    }
}
