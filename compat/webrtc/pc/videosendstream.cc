/*
 * Turns raw frames of a video track into timestamped H.264 buffers for a GStreamer appsrc. OnFrame
 * copies a frame into a one-place mailbox and posts encodePending to the encoder thread, which
 * sets the encoder up if needed and encodes; the result returns through OnEncodedImage and is
 * pushed downstream. mFrameMutex guards the mailbox, its posted flag and the list of capture
 * times. The atomic mActive gates all three stages, so work already queued when stop is called
 * falls through without output.
 */
#include "pc/videosendstream.h"

#include <gst/app/gstappsrc.h>
#include <libyuv/planar_functions.h>

#include "api/video/i420_buffer.h"
#include "rtc_base/logging.h"
#include "rtc_base/timeutils.h"

namespace webrtc {
namespace {

// Frames an encoder may hold before it returns their pictures.
const size_t kMaxFramesInEncoder = 16;
// Copies of captured frames at once: the one waiting, the one being encoded, and one that an
// encoder may still hold.
const size_t kCopyPoolSize = 4;

}  // namespace

// The probe is given a bare pointer to this object, so it must be removed before the object goes.
VideoSendStream::VideoSendStream(VideoEncoderFactory* encoderFactory, const SdpVideoFormat& format, GstElement* appsrc,
                                 rtc::scoped_refptr<VideoTrackInterface> track)
    : mEncoderFactory(encoderFactory),
      mFormat(format),
      mAppSrc(GST_ELEMENT(gst_object_ref(appsrc))),
      mTrack(std::move(track)),
      mEncoderThread(rtc::Thread::Create()),
      mCopyPool(false, kCopyPoolSize) {
    mEncoderThread->SetName("EncoderQueue", nullptr);
    mEncoderThread->Start();
    const gstsupport::ObjectPtr<GstPad> pad(gst_element_get_static_pad(mAppSrc.get(), "src"));
    mProbeId = gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, &VideoSendStream::onUpstreamEvent, this,
                                 nullptr);
}

// The encoder thread must still be running here, because stop releases the encoder through a
// blocking call on it. The thread is ended last.
VideoSendStream::~VideoSendStream() {
    stop();
    const gstsupport::ObjectPtr<GstPad> pad(gst_element_get_static_pad(mAppSrc.get(), "src"));
    gst_pad_remove_probe(pad.get(), mProbeId);
    mEncoderThread->Stop();
}

// Runs on the thread that sends the event, so it only sets an atomic flag: the request is met by
// the next frame encoded, not by an extra one. Returning OK lets the event travel on.
GstPadProbeReturn VideoSendStream::onUpstreamEvent(GstPad*, GstPadProbeInfo* info, gpointer self) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (event && gst_event_has_name(event, "GstForceKeyUnit")) {
        RTC_LOG(LS_INFO) << "Key frame requested by the receiver";
        static_cast<VideoSendStream*>(self)->requestKeyFrame();
    }
    return GST_PAD_PROBE_OK;
}

void VideoSendStream::start() {
    // The exchange makes a second start do nothing, so the sink is registered once.
    if (mActive.exchange(true)) {
        return;
    }
    mKeyFrameRequested = true;
    rtc::VideoSinkWants wants;
    wants.rotation_applied = true;
    mTrack->AddOrUpdateSink(this, wants);
}

// The steps run from the source inwards: refuse new work, leave the track, drop the waiting frame,
// then release the encoder on its own thread.
void VideoSendStream::stop() {
    if (!mActive.exchange(false)) {
        return;
    }
    mTrack->RemoveSink(this);
    {
        // This lock has to be released before the Invoke below: an encodePending queued earlier
        // runs first and takes the same mutex, so holding it would deadlock.
        std::lock_guard<std::mutex> lock(mFrameMutex);
        mPendingFrame.reset();
    }
    mEncoderThread->Invoke<void>(RTC_FROM_HERE, [this] {
        if (mEncoder) {
            mEncoder->Release();
            mEncoder.reset();
        }
        // A later start makes a new encoder, which is when a format given to setFormat is picked
        // up.
        mEncoderWidth = 0;
        mEncoderHeight = 0;
    });
}

void VideoSendStream::setFormat(const SdpVideoFormat& format) {
    std::lock_guard<std::mutex> lock(mFormatMutex);
    mFormat = format;
}

