// cricket::VideoCapturer: the base of every frame producer that feeds a video source.
// A subclass lists its formats, is started and stopped by the video source, and hands each
// frame to OnFrame, from where it reaches the sinks.
#ifndef MEDIA_BASE_VIDEOCAPTURER_H_
#define MEDIA_BASE_VIDEOCAPTURER_H_

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/video/video_frame.h"
#include "api/video/video_source_interface.h"
#include "media/base/videobroadcaster.h"
#include "media/base/videocommon.h"
#include "rtc_base/third_party/sigslot/sigslot.h"

namespace cricket {

enum CaptureState {
    CS_STOPPED,   // stopped (the initial state)
    CS_STARTING,  // being started
    CS_RUNNING,   // delivering frames
    CS_FAILED,    // stopped by a failure
};

class VideoCapturer : public sigslot::has_slots<>, public rtc::VideoSourceInterface<webrtc::VideoFrame> {
public:
    VideoCapturer();
    ~VideoCapturer() override;

    // The supported format closest to desired (size first, then frame rate), among the formats
    // whose FOURCC is preferred; false when there is none.
    virtual bool GetBestCaptureFormat(const VideoFormat& desired, VideoFormat* best_format);

    // Starts delivering frames in the given format.
    virtual CaptureState Start(const VideoFormat& capture_format) = 0;
    // Start with the closest supported format; used by the video source.
    bool StartCapturing(const VideoFormat& capture_format);
    const VideoFormat* GetCaptureFormat() const { return mCaptureFormat.get(); }

    virtual void Stop() = 0;
    virtual bool IsRunning() = 0;
    CaptureState capture_state() const { return mCaptureState; }

    // Whether frames are rotated before they reach the sinks.
    virtual bool apply_rotation() { return mApplyRotation; }
    virtual bool IsScreencast() const = 0;

    const std::string& GetId() const { return mId; }
    const std::vector<VideoFormat>* GetSupportedFormats() const { return &mSupportedFormats; }
    // The size of the last frame passed to OnFrame.
    bool GetInputSize(int* width, int* height);

    void AddOrUpdateSink(rtc::VideoSinkInterface<webrtc::VideoFrame>* sink, const rtc::VideoSinkWants& wants) override;
    void RemoveSink(rtc::VideoSinkInterface<webrtc::VideoFrame>* sink) override;

    // Told of every change of the capture state.
    sigslot::signal2<VideoCapturer*, CaptureState> SignalStateChange;

protected:
    virtual void OnSinkWantsChanged(const rtc::VideoSinkWants& wants);

    // Hands a captured frame to the sinks; orig_width and orig_height are the size captured.
    void OnFrame(const webrtc::VideoFrame& frame, int orig_width, int orig_height);

    void SetCaptureState(CaptureState state);
    virtual bool GetPreferredFourccs(std::vector<uint32_t>* fourccs) = 0;
    void SetId(const std::string& id) { mId = id; }
    void SetSupportedFormats(const std::vector<VideoFormat>& formats);
    void SetCaptureFormat(const VideoFormat* format);

    rtc::VideoBroadcaster mBroadcaster;

private:
    std::string mId;
    std::vector<VideoFormat> mSupportedFormats;
    std::unique_ptr<VideoFormat> mCaptureFormat;
    CaptureState mCaptureState = CS_STOPPED;
    // Written by the sink side (signaling thread), read by the capture thread for every frame.
    std::atomic<bool> mApplyRotation{false};
    std::mutex mInputSizeMutex;
    int mInputWidth = 0;
    int mInputHeight = 0;
};

}  // namespace cricket

#endif  // MEDIA_BASE_VIDEOCAPTURER_H_
