// What the encoder tests share: captured log lines, a recorder of encoded images, synthetic
// frames and encoder settings.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "api/video/video_frame.h"
#include "api/video_codecs/video_codec.h"
#include "api/video_codecs/video_encoder.h"
#include "rtc_base/logging.h"

namespace encoder_test {

// Every log line of at least info severity while it lives.
class LogCapture : public rtc::LogSink {
public:
    LogCapture();
    ~LogCapture() override;

    void OnLogMessage(const std::string& message) override;
    bool contains(const std::string& text) const;
    // Lines that contain text, in order.
    std::vector<std::string> linesWith(const std::string& text) const;
    // True once count lines contain text, false after the time-out.
    bool waitFor(const std::string& text, size_t count = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    mutable std::mutex mMutex;
    std::condition_variable mLogged;
    std::vector<std::string> mLines;
};

struct RecordedImage {
    std::vector<uint8_t> bytes;
    webrtc::FrameType frameType;
    bool complete;
    uint32_t rtpTimestamp;
    int64_t ntpTimeMs;
    int64_t captureTimeMs;
    uint32_t width;
    uint32_t height;
    // (offset, length) of each fragment.
    std::vector<std::pair<size_t, size_t>> fragments;
    webrtc::VideoCodecType codecType;
    webrtc::H264PacketizationMode packetizationMode;
};

class RecordingImageCallback : public webrtc::EncodedImageCallback {
public:
    Result OnEncodedImage(const webrtc::EncodedImage& image, const webrtc::CodecSpecificInfo* info,
                          const webrtc::RTPFragmentationHeader* fragmentation) override;

    // True once count images have arrived, false after the time-out.
    bool waitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::vector<RecordedImage> images() const;
    size_t count() const;

private:
    mutable std::mutex mMutex;
    std::condition_variable mArrived;
    std::vector<RecordedImage> mImages;
};

// An I420 frame whose picture depends on index: a gradient with a bright square that moves.
webrtc::VideoFrame makeFrame(int width, int height, uint32_t rtpTimestamp, int index = 0);

webrtc::VideoCodec h264Settings(int width, int height, uint32_t maxFramerate = 30);

}  // namespace encoder_test
