/*
 * Implements local tracks and the streams that group them. A video track remembers its sinks with
 * the wants they came with and forwards both to its source, so that enabling or disabling can send
 * every sink's wants again with another black-frame flag; an audio track passes its sinks straight
 * through. Streams hold references to their tracks in two lists under one mutex. Changes of a
 * track's enabled state reach observers through the Notifier base.
 */
#include "pc/mediatracks.h"

#include <algorithm>

namespace webrtc {

VideoTrack::VideoTrack(const std::string& id, rtc::scoped_refptr<VideoTrackSourceInterface> source)
    : mId(id), mSource(std::move(source)) {}

// Sinks still registered are taken out of the source, which may outlive this track.
VideoTrack::~VideoTrack() {
    std::lock_guard<std::mutex> lock(mSinksMutex);
    for (const auto& entry : mSinks) {
        mSource->RemoveSink(entry.first);
    }
}

bool VideoTrack::set_enabled(bool enable) {
    // exchange returns the former value: setting the same state again ends here, so sinks and
    // observers hear only of real changes.
    if (mEnabled.exchange(enable) == enable) {
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(mSinksMutex);
        for (const auto& entry : mSinks) {
            rtc::VideoSinkWants wants = entry.second;
            wants.black_frames = !enable;
            mSource->AddOrUpdateSink(entry.first, wants);
        }
    }
    // Called after the sinks' lock is released: an observer that adds or removes a sink in its
    // callback would otherwise lock the same mutex twice.
    FireOnChanged();
    return true;
}

void VideoTrack::AddOrUpdateSink(rtc::VideoSinkInterface<VideoFrame>* sink, const rtc::VideoSinkWants& wants) {
    std::lock_guard<std::mutex> lock(mSinksMutex);
    auto it = std::find_if(mSinks.begin(), mSinks.end(), [sink](const auto& entry) { return entry.first == sink; });
    if (it == mSinks.end()) {
        mSinks.emplace_back(sink, wants);
    } else {
        it->second = wants;
    }
    // The list keeps the wants as given, while the source gets a copy whose black_frames follows
    // mEnabled. A sink added to a disabled track thus asks for black frames from the start.
    rtc::VideoSinkWants modified = wants;
    modified.black_frames = !mEnabled;
    mSource->AddOrUpdateSink(sink, modified);
}

void VideoTrack::RemoveSink(rtc::VideoSinkInterface<VideoFrame>* sink) {
    std::lock_guard<std::mutex> lock(mSinksMutex);
    mSinks.erase(
        std::remove_if(mSinks.begin(), mSinks.end(), [sink](const auto& entry) { return entry.first == sink; }),
        mSinks.end());
    mSource->RemoveSink(sink);
}

AudioTrack::AudioTrack(const std::string& id, rtc::scoped_refptr<AudioSourceInterface> source)
    : mId(id), mSource(std::move(source)) {}

bool AudioTrack::set_enabled(bool enable) {
    if (mEnabled.exchange(enable) != enable) {
        FireOnChanged();
    }
    return true;
}

void AudioTrack::AddSink(AudioTrackSinkInterface* sink) {
    if (mSource) {
        mSource->AddSink(sink);
    }
}

void AudioTrack::RemoveSink(AudioTrackSinkInterface* sink) {
    if (mSource) {
        mSource->RemoveSink(sink);
    }
}

AudioTrackVector MediaStream::GetAudioTracks() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mAudioTracks;
}

VideoTrackVector MediaStream::GetVideoTracks() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mVideoTracks;
}

// Compares addresses, not ids: the same track object is refused a second time, while two tracks
// with equal ids both go in.
template <typename Vector, typename Track>
static bool addTo(Vector& tracks, Track* track) {
    for (const auto& t : tracks) {
        if (t.get() == track) {
            return false;
        }
    }
    tracks.emplace_back(track);
    return true;
}

template <typename Vector, typename Track>
static bool removeFrom(Vector& tracks, Track* track) {
    const auto size = tracks.size();
    tracks.erase(std::remove_if(tracks.begin(), tracks.end(), [track](const auto& t) { return t.get() == track; }),
                 tracks.end());
    return tracks.size() != size;
}

bool MediaStream::AddTrack(AudioTrackInterface* track) {
    std::lock_guard<std::mutex> lock(mMutex);
    return addTo(mAudioTracks, track);
}

bool MediaStream::AddTrack(VideoTrackInterface* track) {
    std::lock_guard<std::mutex> lock(mMutex);
    return addTo(mVideoTracks, track);
}

bool MediaStream::RemoveTrack(AudioTrackInterface* track) {
    std::lock_guard<std::mutex> lock(mMutex);
    return removeFrom(mAudioTracks, track);
}

bool MediaStream::RemoveTrack(VideoTrackInterface* track) {
    std::lock_guard<std::mutex> lock(mMutex);
    return removeFrom(mVideoTracks, track);
}

}  // namespace webrtc
