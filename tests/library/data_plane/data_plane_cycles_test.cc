// Streams that follow one another in one process, as a presenter's day goes: open, stream the
// screen and its sound to an independent receiver (python3-aiortc), stop and close, twenty
// times over. What the first cycle leaves (descriptors, threads, memory) must not grow after.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "coreaudio/backend.h"
#include "library/data_plane/data_plane.h"
#include "tests/library/data_plane/recording_callback.h"
#include "tests/library/data_plane/test_log.h"
#include "tests/library/data_plane/webrtc/audio_device/pulse_server.h"
#include "tests/library/data_plane/webrtc/audio_device/tone_player.h"
#include "tests/support/capture_test_support.h"
#include "tests/support/receiver_process.h"
#include "win32/backend.h"

namespace {

using namespace std::chrono_literals;

// Repeats a complete screen and sound stream in one process and compares what the process holds
// after the first cycle with what it holds after the last. The figures come from /proc/self, so
// they cover all libraries in the process. Each cycle opens, negotiates, streams, stops, closes
// and resets the receiver before it measures, so that the samples are taken at the same idle
// point.
struct Usage {
    int descriptors = 0;
    int threads = 0;
    long residentKiB = 0;
};

int entries(const char* directory) {
    DIR* dir = opendir(directory);
    if (!dir) {
        // A directory that cannot be opened gives -1, which no real count can be.
        return -1;
    }
    int count = 0;
    while (const dirent* entry = readdir(dir)) {
        // Adds 1 for each name without a leading dot, which leaves out "." and "..".
        count += entry->d_name[0] != '.';
    }
    closedir(dir);
    return count;
}

Usage usage() {
    Usage result;
    // The descriptor that opendir holds while counting is included in every sample, so it cancels
    // out in the comparison.
    result.descriptors = entries("/proc/self/fd");
    result.threads = entries("/proc/self/task");
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // Skips the six characters of "VmRSS:"; atol passes over the blanks and stops at the
            // unit, so "VmRSS:   51200 kB" gives 51200.
            result.residentKiB = std::atol(line.c_str() + 6);
        }
    }
    return result;
}

TEST(DataPlaneCyclesTest, TwentyStreamsLeaveNothingBehind) {
    setenv("SENDER_ICE_ADDRESSES", "127.0.0.1", 1);
    testsupport::XvfbServer xvfb("1024x768x24");
    audio_test::PulseServer pulse(48000, 2);
    ASSERT_TRUE(xvfb.running()) << "Xvfb did not start";
    ASSERT_TRUE(pulse.running()) << pulse.error();
    // The private display and sound server must be named before the data plane opens, or it would
    // look for the machine's own.
    compat::win32::setX11DisplayName(xvfb.displayName());
    compat::coreaudio::setPulseServer(pulse.address());
    testsupport::ReceiverProcess receiver;
    if (!receiver.start()) {
        GTEST_SKIP() << receiver.reason();
    }
    audio_test::TonePlayer tone(pulse.address(), 1000.0, 48000);
    RecordingCallback callback;
    CommonDataPlane::DataPlane dataPlane(&testlog::logLine);
    dataPlane.registercallback(&callback);
    dataPlane.init();
    dataPlane.setupTargetIp("127.0.0.1");

    const int kCycles = 20;
    Usage first;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        // Without this, offers.front() would be the first cycle's offer and the state waits would
        // be met by old entries.
        callback.clear();
        ASSERT_TRUE(dataPlane.open());
        dataPlane.setupStreaming(1, 0);
        ASSERT_TRUE(dataPlane.start());
        ASSERT_TRUE(callback.waitUntil([&] { return !callback.offers.empty(); }));
        receiver.send({{"type", "offer"}, {"sdp", callback.offers.front()}});
        const auto answer = receiver.waitFor("answer", 20s);
        ASSERT_TRUE(answer);
        const std::string sdp = (*answer)["sdp"];
        ASSERT_TRUE(dataPlane.setup(CommonDataPlane::DataPlane::kSetupSdp, &sdp));
        // Lives outside the predicate, which runs repeatedly, so that each candidate is sent once,
        // however late it arrives.
        size_t sent = 0;
        ASSERT_TRUE(callback.waitUntil([&] {
            for (; sent < callback.candidates.size(); ++sent) {
                nlohmann::json candidate = nlohmann::json::parse(callback.candidates[sent]);
                candidate["type"] = "candidate";
                receiver.send(candidate);
            }
            return callback.reachedState(3);
        })) << "ICE did not complete";
        // A second of picture and sound at the receiver.
        ASSERT_TRUE(receiver.waitFor("video", 20s, [](const nlohmann::json& m) { return m["frames"] >= 30; }));
        ASSERT_TRUE(receiver.waitFor("audio", 20s));
        EXPECT_TRUE(dataPlane.stop());
        EXPECT_TRUE(dataPlane.close());
        receiver.send({{"type", "reset"}});
        // Waiting for the confirmation keeps the old connection from overlapping the next offer.
        ASSERT_TRUE(receiver.waitFor("reset-done", 10s));
        const Usage now = usage();
        std::cout << "cycle " << cycle << ": " << now.descriptors << " descriptors, " << now.threads << " threads, "
                  << now.residentKiB / 1024 << " MiB" << std::endl;
        if (cycle == 0) {
            // The baseline is taken after a full cycle, because what is set up once on first use
            // may stay.
            first = now;
        }
    }
    // Nineteen cycles lie between the two samples: one descriptor lost in each would show as 19,
    // and 10 MiB in each as 190 MiB against the limit of 24.
    const Usage last = usage();
    EXPECT_LE(last.descriptors, first.descriptors) << "descriptors left behind";
    EXPECT_LE(last.threads, first.threads) << "threads left behind";
#if !defined(__SANITIZE_ADDRESS__)
    // Allocators keep some of what was freed: a few MiB, not 10 MiB a cycle. (AddressSanitizer
    // holds freed memory back on purpose.)
    EXPECT_LT(last.residentKiB - first.residentKiB, 24 * 1024) << "memory left behind";
#endif

    // The callback is detached before deinit, and the server names are reset while both servers
    // still run, since these are destroyed only at the end of the test.
    dataPlane.registercallback(nullptr);
    dataPlane.deinit();
    compat::coreaudio::setPulseServer("");
    compat::win32::setX11DisplayName("");
}

}  // namespace
