// How the stream sink hands encoded samples to the encoder.
#pragma once

#include <mfobjects.h>
#include <wrl/client.h>

namespace HLZCodec {

class IH264EncodingCallback {
public:
    // One encoded sample, with a reference of its own; called on the stream sink's serial work
    // queue, one sample at a time, in order.
    virtual void OnH264Encoded(Microsoft::WRL::ComPtr<IMFSample> sample) = 0;

protected:
    virtual ~IH264EncodingCallback() = default;
};

}  // namespace HLZCodec
