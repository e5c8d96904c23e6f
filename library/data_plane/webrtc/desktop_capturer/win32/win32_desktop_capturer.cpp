/*
 * Runs a capture loop on the thread that calls Start: CaptureFrame takes one picture and posts a
 * delayed message to itself, and OnMessage continues while the state is running. Each picture
 * comes back through OnCaptureResult, which draws the cursor in, converts to I420, fits the result
 * into the target size and delivers it. The delay between steps is then tuned from the measured
 * rate. The thread needs an rtc::Thread, or no further step is posted.
 */
#include "library/data_plane/webrtc/desktop_capturer/win32/win32_desktop_capturer.h"

#include "library/data_plane/webrtc/desktop_capturer/win32/win32_desktop_frame.h"

#include "api/video/video_frame.h"
#include "rtc_base/logging.h"
#include "rtc_base/thread.h"
#include "rtc_base/timeutils.h"
#include "win32/display.h"
#include "win32/performance_counter.h"

#include <libyuv/convert.h>
#include <libyuv/scale.h>

#include <algorithm>
#include <utility>

const int32_t gLowFrameRate = 30;
const int32_t gMinCaptureDelayMs = 5;
// 30 * 1.1 gives 33. Rates from 30 to 33 leave the delay alone, which keeps it from swinging back
// and forth.
const int32_t gHighFrameRate = static_cast<int32_t>(gLowFrameRate * 1.1);
int32_t gCaptureFrameCount = 0;
int64_t gCaptureWindowStartNs = 0;

namespace {

const int kTargetWidth = 1920;
const int kTargetHeight = 1080;
// 1000000000 / 31250000 = 32 frames per second.
const int64_t kFrameIntervalNs = 31250000;
// A measuring window of the frame-rate adaptation lasts at least this long.
const int64_t kMeasuringWindowNs = 2001000000;
const int64_t kNanosPerSecond = 1000000000;

// The performance counter in nanoseconds, without overflowing for large counts.
int64_t monotonicNs() {
    LARGE_INTEGER counter{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    if (frequency.QuadPart <= 0) {
        return 0;
    }
    // Whole seconds and the remainder are converted apart. With a frequency of 10000000, a count
    // of 25000000 gives 2 * 1000000000 + 500000000 = 2500000000. Multiplying the whole count first
    // would overflow after about 15 minutes at that frequency.
    return counter.QuadPart / frequency.QuadPart * kNanosPerSecond +
           counter.QuadPart % frequency.QuadPart * kNanosPerSecond / frequency.QuadPart;
}

// One side of the size that fits a frame into 1920 by 1080: even, and at least 2 so that a very
// thin window still makes a picture.
int fittedSide(int side, float factor) {
    // An odd result is rounded up: 2160 rows at factor 2 give 1080, but 10 columns give 5 and so
    // 6. One column gives 0, which the minimum raises to 2. Rounding up cannot pass 1920 or 1080,
    // as both are even.
    int target = static_cast<int>(static_cast<float>(side) / factor);
    if (target % 2 != 0) {
        target += 1;
    }
    return std::max(target, 2);
}

}  // namespace

Win32DesktopCapturer::Win32DesktopCapturer(std::unique_ptr<webrtc::DesktopCapturer> capturer,
                                           const webrtc::DesktopCaptureOptions& options,
                                           std::function<void()> windowsClosed, int64_t sourceId)
    : mCursorMonitor(Win32MouseCursorMonitor::CreateForScreen()) {
    RTC_LOG(LS_INFO) << "Win32DesktopCapturer"
                     << "++";
    mWindowsClosed = std::move(windowsClosed);
    mCaptureCallback = this;
    mInnerCapturer = std::move(capturer);
    mSourceId = sourceId;
    mCursorMonitor->Init(this, webrtc::MouseCursorMonitor::SHAPE_AND_POSITION);
    // These sizes serve only the choice of a format; the size of a delivered picture is worked out
    // in OnCaptureResult.
    SetSupportedFormats({
        cricket::VideoFormat(1366, 768, kFrameIntervalNs, cricket::FOURCC_I420),
        cricket::VideoFormat(1920, 1080, kFrameIntervalNs, cricket::FOURCC_I420),
        cricket::VideoFormat(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), kFrameIntervalNs,
                             cricket::FOURCC_I420),
    });
    RTC_LOG(LS_INFO) << "Win32DesktopCapturer"
                     << "--";
    mFullScreenWindowDetector = options.full_screen_window_detector();
}

