// Video formats of capturers: size, frame interval and FOURCC.
#ifndef MEDIA_BASE_VIDEOCOMMON_H_
#define MEDIA_BASE_VIDEOCOMMON_H_

#include <cstdint>
#include <string>

#include "rtc_base/timeutils.h"

namespace cricket {

// The first character goes into the lowest byte, the order GetFourccName reads back: I420 becomes
// 0x30323449. The casts come before the shifts, since shifting a plain char by 24 could overflow
// int.
#define CRICKET_FOURCC(a, b, c, d)                                                                     \
    ((static_cast<uint32_t>(a)) | (static_cast<uint32_t>(b) << 8) | (static_cast<uint32_t>(c) << 16) | \
     (static_cast<uint32_t>(d) << 24))
#define FOURCC(a, b, c, d) CRICKET_FOURCC(a, b, c, d)

enum FourCC {
    FOURCC_I420 = FOURCC('I', '4', '2', '0'),
    FOURCC_I422 = FOURCC('I', '4', '2', '2'),
    FOURCC_I444 = FOURCC('I', '4', '4', '4'),
    FOURCC_NV21 = FOURCC('N', 'V', '2', '1'),
    FOURCC_NV12 = FOURCC('N', 'V', '1', '2'),
    FOURCC_YUY2 = FOURCC('Y', 'U', 'Y', '2'),
    FOURCC_UYVY = FOURCC('U', 'Y', 'V', 'Y'),
    FOURCC_ARGB = FOURCC('A', 'R', 'G', 'B'),
    FOURCC_BGRA = FOURCC('B', 'G', 'R', 'A'),
    FOURCC_ABGR = FOURCC('A', 'B', 'G', 'R'),
    FOURCC_RGBA = FOURCC('R', 'G', 'B', 'A'),
    FOURCC_24BG = FOURCC('2', '4', 'B', 'G'),
    FOURCC_MJPG = FOURCC('M', 'J', 'P', 'G'),
    FOURCC_H264 = FOURCC('H', '2', '6', '4'),
    // Matches no real code. As the requested format it makes VideoCapturer::GetBestCaptureFormat
    // ignore the preferred FOURCCs.
    FOURCC_ANY = 0xFFFFFFFF,
};

// The FOURCC as four characters ("I420").
std::string GetFourccName(uint32_t fourcc);

// Has no constructors, so constant tables of formats can be brace-initialized.
struct VideoFormatPod {
    int width;
    int height;
    int64_t interval;  // nanoseconds between frames
    uint32_t fourcc;
};

struct VideoFormat : VideoFormatPod {
    // Comes to 100000 ns.
    static const int64_t kMinimumInterval = rtc::kNumNanosecsPerSec / 10000;  // 10000 fps

    VideoFormat() { Construct(0, 0, 0, 0); }
    VideoFormat(int w, int h, int64_t interval_ns, uint32_t cc) { Construct(w, h, interval_ns, cc); }
    explicit VideoFormat(const VideoFormatPod& format) {
        Construct(format.width, format.height, format.interval, format.fourcc);
    }

    void Construct(int w, int h, int64_t interval_ns, uint32_t cc) {
        width = w;
        height = h;
        interval = interval_ns;
        fourcc = cc;
    }

    // The division rounds down: 30 fps gives 33333333 ns. A rate of 0 yields the shortest interval
    // instead of dividing by zero, so converting it back gives 10000, not 0.
    static int64_t FpsToInterval(int fps) { return fps ? rtc::kNumNanosecsPerSec / fps : kMinimumInterval; }
    // Also rounds down: 33333333 ns gives 30, but 33333334 ns gives 29. Use IntervalToFpsFloat
    // where that matters.
    static int IntervalToFps(int64_t interval) {
        return interval ? static_cast<int>(rtc::kNumNanosecsPerSec / interval) : 0;
    }
    static float IntervalToFpsFloat(int64_t interval) {
        return interval ? static_cast<float>(rtc::kNumNanosecsPerSec) / static_cast<float>(interval) : 0.f;
    }

    // Intervals must agree to the nanosecond, so formats whose rates round to the same fps can
    // still differ.
    bool operator==(const VideoFormat& format) const {
        return width == format.width && height == format.height && interval == format.interval &&
               fourcc == format.fourcc;
    }
    bool operator!=(const VideoFormat& format) const { return !(*this == format); }

    bool IsSize0x0() const { return 0 == width && 0 == height; }
    bool IsPixelRateLess(const VideoFormat& format) const { return FramePeriodPixels() < format.FramePeriodPixels(); }
    // Despite the name this is pixels per second: 1280x720 at 33333333 ns gives 27648000. The
    // width is widened before multiplying so the product is formed in 64 bits, and dividing last
    // keeps the precision. An interval of 0 gives 0, which ranks below any format with a positive
    // rate.
    int64_t FramePeriodPixels() const {
        return interval ? static_cast<int64_t>(width) * height * rtc::kNumNanosecsPerSec / interval : 0;
    }

    std::string ToString() const;
};

}  // namespace cricket

#endif  // MEDIA_BASE_VIDEOCOMMON_H_
