// Plays a sine tone into a PulseAudio server's default sink, in 10 ms chunks on a thread of its
// own, from construction until destruction.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace audio_test {

class TonePlayer {
public:
    // server: "unix:<socket>"; the tone is played in stereo, 16-bit, at the rate given.
    TonePlayer(const std::string& server, double frequency, int rate);
    ~TonePlayer();
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;

private:
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

}  // namespace audio_test