Win32DesktopCapturer::~Win32DesktopCapturer() {
    RTC_LOG(LS_INFO) << "~Win32DesktopCapturer"
                     << "++";
    mFullScreenWindowDetector = nullptr;
    mI420Buffer = nullptr;
    mScaledBuffer = nullptr;
    mCursor.reset();
    // The cursor monitor and the inner capturer were given this object as their callback, so they
    // go while its other members still exist.
    mCursorMonitor.reset();
    mInnerCapturer.reset();
    mWindowsClosed = nullptr;
    RTC_LOG(LS_INFO) << "~Win32DesktopCapturer"
                     << "--";
}

cricket::CaptureState Win32DesktopCapturer::Start(const cricket::VideoFormat& format) {
    if (!mInnerCapturer) {
        RTC_LOG(LS_ERROR) << "Win32DesktopCapturer::Start: no desktop capturer";
        return cricket::CS_FAILED;
    }
    cricket::VideoFormat best;
    SetCaptureFormat(GetBestCaptureFormat(format, &best) ? &best : &format);
    // Must come before the first step: OnMessage drops a step that arrives in any other state.
    SetCaptureState(cricket::CS_RUNNING);
    // Time spent stopped must not count as capture time in the rate.
    gCaptureWindowStartNs = monotonicNs();
    // A step still pending from before a Stop would run a second capture loop beside this one.
    if (rtc::Thread* thread = rtc::Thread::Current()) {
        thread->Clear(this);
    }
    mInnerCapturer->Start(this);
    // Takes the first picture at once and posts the next step to this same thread.
    CaptureFrame();
    return cricket::CS_RUNNING;
}

// Removes no pending step; OnMessage sees the new state and ignores it, which ends the loop.
void Win32DesktopCapturer::Stop() {
    SetCaptureFormat(nullptr);
    SetCaptureState(cricket::CS_STOPPED);
}

bool Win32DesktopCapturer::IsRunning() {
    return capture_state() == cricket::CS_RUNNING;
}

bool Win32DesktopCapturer::IsScreencast() const {
    return true;
}

bool Win32DesktopCapturer::GetPreferredFourccs(std::vector<uint32_t>* fourccs) {
    fourccs->push_back(cricket::FOURCC_I420);
    fourccs->push_back(cricket::FOURCC_ARGB);
    fourccs->push_back(cricket::FOURCC_RGBA);
    return true;
}

void Win32DesktopCapturer::OnMessage(rtc::Message* message) {
    // 0 is the id that CaptureFrame posts.
    if (IsRunning() && message->message_id == 0) {
        CaptureFrame();
    }
}

// Unlike the overload that takes a format, this starts no capture loop.
void Win32DesktopCapturer::Start(webrtc::DesktopCapturer::Callback* callback) {
    mCaptureCallback = callback;
    mCursorMonitor->Init(this, webrtc::MouseCursorMonitor::SHAPE_AND_POSITION);
}

void Win32DesktopCapturer::SetSharedMemoryFactory(std::unique_ptr<webrtc::SharedMemoryFactory> shared_memory_factory) {
    if (mInnerCapturer) {
        mInnerCapturer->SetSharedMemoryFactory(std::move(shared_memory_factory));
    }
}

void Win32DesktopCapturer::SetExcludedWindow(webrtc::WindowId window) {
    if (mInnerCapturer) {
        mInnerCapturer->SetExcludedWindow(window);
    }
}

bool Win32DesktopCapturer::GetSourceList(webrtc::DesktopCapturer::SourceList*) {
    return true;
}

