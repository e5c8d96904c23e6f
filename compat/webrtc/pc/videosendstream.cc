#include "pc/videosendstream.h"

#include <gst/app/gstappsrc.h>

#include "api/video/i420_buffer.h"
#include "rtc_base/logging.h"

namespace webrtc {

VideoSendStream::VideoSendStream(VideoEncoderFactory* encoderFactory, const SdpVideoFormat& format,
                                 GstElement* appsrc, rtc::scoped_refptr<VideoTrackInterface> track)
    : mEncoderFactory(encoderFactory),
      mFormat(format),
      mAppSrc(GST_ELEMENT(gst_object_ref(appsrc))),
      mTrack(std::move(track)),
      mEncoderThread(rtc::Thread::Create())
{
    mEncoderThread->SetName("EncoderQueue", nullptr);
    mEncoderThread->Start();
    GstPad* pad = gst_element_get_static_pad(mAppSrc, "src");
    mProbeId = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, &VideoSendStream::onUpstreamEvent, this,
                                 nullptr);
    gst_object_unref(pad);
}

VideoSendStream::~VideoSendStream()
{
    stop();
    GstPad* pad = gst_element_get_static_pad(mAppSrc, "src");
    gst_pad_remove_probe(pad, mProbeId);
    gst_object_unref(pad);
    mEncoderThread->Stop();
    gst_object_unref(mAppSrc);
}

GstPadProbeReturn VideoSendStream::onUpstreamEvent(GstPad*, GstPadProbeInfo* info, gpointer self)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (event && gst_event_has_name(event, "GstForceKeyUnit")) {
        RTC_LOG(LS_INFO) << "Key frame requested by the receiver";
        static_cast<VideoSendStream*>(self)->requestKeyFrame();
    }
    return GST_PAD_PROBE_OK;
}

void VideoSendStream::start()
{
    if (mActive.exchange(true)) {
        return;
    }
    mKeyFrameRequested = true;
    rtc::VideoSinkWants wants;
    wants.rotation_applied = true;
    mTrack->AddOrUpdateSink(this, wants);
}

void VideoSendStream::stop()
{
    if (!mActive.exchange(false)) {
        return;
    }
    mTrack->RemoveSink(this);
    {
        std::lock_guard<std::mutex> lock(mFrameMutex);
        mPendingFrame.reset();
    }
    mEncoderThread->Invoke<void>(RTC_FROM_HERE, [this] {
        if (mEncoder) {
            mEncoder->Release();
            mEncoder.reset();
        }
        mEncoderWidth = 0;
        mEncoderHeight = 0;
    });
}

void VideoSendStream::setBitrate(int startBps, int maxBps)
{
    mStartBps = startBps;
    mMaxBps = maxBps;
}

void VideoSendStream::OnFrame(const VideoFrame& frame)
{
    if (!mActive) {
        return;
    }
    // Capturers may draw the next frame into the same buffer while this one is being encoded:
    // the encoder gets a copy of its own.
    rtc::scoped_refptr<VideoFrameBuffer> source = frame.video_frame_buffer();
    VideoFrame copy(I420Buffer::Copy(*source->ToI420()), frame.timestamp(), frame.render_time_ms(), frame.rotation());
    copy.set_timestamp_us(frame.timestamp_us());
    copy.set_ntp_time_ms(frame.ntp_time_ms());
    std::lock_guard<std::mutex> lock(mFrameMutex);
    // Only the newest frame waits: when encoding falls behind, older frames are dropped.
    mPendingFrame = copy;
    if (!mEncodePosted) {
        mEncodePosted = true;
        mEncoderThread->PostTask(RTC_FROM_HERE, [this] { encodePending(); });
    }
}

bool VideoSendStream::ensureEncoder(int width, int height)
{
    if (mEncoder && width == mEncoderWidth && height == mEncoderHeight) {
        return true;
    }
    if (!mEncoder) {
        mEncoder = mEncoderFactory->CreateVideoEncoder(mFormat);
        if (!mEncoder) {
            if (!mEncoderFailed) {
                RTC_LOG(LS_ERROR) << "No encoder for " << mFormat.ToString();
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
    codec.startBitrate = static_cast<unsigned int>(mStartBps / 1000);
    codec.maxBitrate = static_cast<unsigned int>(mMaxBps / 1000);
    codec.targetBitrate = codec.startBitrate;
    codec.minBitrate = 30;
    codec.maxFramerate = 30;
    codec.mode = VideoCodecMode::kScreensharing;
    *codec.H264() = VideoEncoder::GetDefaultH264Settings();
    if (mEncoder->InitEncode(&codec, 4, 1200) != WEBRTC_VIDEO_CODEC_OK) {
        RTC_LOG(LS_ERROR) << "Video encoder refused " << width << "x" << height;
        mEncoder.reset();
        mEncoderFailed = true;
        return false;
    }
    mEncoder->RegisterEncodeCompleteCallback(this);
    mEncoder->SetRates(codec.startBitrate, codec.maxFramerate);
    mEncoderWidth = width;
    mEncoderHeight = height;
    mKeyFrameRequested = true;
    return true;
}

void VideoSendStream::encodePending()
{
    std::optional<VideoFrame> frame;
    {
        std::lock_guard<std::mutex> lock(mFrameMutex);
        frame.swap(mPendingFrame);
        mEncodePosted = false;
    }
    if (!frame || !mActive) {
        return;
    }
    if (!ensureEncoder(frame->width(), frame->height())) {
        return;
    }
    std::vector<FrameType> types{mKeyFrameRequested.exchange(false) ? kVideoFrameKey : kVideoFrameDelta};
    mEncoder->Encode(*frame, nullptr, &types);
}

EncodedImageCallback::Result VideoSendStream::OnEncodedImage(const EncodedImage& image, const CodecSpecificInfo*,
                                                             const RTPFragmentationHeader*)
{
    if (!mActive || image._length == 0) {
        return Result(Result::ERROR_SEND_FAILED);
    }
    GstBuffer* buffer = gst_buffer_new_memdup(image._buffer, image._length);
    if (image._frameType != kVideoFrameKey) {
        GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
    }
    const GstFlowReturn flow = gst_app_src_push_buffer(GST_APP_SRC(mAppSrc), buffer);
    return Result(flow == GST_FLOW_OK ? Result::OK : Result::ERROR_SEND_FAILED, image._timeStamp);
}

}  // namespace webrtc
