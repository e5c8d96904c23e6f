// Hands each frame to every registered sink (black frames to the sinks that ask for them).
#ifndef MEDIA_BASE_VIDEOBROADCASTER_H_
#define MEDIA_BASE_VIDEOBROADCASTER_H_

#include <mutex>
#include <utility>
#include <vector>

#include "api/video/i420_buffer.h"
#include "api/video/video_frame.h"
#include "api/video/video_sink_interface.h"
#include "api/video/video_source_interface.h"

namespace rtc {

class VideoBroadcaster : public VideoSourceInterface<webrtc::VideoFrame>,
                         public VideoSinkInterface<webrtc::VideoFrame> {
public:
    VideoBroadcaster();
    ~VideoBroadcaster() override;

    void AddOrUpdateSink(VideoSinkInterface<webrtc::VideoFrame>* sink, const VideoSinkWants& wants) override;
    void RemoveSink(VideoSinkInterface<webrtc::VideoFrame>* sink) override;

    // True when any sink wants the frames (that is, is not asking for black frames only).
    bool frame_wanted() const;
    // The strictest wants over all sinks.
    VideoSinkWants wants() const;

    void OnFrame(const webrtc::VideoFrame& frame) override;
    void OnDiscardedFrame() override;

private:
    void updateWants();
    const rtc::scoped_refptr<webrtc::VideoFrameBuffer>& blackFrameBuffer(int width, int height);

    mutable std::mutex mMutex;
    std::vector<std::pair<VideoSinkInterface<webrtc::VideoFrame>*, VideoSinkWants>> mSinks;
    VideoSinkWants mCurrentWants;
    rtc::scoped_refptr<webrtc::VideoFrameBuffer> mBlackFrameBuffer;
};

}  // namespace rtc

#endif  // MEDIA_BASE_VIDEOBROADCASTER_H_
