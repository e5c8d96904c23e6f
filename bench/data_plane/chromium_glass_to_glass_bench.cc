// The whole media path as a presenter sees it, measured at a receiver built on the native WebRTC
// library (headless Chromium), on loopback inside a network namespace of the benchmark's own.
//
// BM_GlassToGlassAtChromium: a painter draws a counter (24 black or white cells of 16 pixels,
// top left) into a full-screen window of a private 1920 by 1080 Xvfb, a new value every 8 ms,
// and records when each value is on the screen; the data plane captures, encodes and sends the
// screen; Chromium reads the counter from every decoded picture and records when it has it.
// Glass to glass is the difference for each value shown (same clock: the wall clock of this
// machine). Counters: p50, p90, p99 in ms over at least kMinFrames frames, the sender's CPU in
// cores (this process, less the painter's thread) and the machine's load average.
//
// BM_OfferToFirstDecodedFrameAtChromium: from the moment the offer is ready until Chromium has
// decoded its first picture (answer, trickled candidates, ICE, DTLS, capture, key frame).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "library/data_plane/data_plane.h"
#include "tests/support/capture_test_support.h"
#include "tests/support/network_namespace.h"
#include "tests/support/receiver_process.h"
#include "tests/support/x11_test_display.h"
#include "win32/backend.h"

// Last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;

const int kCounterBits = 24;
const int kCounterCell = 16;
const size_t kMinFrames = 600;
const auto kPaintInterval = 8ms;

double wallMs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double loadAverage() {
    std::ifstream file("/proc/loadavg");
    double load = 0;
    file >> load;
    return load;
}

class Reports : public CommonDataPlane::DataPlane::DataPlaneCallback {
public:
    void onDataPlaneIceCandidateUpdate(std::string json) override {
        std::lock_guard<std::mutex> lock(mutex);
        candidates.push_back(json);
    }
    void onDataPlaneSdpOfferReady(std::string sdp) override {
        std::lock_guard<std::mutex> lock(mutex);
        offer = sdp;
        offerAtMs = wallMs();
        changed.notify_all();
    }
    void onDataPlaneConnectionStateChange(int) override {}
    void onDataPlaneDataChannelStateChange(int) override {}
    void onDataPlaneModerationThumbnail(std::vector<ThumbnailBuffer>) override {}
    void onDataPlaneWindowsClosed() override {}

    void reset() {
        std::lock_guard<std::mutex> lock(mutex);
        candidates.clear();
        offer.clear();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> candidates;
    std::string offer;
    double offerAtMs = 0;
};

void silentLog(const char*, ...) {}

// Draws the counter into a full-screen window on its own connection and thread.
class CounterPainter {
public:
    explicit CounterPainter(const std::string& display) : mThread([this, display] { run(display); }) {}
    ~CounterPainter() {
        mStop = true;
        mThread.join();
    }
    // The wall-clock time each value was on the screen.
    std::map<uint32_t, double> painted() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mPainted;
    }
    double cpuSeconds() const { return mCpuSeconds.load(); }

private:
    void run(const std::string& displayName) {
        Display* display = XOpenDisplay(displayName.c_str());
        if (!display) {
            return;
        }
        const int screen = DefaultScreen(display);
        const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1920, 1080, 0,
                                                  BlackPixel(display, screen), 0x305070);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        XChangeWindowAttributes(display, window, CWOverrideRedirect, &attributes);
        XMapRaised(display, window);
        GC gc = XCreateGC(display, window, 0, nullptr);
        XSync(display, False);
        uint32_t value = 1;
        auto next = std::chrono::steady_clock::now();
        while (!mStop) {
            for (int bit = 0; bit < kCounterBits; ++bit) {
                XSetForeground(display, gc, (value >> bit) & 1 ? 0xFFFFFF : 0x000000);
                XFillRectangle(display, window, gc, bit * kCounterCell, 0, kCounterCell, kCounterCell);
            }
            // A moving bar below, so that the picture is never still.
            XSetForeground(display, gc, 0x305070);
            XFillRectangle(display, window, gc, 0, 200, 1920, 80);
            XSetForeground(display, gc, 0xE0C040);
            XFillRectangle(display, window, gc, static_cast<int>((value * 12) % 1800), 200, 120, 80);
            XSync(display, False);  // on the screen once the server has drawn it
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mPainted[value] = wallMs();
            }
            ++value;
            mCpuSeconds = ::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            next += kPaintInterval;
            std::this_thread::sleep_until(next);
        }
        XFreeGC(display, gc);
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    std::atomic<bool> mStop{false};
    std::mutex mMutex;
    std::map<uint32_t, double> mPainted;
    std::atomic<double> mCpuSeconds{0};
    std::thread mThread;
};

// One stream of the data plane to Chromium: offer, answer, candidates both ways.
class Stream {
public:
    Stream() {
        setenv("SENDER_ICE_ADDRESSES", "127.0.0.1", 1);
        if (!xvfb.running()) {
            error = "Xvfb did not start";
            return;
        }
        compat::win32::setX11DisplayName(xvfb.displayName());
        if (!receiver.start()) {
            error = receiver.reason();
            return;
        }
        dataPlane.registercallback(&reports);
        dataPlane.init();
        dataPlane.setupTargetIp("127.0.0.1");
    }
    ~Stream() {
        dataPlane.stop();
        dataPlane.close();
        dataPlane.registercallback(nullptr);
        dataPlane.deinit();
        compat::win32::setX11DisplayName("");
    }

