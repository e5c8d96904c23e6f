// Encoding of 1920 x 1080 frames through the whole path: WebRTC's Encode, the I420 to NV12
// conversion, the sink writer and its OpenH264 encoder, the media sink's serial work queue, the
// NAL split and the encoded-image callback. Frames per second is the wall-clock rate; "CPU" is
// the CPU time of the whole process per frame.
//
// Arguments: encoder threads (0: the default, one per core), whether the process is pinned to
// one CPU, and the picture (0: a desktop with a moving window, 1: the whole screen scrolling).
#include <dirent.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <mediafoundation/h264_encoder_options.h>

#include "api/video/i420_buffer.h"
#include "library/data_plane/webrtc/encoder/mmf/src/H264Encoder.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kDistinctFrames = 60;
constexpr uint32_t kFrameTicks = 3000;
// Frames written and not yet encoded at most: the encoder drops a frame when three wait.
constexpr uint64_t kInFlight = 2;

class CountingCallback : public webrtc::EncodedImageCallback {
public:
    Result OnEncodedImage(const webrtc::EncodedImage& image, const webrtc::CodecSpecificInfo*,
                          const webrtc::RTPFragmentationHeader*) override {
        mBytes += image._length;
        std::lock_guard<std::mutex> lock(mMutex);
        ++mImages;
        mArrived.notify_all();
        return Result(Result::OK);
    }

    // Waits until at least count images have come; false after ten seconds without one.
    bool waitFor(uint64_t count) {
        std::unique_lock<std::mutex> lock(mMutex);
        return mArrived.wait_for(lock, std::chrono::seconds(10), [&] { return mImages >= count; });
    }
    uint64_t images() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mImages;
    }
    uint64_t bytes() const { return mBytes; }

private:
    std::mutex mMutex;
    std::condition_variable mArrived;
    uint64_t mImages = 0;
    std::atomic<uint64_t> mBytes{0};
};

// Light text-like rows on a plain background, as a document or a slide shows.
void drawDesktop(webrtc::I420Buffer* buffer) {
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = buffer->MutableDataY() + y * buffer->StrideY();
        for (int x = 0; x < kWidth; ++x) {
            const bool ink = (y % 20) < 12 && (x % 9) < 6 && ((y / 20 * 7 + x / 9 * 3) % 5) != 0;
            row[x] = ink ? 30 : 230;
        }
    }
    for (int y = 0; y < kHeight / 2; ++y) {
        std::fill_n(buffer->MutableDataU() + y * buffer->StrideU(), kWidth / 2, 128);
        std::fill_n(buffer->MutableDataV() + y * buffer->StrideV(), kWidth / 2, 128);
    }
}

std::vector<rtc::scoped_refptr<webrtc::I420Buffer>> makeFrames(int picture) {
    rtc::scoped_refptr<webrtc::I420Buffer> desktop = webrtc::I420Buffer::Create(kWidth, kHeight);
    drawDesktop(desktop.get());
    std::vector<rtc::scoped_refptr<webrtc::I420Buffer>> frames;
    for (int i = 0; i < kDistinctFrames; ++i) {
        rtc::scoped_refptr<webrtc::I420Buffer> frame = webrtc::I420Buffer::Create(kWidth, kHeight);
        if (picture == 0) {
            frame = webrtc::I420Buffer::Copy(*desktop);
            // A 640 x 360 window playing a moving gradient, moving across the screen.
            const int left = (i * 16) % (kWidth - 640);
            const int top = (i * 8) % (kHeight - 360);
            for (int y = 0; y < 360; ++y) {
                uint8_t* row = frame->MutableDataY() + (top + y) * frame->StrideY() + left;
                for (int x = 0; x < 640; ++x) {
                    row[x] = static_cast<uint8_t>(x / 3 + y / 2 + i * 5);
                }
            }
        } else {
            // The whole desktop scrolling up by 6 rows a frame.
            for (int y = 0; y < kHeight; ++y) {
                const int source = (y + i * 6) % kHeight;
                std::copy_n(desktop->DataY() + source * desktop->StrideY(), kWidth,
                            frame->MutableDataY() + y * frame->StrideY());
            }
            for (int y = 0; y < kHeight / 2; ++y) {
                std::fill_n(frame->MutableDataU() + y * frame->StrideU(), kWidth / 2, 128);
                std::fill_n(frame->MutableDataV() + y * frame->StrideV(), kWidth / 2, 128);
            }
        }
        frames.push_back(frame);
    }
    return frames;
}

