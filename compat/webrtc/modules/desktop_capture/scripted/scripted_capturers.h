// The screen and window capturers of the simulation (see scripted_desktop.h).
#ifndef MODULES_DESKTOP_CAPTURE_SCRIPTED_SCRIPTED_CAPTURERS_H_
#define MODULES_DESKTOP_CAPTURE_SCRIPTED_SCRIPTED_CAPTURERS_H_

#include "modules/desktop_capture/desktop_capturer.h"

namespace webrtc {

// Screens are the simulated displays in their listed order; kFullDesktopScreenId is all of them.
// A screen's frame has its top-left corner at (0, 0); a display with no area gives an empty
// frame.
class ScriptedScreenCapturer : public DesktopCapturer {
public:
    void Start(Callback* callback) override;
    void CaptureFrame() override;
    bool GetSourceList(SourceList* sources) override;
    bool SelectSource(SourceId id) override;

private:
    Callback* mCallback = nullptr;
    SourceId mScreen = kFullDesktopScreenId;
};

// A window's frame has its top-left corner at the window's position on the virtual screen; a
// window that no longer exists fails with ERROR_PERMANENT, a minimised one gives one black
// pixel.
class ScriptedWindowCapturer : public DesktopCapturer {
public:
    void Start(Callback* callback) override;
    void CaptureFrame() override;
    bool GetSourceList(SourceList* sources) override;
    bool SelectSource(SourceId id) override;
    bool FocusOnSelectedSource() override;
    // Whether another shown window lies above the captured one at pos.
    bool IsOccluded(const DesktopVector& pos) override;

private:
    Callback* mCallback = nullptr;
    SourceId mWindow = 0;
};

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_SCRIPTED_SCRIPTED_CAPTURERS_H_
