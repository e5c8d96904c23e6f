// The presentation clock a sink writer gives its media sink: attached when writing begins,
// started once the streams listen, stopped and detached when the writer goes.
#pragma once

#include "mfidl.h"
#include "wrl/client.h"

namespace compat::mediafoundation {

class SinkClock {
public:
    explicit SinkClock(Microsoft::WRL::ComPtr<IMFMediaSink> mediaSink) : mMediaSink(std::move(mediaSink)) {}

    HRESULT attach();
    HRESULT start() { return mClock->Start(0); }
    // Both do nothing without an attached clock.
    void stop();
    void detach();

private:
    const Microsoft::WRL::ComPtr<IMFMediaSink> mMediaSink;
    Microsoft::WRL::ComPtr<IMFPresentationClock> mClock;
};

}  // namespace compat::mediafoundation