// Bits per second. ensureEncoder reads them when it sets an encoder up, so a running encoder keeps
// its rates until the frame size changes or the stream restarts.
void VideoSendStream::setBitrate(int startBps, int maxBps) {
    mStartBps = startBps;
    mMaxBps = maxBps;
}

void VideoSendStream::OnFrame(const VideoFrame& frame) {
    if (!mActive) {
        return;
    }
    // Capturers may draw the next frame into the same buffer while this one is being encoded:
    // the encoder gets a copy of its own, in a buffer of the stream's small pool.
    rtc::scoped_refptr<I420BufferInterface> source = frame.video_frame_buffer()->ToI420();
    rtc::scoped_refptr<I420Buffer> own = mCopyPool.CreateBuffer(source->width(), source->height());
    if (!own) {
        return;  // every pooled copy is still queued or being encoded: this frame is dropped
    }
    libyuv::I420Copy(source->DataY(), source->StrideY(), source->DataU(), source->StrideU(), source->DataV(),
                     source->StrideV(), own->MutableDataY(), own->StrideY(), own->MutableDataU(), own->StrideU(),
                     own->MutableDataV(), own->StrideV(), source->width(), source->height());
    VideoFrame copy(own, frame.timestamp(), frame.render_time_ms(), frame.rotation());
    // The constructor takes milliseconds; this puts the microseconds back. A capture time of
    // 1234567 us would otherwise become 1234000.
    copy.set_timestamp_us(frame.timestamp_us());
    copy.set_ntp_time_ms(frame.ntp_time_ms());
    std::lock_guard<std::mutex> lock(mFrameMutex);
    // Only the newest frame waits: when encoding falls behind, older frames are dropped.
    mPendingFrame = copy;
    // At most one task is queued. If frame 2 arrives before the task for frame 1 has run, it
    // replaces frame 1 and the same task encodes it.
    if (!mEncodePosted) {
        mEncodePosted = true;
        mEncoderThread->PostTask(RTC_FROM_HERE, [this] { encodePending(); });
    }
}

// Encoder thread only. Returns true with an encoder ready for this size. An unchanged size costs
// only a comparison; a new size sets up the same encoder object again, and a missing encoder is
// made from the factory.
bool VideoSendStream::ensureEncoder(int width, int height) {
    if (mEncoder && width == mEncoderWidth && height == mEncoderHeight) {
        return true;
    }
    if (!mEncoder) {
        SdpVideoFormat format("H264");
        {
            // The format is copied out so that the lock isn't held while the factory works.
            std::lock_guard<std::mutex> lock(mFormatMutex);
            format = mFormat;
        }
        mEncoder = mEncoderFactory->CreateVideoEncoder(format);
        if (!mEncoder) {
            if (!mEncoderFailed) {
                RTC_LOG(LS_ERROR) << "No encoder for " << format.ToString();
            }
            mEncoderFailed = true;
            return false;
        }
    } else {
        mEncoder->Release();
    }
    VideoCodec codec;
    codec.codecType = kVideoCodecH264;
    codec.plType = 96;
    codec.width = static_cast<unsigned short>(width);
    codec.height = static_cast<unsigned short>(height);
    // The codec settings are in kilobits per second: the default 10000000 becomes 10000.
    codec.startBitrate = static_cast<unsigned int>(mStartBps / 1000);
    codec.maxBitrate = static_cast<unsigned int>(mMaxBps / 1000);
    codec.targetBitrate = codec.startBitrate;
    codec.minBitrate = 30;
    codec.maxFramerate = 30;
    codec.mode = VideoCodecMode::kScreensharing;
    *codec.H264() = VideoEncoder::GetDefaultH264Settings();
    if (mEncoder->InitEncode(&codec, 4, 1200) != WEBRTC_VIDEO_CODEC_OK) {
        // Tried again with every frame: one line per run of failures, not 30 a second.
        if (!mEncoderFailed) {
            RTC_LOG(LS_ERROR) << "Video encoder refused " << width << "x" << height;
        }
        // With no encoder left, the next frame starts again from the factory.
        mEncoder.reset();
        mEncoderFailed = true;
        return false;
    }
    if (mEncoderFailed) {
        RTC_LOG(LS_INFO) << "Video encoder set up for " << width << "x" << height << " after failures";
    }
    mEncoderFailed = false;
    mEncoder->RegisterEncodeCompleteCallback(this);
    mEncoder->SetRates(codec.startBitrate, codec.maxFramerate);
    mEncoderWidth = width;
    mEncoderHeight = height;
    // encodePending reads this flag after ensureEncoder returns, so the first frame at a new size
    // is already a key frame.
    mKeyFrameRequested = true;
    return true;
}

