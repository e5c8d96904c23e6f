/*
 * Creates a presentation clock, hands it to the media sink and keeps it only if the sink took it,
 * so stopping and detaching act on an attached clock alone.
 */
#include "compat/mediafoundation/src/sink_clock.h"

#include "mfapi.h"

namespace compat::mediafoundation {

HRESULT SinkClock::attach() {
    Microsoft::WRL::ComPtr<IMFPresentationClock> clock;
    HRESULT hr = MFCreatePresentationClock(&clock);
    if (SUCCEEDED(hr)) {
        hr = mMediaSink->SetPresentationClock(clock.Get());
    }
    if (SUCCEEDED(hr)) {
        mClock = clock;
    }
    return hr;
}

void SinkClock::stop() {
    if (mClock) {
        mClock->Stop();
    }
}

void SinkClock::detach() {
    if (mClock) {
        mMediaSink->SetPresentationClock(nullptr);
        // With the pointer gone, a second detach() does nothing.
        mClock = nullptr;
    }
}

}  // namespace compat::mediafoundation
