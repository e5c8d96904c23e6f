/*
 * Collects log lines and encoded images that may arrive on other threads, and builds the frames
 * and settings that the encoder tests feed in. Both collectors work alike: the callback appends
 * under a mutex and wakes the waiters, waitFor blocks until enough entries are there, and the
 * readers return copies. The frames are computed from size, timestamp and index alone, so a test
 * can make the same picture again for comparison.
 */
#include "tests/library/data_plane/webrtc/encoder/encoder_test_support.h"

#include <algorithm>

#include "api/video/i420_buffer.h"
#include "modules/include/module_common_types.h"

namespace encoder_test {

// Registers in the body, when the mutex and the list already exist, because a message may come in
// at once.
LogCapture::LogCapture() {
    rtc::LogMessage::AddLogToStream(this, rtc::LS_INFO);
}

// Has to come off the log before the members are destroyed, as the log holds a bare pointer to
// this object.
LogCapture::~LogCapture() {
    rtc::LogMessage::RemoveLogToStream(this);
}

void LogCapture::OnLogMessage(const std::string& message) {
    std::lock_guard<std::mutex> lock(mMutex);
    mLines.push_back(message);
    mLogged.notify_all();
}

bool LogCapture::waitFor(const std::string& text, size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mMutex);
    // Counts over the whole list each time, so lines logged before the call count too. The result
    // is the condition's last value, which makes a match right at the time-out still true.
    return mLogged.wait_for(lock, timeout, [&] {
        return static_cast<size_t>(std::count_if(mLines.begin(), mLines.end(), [&](const std::string& line) {
                   return line.find(text) != std::string::npos;
               })) >= count;
    });
}

bool LogCapture::contains(const std::string& text) const {
    // Takes no lock itself: linesWith locks the mutex, which is not recursive.
    return !linesWith(text).empty();
}

std::vector<std::string> LogCapture::linesWith(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<std::string> found;
    for (const std::string& line : mLines) {
        if (line.find(text) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

webrtc::EncodedImageCallback::Result RecordingImageCallback::OnEncodedImage(
    const webrtc::EncodedImage& image, const webrtc::CodecSpecificInfo* info,
    const webrtc::RTPFragmentationHeader* fragmentation) {
    RecordedImage recorded;
    // The bytes are copied, so the record does not depend on the encoder's buffer after the
    // callback returns.
    recorded.bytes.assign(image._buffer, image._buffer + image._length);
    recorded.frameType = image._frameType;
    recorded.complete = image._completeFrame;
    recorded.rtpTimestamp = image._timeStamp;
    recorded.ntpTimeMs = image.ntp_time_ms_;
    recorded.captureTimeMs = image.capture_time_ms_;
    recorded.width = image._encodedWidth;
    recorded.height = image._encodedHeight;
    // Without codec information the record falls back to an unknown codec and single NAL unit
    // mode.
    recorded.codecType = info ? info->codecType : webrtc::kVideoCodecUnknown;
    recorded.packetizationMode =
        info ? info->codecSpecific.H264.packetization_mode : webrtc::H264PacketizationMode::SingleNalUnit;
    if (fragmentation) {
        for (size_t i = 0; i < fragmentation->Size(); ++i) {
            recorded.fragments.emplace_back(fragmentation->Offset(i), fragmentation->Length(i));
        }
    }
    // Locked only once the record is complete, which keeps the copying outside the lock.
    std::lock_guard<std::mutex> lock(mMutex);
    mImages.push_back(std::move(recorded));
    mArrived.notify_all();
    return Result(Result::OK);
}

bool RecordingImageCallback::waitFor(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mMutex);
    return mArrived.wait_for(lock, timeout, [&] { return mImages.size() >= count; });
}

std::vector<RecordedImage> RecordingImageCallback::images() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mImages;
}

size_t RecordingImageCallback::count() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mImages.size();
}

webrtc::VideoFrame makeFrame(int width, int height, uint32_t rtpTimestamp, int index) {
    rtc::scoped_refptr<webrtc::I420Buffer> buffer = webrtc::I420Buffer::Create(width, height);
    // A quarter of the shorter side, at least 8: a 320x240 frame gets a square of 60.
    const int squareSize = std::max(8, std::min(width, height) / 4);
    // Moves 7 pixels right and 5 down per index and wraps before leaving the frame. The lower
    // bound of 1 avoids a modulo by zero when the square is as wide as the frame.
    const int squareX = (index * 7) % std::max(1, width - squareSize);
    const int squareY = (index * 5) % std::max(1, height - squareSize);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = buffer->MutableDataY() + y * buffer->StrideY();
        for (int x = 0; x < width; ++x) {
            const bool inSquare = x >= squareX && x < squareX + squareSize && y >= squareY && y < squareY + squareSize;
            // The gradient peaks at 32 + 95 + 63 = 190, so the square at 235 stands out
            // everywhere.
            row[x] = inSquare ? 235 : static_cast<uint8_t>(32 + (x * 96) / width + (y * 64) / height);
        }
    }
    // Chroma sizes round up, so a height of 361 has 181 chroma rows.
    for (int y = 0; y < (height + 1) / 2; ++y) {
        uint8_t* u = buffer->MutableDataU() + y * buffer->StrideU();
        uint8_t* v = buffer->MutableDataV() + y * buffer->StrideV();
        for (int x = 0; x < (width + 1) / 2; ++x) {
            u[x] = static_cast<uint8_t>(96 + (x * 64) / width);
            v[x] = static_cast<uint8_t>(160 - (y * 64) / height);
        }
    }
    // 90 ticks of the RTP clock are one millisecond: timestamp 90000 gives 1000 ms.
    webrtc::VideoFrame frame(buffer, rtpTimestamp, rtpTimestamp / 90, webrtc::kVideoRotation_0);
    // The offset keeps the NTP time apart from the capture time, so a mix-up of the two shows.
    frame.set_ntp_time_ms(1000000 + rtpTimestamp / 90);
    return frame;
}

webrtc::VideoCodec h264Settings(int width, int height, uint32_t maxFramerate) {
    webrtc::VideoCodec settings;
    // Must be set before H264() is called below, which checks the type in debug builds.
    settings.codecType = webrtc::kVideoCodecH264;
    settings.width = static_cast<unsigned short>(width);
    settings.height = static_cast<unsigned short>(height);
    settings.maxFramerate = maxFramerate;
    // Bit rates in this structure are in kilobits per second.
    settings.startBitrate = 2000;
    settings.maxBitrate = 20000;
    *settings.H264() = webrtc::VideoEncoder::GetDefaultH264Settings();
    return settings;
}

}  // namespace encoder_test
