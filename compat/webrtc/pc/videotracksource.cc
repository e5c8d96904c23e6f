/*
 * Wraps a video capturer as a track source. Create builds the source and starts capture before
 * handing it out; the destructor undoes this. Starting, stopping and destroying block on the
 * worker thread, while sink calls go straight to the capturer on the caller's thread.
 */
#include "pc/videotracksource.h"

#include "rtc_base/logging.h"
#include "rtc_base/refcountedobject.h"

namespace webrtc {

rtc::scoped_refptr<VideoTrackSourceInterface> VideoCapturerTrackSource::Create(
    rtc::Thread* workerThread, std::unique_ptr<cricket::VideoCapturer> capturer) {
    if (!capturer) {
        return nullptr;
    }
    rtc::scoped_refptr<VideoCapturerTrackSource> source =
        new rtc::RefCountedObject<VideoCapturerTrackSource>(workerThread, std::move(capturer));
    // On failure the only reference is dropped here, so the destructor still destroys the capturer
    // on the worker thread.
    if (!source->start()) {
        return nullptr;
    }
    return source;
}

VideoCapturerTrackSource::VideoCapturerTrackSource(rtc::Thread* workerThread,
                                                   std::unique_ptr<cricket::VideoCapturer> capturer)
    : mWorkerThread(workerThread), mCapturer(std::move(capturer)) {}

VideoCapturerTrackSource::~VideoCapturerTrackSource() {
    // Invoke waits for the lambda, so the members it uses outlive it.
    mWorkerThread->Invoke<void>(RTC_FROM_HERE, [this] {
        if (mCapturer->IsRunning()) {
            mCapturer->Stop();
        }
        mCapturer.reset();
    });
}

bool VideoCapturerTrackSource::start() {
    const bool started = mWorkerThread->Invoke<bool>(RTC_FROM_HERE, [this] {
        // Asks for 1920x1080 I420 at 30 frames a second, an interval of 33333333 ns.
        const cricket::VideoFormat wanted(1920, 1080, cricket::VideoFormat::FpsToInterval(30), cricket::FOURCC_I420);
        return mCapturer->StartCapturing(wanted);
    });
    if (!started) {
        RTC_LOG(LS_ERROR) << "Failed to start the video capturer";
        mState = kEnded;
        return false;
    }
    // Set before Create returns the source, so its users never see kInitializing.
    mState = kLive;
    return true;
}

bool VideoCapturerTrackSource::is_screencast() const {
    return mCapturer->IsScreencast();
}

void VideoCapturerTrackSource::AddOrUpdateSink(rtc::VideoSinkInterface<VideoFrame>* sink,
                                               const rtc::VideoSinkWants& wants) {
    mCapturer->AddOrUpdateSink(sink, wants);
}

void VideoCapturerTrackSource::RemoveSink(rtc::VideoSinkInterface<VideoFrame>* sink) {
    mCapturer->RemoveSink(sink);
}

}  // namespace webrtc