// One step of the loop. The source is chosen anew each time and mSourceId never changes here, so
// capture returns to the original window once its full-screen window is gone.
void Win32DesktopCapturer::CaptureFrame() {
    if (!mInnerCapturer) {
        return;
    }
    webrtc::DesktopCapturer::SourceId selected = mSourceId;
    if (mFullScreenWindowDetector) {
        mFullScreenWindowDetector->UpdateWindowListIfNeeded(
            mSourceId, [this](webrtc::DesktopCapturer::SourceList* list) { return getWindowSourceList(list); });
        const webrtc::DesktopCapturer::SourceId fullScreen = mFullScreenWindowDetector->FindFullScreenWindow(mSourceId);
        // 0 means that no full-screen window was found.
        if (fullScreen != 0) {
            selected = fullScreen;
        }
    }
    mInnerCapturer->SelectSource(selected);
    // Before the frame, so that OnCaptureResult draws the cursor's current shape and position.
    mCursorMonitor->Capture();
    mInnerCapturer->CaptureFrame();
    // Posted after the capture, so the time between pictures is the delay plus the work. That is
    // why adaptFrameRate measures the rate instead of deriving it from the delay.
    if (rtc::Thread* thread = rtc::Thread::Current()) {
        thread->PostDelayed(RTC_FROM_HERE_WITH_FUNCTION("Win32DesktopCapturer::CaptureFrame"), mCaptureDelayMs, this,
                            0);
    }
}

void Win32DesktopCapturer::OnCaptureResult(webrtc::DesktopCapturer::Result result,
                                           std::unique_ptr<webrtc::DesktopFrame> frame) {
    if (result != webrtc::DesktopCapturer::Result::SUCCESS || !frame) {
        // A failed capture does not end the loop: the next step is posted all the same, so this
        // callback can run again until Stop.
        if (mWindowsClosed) {
            mWindowsClosed();
        }
        return;
    }
    const int width = frame->size().width();
    const int height = frame->size().height();
    if (width <= 0 || height <= 0) {
        // Logs once per run of empty frames; the next good frame arms the warning again.
        if (!mEmptyFrameLogged) {
            RTC_LOG(LS_WARNING) << "Win32DesktopCapturer: captured an empty frame of " << width << "x" << height
                                << "; dropped";
            mEmptyFrameLogged = true;
        }
        return;
    }
    mEmptyFrameLogged = false;

    // The cursor is left out when it lies outside the captured area or another window covers that
    // spot.
    if (mCursor && frame->rect().Contains(mCursorPosition) && !mInnerCapturer->IsOccluded(mCursorPosition)) {
        const webrtc::DesktopVector& dpi = frame->dpi();
        // 96 dpi gives 1 and 192 gives 2; unset or unequal values give 1. With factor 2, a cursor
        // at (300, 200) over a frame whose corner is (100, 50) is drawn at (400, 300).
        const int factor = dpi.x() != 0 && dpi.x() == dpi.y() ? dpi.x() / 96 : 1;
        const webrtc::DesktopVector position(
            static_cast<int32_t>((mCursorPosition.x() - frame->top_left().x()) * static_cast<float>(factor)),
            static_cast<int32_t>((mCursorPosition.y() - frame->top_left().y()) * static_cast<float>(factor)));
        frame = std::make_unique<Win32DesktopFrame>(std::move(frame), *mCursor, position);
    }

    if (!mI420Buffer || mI420Buffer->width() != width || mI420Buffer->height() != height) {
        mI420Buffer = webrtc::I420Buffer::Create(width, height);
    }
    // Rows are the frame's stride apart: padded and cropped frames are read as they lie.
    libyuv::ARGBToI420(frame->data(), frame->stride(), mI420Buffer->MutableDataY(), mI420Buffer->StrideY(),
                       mI420Buffer->MutableDataU(), mI420Buffer->StrideU(), mI420Buffer->MutableDataV(),
                       mI420Buffer->StrideV(), width, height);
    // The cursor's pixels go back into the captured frame here.
    frame.reset();

    if (width == kTargetWidth && height == kTargetHeight) {
        deliver(mI420Buffer);
    } else {
        // The larger ratio makes both sides fit and keeps the proportions. 2560x1600 has ratios
        // 1.33 and 1.48 and becomes 1728x1080. A factor below 1 enlarges: 1280x720 becomes
        // 1920x1080.
        const float factor =
            std::max(static_cast<float>(width) / kTargetWidth, static_cast<float>(height) / kTargetHeight);
        const int targetWidth = fittedSide(width, factor);
        const int targetHeight = fittedSide(height, factor);
        if (!mScaledBuffer || mScaledBuffer->width() != targetWidth || mScaledBuffer->height() != targetHeight) {
            mScaledBuffer = webrtc::I420Buffer::Create(targetWidth, targetHeight);
        }
        libyuv::I420Scale(mI420Buffer->DataY(), mI420Buffer->StrideY(), mI420Buffer->DataU(), mI420Buffer->StrideU(),
                          mI420Buffer->DataV(), mI420Buffer->StrideV(), width, height, mScaledBuffer->MutableDataY(),
                          mScaledBuffer->StrideY(), mScaledBuffer->MutableDataU(), mScaledBuffer->StrideU(),
                          mScaledBuffer->MutableDataV(), mScaledBuffer->StrideV(), targetWidth, targetHeight,
                          libyuv::kFilterBox);
        deliver(mScaledBuffer);
    }
    // Reached only after a delivery, so failed and empty captures do not count towards the rate.
    adaptFrameRate();
}

