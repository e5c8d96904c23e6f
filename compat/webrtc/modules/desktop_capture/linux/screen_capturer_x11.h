// The screen capturer of the X server: the selected screen's part of the root window, kept in
// shared memory by the server with only what changed copied at each frame (see
// x_screen_mirror.h), or read whole through shared memory where that is not possible. Screens are the Windows layer's
// displays (the X server's RandR monitors). The frames record no DPI: the cursor's position and the pixels share one
// scale. Once the connection to the server is lost every capture fails with ERROR_PERMANENT.
#ifndef MODULES_DESKTOP_CAPTURE_LINUX_SCREEN_CAPTURER_X11_H_
#define MODULES_DESKTOP_CAPTURE_LINUX_SCREEN_CAPTURER_X11_H_

#include "modules/desktop_capture/desktop_capturer.h"
#include "modules/desktop_capture/linux/shared_x_display.h"
#include "modules/desktop_capture/linux/x_image_reader.h"
#include "modules/desktop_capture/linux/x_screen_mirror.h"

namespace webrtc {

class ScreenCapturerX11 : public DesktopCapturer {
public:
    explicit ScreenCapturerX11(rtc::scoped_refptr<SharedXDisplay> display);
    ~ScreenCapturerX11() override;

    void Start(Callback* callback) override;
    void CaptureFrame() override;
    bool GetSourceList(SourceList* sources) override;
    bool SelectSource(SourceId id) override;

private:
    rtc::scoped_refptr<SharedXDisplay> mDisplay;
    XImageReader mReader;
    std::unique_ptr<XScreenMirror> mMirror;
    Callback* mCallback = nullptr;
    SourceId mScreen = kFullDesktopScreenId;
};

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_LINUX_SCREEN_CAPTURER_X11_H_
