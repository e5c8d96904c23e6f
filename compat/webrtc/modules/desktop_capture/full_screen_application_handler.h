// Knows, for one captured window, which other window shows its content full screen.
#ifndef MODULES_DESKTOP_CAPTURE_FULL_SCREEN_APPLICATION_HANDLER_H_
#define MODULES_DESKTOP_CAPTURE_FULL_SCREEN_APPLICATION_HANDLER_H_

#include <cstdint>

#include "modules/desktop_capture/desktop_capturer.h"

namespace webrtc {

class FullScreenApplicationHandler {
public:
    explicit FullScreenApplicationHandler(DesktopCapturer::SourceId sourceId);
    virtual ~FullScreenApplicationHandler() = default;

    // The full-screen window that stands for the source among window_list (topmost first,
    // taken at timestamp ms); 0 when there is none. This base finds none.
    virtual DesktopCapturer::SourceId FindFullScreenWindow(const DesktopCapturer::SourceList& window_list,
                                                           int64_t timestamp) const;

    DesktopCapturer::SourceId GetSourceId() const { return mSourceId; }

private:
    FullScreenApplicationHandler(const FullScreenApplicationHandler&) = delete;
    FullScreenApplicationHandler& operator=(const FullScreenApplicationHandler&) = delete;

    const DesktopCapturer::SourceId mSourceId;
};

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_FULL_SCREEN_APPLICATION_HANDLER_H_