void Win32DesktopCapturer::deliver(const rtc::scoped_refptr<webrtc::I420Buffer>& buffer) {
    webrtc::VideoFrame videoFrame(buffer, webrtc::kVideoRotation_0, rtc::TimeMicros());
    // Video RTP time runs at 90 kHz, so 90 ticks per millisecond. The cast wraps after about 13
    // hours, as 32-bit RTP timestamps do.
    videoFrame.set_timestamp(static_cast<uint32_t>(rtc::TimeMillis() * 90));
    OnFrame(videoFrame, buffer->width(), buffer->height());
}

// Changes the delay at most once per measuring window. 50 frames in 2500 ms are 20 per second, so
// a delay of 30 ms shrinks to 30 * 20 / 30 = 20 ms, but not below the minimum. 90 frames in 2500
// ms are 36 per second and add just 1 ms: it speeds up in proportion and slows down gently.
void Win32DesktopCapturer::adaptFrameRate() {
    ++gCaptureFrameCount;
    const int64_t now = monotonicNs();
    if (now - gCaptureWindowStartNs < kMeasuringWindowNs) {
        return;
    }
    // At least 2001 here, so the division below never meets zero.
    const int64_t elapsedMs = (now - gCaptureWindowStartNs) / 1000000;
    const double rate = static_cast<double>(gCaptureFrameCount) / static_cast<double>(elapsedMs) * 1000;
    if (rate < gLowFrameRate) {
        if (mCaptureDelayMs != gMinCaptureDelayMs) {
            mCaptureDelayMs =
                std::max(static_cast<int32_t>(mCaptureDelayMs * rate / gLowFrameRate), gMinCaptureDelayMs);
        }
    } else if (rate > gHighFrameRate) {
        ++mCaptureDelayMs;
    }
    gCaptureFrameCount = 0;
    gCaptureWindowStartNs = now;
}

void Win32DesktopCapturer::OnMouseCursor(webrtc::MouseCursor* cursor) {
    // Takes ownership and frees the previous shape. Until the first report there is none, and
    // frames go out without a cursor.
    mCursor.reset(cursor);
}

void Win32DesktopCapturer::OnMouseCursorPosition(const webrtc::DesktopVector& position) {
    mCursorPosition = position;
}

// Supplies the candidates for the full-screen detector. Windows that are not visible on the
// current desktop are left out; on failure the list stays untouched.
bool Win32DesktopCapturer::getWindowSourceList(webrtc::DesktopCapturer::SourceList* list) {
    // The sender's own windows are never the full-screen window a captured window stands for.
    webrtc::DesktopCapturer::SourceList windows;
    if (!webrtc::GetWindowList(webrtc::kIgnoreCurrentProcessWindows, &windows, 0)) {
        return false;
    }
    for (const webrtc::DesktopCapturer::Source& window : windows) {
        if (mWindowCaptureHelper.IsWindowVisibleOnCurrentDesktop(reinterpret_cast<HWND>(window.id))) {
            list->push_back(window);
        }
    }
    return true;
}
