// Finds, for a captured window, the window that shows the same application's content full
// screen (a presentation's slide show), so that the capture can follow it while it is shown.
// The window list is refreshed through a function of the capturer, at most every 100 ms.
#ifndef MODULES_DESKTOP_CAPTURE_FULL_SCREEN_WINDOW_DETECTOR_H_
#define MODULES_DESKTOP_CAPTURE_FULL_SCREEN_WINDOW_DETECTOR_H_

#include <cstdint>
#include <functional>
#include <memory>

#include "modules/desktop_capture/desktop_capturer.h"
#include "modules/desktop_capture/full_screen_application_handler.h"
#include "rtc_base/refcount.h"
#include "rtc_base/scoped_ref_ptr.h"

namespace webrtc {

class FullScreenWindowDetector : public rtc::RefCountInterface {
public:
    // Makes the handler for a source, or null when its application has none.
    using ApplicationHandlerFactory =
        std::function<std::unique_ptr<FullScreenApplicationHandler>(DesktopCapturer::SourceId sourceId)>;

    explicit FullScreenWindowDetector(ApplicationHandlerFactory application_handler_factory);

    // The full-screen window for the source, as of the last window list; 0 when there is none.
    DesktopCapturer::SourceId FindFullScreenWindow(DesktopCapturer::SourceId original_source_id);

    // Takes a new window list through get_sources when the source has a handler and the last
    // list is older than 100 ms. The first call after the source changed only notes the source.
    void UpdateWindowListIfNeeded(DesktopCapturer::SourceId original_source_id,
                                  const std::function<bool(DesktopCapturer::SourceList*)>& get_sources);

    // A detector with this platform's handlers: a window is stood for by the topmost window of
    // the list when that one belongs to the same process, is another window and covers a whole
    // display.
    static rtc::scoped_refptr<FullScreenWindowDetector> CreateFullScreenWindowDetector();

protected:
    ~FullScreenWindowDetector() override;

private:
    void createApplicationHandlerIfNeeded(DesktopCapturer::SourceId source_id);

    ApplicationHandlerFactory mApplicationHandlerFactory;
    int64_t mLastUpdateTimeMs = 0;
    DesktopCapturer::SourceId mPreviousSourceId = 0;
    // The source whose application has no handler, so that the factory is not asked again.
    DesktopCapturer::SourceId mNoHandlerSourceId = 0;
    DesktopCapturer::SourceList mWindowList;
    std::unique_ptr<FullScreenApplicationHandler> mAppHandler;
};

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_FULL_SCREEN_WINDOW_DETECTOR_H_
