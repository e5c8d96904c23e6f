// The window capturer of the X server. The window (its X id is the source id) is read from its
// own image, which the Composite extension keeps even where other windows cover it; without
// Composite its area of the screen is read. A window that no longer exists fails with
// ERROR_PERMANENT, as does every capture once the connection to the server is lost; one that is
// not shown (minimised) gives one black pixel.
#ifndef MODULES_DESKTOP_CAPTURE_LINUX_WINDOW_CAPTURER_X11_H_
#define MODULES_DESKTOP_CAPTURE_LINUX_WINDOW_CAPTURER_X11_H_

#include "modules/desktop_capture/desktop_capturer.h"
#include "modules/desktop_capture/linux/shared_x_display.h"
#include "modules/desktop_capture/linux/x_image_reader.h"

namespace webrtc {

class WindowCapturerX11 : public DesktopCapturer {
public:
    explicit WindowCapturerX11(rtc::scoped_refptr<SharedXDisplay> display);
    ~WindowCapturerX11() override;

    void Start(Callback* callback) override;
    void CaptureFrame() override;
    bool GetSourceList(SourceList* sources) override;
    bool SelectSource(SourceId id) override;
    bool FocusOnSelectedSource() override;
    // Whether the window under the point (on the virtual screen) is another top-level window.
    bool IsOccluded(const DesktopVector& pos) override;

private:
    // The window as the attributes describe it; null when it cannot be read.
    std::unique_ptr<DesktopFrame> read(const XWindowAttributes& attributes);
    void redirect(XID window);
    void unredirect();
    XID topLevelOf(XID window);

    rtc::scoped_refptr<SharedXDisplay> mDisplay;
    XImageReader mReader;
    Callback* mCallback = nullptr;
    XID mWindow = 0;
    bool mHasComposite = false;
    XID mRedirected = 0;
};

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_LINUX_WINDOW_CAPTURER_X11_H_
