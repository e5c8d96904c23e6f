#ifndef API_AUDIO_CODECS_AUDIO_DECODER_FACTORY_H_
#define API_AUDIO_CODECS_AUDIO_DECODER_FACTORY_H_

#include <vector>

#include "api/audio_codecs/audio_format.h"
#include "rtc_base/refcount.h"

namespace webrtc {

// The audio formats a peer connection may receive. This system only sends.
class AudioDecoderFactory : public rtc::RefCountInterface {
public:
    virtual std::vector<SdpAudioFormat> GetSupportedDecoders() = 0;
};

}  // namespace webrtc

#endif  // API_AUDIO_CODECS_AUDIO_DECODER_FACTORY_H_
