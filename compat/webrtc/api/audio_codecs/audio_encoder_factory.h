#ifndef API_AUDIO_CODECS_AUDIO_ENCODER_FACTORY_H_
#define API_AUDIO_CODECS_AUDIO_ENCODER_FACTORY_H_

#include <vector>

#include "api/audio_codecs/audio_format.h"
#include "rtc_base/refcount.h"

namespace webrtc {

// The audio formats a peer connection may send. The layer encodes Opus itself, so this
// factory only names what it offers.
class AudioEncoderFactory : public rtc::RefCountInterface {
public:
    virtual std::vector<SdpAudioFormat> GetSupportedEncoders() = 0;
};

}  // namespace webrtc

#endif  // API_AUDIO_CODECS_AUDIO_ENCODER_FACTORY_H_
