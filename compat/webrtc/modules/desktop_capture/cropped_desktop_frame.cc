/*
 * Cuts a rectangle out of a captured frame without copying pixels. The factory checks the
 * rectangle, then returns the frame itself or a view that owns it and points into its pixel
 * memory.
 */
#include "modules/desktop_capture/cropped_desktop_frame.h"

#include <utility>

namespace webrtc {
namespace {

class CroppedDesktopFrame : public DesktopFrame {
public:
    // The base is built before mFrame, so frame is still valid for its arguments and is moved from
    // only afterwards. With stride 400, a rect at (10, 5) starts 5 * 400 + 10 * 4 = 2040 bytes in.
    CroppedDesktopFrame(std::unique_ptr<DesktopFrame> frame, const DesktopRect& rect)
        : DesktopFrame(rect.size(), frame->stride(), frame->GetFrameDataAtPos(rect.top_left()), frame->shared_memory()),
          mFrame(std::move(frame)) {
        CopyFrameInfoFrom(*mFrame);
        // Must follow CopyFrameInfoFrom, which overwrites the corner with the uncropped one.
        set_top_left(mFrame->top_left().add(rect.top_left()));
    }

private:
    const std::unique_ptr<DesktopFrame> mFrame;
};

}  // namespace

std::unique_ptr<DesktopFrame> CreateCroppedDesktopFrame(std::unique_ptr<DesktopFrame> frame, const DesktopRect& rect) {
    if (!frame || !DesktopRect::MakeSize(frame->size()).ContainsRect(rect)) {
        return nullptr;
    }
    // The whole frame needs no wrapper, so ownership goes straight back to the caller.
    if (rect.equals(DesktopRect::MakeSize(frame->size()))) {
        return frame;
    }
    return std::unique_ptr<DesktopFrame>(new CroppedDesktopFrame(std::move(frame), rect));
}

}  // namespace webrtc
