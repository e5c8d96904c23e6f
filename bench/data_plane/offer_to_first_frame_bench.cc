// Offer to first decoded frame: the data plane streams the screen of a private 1920 by 1080
// Xvfb to an independent receiver (python3-aiortc) on loopback; each iteration times from the
// moment the offer is ready until the receiver has decoded its first H.264 frame (answer, ICE,
// DTLS, the first captured frame, its key frame and its decoding included).
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "library/data_plane/data_plane.h"
#include "tests/support/capture_test_support.h"
#include "tests/support/receiver_process.h"
#include "tests/support/x11_test_display.h"
#include "win32/backend.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Streams a two-coloured screen to a receiver process, once per iteration, and times from the
// offer to the first decoded frame. The data plane reports its offer, candidates and state changes
// through callbacks, which store them under one mutex and wake the benchmark. The benchmark passes
// the offer and candidates to the receiver, and its answer back to the data plane. Each round
// needs the stored reports cleared before the stream opens, and the stream and receiver reset
// before the next one.
class Reports : public CommonDataPlane::DataPlane::DataPlaneCallback {
public:
    void onDataPlaneIceCandidateUpdate(std::string json) override {
        std::lock_guard<std::mutex> lock(mutex);
        candidates.push_back(json);
        changed.notify_all();
    }
    void onDataPlaneSdpOfferReady(std::string sdp) override {
        std::lock_guard<std::mutex> lock(mutex);
        offer = sdp;
        // Stamped under the same lock as the text, so whoever sees a non-empty offer also sees its
        // time.
        offerAt = Clock::now();
        changed.notify_all();
    }
    void onDataPlaneConnectionStateChange(int state) override {
        std::lock_guard<std::mutex> lock(mutex);
        // Only state 3 sets the time behind the counter offer_to_ice_completed_ms; if it is
        // reported again, the later time replaces the earlier.
        if (state == 3) {
            completedAt = Clock::now();
        }
        changed.notify_all();
    }
    void onDataPlaneDataChannelStateChange(int) override {}
    void onDataPlaneModerationThumbnail(std::vector<ThumbnailBuffer>) override {}
    void onDataPlaneWindowsClosed() override {}

    // Must run before the data plane opens again: an offer left from the last round would end the
    // wait for the new one at once. offerAt can stay, since each new offer overwrites it.
    void reset() {
        std::lock_guard<std::mutex> lock(mutex);
        candidates.clear();
        offer.clear();
        completedAt = Clock::time_point();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> candidates;
    std::string offer;
    Clock::time_point offerAt;
    Clock::time_point completedAt;
};

void silentLog(const char*, ...) {}

// The screen the data plane captures: two coloured halves and the pointer in the middle.
struct Desktop {
    testsupport::XvfbServer server{"1920x1080x24"};
    std::unique_ptr<capturetest::X11Scene> scene;

    // A null scene afterwards tells the caller that the server did not start.
    Desktop() {
        if (!server.running()) {
            return;
        }
        compat::win32::setX11DisplayName(server.displayName());
        scene = std::make_unique<capturetest::X11Scene>(server.displayName());
        scene->fillWindow(0, 0, 960, 1080, 0xC03020, "left");
        scene->fillWindow(960, 0, 960, 1080, 0x2040C0, "right");
        scene->movePointer(960, 540);
    }
    ~Desktop() {
        // Closes the scene while its server still runs, as the server member is destroyed only
        // after this body.
        scene.reset();
        compat::win32::setX11DisplayName("");
    }
};

void BM_OfferToFirstDecodedFrame(benchmark::State& state) {
    setenv("SENDER_ICE_ADDRESSES", "127.0.0.1", 1);
    // Declared first and so destroyed last: the screen outlives the data plane that captures it.
    // Likewise, reports outlives dataPlane.
    Desktop desktop;
    if (!desktop.scene) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    testsupport::ReceiverProcess receiver;
    if (!receiver.start()) {
        state.SkipWithError(receiver.reason().c_str());
        return;
    }
    Reports reports;
    CommonDataPlane::DataPlane dataPlane(&silentLog);
    dataPlane.registercallback(&reports);
    dataPlane.init();
    dataPlane.setupTargetIp("127.0.0.1");
    double iceMsTotal = 0;
    for (auto _ : state) {
        reports.reset();
        dataPlane.open();
        dataPlane.setupStreaming(1, 0);
        dataPlane.start();
        {
            std::unique_lock<std::mutex> lock(reports.mutex);
            // Candidates and state changes wake this wait too, hence the test for an offer; one
            // that came before the wait is also found.
            if (!reports.changed.wait_for(lock, 20s, [&] { return !reports.offer.empty(); })) {
                state.SkipWithError("no offer");
                break;
            }
        }
        receiver.send({{"type", "offer"}, {"sdp", reports.offer}});
        const auto answer = receiver.waitFor("answer", 20s);
        if (!answer) {
            state.SkipWithError("no answer");
            break;
        }
        const std::string sdp = (*answer)["sdp"];
        dataPlane.setup(CommonDataPlane::DataPlane::kSetupSdp, &sdp);
        // Index of the next candidate to forward. The list only grows within a round, so with two
        // sent and a third just arrived, only index 2 goes out.
        size_t sent = 0;
        std::optional<nlohmann::json> frame;
        const auto deadline = Clock::now() + 20s;
        while (!frame && Clock::now() < deadline) {
            {
                std::lock_guard<std::mutex> lock(reports.mutex);
                for (; sent < reports.candidates.size(); ++sent) {
                    nlohmann::json candidate = nlohmann::json::parse(reports.candidates[sent]);
                    candidate["type"] = "candidate";
                    receiver.send(candidate);
                }
            }
            // The short wait lets the loop return to candidates that arrive late, which the
            // connection may need before any frame can be decoded.
            frame = receiver.waitFor("video", 5ms);
        }
        const Clock::time_point decodedAt = Clock::now();
        if (!frame) {
            state.SkipWithError("no decoded frame");
            break;
        }
        {
            std::lock_guard<std::mutex> lock(reports.mutex);
            // Manual time is given in seconds: a frame 350 ms after the offer is set as 0.35.
            // Opening and closing the stream stay outside the figure.
            state.SetIterationTime(std::chrono::duration<double>(decodedAt - reports.offerAt).count());
            iceMsTotal += std::chrono::duration<double, std::milli>(reports.completedAt - reports.offerAt).count();
        }
        dataPlane.stop();  // reports the closed state: no lock may be held here
        dataPlane.close();
        receiver.send({{"type", "reset"}});
        // Waits so that the next offer does not reach a receiver still busy with its reset.
        receiver.waitFor("reset-done", 10s);
    }
    if (state.iterations() > 0) {
        state.counters["offer_to_ice_completed_ms"] = iceMsTotal / static_cast<double>(state.iterations());
    }
    // A break above leaves the stream open, so it is closed here before the callback is removed.
    dataPlane.stop();
    dataPlane.close();
    dataPlane.registercallback(nullptr);
}

BENCHMARK(BM_OfferToFirstDecodedFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
