// Local tracks, the audio source and media streams.
#ifndef PC_MEDIATRACKS_H_
#define PC_MEDIATRACKS_H_

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "api/mediastreaminterface.h"
#include "pc/notifier.h"

namespace webrtc {

// A video track: its sinks receive the source's frames, or black frames while it is disabled.
class VideoTrack : public Notifier<VideoTrackInterface> {
public:
    VideoTrack(const std::string& id, rtc::scoped_refptr<VideoTrackSourceInterface> source);

    std::string kind() const override { return kVideoKind; }
    std::string id() const override { return mId; }
    bool enabled() const override { return mEnabled; }
    bool set_enabled(bool enable) override;
    TrackState state() const override { return kLive; }
    VideoTrackSourceInterface* GetSource() const override { return mSource.get(); }

    // Adding a sink that is already there replaces its wants.
    void AddOrUpdateSink(rtc::VideoSinkInterface<VideoFrame>* sink, const rtc::VideoSinkWants& wants) override;
    void RemoveSink(rtc::VideoSinkInterface<VideoFrame>* sink) override;

protected:
    // Protected, so outside code cannot delete a track directly; its reference count ends it.
    ~VideoTrack() override;

private:
    const std::string mId;
    // Must not be null once sinks are added: the sink methods call it without a check, unlike
    // those of AudioTrack.
    const rtc::scoped_refptr<VideoTrackSourceInterface> mSource;
    // Atomic because enabled() reads it without taking mSinksMutex.
    std::atomic<bool> mEnabled{true};
    // Held during calls into the source as well, so the source must not call this track's sink
    // methods from inside them.
    std::mutex mSinksMutex;
    // One entry per sink, with the wants as they were passed in, before black_frames is
    // overridden.
    std::vector<std::pair<rtc::VideoSinkInterface<VideoFrame>*, rtc::VideoSinkWants>> mSinks;
};

// The source of the audio device module's recording.
class LocalAudioSource : public Notifier<AudioSourceInterface> {
public:
    // Constant: the state does not follow the recording.
    SourceState state() const override { return kLive; }
    bool remote() const override { return false; }
};

// An audio track; while disabled, silence is sent in place of its samples.
class AudioTrack : public Notifier<AudioTrackInterface> {
public:
    AudioTrack(const std::string& id, rtc::scoped_refptr<AudioSourceInterface> source);

    std::string kind() const override { return kAudioKind; }
    std::string id() const override { return mId; }
    bool enabled() const override { return mEnabled; }
    bool set_enabled(bool enable) override;
    TrackState state() const override { return kLive; }
    AudioSourceInterface* GetSource() const override { return mSource.get(); }
    void AddSink(AudioTrackSinkInterface* sink) override;
    void RemoveSink(AudioTrackSinkInterface* sink) override;

private:
    const std::string mId;
    // May be null; sinks are then ignored.
    const rtc::scoped_refptr<AudioSourceInterface> mSource;
    std::atomic<bool> mEnabled{true};
};

// Groups audio and video tracks under one id. The getters copy a list under the mutex, so a caller
// can walk its copy while another thread adds or removes tracks, and the references in the copy
// keep those tracks alive.
class MediaStream : public Notifier<MediaStreamInterface> {
public:
    explicit MediaStream(const std::string& id) : mId(id) {}

    std::string id() const override { return mId; }
    AudioTrackVector GetAudioTracks() override;
    VideoTrackVector GetVideoTracks() override;
    bool AddTrack(AudioTrackInterface* track) override;
    bool AddTrack(VideoTrackInterface* track) override;
    bool RemoveTrack(AudioTrackInterface* track) override;
    bool RemoveTrack(VideoTrackInterface* track) override;

private:
    const std::string mId;
    std::mutex mMutex;
    AudioTrackVector mAudioTracks;
    VideoTrackVector mVideoTracks;
};

}  // namespace webrtc

#endif  // PC_MEDIATRACKS_H_
