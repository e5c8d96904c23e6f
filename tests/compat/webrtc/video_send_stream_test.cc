// The video send stream stamps each access unit with its frame's capture time, whatever the
// encoder takes: frames captured 33 ms apart leave 33 ms apart (the payloader makes the RTP
// timestamp from it), even when their encoding takes from 0 to 25 ms.
#include <gtest/gtest.h>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <chrono>
#include <thread>
#include <vector>

#include "api/video/i420_buffer.h"
#include "api/video_codecs/video_encoder_factory.h"
#include "pc/gstsupport.h"
#include "pc/videosendstream.h"
#include "rtc_base/refcountedobject.h"
#include "rtc_base/timeutils.h"

namespace {

using namespace std::chrono_literals;

// A track without a source of its own: the test hands its frames to the sink it was given.
class TestTrack : public webrtc::VideoTrackInterface {
public:
    void RegisterObserver(webrtc::ObserverInterface*) override {}
    void UnregisterObserver(webrtc::ObserverInterface*) override {}
    std::string kind() const override { return kVideoKind; }
    std::string id() const override { return "video"; }
    bool enabled() const override { return true; }
    bool set_enabled(bool) override { return true; }
    TrackState state() const override { return kLive; }
    webrtc::VideoTrackSourceInterface* GetSource() const override { return nullptr; }
    // Holds one borrowed pointer: a later sink replaces the earlier one, and the wants are
    // ignored. RemoveSink clears it whichever sink is passed.
    void AddOrUpdateSink(rtc::VideoSinkInterface<webrtc::VideoFrame>* sink, const rtc::VideoSinkWants&) override {
        this->sink = sink;
    }
    void RemoveSink(rtc::VideoSinkInterface<webrtc::VideoFrame>*) override { sink = nullptr; }

    rtc::VideoSinkInterface<webrtc::VideoFrame>* sink = nullptr;
};

// Takes between 0 and 25 ms for each frame, then returns a few bytes for it.
class SlowEncoder : public webrtc::VideoEncoder {
public:
    int32_t InitEncode(const webrtc::VideoCodec*, int32_t, size_t) override { return WEBRTC_VIDEO_CODEC_OK; }
    int32_t RegisterEncodeCompleteCallback(webrtc::EncodedImageCallback* callback) override {
        // Encode calls this pointer without checking it, so registration has to come before the
        // first frame.
        mCallback = callback;
        return WEBRTC_VIDEO_CODEC_OK;
    }
    int32_t Release() override { return WEBRTC_VIDEO_CODEC_OK; }
    // Works synchronously: the callback runs inside this call, after the sleep. The encoded bytes
    // sit in a local array, so the receiver must be done with them, or have copied them, by the
    // time Encode returns.
    int32_t Encode(const webrtc::VideoFrame& frame, const webrtc::CodecSpecificInfo*,
                   const std::vector<webrtc::FrameType>*) override {
        // For the twelve frames of the test this gives 0, 7, 14, 21, 2, 9, 16, 23, 4, 11, 18 and
        // 25 ms. Neighbours differ by 7 or 19 ms, so a stamp taken after encoding would miss the 1
        // ms tolerance clearly.
        std::this_thread::sleep_for(std::chrono::milliseconds((mFrames++ * 7) % 26));  // the encoder's own time
        uint8_t bytes[] = {0, 0, 0, 1, 0x65, 0x88};
        webrtc::EncodedImage image(bytes, sizeof(bytes), sizeof(bytes));
        // Bytes and frame type are the same for all images, so this timestamp is the one thing
        // that ties an image to its frame.
        image._timeStamp = frame.timestamp();
        image._frameType = webrtc::kVideoFrameKey;
        mCallback->OnEncodedImage(image, nullptr, nullptr);
        return WEBRTC_VIDEO_CODEC_OK;
    }

private:
    webrtc::EncodedImageCallback* mCallback = nullptr;
    // Drives the delay, which makes the sequence of encoding times repeatable for a new encoder.
    int mFrames = 0;
};

class SlowEncoderFactory : public webrtc::VideoEncoderFactory {
public:
    std::vector<webrtc::SdpVideoFormat> GetSupportedFormats() const override {
        return {webrtc::SdpVideoFormat("H264")};
    }
    CodecInfo QueryVideoEncoder(const webrtc::SdpVideoFormat&) const override { return CodecInfo(); }
    std::unique_ptr<webrtc::VideoEncoder> CreateVideoEncoder(const webrtc::SdpVideoFormat&) override {
        return std::make_unique<SlowEncoder>();
    }
};

TEST(VideoSendStreamTest, AccessUnitsCarryTheirFramesCaptureTime) {
    ASSERT_TRUE(webrtc::gstsupport::ensureInitialized());
    // With do-timestamp=false appsrc adds no time of its own, so the PTS read at the far end is
    // the one the stream set. With sync=false appsink hands samples over on arrival instead of
    // holding them until their PTS.
    GstElement* pipeline = gst_parse_launch(
        "appsrc name=src format=time is-live=true do-timestamp=false "
        "caps=video/x-h264,stream-format=byte-stream,alignment=au ! appsink name=sink sync=false",
        nullptr);
    ASSERT_TRUE(pipeline);
    // gst_bin_get_by_name returns a new reference, so both elements need their own unref at the
    // end, besides the pipeline's.
    GstElement* appsrc = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    GstElement* appsink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    ASSERT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);

