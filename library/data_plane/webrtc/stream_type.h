// The capture types that a stream is set up with, as the session layer passes them.
#ifndef LIBRARY_DATA_PLANE_WEBRTC_STREAM_TYPE_H_
#define LIBRARY_DATA_PLANE_WEBRTC_STREAM_TYPE_H_

namespace DataPlaneWebrtc {
namespace StreamType {

constexpr int kNone = 0;
// The whole screen, with sound.
constexpr int kScreen = 1;
// One window, with sound.
constexpr int kWindow = 2;
// The moderator's connection: no media, only the data channel for the thumbnails.
constexpr int kThumbnails = 6;

}  // namespace StreamType
}  // namespace DataPlaneWebrtc

#endif  // LIBRARY_DATA_PLANE_WEBRTC_STREAM_TYPE_H_
