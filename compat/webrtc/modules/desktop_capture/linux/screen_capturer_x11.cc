/*
 * Captures the selected screen's rectangle of the X root window and hands each frame, or an error,
 * to the callback given to Start. CaptureFrame looks up the rectangle anew each time, tries the
 * mirror first and falls back to the image reader. A mirror that fails once is dropped for good,
 * so later captures go straight to the reader. A lost connection or an unknown screen is a
 * permanent error, a failed read a temporary one.
 */
#include "modules/desktop_capture/linux/screen_capturer_x11.h"

#include <X11/Xlib.h>

#include <utility>

#include "modules/desktop_capture/win/screen_capture_utils.h"
#include "rtc_base/timeutils.h"

namespace webrtc {

// mDisplay is declared first, so it takes over the parameter before the reader and the mirror are
// built from the member. mMirror may be null from the start.
ScreenCapturerX11::ScreenCapturerX11(rtc::scoped_refptr<SharedXDisplay> display)
    : mDisplay(std::move(display)), mReader(mDisplay), mMirror(XScreenMirror::Create(mDisplay)) {}

ScreenCapturerX11::~ScreenCapturerX11() = default;

void ScreenCapturerX11::Start(Callback* callback) {
    mCallback = callback;
}

void ScreenCapturerX11::CaptureFrame() {
    if (!mCallback) {
        return;
    }
    DesktopRect rect;
    if (mDisplay->lost() || !GetScreenRect(mScreen, &rect)) {
        mCallback->OnCaptureResult(Result::ERROR_PERMANENT, nullptr);
        return;
    }
    Display* display = mDisplay->display();
    const int screen = DefaultScreen(display);
    // The root window's area, in case the displays and the root window disagree for a moment.
    rect.IntersectWith(DesktopRect::MakeWH(DisplayWidth(display, screen), DisplayHeight(display, screen)));
    std::unique_ptr<DesktopFrame> frame;
    if (mMirror) {
        frame = mMirror->read(rect);
        if (!frame) {
            // Shared pixmaps refused: whole reads from now on.
            mMirror.reset();
        }
    }
    // Reached without a mirror and also right after one failed, so that capture still gets its
    // frame.
    if (!frame) {
        frame = mReader.read(RootWindow(display, screen), rect, DefaultDepth(display, screen),
                             DefaultVisual(display, screen));
    }
    if (mDisplay->lost()) {
        // What was read while the connection broke is not the screen.
        mCallback->OnCaptureResult(Result::ERROR_PERMANENT, nullptr);
        return;
    }
    if (!frame) {
        mCallback->OnCaptureResult(Result::ERROR_TEMPORARY, nullptr);
        return;
    }
    frame->set_capture_time_ms(rtc::TimeMillis());
    mCallback->OnCaptureResult(Result::SUCCESS, std::move(frame));
}

bool ScreenCapturerX11::GetSourceList(SourceList* sources) {
    return GetScreenList(sources);
}

bool ScreenCapturerX11::SelectSource(SourceId id) {
    DesktopRect rect;
    if (!GetScreenRect(id, &rect)) {
        return false;
    }
    // Set only once the id has a rectangle: a refused id leaves the earlier selection in place.
    mScreen = id;
    return true;
}

}  // namespace webrtc