void VideoSendStream::encodePending() {
    std::optional<VideoFrame> frame;
    {
        std::lock_guard<std::mutex> lock(mFrameMutex);
        frame.swap(mPendingFrame);
        // Cleared under the same lock that takes the frame, so a frame arriving from now on posts
        // a task of its own and can't be left waiting.
        mEncodePosted = false;
    }
    if (!frame || !mActive) {
        return;
    }
    if (!ensureEncoder(frame->width(), frame->height())) {
        return;
    }
    std::vector<FrameType> types{mKeyFrameRequested.exchange(false) ? kVideoFrameKey : kVideoFrameDelta};
    {
        // Recorded before Encode, since the encoder may deliver the picture during that call. The
        // lock ends first because OnEncodedImage takes it too.
        std::lock_guard<std::mutex> lock(mFrameMutex);
        mCaptureTimes.emplace_back(frame->timestamp(), frame->timestamp_us());
        while (mCaptureTimes.size() > kMaxFramesInEncoder) {
            mCaptureTimes.pop_front();
        }
    }
    mEncoder->Encode(*frame, nullptr, &types);
}

// Example: clock at 10 s, base time 4 s and a frame captured 40 ms ago give 6 s - 40 ms = 5.96 s.
// The result stops at 0, as the unsigned subtraction would wrap, and a capture time in the future
// counts as age 0.
GstClockTime VideoSendStream::captureRunningTime(int64_t captureUs) const {
    // The pipeline's running time now, less the frame's age.
    const gstsupport::ObjectPtr<GstClock> clock(gst_element_get_clock(mAppSrc.get()));
    if (!clock) {
        return GST_CLOCK_TIME_NONE;
    }
    const GstClockTime now = gst_clock_get_time(clock.get());
    const GstClockTime base = gst_element_get_base_time(mAppSrc.get());
    if (now < base) {
        return 0;
    }
    const GstClockTime running = now - base;
    const int64_t ageUs = rtc::TimeMicros() - captureUs;
    const GstClockTime age = ageUs > 0 ? static_cast<GstClockTime>(ageUs) * GST_USECOND : 0;
    return age < running ? running - age : 0;
}

EncodedImageCallback::Result VideoSendStream::OnEncodedImage(const EncodedImage& image, const CodecSpecificInfo*,
                                                             const RTPFragmentationHeader*) {
    if (!mActive || image._length == 0) {
        return Result(Result::ERROR_SEND_FAILED);
    }
    // Fallback for a picture whose RTP timestamp is not in the list.
    int64_t captureUs = image.capture_time_ms_ > 0 ? image.capture_time_ms_ * 1000 : rtc::TimeMicros();
    {
        std::lock_guard<std::mutex> lock(mFrameMutex);
        for (auto it = mCaptureTimes.begin(); it != mCaptureTimes.end(); ++it) {
            if (it->first == image._timeStamp) {
                captureUs = it->second;
                // Older entries go too: with 100, 200 and 300 listed, a picture stamped 200 leaves
                // only 300. This clears frames the encoder skipped.
                mCaptureTimes.erase(mCaptureTimes.begin(), it + 1);
                break;
            }
        }
    }
    GstBuffer* buffer = gst_buffer_new_memdup(image._buffer, image._length);
    GST_BUFFER_PTS(buffer) = captureRunningTime(captureUs);
    GST_BUFFER_DTS(buffer) = GST_BUFFER_PTS(buffer);
    if (image._frameType != kVideoFrameKey) {
        GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
    }
    // The push takes ownership of the buffer even when it fails, so it is not unreferenced here.
    const GstFlowReturn flow = gst_app_src_push_buffer(GST_APP_SRC(mAppSrc.get()), buffer);
    return Result(flow == GST_FLOW_OK ? Result::OK : Result::ERROR_SEND_FAILED, image._timeStamp);
}

}  // namespace webrtc
