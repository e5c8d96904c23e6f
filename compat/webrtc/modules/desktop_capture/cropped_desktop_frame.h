// A part of a frame, sharing its pixels and its stride.
#ifndef MODULES_DESKTOP_CAPTURE_CROPPED_DESKTOP_FRAME_H_
#define MODULES_DESKTOP_CAPTURE_CROPPED_DESKTOP_FRAME_H_

#include <memory>

#include "modules/desktop_capture/desktop_frame.h"

namespace webrtc {

// The rectangle rect of frame (in the frame's own coordinates) as a frame that owns frame; its
// top-left corner is frame's moved by rect's. Null when rect does not lie inside frame.
std::unique_ptr<DesktopFrame> CreateCroppedDesktopFrame(std::unique_ptr<DesktopFrame> frame, const DesktopRect& rect);

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_CROPPED_DESKTOP_FRAME_H_
