// A capturer of the screen or of one window. Its user starts it with a callback, selects a
// source and asks for frames; each CaptureFrame answers once, through the callback, before it
// returns.
#ifndef MODULES_DESKTOP_CAPTURE_DESKTOP_CAPTURER_H_
#define MODULES_DESKTOP_CAPTURE_DESKTOP_CAPTURER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modules/desktop_capture/desktop_capture_types.h"
#include "modules/desktop_capture/desktop_frame.h"
#include "modules/desktop_capture/shared_memory.h"

namespace webrtc {

class DesktopCaptureOptions;

class DesktopCapturer {
public:
    enum class Result {
        // A frame was captured.
        SUCCESS,
        // No frame this time; a later attempt may succeed.
        ERROR_TEMPORARY,
        // No frame, and none will come from this source (a window that was closed).
        ERROR_PERMANENT,
        MAX_VALUE = ERROR_PERMANENT
    };

    class Callback {
    public:
        // frame is null unless result is SUCCESS.
        virtual void OnCaptureResult(Result result, std::unique_ptr<DesktopFrame> frame) = 0;

    protected:
        virtual ~Callback() {}
    };

    typedef intptr_t SourceId;

    struct Source {
        SourceId id;
        std::string title;
    };
    typedef std::vector<Source> SourceList;

    virtual ~DesktopCapturer();

    virtual void Start(Callback* callback) = 0;
    virtual void SetSharedMemoryFactory(std::unique_ptr<SharedMemoryFactory> shared_memory_factory);
    virtual void CaptureFrame() = 0;
    // A window that a screen capturer leaves out of its frames, where it can.
    virtual void SetExcludedWindow(WindowId window);
    // The screens or windows that can be selected.
    virtual bool GetSourceList(SourceList* sources);
    virtual bool SelectSource(SourceId id);
    // Brings the selected window to the front; false where that is not possible.
    virtual bool FocusOnSelectedSource();
    // Whether the point of the screen (as the cursor monitor reports it) shows something else
    // than the captured source, such as another window above the captured one.
    virtual bool IsOccluded(const DesktopVector& pos);

    // The capturer of the platform for screens or for windows; null when there is none (the
    // X server cannot be reached).
    static std::unique_ptr<DesktopCapturer> CreateScreenCapturer(const DesktopCaptureOptions& options);
    static std::unique_ptr<DesktopCapturer> CreateWindowCapturer(const DesktopCaptureOptions& options);

protected:
    DesktopCapturer() = default;
};

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_DESKTOP_CAPTURER_H_
