// The video capturer behind the sender's video track: captures the screen or one window through
// a desktop capturer, draws the mouse cursor in, converts the picture to I420, scales it to fit
// 1920 by 1080 and hands it to the video source. It paces itself with a delayed message on the
// thread it runs on (WebRTC's worker thread), adapting the delay so that 30 to 33 frames a
// second are passed on, and reports every failed capture through the windows-closed function.
// Everything runs on that one thread.
#pragma once

#include "api/video/i420_buffer.h"
#include "library/data_plane/webrtc/desktop_capturer/win32/win32_mouse_cursor_monitor.h"
#include "media/base/videocapturer.h"
#include "modules/desktop_capture/desktop_capture_options.h"
#include "modules/desktop_capture/desktop_capturer.h"
#include "modules/desktop_capture/full_screen_window_detector.h"
#include "modules/desktop_capture/mouse_cursor.h"
#include "modules/desktop_capture/mouse_cursor_monitor.h"
#include "modules/desktop_capture/win/window_capture_utils.h"
#include "rtc_base/messagehandler.h"
#include "rtc_base/scoped_ref_ptr.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Process-wide values of the frame-rate adaptation, shared by every capturer.
extern const int32_t gLowFrameRate;
extern const int32_t gMinCaptureDelayMs;
extern const int32_t gHighFrameRate;
// Frames passed on in the current measuring window, and when that window began (ns).
extern int32_t gCaptureFrameCount;
extern int64_t gCaptureWindowStartNs;

class Win32DesktopCapturer : public cricket::VideoCapturer,
                             public rtc::MessageHandler,
                             public webrtc::DesktopCapturer,
                             public webrtc::DesktopCapturer::Callback,
                             public webrtc::MouseCursorMonitor::Callback {
public:
    // capturer: the screen or window capturer; sourceId: the window's handle value, or 0 for
    // the first screen; windowsClosed: called on every failed capture.
    Win32DesktopCapturer(std::unique_ptr<webrtc::DesktopCapturer> capturer,
                         const webrtc::DesktopCaptureOptions& options, std::function<void()> windowsClosed,
                         int64_t sourceId);
    ~Win32DesktopCapturer() override;

    // cricket::VideoCapturer
    cricket::CaptureState Start(const cricket::VideoFormat& format) override;
    void Stop() override;
    bool IsRunning() override;
    bool IsScreencast() const override;

    // rtc::MessageHandler: message 0 is the next capture step.
    void OnMessage(rtc::Message* message) override;

    // webrtc::DesktopCapturer
    void Start(webrtc::DesktopCapturer::Callback* callback) override;
    void SetSharedMemoryFactory(std::unique_ptr<webrtc::SharedMemoryFactory> shared_memory_factory) override;
    // One capture step; it posts the next one.
    void CaptureFrame() override;
    void SetExcludedWindow(webrtc::WindowId window) override;
    bool GetSourceList(webrtc::DesktopCapturer::SourceList* sources) override;

    // webrtc::DesktopCapturer::Callback
    void OnCaptureResult(webrtc::DesktopCapturer::Result result, std::unique_ptr<webrtc::DesktopFrame> frame) override;

    // webrtc::MouseCursorMonitor::Callback
    void OnMouseCursor(webrtc::MouseCursor* cursor) override;
    void OnMouseCursorPosition(const webrtc::DesktopVector& position) override;
    using webrtc::MouseCursorMonitor::Callback::OnMouseCursorPosition;

    // The delay between the end of one capture step and the next.
    int32_t captureDelayMs() const { return mCaptureDelayMs; }

protected:
    bool GetPreferredFourccs(std::vector<uint32_t>* fourccs) override;

private:
    bool getWindowSourceList(webrtc::DesktopCapturer::SourceList* list);
    void deliver(const rtc::scoped_refptr<webrtc::I420Buffer>& buffer);
    void adaptFrameRate();

    std::function<void()> mWindowsClosed;
    webrtc::DesktopCapturer::Callback* mCaptureCallback;
    std::unique_ptr<webrtc::DesktopCapturer> mInnerCapturer;
    std::unique_ptr<Win32MouseCursorMonitor> mCursorMonitor;
    std::unique_ptr<webrtc::MouseCursor> mCursor;
    webrtc::DesktopVector mCursorPosition;
    rtc::scoped_refptr<webrtc::I420Buffer> mI420Buffer;
    rtc::scoped_refptr<webrtc::I420Buffer> mScaledBuffer;
    int64_t mSourceId;
    int32_t mCaptureDelayMs = 31;
    webrtc::WindowCaptureHelperWin mWindowCaptureHelper;
    rtc::scoped_refptr<webrtc::FullScreenWindowDetector> mFullScreenWindowDetector;
    // Whether the last frame had no pixels, so that a run of them is logged once.
    bool mEmptyFrameLogged = false;
};
