/*
 * Synthesizes a sine wave on a background thread and writes it to PulseAudio until told to stop.
 * The constructor starts the thread, which ends early when the connection or a write fails. The
 * destructor raises the stop flag and then joins, so it waits for the chunk in hand.
 */
#include "tests/library/data_plane/webrtc/audio_device/tone_player.h"

#include <pulse/simple.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace audio_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

TonePlayer::TonePlayer(const std::string& server, double frequency, int rate) {
    mThread = std::thread([this, server, frequency, rate] {
        const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<uint32_t>(rate), 2};
        int error = 0;
        pa_simple* stream =
            pa_simple_new(server.c_str(), "tone", PA_STREAM_PLAYBACK, nullptr, "tone", &spec, nullptr, nullptr, &error);
        if (!stream) {
            return;
        }
        std::vector<int16_t> chunk(static_cast<size_t>(rate / 100) * 2);
        // Runs on across chunks so that the phase does not jump between them; at a rate of 48000 a
        // chunk is 480 frames, 960 samples.
        uint64_t frame = 0;
        while (!mStop.load()) {
            for (size_t f = 0; f < chunk.size() / 2; ++f, ++frame) {
                const auto value = static_cast<int16_t>(12000 * std::sin(2 * kPi * frequency * frame / rate));
                chunk[2 * f] = value;
                chunk[2 * f + 1] = value;
            }
            if (pa_simple_write(stream, chunk.data(), chunk.size() * 2, &error) < 0) {
                break;
            }
        }
        pa_simple_free(stream);
    });
}

TonePlayer::~TonePlayer() {
    mStop.store(true);
    mThread.join();
}

}  // namespace audio_test
