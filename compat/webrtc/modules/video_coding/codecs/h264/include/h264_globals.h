#ifndef MODULES_VIDEO_CODING_CODECS_H264_INCLUDE_H264_GLOBALS_H_
#define MODULES_VIDEO_CODING_CODECS_H264_INCLUDE_H264_GLOBALS_H_

namespace webrtc {

// How H.264 is carried in RTP (the SDP "packetization-mode").
enum class H264PacketizationMode {
    NonInterleaved = 0,  // mode 1: STAP-A, FU-A allowed
    SingleNalUnit        // mode 0: one NAL unit per packet
};

}  // namespace webrtc

#endif  // MODULES_VIDEO_CODING_CODECS_H264_INCLUDE_H264_GLOBALS_H_
