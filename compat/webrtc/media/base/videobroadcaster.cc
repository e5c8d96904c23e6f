/*
 * Keeps a list of sinks with their wants and passes each incoming frame to them in turn, on the
 * caller's thread. Every change to the list recomputes the combined wants, so wants() only copies
 * a ready result. One non-recursive mutex guards this state and is held during the sink calls: a
 * sink must not add, remove or query sinks from inside its callback, and a slow sink holds up the
 * others as well as RemoveSink.
 */
#include "media/base/videobroadcaster.h"

#include <algorithm>

namespace rtc {

VideoBroadcaster::VideoBroadcaster() = default;
VideoBroadcaster::~VideoBroadcaster() = default;

void VideoBroadcaster::AddOrUpdateSink(VideoSinkInterface<webrtc::VideoFrame>* sink, const VideoSinkWants& wants) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = std::find_if(mSinks.begin(), mSinks.end(), [sink](const auto& entry) { return entry.first == sink; });
    if (it == mSinks.end()) {
        mSinks.emplace_back(sink, wants);
    } else {
        it->second = wants;
    }
    updateWants();
}

void VideoBroadcaster::RemoveSink(VideoSinkInterface<webrtc::VideoFrame>* sink) {
    std::lock_guard<std::mutex> lock(mMutex);
    mSinks.erase(
        std::remove_if(mSinks.begin(), mSinks.end(), [sink](const auto& entry) { return entry.first == sink; }),
        mSinks.end());
    updateWants();
}

bool VideoBroadcaster::frame_wanted() const {
    std::lock_guard<std::mutex> lock(mMutex);
    // Without sinks this is false.
    return std::any_of(mSinks.begin(), mSinks.end(), [](const auto& entry) { return !entry.second.black_frames; });
}

VideoSinkWants VideoBroadcaster::wants() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mCurrentWants;
}

// The caller must hold mMutex. Starting afresh, instead of adjusting the old result, lets the
// limits loosen again when a strict sink leaves.
void VideoBroadcaster::updateWants() {
    VideoSinkWants wants;
    wants.rotation_applied = false;
    for (const auto& entry : mSinks) {
        wants.rotation_applied = wants.rotation_applied || entry.second.rotation_applied;
        wants.max_pixel_count = std::min(wants.max_pixel_count, entry.second.max_pixel_count);
        wants.max_framerate_fps = std::min(wants.max_framerate_fps, entry.second.max_framerate_fps);
        // A negative target means no wish and must not win as the smallest number; among the
        // others the lowest is kept.
        if (entry.second.target_pixel_count >= 0 &&
            (wants.target_pixel_count < 0 || entry.second.target_pixel_count < wants.target_pixel_count)) {
            wants.target_pixel_count = entry.second.target_pixel_count;
        }
    }
    mCurrentWants = wants;
}

void VideoBroadcaster::OnFrame(const webrtc::VideoFrame& frame) {
    // Sinks are called under the lock, so that no frame reaches a sink after RemoveSink returned.
    std::lock_guard<std::mutex> lock(mMutex);
    for (const auto& entry : mSinks) {
        if (entry.second.rotation_applied && frame.rotation() != webrtc::kVideoRotation_0) {
            continue;  // such a sink only takes frames that are upright already
        }
        if (entry.second.black_frames) {
            webrtc::VideoFrame black(blackFrameBuffer(frame.width(), frame.height()), frame.timestamp(),
                                     frame.render_time_ms(), frame.rotation());
            // The constructor was given milliseconds, so the exact microsecond time is set
            // afterwards.
            black.set_timestamp_us(frame.timestamp_us());
            entry.first->OnFrame(black);
        } else {
            entry.first->OnFrame(frame);
        }
    }
}

void VideoBroadcaster::OnDiscardedFrame() {
    std::lock_guard<std::mutex> lock(mMutex);
    for (const auto& entry : mSinks) {
        entry.first->OnDiscardedFrame();
    }
}

// Called with mMutex held, which also keeps the returned reference valid. One buffer is cached,
// and a new size replaces it; black frames still in use keep the old buffer alive through their
// own reference.
const rtc::scoped_refptr<webrtc::VideoFrameBuffer>& VideoBroadcaster::blackFrameBuffer(int width, int height) {
    if (!mBlackFrameBuffer || mBlackFrameBuffer->width() != width || mBlackFrameBuffer->height() != height) {
        rtc::scoped_refptr<webrtc::I420Buffer> buffer = webrtc::I420Buffer::Create(width, height);
        webrtc::I420Buffer::SetBlack(buffer.get());
        mBlackFrameBuffer = buffer;
    }
    return mBlackFrameBuffer;
}

}  // namespace rtc
