// What the scripted capturers capture while the Windows layer runs its simulation
// (compat::win32::sim): tests set the picture of the virtual screen, the DPI recorded in the
// frames, padding at the end of every row, and failures. Screens are the simulation's
// displays; windows are its windows, each captured as what PrintWindow draws of it.
#ifndef MODULES_DESKTOP_CAPTURE_SCRIPTED_SCRIPTED_DESKTOP_H_
#define MODULES_DESKTOP_CAPTURE_SCRIPTED_SCRIPTED_DESKTOP_H_

#include <cstdint>
#include <functional>
#include <mutex>

#include "modules/desktop_capture/desktop_capturer.h"
#include "modules/desktop_capture/desktop_geometry.h"

namespace webrtc {

class ScriptedDesktop {
public:
    // The colour (0xAARRGGBB) of a point of the virtual screen.
    using Picture = std::function<uint32_t(int x, int y)>;

    static ScriptedDesktop& instance();

    // Back to the start: a grey screen, DPI (0, 0), no padding, no failures, no capture counted.
    void reset();

    void setPicture(Picture picture);
    void setDpi(const DesktopVector& dpi);
    // Bytes added after every row of a frame, a multiple of 4: frames then have a stride larger
    // than their width.
    void setRowPadding(int bytes);
    // The next count captures fail with result, whatever the source.
    void failNextCaptures(int count, DesktopCapturer::Result result);
    // Captures attempted by every scripted capturer since the reset.
    int captureCount() const;

    // Used by the scripted capturers.
    struct Step {
        DesktopCapturer::Result failure;
        bool fails;
        Picture picture;
        DesktopVector dpi;
        int rowPadding;
    };
    Step nextStep();

private:
    ScriptedDesktop();

    mutable std::mutex mMutex;
    Picture mPicture;
    DesktopVector mDpi;
    int mRowPadding = 0;
    int mFailures = 0;
    DesktopCapturer::Result mFailure = DesktopCapturer::Result::ERROR_TEMPORARY;
    int mCaptureCount = 0;
};

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_SCRIPTED_SCRIPTED_DESKTOP_H_
