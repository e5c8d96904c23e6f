#ifndef API_VIDEO_VIDEO_SOURCE_INTERFACE_H_
#define API_VIDEO_VIDEO_SOURCE_INTERFACE_H_

#include <limits>

#include "api/video/video_sink_interface.h"

namespace rtc {

// What a sink asks of the frames it receives.
struct VideoSinkWants {
    VideoSinkWants();
    VideoSinkWants(const VideoSinkWants&);
    VideoSinkWants& operator=(const VideoSinkWants&);
    ~VideoSinkWants();

    // The sink rotates nothing itself: frames arrive already rotated.
    bool rotation_applied = false;
    // Frames of a disabled track become black frames of the same size.
    bool black_frames = false;
    int max_pixel_count = std::numeric_limits<int>::max();
    int target_pixel_count = -1;
    int max_framerate_fps = std::numeric_limits<int>::max();
};

template <typename VideoFrameT>
class VideoSourceInterface {
public:
    virtual ~VideoSourceInterface() = default;
    // Adds a sink, or updates its wants when it is already added.
    virtual void AddOrUpdateSink(VideoSinkInterface<VideoFrameT>* sink, const VideoSinkWants& wants) = 0;
    // Removes the sink; no frame reaches it once this has returned.
    virtual void RemoveSink(VideoSinkInterface<VideoFrameT>* sink) = 0;
};

}  // namespace rtc

#endif  // API_VIDEO_VIDEO_SOURCE_INTERFACE_H_
