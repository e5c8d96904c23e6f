/*
 * Produces frames from the simulated desktop instead of a real one. Each CaptureFrame takes one
 * step from the shared ScriptedDesktop, which may order a failure, then builds a frame and hands
 * it to the callback before returning. The screen capturer paints the scripted picture, while the
 * window capturer copies what PrintWindow draws. Start must come first, since without a callback a
 * capture does nothing and uses up no step.
 */
#include "modules/desktop_capture/scripted/scripted_capturers.h"

#include <algorithm>
#include <utility>

#include "modules/desktop_capture/cropped_desktop_frame.h"
#include "modules/desktop_capture/scripted/scripted_desktop.h"
#include "modules/desktop_capture/win/screen_capture_utils.h"
#include "modules/desktop_capture/win/window_capture_utils.h"
#include "rtc_base/timeutils.h"
#include "win32/display.h"
#include "win32/gdi.h"
#include "win32/pixels.h"
#include "win32/window.h"

namespace webrtc {
namespace {

// A frame of the size whose rows are padding bytes longer than the width needs.
std::unique_ptr<DesktopFrame> makeFrame(const DesktopSize& size, int padding) {
    // A negative width or height counts as zero.
    const DesktopSize clamped(std::max(0, size.width()), std::max(0, size.height()));
    // The padding comes from allocating a wider frame and cropping it, which keeps the wide
    // stride. With 4 bytes per pixel, a width of 100 and padding of 8 allocate 102 pixels, so rows
    // are 408 bytes apart while 400 are visible.
    std::unique_ptr<DesktopFrame> frame(
        new BasicDesktopFrame(DesktopSize(clamped.width() + padding / DesktopFrame::kBytesPerPixel, clamped.height())));
    return CreateCroppedDesktopFrame(std::move(frame), DesktopRect::MakeSize(clamped));
}

// Samples the picture in virtual-screen coordinates: for a screen whose origin is (1920, 0), frame
// pixel (5, 3) gets the colour of point (1925, 3). Rows are located one by one because the stride
// may exceed the width.
void paint(DesktopFrame* frame, const ScriptedDesktop::Picture& picture, const DesktopVector& origin) {
    for (int y = 0; y < frame->size().height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(frame->GetFrameDataAtPos(DesktopVector(0, y)));
        for (int x = 0; x < frame->size().width(); ++x) {
            row[x] = picture(origin.x() + x, origin.y() + y);
        }
    }
}

// What PrintWindow draws of the window, into frame.
bool printWindow(HWND window, DesktopFrame* frame) {
    HDC windowDc = GetWindowDC(window);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, frame->size().width(), frame->size().height());
    HGDIOBJ previous = SelectObject(memoryDc, bitmap);
    const bool printed = PrintWindow(window, memoryDc, 0) != FALSE;
    // The bitmap has to leave the DC before its pixels are read and before it is deleted, as GDI
    // does not delete a bitmap that is still selected.
    SelectObject(memoryDc, previous);
    auto pixels = compat::win32::bitmapPixels(bitmap);
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
    // Tested only after the clean-up, so a failed print releases its GDI objects too.
    if (!printed || !pixels) {
        return false;
    }
    frame->CopyPixelsFrom(reinterpret_cast<const uint8_t*>(pixels->pixels.data()),
                          pixels->width * DesktopFrame::kBytesPerPixel, DesktopRect::MakeSize(frame->size()));
    return true;
}

}  // namespace

void ScriptedScreenCapturer::Start(Callback* callback) {
    mCallback = callback;
}

void ScriptedScreenCapturer::CaptureFrame() {
    if (!mCallback) {
        return;
    }
    // Taken before any check of the source, so captures that fail for a missing screen are counted
    // and use up a scripted failure as well.
    const ScriptedDesktop::Step step = ScriptedDesktop::instance().nextStep();
    DesktopRect rect;
    // A scripted failure takes precedence over a missing screen, and rect is filled in only when
    // neither applies.
    if (step.fails || !GetScreenRect(mScreen, &rect)) {
        mCallback->OnCaptureResult(step.fails ? step.failure : Result::ERROR_PERMANENT, nullptr);
        return;
    }
    std::unique_ptr<DesktopFrame> frame = makeFrame(rect.size(), step.rowPadding);
    paint(frame.get(), step.picture, rect.top_left());
    frame->set_top_left(DesktopVector());
    frame->set_dpi(step.dpi);
    frame->set_capture_time_ms(rtc::TimeMillis());
    mCallback->OnCaptureResult(Result::SUCCESS, std::move(frame));
}

