// Settings handed to a video encoder's InitEncode.
#ifndef API_VIDEO_CODECS_VIDEO_CODEC_H_
#define API_VIDEO_CODECS_VIDEO_CODEC_H_

#include <cstdint>

#include "common_types.h"
#include "media/base/h264_profile_level_id.h"

namespace webrtc {

// Has no initialisers, so whoever creates one must set all three fields, as VideoCodec's
// constructor and GetDefaultH264Settings do.
struct VideoCodecH264 {
    bool frameDroppingOn;
    int keyFrameInterval;
    H264::Profile profile;
};

struct SimulcastStream {
    unsigned short width;
    unsigned short height;
    unsigned char numberOfTemporalLayers;
    unsigned int maxBitrate;     // kbit/s
    unsigned int targetBitrate;  // kbit/s
    unsigned int minBitrate;     // kbit/s
    unsigned int qpMax;
    // False in a new VideoCodec, whose constructor zeroes the streams, while the codec's own
    // active flag starts true.
    bool active;
};

// Capacity of simulcastStream, and so the upper bound for numberOfSimulcastStreams.
const int kMaxSimulcastStreams = 4;

class VideoCodec {
public:
    VideoCodec();

    VideoCodecH264* H264();
    const VideoCodecH264& H264() const;

    VideoCodecType codecType;
    unsigned char plType;

    unsigned short width;
    unsigned short height;

    unsigned int startBitrate;   // kbit/s
    unsigned int maxBitrate;     // kbit/s
    unsigned int minBitrate;     // kbit/s
    unsigned int targetBitrate;  // kbit/s

    uint32_t maxFramerate;

    bool active;

    unsigned int qpMax;
    // Number of simulcastStream entries in use, counted from the first; 0 in a new object.
    unsigned char numberOfSimulcastStreams;
    SimulcastStream simulcastStream[kMaxSimulcastStreams];

    VideoCodecMode mode;
    bool expect_encode_from_texture;

private:
    // Private, so that access goes through H264().
    VideoCodecH264 mH264;
};

}  // namespace webrtc

#endif  // API_VIDEO_CODECS_VIDEO_CODEC_H_
