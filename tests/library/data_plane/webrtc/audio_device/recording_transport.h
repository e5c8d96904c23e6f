// An audio transport that keeps every recorded block, and what tests ask of it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "modules/audio_device/include/audio_device_defines.h"

namespace audio_test {

struct Block {
    size_t frames = 0;
    size_t channels = 0;
    uint32_t rate = 0;
    uint32_t delayMs = 0;
    bool keyPressed = false;
    std::vector<int16_t> samples;
};

class RecordingTransport : public webrtc::AudioTransport {
public:
    int32_t RecordedDataIsAvailable(const void* audioSamples, const size_t nSamples, const size_t,
                                    const size_t nChannels, const uint32_t samplesPerSec, const uint32_t totalDelayMS,
                                    const int32_t, const uint32_t, const bool keyPressed,
                                    uint32_t& newMicLevel) override {
        std::unique_lock<std::mutex> lock(mMutex);
        waitWhileBlocking(lock);
        Block block;
        block.frames = nSamples;
        block.channels = nChannels;
        block.rate = samplesPerSec;
        block.delayMs = totalDelayMS;
        block.keyPressed = keyPressed;
        const auto* samples = static_cast<const int16_t*>(audioSamples);
        block.samples.assign(samples, samples + nSamples * nChannels);
        mBlocks.push_back(std::move(block));
        newMicLevel = 0;
        mChanged.notify_all();
        return 0;
    }

    int32_t NeedMorePlayData(const size_t nSamples, const size_t nBytesPerSample, const size_t, const uint32_t,
                             void* audioSamples, size_t& nSamplesOut, int64_t*, int64_t*) override {
        std::unique_lock<std::mutex> lock(mMutex);
        waitWhileBlocking(lock);
        auto* out = static_cast<int16_t*>(audioSamples);
        for (size_t i = 0; i < nSamples * nBytesPerSample / 2; ++i) {
            out[i] = 1000;
        }
        nSamplesOut = nSamples;
        ++mPlayRequests;
        mChanged.notify_all();
        return 0;
    }

    void PullRenderData(int, int, size_t, size_t, void*, int64_t*, int64_t*) override {}

    // Waits up to the time-out for at least count blocks; answers how many there are.
    size_t waitForBlocks(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait_for(lock, timeout, [&] { return mBlocks.size() >= count; });
        return mBlocks.size();
    }

    size_t waitForPlayRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait_for(lock, timeout, [&] { return mPlayRequests >= count; });
        return mPlayRequests;
    }

    std::vector<Block> blocks() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mBlocks;
    }

    // While blocking, a delivery or a request for playout waits inside the transport (as a
    // stalled voice engine would).
    void setBlocking(bool blocking) {
        std::lock_guard<std::mutex> lock(mMutex);
        mBlocking = blocking;
        mBlocked.notify_all();
    }

    // Waits up to the time-out for a call to be held inside the transport.
    bool waitForHeldCall(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, timeout, [this] { return mHeld > 0; });
    }

private:
    void waitWhileBlocking(std::unique_lock<std::mutex>& lock) {
        if (!mBlocking) {
            return;
        }
        ++mHeld;
        mChanged.notify_all();
        mBlocked.wait(lock, [this] { return !mBlocking; });
        --mHeld;
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::condition_variable mBlocked;
    std::vector<Block> mBlocks;
    size_t mPlayRequests = 0;
    bool mBlocking = false;
    int mHeld = 0;  // calls inside the transport while it blocks
};

}  // namespace audio_test