    // The page's report of its first decoded picture, or nothing.
    std::optional<nlohmann::json> connect() {
        reports.reset();
        dataPlane.open();
        dataPlane.setupStreaming(1, 0);
        dataPlane.start();
        {
            std::unique_lock<std::mutex> lock(reports.mutex);
            if (!reports.changed.wait_for(lock, 20s, [&] { return !reports.offer.empty(); })) {
                return std::nullopt;
            }
        }
        receiver.send({{"type", "offer"}, {"sdp", reports.offer}});
        const auto answer = receiver.waitFor("answer", 20s);
        if (!answer) {
            return std::nullopt;
        }
        const std::string sdp = (*answer)["sdp"];
        dataPlane.setup(CommonDataPlane::DataPlane::kSetupSdp, &sdp);
        size_t sent = 0;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard<std::mutex> lock(reports.mutex);
                for (; sent < reports.candidates.size(); ++sent) {
                    nlohmann::json candidate = nlohmann::json::parse(reports.candidates[sent]);
                    candidate["type"] = "candidate";
                    receiver.send(candidate);
                }
            }
            while (const auto candidate = receiver.waitFor("candidate", 0ms)) {
                nlohmann::json json = *candidate;
                json.erase("type");
                const std::string text = json.dump();
                dataPlane.setup(CommonDataPlane::DataPlane::kSetupIce, &text);
            }
            if (auto frame = receiver.waitFor("video", 2ms)) {
                return frame;
            }
        }
        return std::nullopt;
    }

    void disconnect() {
        dataPlane.stop();
        dataPlane.close();
        receiver.send({{"type", "reset"}});
        receiver.waitFor("reset-done", 10s);
    }

    testsupport::XvfbServer xvfb{"1920x1080x24"};
    testsupport::ReceiverProcess receiver{{}, testsupport::ReceiverProcess::Kind::kChromium};
    Reports reports;
    CommonDataPlane::DataPlane dataPlane{&silentLog};
    std::string error;
};

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const size_t index =
        std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
    return values[index];
}

void BM_GlassToGlassAtChromium(benchmark::State& state) {
    Stream stream;
    if (!stream.error.empty()) {
        state.SkipWithError(stream.error.c_str());
        return;
    }
    CounterPainter painter(stream.xvfb.displayName());
    for (auto _ : state) {
        if (!stream.connect()) {
            state.SkipWithError("no decoded frame at Chromium");
            return;
        }
        std::this_thread::sleep_for(1s);  // past the first key frame and the receiver's warm-up
        stream.receiver.send({{"type", "counter"}, {"on", true}});
        const double loadBefore = loadAverage();
        const double cpuBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - painter.cpuSeconds();
        const double wallBefore = wallMs();
        std::map<uint32_t, double> shown;
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (shown.size() < kMinFrames && std::chrono::steady_clock::now() < deadline) {
            if (const auto batch = stream.receiver.waitFor("counters", 1s)) {
                for (const auto& item : (*batch)["items"]) {
                    shown.emplace(item[0].get<uint32_t>(), item[1].get<double>());  // first time shown
                }
            }
        }
        const double seconds = (wallMs() - wallBefore) / 1000.0;
        const double cores = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - painter.cpuSeconds() - cpuBefore) / seconds;
        stream.receiver.send({{"type", "counter"}, {"on", false}});
        const std::map<uint32_t, double> painted = painter.painted();
        std::vector<double> latencies;
        for (const auto& [value, at] : shown) {
            const auto it = painted.find(value);
            if (it != painted.end()) {
                latencies.push_back(at - it->second);
            }
        }
        if (latencies.size() < kMinFrames) {
            state.SkipWithError("too few counters read at Chromium");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["frames"] = static_cast<double>(latencies.size());
        state.counters["p50_ms"] = percentile(latencies, 0.50);
        state.counters["p90_ms"] = percentile(latencies, 0.90);
        state.counters["p99_ms"] = percentile(latencies, 0.99);
        state.counters["fps"] = static_cast<double>(latencies.size()) / seconds;
        state.counters["sender_cores"] = cores;
        state.counters["load_before"] = loadBefore;
        state.counters["load_after"] = loadAverage();
        stream.disconnect();
    }
}

void BM_OfferToFirstDecodedFrameAtChromium(benchmark::State& state) {
    Stream stream;
    if (!stream.error.empty()) {
        state.SkipWithError(stream.error.c_str());
        return;
    }
    capturetest::X11Scene scene(stream.xvfb.displayName());
    scene.fillWindow(0, 0, 960, 1080, 0xC03020, "left");
    scene.fillWindow(960, 0, 960, 1080, 0x2040C0, "right");
    for (auto _ : state) {
        const auto frame = stream.connect();
        if (!frame) {
            state.SkipWithError("no decoded frame at Chromium");
            return;
        }
        double offerAtMs = 0;
        {
            std::lock_guard<std::mutex> lock(stream.reports.mutex);
            offerAtMs = stream.reports.offerAtMs;
        }
        state.SetIterationTime(((*frame)["at"].get<double>() - offerAtMs) / 1000.0);
        stream.disconnect();
    }
    state.counters["load"] = loadAverage();
}

BENCHMARK(BM_GlassToGlassAtChromium)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OfferToFirstDecodedFrameAtChromium)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Loopback of a network namespace of its own: Chromium gathers no other address.
    const std::string error = testsupport::enterPrivateNetworkNamespace(false);
    if (!error.empty()) {
        std::cerr << "note: no network namespace of its own (" << error << ")\n";
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
