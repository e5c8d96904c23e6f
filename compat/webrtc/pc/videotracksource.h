// The video source over a cricket::VideoCapturer: owns the capturer, starts it on the worker
// thread when made and stops and destroys it there when the last reference goes.
#ifndef PC_VIDEOTRACKSOURCE_H_
#define PC_VIDEOTRACKSOURCE_H_

#include <memory>

#include "api/mediastreaminterface.h"
#include "media/base/videocapturer.h"
#include "pc/notifier.h"
#include "rtc_base/scoped_ref_ptr.h"
#include "rtc_base/thread.h"

namespace webrtc {

class VideoCapturerTrackSource : public Notifier<VideoTrackSourceInterface> {
public:
    // Null when the capturer cannot be started.
    static rtc::scoped_refptr<VideoTrackSourceInterface> Create(rtc::Thread* workerThread,
                                                                std::unique_ptr<cricket::VideoCapturer> capturer);

    SourceState state() const override { return mState; }
    bool remote() const override { return false; }
    bool is_screencast() const override;
    bool needs_denoising() const override { return false; }
    void AddOrUpdateSink(rtc::VideoSinkInterface<VideoFrame>* sink, const rtc::VideoSinkWants& wants) override;
    void RemoveSink(rtc::VideoSinkInterface<VideoFrame>* sink) override;

protected:
    VideoCapturerTrackSource(rtc::Thread* workerThread, std::unique_ptr<cricket::VideoCapturer> capturer);
    ~VideoCapturerTrackSource() override;

private:
    bool start();

    rtc::Thread* const mWorkerThread;
    std::unique_ptr<cricket::VideoCapturer> mCapturer;
    SourceState mState = kInitializing;
};

}  // namespace webrtc

#endif  // PC_VIDEOTRACKSOURCE_H_