    SlowEncoderFactory factory;
    rtc::scoped_refptr<TestTrack> track = new rtc::RefCountedObject<TestTrack>();
    std::vector<GstClockTime> stamps;
    {
        // The block destroys the stream before the pipeline is shut down, as the stream works on
        // appsrc.
        webrtc::VideoSendStream stream(&factory, webrtc::SdpVideoFormat("H264"), appsrc, track);
        stream.start();
        // Starting the stream is what attaches its sink to the track. The assertion is fatal
        // because the loop dereferences the pointer.
        ASSERT_TRUE(track->sink);
        rtc::scoped_refptr<webrtc::I420Buffer> picture = webrtc::I420Buffer::Create(64, 48);
        webrtc::I420Buffer::SetBlack(picture.get());
        const int kFrames = 12;
        // These times come from rtc::TimeMicros but are slept on as steady_clock time points, so
        // both clocks must count from the same origin.
        const int64_t firstUs = rtc::TimeMicros();
        for (int i = 0; i < kFrames; ++i) {
            const int64_t captureUs = firstUs + i * 33333;
            std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::microseconds(captureUs)));
            webrtc::VideoFrame frame(picture, webrtc::kVideoRotation_0, captureUs);
            // RTP video time runs at 90 ticks per millisecond. The division comes first and drops
            // the microseconds: 33333 us become 33 ms, or 2970 ticks. Steps are thus 33 or 34 ms,
            // and the cast lets large values wrap to 32 bits.
            frame.set_timestamp(static_cast<uint32_t>(captureUs / 1000 * 90));
            track->sink->OnFrame(frame);
            // One at a time: the stream keeps only the newest frame while one is being encoded.
            GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(appsink), GST_SECOND);
            // The pull gives up with null after one second, far beyond the encoder's longest delay
            // of 25 ms.
            ASSERT_TRUE(sample) << "frame " << i << " was not sent";
            // The buffer belongs to the sample, so its PTS is copied out before the unref.
            stamps.push_back(GST_BUFFER_PTS(gst_sample_get_buffer(sample)));
            gst_sample_unref(sample);
        }
        stream.stop();
    }
    for (size_t i = 1; i < stamps.size(); ++i) {
        // Differences are compared, so the stream's starting offset does not matter. GstClockTime
        // is unsigned nanoseconds: a stamp that went backwards would wrap to a huge step and fail
        // too.
        const double stepMs = static_cast<double>(stamps[i] - stamps[i - 1]) / GST_MSECOND;
        EXPECT_NEAR(stepMs, 33.333, 1.0) << "frame " << i;
    }
    // An element must be back in the NULL state before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(appsrc);
    gst_object_unref(appsink);
    gst_object_unref(pipeline);
}

}  // namespace
