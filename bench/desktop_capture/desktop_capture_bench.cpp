// Time of one capture step of the video track's capturer at 1920 by 1080 on a private Xvfb:
// the cursor query, the screen read through shared memory, the cursor drawn in and the
// conversion to I420 (no scaling at this size). Each step is timed on its own; the counters
// give the median and the 99th percentile in milliseconds. Argument 0: a still screen (only
// what changed is copied, which is nothing); 1: the whole screen repainted before every step
// (untimed), so that every pixel is copied. The screen read alone is measured beside it.
#include "library/data_plane/webrtc/desktop_capturer/win32/win32_desktop_capturer.h"

#include "tests/support/capture_test_support.h"
#include "tests/support/x11_test_display.h"

#include "modules/desktop_capture/desktop_capture_options.h"
#include "win32/backend.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

struct Desktop {
    testsupport::XvfbServer server{"1920x1080x24"};
    std::unique_ptr<capturetest::X11Scene> scene;
    unsigned long left = 0;
    unsigned long right = 0;

    Desktop() {
        if (!server.running())
            return;
        compat::win32::setX11DisplayName(server.displayName());
        scene = std::make_unique<capturetest::X11Scene>(server.displayName());
        left = scene->fillWindow(0, 0, 960, 1080, 0xC03020, "left");
        right = scene->fillWindow(960, 0, 960, 1080, 0x2040C0, "right");
        scene->setCursor(32, 0x20E020, 4, 4);
        scene->movePointer(960, 540);
    }
    ~Desktop() {
        scene.reset();
        compat::win32::setX11DisplayName("");
    }
};

Desktop* gDesktop = nullptr;

class CountingSink : public rtc::VideoSinkInterface<webrtc::VideoFrame> {
public:
    void OnFrame(const webrtc::VideoFrame& frame) override { pixels += frame.width() * frame.height(); }
    int64_t pixels = 0;
};

class Timings {
public:
    void add(std::chrono::steady_clock::duration d) {
        mMs.push_back(std::chrono::duration<double, std::milli>(d).count());
    }
    void report(benchmark::State& state) {
        if (mMs.empty())
            return;
        std::sort(mMs.begin(), mMs.end());
        state.counters["median_ms"] = mMs[mMs.size() / 2];
        state.counters["p99_ms"] = mMs[std::min(mMs.size() - 1, mMs.size() * 99 / 100)];
    }

private:
    std::vector<double> mMs;
};

std::unique_ptr<webrtc::DesktopCapturer> firstScreen(const webrtc::DesktopCaptureOptions& options) {
    auto capturer = webrtc::DesktopCapturer::CreateScreenCapturer(options);
    if (!capturer)
        return nullptr;
    webrtc::DesktopCapturer::SourceList screens;
    capturer->GetSourceList(&screens);
    if (!screens.empty())
        capturer->SelectSource(screens.front().id);
    return capturer;
}

void BM_CaptureCursorAndConvert1080p(benchmark::State& state) {
    const webrtc::DesktopCaptureOptions options = webrtc::DesktopCaptureOptions::CreateDefault();
    auto inner = firstScreen(options);
    if (!inner) {
        state.SkipWithError("no X display");
        return;
    }
    int failures = 0;
    Win32DesktopCapturer capturer(
        std::move(inner), options, [&failures] { ++failures; }, 0);
    CountingSink sink;
    capturer.AddOrUpdateSink(&sink, rtc::VideoSinkWants());
    // Started and stopped at once: the steps below are driven here, not by a capture loop.
    capturer.Start(cricket::VideoFormat(1920, 1080, 31250000, cricket::FOURCC_I420));
    capturer.Stop();

    const bool repaint = state.range(0) != 0;
    Timings timings;
    uint32_t shade = 0;
    for (auto _ : state) {
        if (repaint) {
            state.PauseTiming();
            shade = (shade + 0x030201) & 0x7F7F7F;
            gDesktop->scene->repaint(gDesktop->left, 0x804020 + shade);
            gDesktop->scene->repaint(gDesktop->right, 0x204080 + shade);
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        capturer.CaptureFrame();
        timings.add(std::chrono::steady_clock::now() - start);
    }
    if (failures != 0 || sink.pixels == 0) {
        state.SkipWithError("capture failed");
        return;
    }
    timings.report(state);
    state.SetItemsProcessed(state.iterations());
}

class KeepFrame : public webrtc::DesktopCapturer::Callback {
public:
    void OnCaptureResult(webrtc::DesktopCapturer::Result result, std::unique_ptr<webrtc::DesktopFrame> frame) override {
        ok = result == webrtc::DesktopCapturer::Result::SUCCESS && frame;
    }
    bool ok = false;
};

// The screen capturer alone, on a still screen.
void BM_ScreenReadOnly1080p(benchmark::State& state) {
    auto capturer = firstScreen(webrtc::DesktopCaptureOptions::CreateDefault());
    if (!capturer) {
        state.SkipWithError("no X display");
        return;
    }
    KeepFrame callback;
    capturer->Start(&callback);
    Timings timings;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        capturer->CaptureFrame();
        timings.add(std::chrono::steady_clock::now() - start);
    }
    if (!callback.ok) {
        state.SkipWithError("capture failed");
        return;
    }
    timings.report(state);
}

BENCHMARK(BM_CaptureCursorAndConvert1080p)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ScreenReadOnly1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    Desktop desktop;
    if (!desktop.server.running()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    gDesktop = &desktop;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
