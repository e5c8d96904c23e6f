/*
 * Defines the kind strings that tell audio tracks from video tracks.
 */
#include "api/mediastreaminterface.h"

namespace webrtc {

const char MediaStreamTrackInterface::kAudioKind[] = "audio";
const char MediaStreamTrackInterface::kVideoKind[] = "video";

}  // namespace webrtc
