#ifndef MODULES_AUDIO_PROCESSING_INCLUDE_AUDIO_PROCESSING_H_
#define MODULES_AUDIO_PROCESSING_INCLUDE_AUDIO_PROCESSING_H_

#include "rtc_base/refcount.h"

namespace webrtc {

// Echo cancellation and the like on recorded audio. The captured sound is sent as it is;
// callers pass null.
class AudioProcessing : public rtc::RefCountInterface {
protected:
    ~AudioProcessing() override {}
};

}  // namespace webrtc

#endif  // MODULES_AUDIO_PROCESSING_INCLUDE_AUDIO_PROCESSING_H_
