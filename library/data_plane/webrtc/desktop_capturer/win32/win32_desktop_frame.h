// A captured frame with the mouse cursor drawn into its pixels. The pixels under the cursor are
// saved first and put back when this frame is destroyed, so the wrapped frame is left as
// captured.
#pragma once

#include "modules/desktop_capture/desktop_frame.h"
#include "modules/desktop_capture/mouse_cursor.h"

#include <memory>

class Win32DesktopFrame : public webrtc::DesktopFrame {
public:
    // Takes over frame and draws cursor with its hotspot at position (in the frame's pixels).
    Win32DesktopFrame(std::unique_ptr<webrtc::DesktopFrame> frame, const webrtc::MouseCursor& cursor,
                      const webrtc::DesktopVector& position);
    ~Win32DesktopFrame() override;

private:
    void drawCursor(const webrtc::MouseCursor& cursor, const webrtc::DesktopVector& position);

    std::unique_ptr<webrtc::DesktopFrame> mWrappedFrame;
    // The pixels the cursor covers, null when nothing was drawn.
    std::unique_ptr<webrtc::DesktopFrame> mRestoreFrame;
    webrtc::DesktopVector mRestorePosition;
};