// Sets the CPU mask of every thread of the process; returns the mask the calling thread had.
cpu_set_t pinProcess(const cpu_set_t& mask) {
    cpu_set_t previous;
    sched_getaffinity(0, sizeof(previous), &previous);
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            const int tid = std::atoi(entry->d_name);
            if (tid > 0) {
                sched_setaffinity(tid, sizeof(mask), &mask);
            }
        }
        closedir(tasks);
    }
    return previous;
}

void BM_Encode1080p(benchmark::State& state) {
    const unsigned threads = static_cast<unsigned>(state.range(0));
    const bool pinned = state.range(1) != 0;
    const int picture = static_cast<int>(state.range(2));
    static std::vector<rtc::scoped_refptr<webrtc::I420Buffer>> frames[2];
    if (frames[picture].empty()) {
        frames[picture] = makeFrames(picture);
    }

    cpu_set_t previous;
    if (pinned) {
        // The CPU this thread runs on now: the scheduler found it the least busy.
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        previous = pinProcess(one);
    }
    compat::mediafoundation::setH264EncoderThreads(threads);

    HLZCodec::MMFH264EncoderImpl encoder;
    CountingCallback callback;
    webrtc::VideoCodec settings;
    settings.codecType = webrtc::kVideoCodecH264;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.maxFramerate = 30;
    if (encoder.InitEncode(&settings, 1, 1200) != WEBRTC_VIDEO_CODEC_OK) {
        state.SkipWithError("InitEncode failed");
        return;
    }
    encoder.RegisterEncodeCompleteCallback(&callback);

    const std::vector<webrtc::FrameType> delta{webrtc::kVideoFrameDelta};
    uint64_t written = 0;
    uint32_t rtpTimestamp = 90000;
    for (auto _ : state) {
        if (written >= kInFlight && !callback.waitFor(written - kInFlight + 1)) {
            state.SkipWithError("the encoder stopped delivering");
            break;
        }
        const webrtc::VideoFrame frame(frames[picture][written % kDistinctFrames], rtpTimestamp, rtpTimestamp / 90,
                                       webrtc::kVideoRotation_0);
        encoder.Encode(frame, nullptr, &delta);
        ++written;
        rtpTimestamp += kFrameTicks;
    }
    callback.waitFor(written);
    encoder.Release();

    state.counters["fps"] = benchmark::Counter(static_cast<double>(callback.images()), benchmark::Counter::kIsRate);
    state.counters["kbit_per_frame"] =
        benchmark::Counter(callback.images() ? callback.bytes() * 8.0 / 1000.0 / callback.images() : 0.0);
    state.SetLabel(std::string(threads == 0 ? "default threads" : std::to_string(threads) + " thread") +
                   (pinned ? ", one CPU" : "") + (picture == 0 ? ", moving window" : ", scrolling"));
    compat::mediafoundation::setH264EncoderThreads(0);
    if (pinned) {
        pinProcess(previous);
    }
}

BENCHMARK(BM_Encode1080p)
    ->ArgNames({"threads", "pinned", "picture"})
    ->Args({1, 1, 0})
    ->Args({1, 0, 0})
    ->Args({0, 0, 0})
    ->Args({1, 1, 1})
    ->Args({0, 0, 1})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
