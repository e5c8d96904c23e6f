// Values shared by the video and audio code: frame types and video codec types.
#ifndef COMMON_TYPES_H_
#define COMMON_TYPES_H_

#include <cstddef>
#include <cstdint>

namespace webrtc {

enum FrameType {
    kEmptyFrame = 0,
    kAudioFrameSpeech = 1,
    kAudioFrameCN = 2,
    kVideoFrameKey = 3,
    kVideoFrameDelta = 4,
};

enum VideoCodecType {
    kVideoCodecUnknown = 0,
    kVideoCodecVP8,
    kVideoCodecVP9,
    kVideoCodecH264,
    kVideoCodecI420,
    kVideoCodecMultiplex,
    kVideoCodecGeneric,
};

// Name of a codec type as SDP writes it ("H264", "VP8", ...).
const char* CodecTypeToPayloadString(VideoCodecType type);
VideoCodecType PayloadStringToCodecType(const char* name);

enum class VideoCodecMode { kRealtimeVideo, kScreensharing };

}  // namespace webrtc

#endif  // COMMON_TYPES_H_
