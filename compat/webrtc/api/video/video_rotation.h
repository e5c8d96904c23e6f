#ifndef API_VIDEO_VIDEO_ROTATION_H_
#define API_VIDEO_VIDEO_ROTATION_H_

namespace webrtc {

// Clockwise rotation, in degrees, that a frame needs to be shown upright.
enum VideoRotation { kVideoRotation_0 = 0, kVideoRotation_90 = 90, kVideoRotation_180 = 180, kVideoRotation_270 = 270 };

}  // namespace webrtc

#endif  // API_VIDEO_VIDEO_ROTATION_H_
