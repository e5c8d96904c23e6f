/*
 * Tracks which window shows a captured window's content full screen. The capturer calls
 * UpdateWindowListIfNeeded repeatedly with the same source, which creates a handler and caches a
 * window list; FindFullScreenWindow then asks that handler about the cached list. Until those
 * updates have run for a source, the answer is 0.
 */
#include "modules/desktop_capture/full_screen_window_detector.h"

#include <utility>

#include "modules/desktop_capture/win/screen_capture_utils.h"
#include "rtc_base/refcountedobject.h"
#include "rtc_base/timeutils.h"
#include "win32/window.h"

namespace webrtc {
namespace {

const int64_t kUpdateWaitTimeMs = 100;

HWND toHwnd(DesktopCapturer::SourceId id) {
    return reinterpret_cast<HWND>(id);
}

// The match is exact: on a display of 1920 by 1080, a window of 1920 by 1040 does not count. With
// no displays listed the answer is false.
bool coversDisplay(const RECT& rect) {
    DesktopCapturer::SourceList screens;
    GetScreenList(&screens);
    const DesktopRect window = DesktopRect::MakeLTRB(rect.left, rect.top, rect.right, rect.bottom);
    for (const DesktopCapturer::Source& screen : screens) {
        DesktopRect display;
        if (GetScreenRect(screen.id, &display) && display.equals(window)) {
            return true;
        }
    }
    return false;
}

// Stays 0 when the window no longer exists, which the caller treats as no match.
DWORD processOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

// The topmost window of the list stands for the source when it is another window of the same
// process that covers a whole display.
class SameProcessFullScreenHandler : public FullScreenApplicationHandler {
public:
    explicit SameProcessFullScreenHandler(DesktopCapturer::SourceId sourceId)
        : FullScreenApplicationHandler(sourceId) {}

    DesktopCapturer::SourceId FindFullScreenWindow(const DesktopCapturer::SourceList& window_list,
                                                   int64_t) const override {
        // Only the front entry is examined, so the list must come topmost first. If the source
        // itself is in front, nothing stands for it.
        if (window_list.empty() || window_list.front().id == GetSourceId()) {
            return 0;
        }
        const HWND candidate = toHwnd(window_list.front().id);
        const DWORD process = processOf(toHwnd(GetSourceId()));
        WINDOWINFO info{};
        // GetWindowInfo requires the structure's size to be set before the call.
        info.cbSize = sizeof(info);
        // The test for 0 comes first so that two vanished windows, both with process 0, do not
        // pass as the same process.
        if (process == 0 || processOf(candidate) != process || !GetWindowInfo(candidate, &info)) {
            return 0;
        }
        return coversDisplay(info.rcWindow) ? window_list.front().id : 0;
    }
};

}  // namespace

FullScreenWindowDetector::FullScreenWindowDetector(ApplicationHandlerFactory application_handler_factory)
    : mApplicationHandlerFactory(std::move(application_handler_factory)) {}

FullScreenWindowDetector::~FullScreenWindowDetector() = default;

DesktopCapturer::SourceId FullScreenWindowDetector::FindFullScreenWindow(DesktopCapturer::SourceId original_source_id) {
    // Just after a source change the handler may still belong to the previous source, and its
    // answer must not be used for this one.
    if (!mAppHandler || mAppHandler->GetSourceId() != original_source_id) {
        return 0;
    }
    return mAppHandler->FindFullScreenWindow(mWindowList, mLastUpdateTimeMs);
}

void FullScreenWindowDetector::UpdateWindowListIfNeeded(
    DesktopCapturer::SourceId original_source_id,
    const std::function<bool(DesktopCapturer::SourceList*)>& get_sources) {
    const bool sourceChanged = mPreviousSourceId != original_source_id;
    mPreviousSourceId = original_source_id;
    // A new source costs one call without any window listing; work starts when the same source
    // comes again.
    if (sourceChanged) {
        return;
    }
    createApplicationHandlerIfNeeded(original_source_id);
    if (!mAppHandler) {
        return;
    }
    const int64_t now = rtc::TimeMillis();
    // A time of 0 means no list was taken yet, so the first one is fetched at once. After a list
    // at 1000 ms, a call at 1100 is skipped and one at 1101 refreshes.
    if (mLastUpdateTimeMs != 0 && now - mLastUpdateTimeMs <= kUpdateWaitTimeMs) {
        return;
    }
    DesktopCapturer::SourceList windowList;
    // On failure the old list and its time both stay, so the next call tries again without
    // waiting.
    if (get_sources(&windowList)) {
        mLastUpdateTimeMs = now;
        mWindowList.swap(windowList);
    }
}

void FullScreenWindowDetector::createApplicationHandlerIfNeeded(DesktopCapturer::SourceId source_id) {
    // Because mNoHandlerSourceId starts at 0, source 0 returns here before the factory is ever
    // asked.
    if (mNoHandlerSourceId == source_id) {
        return;
    }
    // Keeps a handler that already fits the source; an empty factory counts as having no handler.
    if (!mAppHandler || mAppHandler->GetSourceId() != source_id) {
        mAppHandler = mApplicationHandlerFactory ? mApplicationHandlerFactory(source_id) : nullptr;
    }
    if (!mAppHandler) {
        mNoHandlerSourceId = source_id;
    }
}

rtc::scoped_refptr<FullScreenWindowDetector> FullScreenWindowDetector::CreateFullScreenWindowDetector() {
    return new rtc::RefCountedObject<FullScreenWindowDetector>(
        [](DesktopCapturer::SourceId sourceId) -> std::unique_ptr<FullScreenApplicationHandler> {
            if (sourceId == 0) {
                return nullptr;
            }
            return std::make_unique<SameProcessFullScreenHandler>(sourceId);
        });
}

}  // namespace webrtc
