// A private PulseAudio server for one test: its own runtime folder and socket, a null sink that
// is the default sink, stopped (and its folder removed) at the end. Runs as root too.
#pragma once

#include <sys/types.h>

#include <string>

namespace audio_test {

class PulseServer {
public:
    // sinkRate and sinkChannels: the null sink's format.
    PulseServer(int sinkRate, int sinkChannels);
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // False when the server did not come up (the reason is in error()).
    bool running() const { return mRunning; }
    const std::string& error() const { return mError; }
    // "unix:<socket>", for libpulse clients.
    std::string address() const { return "unix:" + mSocket; }
    const char* sinkName() const { return "sender_test_sink"; }

private:
    std::string mFolder;
    std::string mSocket;
    pid_t mPid = -1;
    bool mRunning = false;
    std::string mError;
};

}  // namespace audio_test
