// Media tracks and their sources.
#ifndef API_MEDIASTREAMINTERFACE_H_
#define API_MEDIASTREAMINTERFACE_H_

#include <string>
#include <vector>

#include "api/video/video_frame.h"
#include "api/video/video_sink_interface.h"
#include "api/video/video_source_interface.h"
#include "rtc_base/refcount.h"
#include "rtc_base/scoped_ref_ptr.h"

namespace webrtc {

// Told when the observed object changes.
class ObserverInterface {
public:
    virtual void OnChanged() = 0;

protected:
    // Protected, so code that holds only an ObserverInterface pointer cannot delete the observer.
    virtual ~ObserverInterface() {}
};

class NotifierInterface {
public:
    // The raw pointer passes no ownership, and ObserverInterface has no reference count to hold.
    // Whoever registers an observer has to keep it alive until UnregisterObserver is called with
    // the same pointer.
    virtual void RegisterObserver(ObserverInterface* observer) = 0;
    virtual void UnregisterObserver(ObserverInterface* observer) = 0;
    virtual ~NotifierInterface() {}
};

class MediaSourceInterface : public rtc::RefCountInterface, public NotifierInterface {
public:
    enum SourceState { kInitializing, kLive, kEnded, kMuted };
    virtual SourceState state() const = 0;
    virtual bool remote() const = 0;

protected:
    // Protected because lifetime is by reference count: holders release their reference and do not
    // delete.
    ~MediaSourceInterface() override {}
};

class MediaStreamTrackInterface : public rtc::RefCountInterface, public NotifierInterface {
public:
    enum TrackState { kLive, kEnded };

    // kind() returns a std::string, so comparing it with these constants compares characters, not
    // addresses.
    static const char kAudioKind[];
    static const char kVideoKind[];

    virtual std::string kind() const = 0;
    virtual std::string id() const = 0;
    // A disabled video track sends black frames; a disabled audio track sends silence.
    virtual bool enabled() const = 0;
    virtual bool set_enabled(bool enable) = 0;
    virtual TrackState state() const = 0;

protected:
    ~MediaStreamTrackInterface() override {}
};

// Joins two roles: state and change notices come from MediaSourceInterface, while frames go to
// sinks attached through rtc::VideoSourceInterface.
class VideoTrackSourceInterface : public MediaSourceInterface, public rtc::VideoSourceInterface<VideoFrame> {
public:
    virtual bool is_screencast() const = 0;
    virtual bool needs_denoising() const = 0;

protected:
    ~VideoTrackSourceInterface() override {}
};

class VideoTrackInterface : public MediaStreamTrackInterface, public rtc::VideoSourceInterface<VideoFrame> {
public:
    enum class ContentHint { kNone, kFluid, kDetailed };

    // The empty bodies ignore the sink. A track class that does not override both never passes
    // frames to sinks added here.
    void AddOrUpdateSink(rtc::VideoSinkInterface<VideoFrame>*, const rtc::VideoSinkWants&) override {}
    void RemoveSink(rtc::VideoSinkInterface<VideoFrame>*) override {}

    // Returns a raw pointer without adding a reference; a caller that keeps the source should hold
    // it in a scoped_refptr.
    virtual VideoTrackSourceInterface* GetSource() const = 0;
    // The default getter does not reflect set_content_hint, which drops its argument; a class that
    // supports hints must override both.
    virtual ContentHint content_hint() const { return ContentHint::kNone; }
    virtual void set_content_hint(ContentHint) {}

protected:
    ~VideoTrackInterface() override {}
};

// Receives the samples of an audio track.
class AudioTrackSinkInterface {
public:
    // audio_data is untyped, so bits_per_sample gives the sample width. A frame is one sample for
    // each channel: 10 ms at 48000 Hz is 480 frames, which with 2 channels of 16 bits makes 480 *
    // 2 * 2 = 1920 bytes.
    virtual void OnData(const void* audio_data, int bits_per_sample, int sample_rate, size_t number_of_channels,
                        size_t number_of_frames) = 0;

protected:
    virtual ~AudioTrackSinkInterface() {}
};

class AudioSourceInterface : public MediaSourceInterface {
public:
    // Ignores the sink by default, unlike AudioTrackInterface, where a track must implement both
    // calls.
    virtual void AddSink(AudioTrackSinkInterface*) {}
    virtual void RemoveSink(AudioTrackSinkInterface*) {}

protected:
    ~AudioSourceInterface() override {}
};

class AudioTrackInterface : public MediaStreamTrackInterface {
public:
    virtual AudioSourceInterface* GetSource() const = 0;
    virtual void AddSink(AudioTrackSinkInterface* sink) = 0;
    virtual void RemoveSink(AudioTrackSinkInterface* sink) = 0;

protected:
    ~AudioTrackInterface() override {}
};

// Holds references, so the tracks outlive their removal from a stream for as long as the vector
// exists.
typedef std::vector<rtc::scoped_refptr<AudioTrackInterface>> AudioTrackVector;
typedef std::vector<rtc::scoped_refptr<VideoTrackInterface>> VideoTrackVector;

class MediaStreamInterface : public rtc::RefCountInterface, public NotifierInterface {
public:
    virtual std::string id() const = 0;
    virtual AudioTrackVector GetAudioTracks() = 0;
    virtual VideoTrackVector GetVideoTracks() = 0;
    // The overload is picked by the static type, so a plain MediaStreamTrackInterface pointer must
    // first be cast to its audio or video type.
    virtual bool AddTrack(AudioTrackInterface* track) = 0;
    virtual bool AddTrack(VideoTrackInterface* track) = 0;
    virtual bool RemoveTrack(AudioTrackInterface* track) = 0;
    virtual bool RemoveTrack(VideoTrackInterface* track) = 0;

protected:
    ~MediaStreamInterface() override {}
};

}  // namespace webrtc

#endif  // API_MEDIASTREAMINTERFACE_H_
