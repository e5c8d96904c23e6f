// webrtc::VideoEncoder: the interface every video encoder offers, and the callback that
// receives its output.
#ifndef API_VIDEO_CODECS_VIDEO_ENCODER_H_
#define API_VIDEO_CODECS_VIDEO_ENCODER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "api/video/encoded_image.h"
#include "api/video/video_bitrate_allocation.h"
#include "api/video/video_frame.h"
#include "api/video_codecs/video_codec.h"
#include "common_types.h"
#include "modules/include/module_common_types.h"
#include "modules/video_coding/include/video_codec_interface.h"
#include "modules/video_coding/include/video_error_codes.h"

namespace webrtc {

class EncodedImageCallback {
public:
    virtual ~EncodedImageCallback() {}

    struct Result {
        enum Error {
            OK,
            ERROR_SEND_FAILED,  // the image could not be sent
        };

        explicit Result(Error error) : error(error) {}
        Result(Error error, uint32_t frame_id) : error(error), frame_id(frame_id) {}

        Error error;
        uint32_t frame_id = 0;
        bool drop_next_frame = false;
    };

    enum class DropReason : uint8_t { kDroppedByMediaOptimizations, kDroppedByEncoder };

    // One encoded frame; the bytes belong to the encoder and are only read during the call.
    virtual Result OnEncodedImage(const EncodedImage& encoded_image, const CodecSpecificInfo* codec_specific_info,
                                  const RTPFragmentationHeader* fragmentation) = 0;

    virtual void OnDroppedFrame(DropReason) {}
};

class VideoEncoder {
public:
    struct QpThresholds {
        QpThresholds(int l, int h) : low(l), high(h) {}
        QpThresholds() : low(-1), high(-1) {}
        int low;
        int high;
    };

    // Quantiser limits for the quality scaler; no thresholds means scaling off.
    struct ScalingSettings {
    private:
        struct KOff {};

    public:
        static constexpr KOff kOff = {};

        ScalingSettings(int low, int high);
        ScalingSettings(int low, int high, int min_pixels);
        ScalingSettings(const ScalingSettings&);
        ScalingSettings(KOff);
        ~ScalingSettings();

        std::optional<QpThresholds> thresholds;
        // Below this pixel count the quality scaler does not scale down further.
        int min_pixels_per_frame = 320 * 180;

    private:
        ScalingSettings();
    };

    static VideoCodecH264 GetDefaultH264Settings();

    virtual ~VideoEncoder() {}

    // Prepares the encoder: 0 (WEBRTC_VIDEO_CODEC_OK) or an error code.
    virtual int32_t InitEncode(const VideoCodec* codec_settings, int32_t number_of_cores, size_t max_payload_size) = 0;
    // Where encoded frames go (not owned).
    virtual int32_t RegisterEncodeCompleteCallback(EncodedImageCallback* callback) = 0;
    // Frees what InitEncode set up.
    virtual int32_t Release() = 0;
    // Encodes one frame; frame_types may ask for a key frame (kVideoFrameKey).
    virtual int32_t Encode(const VideoFrame& frame, const CodecSpecificInfo* codec_specific_info,
                           const std::vector<FrameType>* frame_types) = 0;
    // Packet loss (0-255) and round-trip time in ms.
    virtual int32_t SetChannelParameters(uint32_t packet_loss, int64_t rtt);
    // New target bit rate in kbit/s and frame rate.
    virtual int32_t SetRates(uint32_t bitrate, uint32_t framerate);
    // Passes the allocation's sum in kbit/s and the frame rate to SetRates.
    virtual int32_t SetRateAllocation(const VideoBitrateAllocation& allocation, uint32_t framerate);
    virtual ScalingSettings GetScalingSettings() const;
    virtual bool SupportsNativeHandle() const;
    virtual const char* ImplementationName() const;
};

}  // namespace webrtc

#endif  // API_VIDEO_CODECS_VIDEO_ENCODER_H_
