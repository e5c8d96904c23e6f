#ifndef API_AUDIO_AUDIO_MIXER_H_
#define API_AUDIO_AUDIO_MIXER_H_

#include "rtc_base/refcount.h"

namespace webrtc {

// Mixes received audio for playout. This system receives no audio; callers pass null.
class AudioMixer : public rtc::RefCountInterface {
protected:
    ~AudioMixer() override {}
};

}  // namespace webrtc

#endif  // API_AUDIO_AUDIO_MIXER_H_
