// Carries one video track: frames from the track are encoded on the stream's own encoder
// thread by an encoder from the video encoder factory, and the H.264 access units go into the
// pipeline's appsrc. A key-frame request from the receiver (RTCP PLI, seen as a force-key-unit
// event at the appsrc) makes the next frame a key frame. Each access unit is stamped with its
// frame's capture time (as running time of the pipeline), which the payloader turns into the
// RTP timestamp.
#ifndef PC_VIDEOSENDSTREAM_H_
#define PC_VIDEOSENDSTREAM_H_

#include <gst/gst.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "api/mediastreaminterface.h"
#include "api/video_codecs/video_encoder_factory.h"
#include "common_video/include/i420_buffer_pool.h"
#include "pc/gstsupport.h"
#include "rtc_base/thread.h"

namespace webrtc {

class VideoSendStream : public rtc::VideoSinkInterface<VideoFrame>, public EncodedImageCallback {
public:
    // Takes a reference on the appsrc; the factory must outlive the stream.
    VideoSendStream(VideoEncoderFactory* encoderFactory, const SdpVideoFormat& format, GstElement* appsrc,
                    rtc::scoped_refptr<VideoTrackInterface> track);
    ~VideoSendStream() override;
    VideoSendStream(const VideoSendStream&) = delete;
    VideoSendStream& operator=(const VideoSendStream&) = delete;

    // Frames are encoded only between start and stop; start asks for a key frame first.
    void start();
    void stop();
    void setBitrate(int startBps, int maxBps);
    // The format that the next encoder is made for (before start; any thread).
    void setFormat(const SdpVideoFormat& format);
    GstElement* appsrc() const { return mAppSrc.get(); }
    void requestKeyFrame() { mKeyFrameRequested = true; }

    void OnFrame(const VideoFrame& frame) override;
    Result OnEncodedImage(const EncodedImage& image, const CodecSpecificInfo* info,
                          const RTPFragmentationHeader* fragmentation) override;

private:
    void encodePending();
    bool ensureEncoder(int width, int height);
    static GstPadProbeReturn onUpstreamEvent(GstPad* pad, GstPadProbeInfo* info, gpointer self);

    GstClockTime captureRunningTime(int64_t captureUs) const;

    VideoEncoderFactory* const mEncoderFactory;
    std::mutex mFormatMutex;
    SdpVideoFormat mFormat;
    const gstsupport::ObjectPtr<GstElement> mAppSrc;
    const rtc::scoped_refptr<VideoTrackInterface> mTrack;
    gulong mProbeId = 0;
    std::unique_ptr<rtc::Thread> mEncoderThread;
    I420BufferPool mCopyPool;  // on the thread that delivers frames

    std::atomic<bool> mActive{false};
    std::atomic<bool> mKeyFrameRequested{true};
    std::atomic<int> mStartBps{10000000};
    std::atomic<int> mMaxBps{20000000};

    std::mutex mFrameMutex;
    std::optional<VideoFrame> mPendingFrame;
    bool mEncodePosted = false;

    // Encoder thread only.
    std::unique_ptr<VideoEncoder> mEncoder;
    int mEncoderWidth = 0;
    int mEncoderHeight = 0;
    bool mEncoderFailed = false;  // the last attempt to set an encoder up failed (logged once)
    // The capture time (microseconds, rtc::TimeMicros) of frames being encoded, by RTP timestamp.
    std::deque<std::pair<uint32_t, int64_t>> mCaptureTimes;
};

}  // namespace webrtc

#endif  // PC_VIDEOSENDSTREAM_H_
