/*
 * Base handler that remembers its source and answers 0, meaning no full-screen window; subclasses
 * override the search to find one.
 */
#include "modules/desktop_capture/full_screen_application_handler.h"

namespace webrtc {

FullScreenApplicationHandler::FullScreenApplicationHandler(DesktopCapturer::SourceId sourceId) : mSourceId(sourceId) {}

DesktopCapturer::SourceId FullScreenApplicationHandler::FindFullScreenWindow(const DesktopCapturer::SourceList&,
                                                                             int64_t) const {
    return 0;
}

}  // namespace webrtc