bool ScriptedScreenCapturer::GetSourceList(SourceList* sources) {
    return GetScreenList(sources);
}

// An unknown id leaves the earlier selection in place.
bool ScriptedScreenCapturer::SelectSource(SourceId id) {
    DesktopRect rect;
    if (!GetScreenRect(id, &rect)) {
        return false;
    }
    mScreen = id;
    return true;
}

void ScriptedWindowCapturer::Start(Callback* callback) {
    mCallback = callback;
}

void ScriptedWindowCapturer::CaptureFrame() {
    if (!mCallback) {
        return;
    }
    const ScriptedDesktop::Step step = ScriptedDesktop::instance().nextStep();
    const HWND window = reinterpret_cast<HWND>(mWindow);
    if (step.fails) {
        mCallback->OnCaptureResult(step.failure, nullptr);
        return;
    }
    // The window may have closed since SelectSource. The initial id of 0 also ends here.
    if (!IsWindow(window)) {
        mCallback->OnCaptureResult(Result::ERROR_PERMANENT, nullptr);
        return;
    }
    std::unique_ptr<DesktopFrame> frame;
    WINDOWINFO info{};
    info.cbSize = sizeof(info);
    if (IsIconic(window)) {
        frame = makeFrame(DesktopSize(1, 1), step.rowPadding);
        *reinterpret_cast<uint32_t*>(frame->data()) = 0xFF000000u;
    } else if (!GetWindowInfo(window, &info)) {
        mCallback->OnCaptureResult(Result::ERROR_PERMANENT, nullptr);
        return;
    } else {
        frame =
            makeFrame(DesktopSize(info.rcWindow.right - info.rcWindow.left, info.rcWindow.bottom - info.rcWindow.top),
                      step.rowPadding);
        // A window without area skips printing and is delivered as a successful empty frame.
        if (!frame->size().is_empty() && !printWindow(window, frame.get())) {
            mCallback->OnCaptureResult(Result::ERROR_TEMPORARY, nullptr);
            return;
        }
        // Window rectangles are relative to the primary display, frame positions to the virtual
        // screen's corner. With a display starting at x = -1920, a window at x = 100 is reported
        // at 2020.
        frame->set_top_left(DesktopVector(info.rcWindow.left, info.rcWindow.top).subtract(GetFullscreenOrigin()));
    }
    frame->set_dpi(step.dpi);
    frame->set_capture_time_ms(rtc::TimeMillis());
    mCallback->OnCaptureResult(Result::SUCCESS, std::move(frame));
}

bool ScriptedWindowCapturer::GetSourceList(SourceList* sources) {
    return GetWindowList(kIgnoreUntitled, sources);
}

bool ScriptedWindowCapturer::SelectSource(SourceId id) {
    if (!IsWindow(reinterpret_cast<HWND>(id))) {
        return false;
    }
    mWindow = id;
    return true;
}

bool ScriptedWindowCapturer::FocusOnSelectedSource() {
    return ShowWindow(reinterpret_cast<HWND>(mWindow), SW_SHOWNORMAL) != FALSE;
}

namespace {

// Carries the point into findWindowAt and the hit back out through the LPARAM.
struct PointSearch {
    POINT point;
    HWND found;
};

// EnumWindows goes from the topmost window down, so the first hit is the uppermost window at the
// point, and returning FALSE stops there. Hidden and minimised windows are passed over. The right
// and bottom edges are exclusive: a window from 0 to 100 contains 99 but not 100.
BOOL findWindowAt(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<PointSearch*>(param);
    WINDOWINFO info{};
    info.cbSize = sizeof(info);
    if (!IsWindowVisible(window) || IsIconic(window) || !GetWindowInfo(window, &info)) {
        return TRUE;
    }
    const RECT& r = info.rcWindow;
    if (search->point.x >= r.left && search->point.x < r.right && search->point.y >= r.top &&
        search->point.y < r.bottom) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

bool ScriptedWindowCapturer::IsOccluded(const DesktopVector& pos) {
    // Undoes the origin shift that CaptureFrame applies to window positions.
    const DesktopVector onScreen = pos.add(GetFullscreenOrigin());
    PointSearch search{POINT{onScreen.x(), onScreen.y()}, nullptr};
    // The return value is of no use here, since it is also FALSE when the callback stops early. A
    // point that no window covers leaves found null and counts as not occluded.
    EnumWindows(findWindowAt, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr && search.found != reinterpret_cast<HWND>(mWindow);
}

}  // namespace webrtc
