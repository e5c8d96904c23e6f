// The H.264 encoder of every outgoing stream: captured I420 frames go to a Media Foundation
// sink writer as NV12, the writer's encoder writes into the program's own media sink, and each
// encoded sample comes back through IH264EncodingCallback to be cut into NAL units and handed
// to WebRTC.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <wrl/client.h>

#include "api/video_codecs/video_codec.h"
#include "library/data_plane/webrtc/encoder/mmf/src/IH264EncodingCallback.h"
#include "library/data_plane/webrtc/encoder/src/hlz_h264.h"
#include "rtc_base/criticalsection.h"

namespace HLZCodec {

class H264MediaSink;

class MMFH264EncoderImpl : public H264Encoder, public IH264EncodingCallback {
public:
    MMFH264EncoderImpl();
    ~MMFH264EncoderImpl() override;

    // 0, WEBRTC_VIDEO_CODEC_ERR_PARAMETER for settings that are not H.264 or lack a frame rate
    // or size, or the failing Media Foundation result.
    int32_t InitEncode(const webrtc::VideoCodec* codec_settings, int32_t number_of_cores,
                       size_t max_payload_size) override;
    int32_t RegisterEncodeCompleteCallback(webrtc::EncodedImageCallback* callback) override;
    int32_t Release() override;
    // WEBRTC_VIDEO_CODEC_ERROR before a successful InitEncode, else 0: a frame that cannot be
    // encoded (three are already waiting, or Media Foundation failed) is dropped.
    int32_t Encode(const webrtc::VideoFrame& frame, const webrtc::CodecSpecificInfo* codec_specific_info,
                   const std::vector<webrtc::FrameType>* frame_types) override;
    int32_t SetChannelParameters(uint32_t packet_loss, int64_t rtt) override;
    // Only logged: the bit rate stays the one chosen at set-up.
    int32_t SetRates(uint32_t new_bitrate_kbit, uint32_t frame_rate) override;
    ScalingSettings GetScalingSettings() const override;
    const char* ImplementationName() const override;

    // IH264EncodingCallback, on the stream sink's work queue.
    void OnH264Encoded(Microsoft::WRL::ComPtr<IMFSample> sample) override;

private:
    // A frame handed to the sink writer and not yet matched by an encoded sample.
    struct PendingFrameInfo {
        int64_t sampleTimeHns;
        uint32_t rtpTimestamp;
        int64_t ntpTimeMs;
        int64_t renderTimeMs;
        int32_t width;
        int32_t height;
    };

    HRESULT initWriter(const webrtc::VideoCodec* codec_settings);
    Microsoft::WRL::ComPtr<IMFSample> createSampleFromFrame(const webrtc::VideoFrame& frame);
    // An NV12 buffer of that size from the encoder's small pool (a new one when all are busy).
    HRESULT takeNv12Buffer(DWORD size, Microsoft::WRL::ComPtr<IMFMediaBuffer>* buffer);
    static constexpr size_t kNv12PoolSize = 4;

    rtc::CriticalSection lock_;
    rtc::CriticalSection callbackLock_;
    bool inited_ = false;
    Microsoft::WRL::ComPtr<IMFSinkWriter> sinkWriter_;
    Microsoft::WRL::ComPtr<IMFAttributes> sinkWriterCreationAttributes_;
    Microsoft::WRL::ComPtr<H264MediaSink> mediaSink_;
    webrtc::EncodedImageCallback* encodedImageCallback_ = nullptr;
    DWORD streamIndex_ = 0;
    int64_t firstTimestampRtp_ = 0;
    int64_t lastSampleTimeHns_ = 0;
    bool firstFrame_ = true;
    uint32_t frameCount_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t max_frame_rate_ = 30;
    uint32_t target_bps_ = 0;
    rtc::CriticalSection pendingFramesLock_;
    std::deque<PendingFrameInfo> pendingFrames_;
    // Used by the thread that encodes.
    std::vector<Microsoft::WRL::ComPtr<IMFMediaBuffer>> nv12Pool_;
    webrtc::VideoCodec codecSettings_;
    // The RTP timestamp of the previous frame and the running timestamp that continues across
    // its 32-bit wrap.
    uint32_t lastTimestampRtp_ = 0;
    int64_t unwrappedTimestampRtp_ = 0;
};

}  // namespace HLZCodec
