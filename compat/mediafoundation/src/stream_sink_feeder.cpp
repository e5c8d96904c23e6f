/*
 * Passes encoded samples to a stream sink, one per request, with end-of-segment markers kept in
 * their place. Two paths meet in pumpLocked(): queue() adds outputs from the encoding side, and
 * onEvent() adds requests reported by the listener, which asks for the next event after handling
 * one. mMutex guards the outputs and the request count; the link's mutex guards the listener's way
 * to the feeder.
 */
#include "compat/mediafoundation/src/stream_sink_feeder.h"

#include <utility>

#include "mfapi.h"
#include "wrl/implements.h"

using Microsoft::WRL::ComPtr;

namespace compat::mediafoundation {

// What the event listener reaches the feeder through; cut when the feeder goes, since the
// listener may outlive it inside the stream sink's event queue.
struct StreamSinkFeeder::Link {
    std::mutex mutex;
    // Null once the feeder is gone.
    StreamSinkFeeder* feeder;
};

class StreamSinkFeeder::EventListener final
    : public Microsoft::WRL::RuntimeClass<Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>,
                                          IMFAsyncCallback> {
public:
    EventListener(ComPtr<IMFStreamSink> streamSink, std::shared_ptr<Link> link)
        : mStreamSink(std::move(streamSink)), mLink(std::move(link)) {}

    HRESULT STDMETHODCALLTYPE GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE Invoke(IMFAsyncResult* result) override {
        ComPtr<IMFMediaEvent> event;
        const HRESULT hr = mStreamSink->EndGetEvent(result, &event);
        // Held through onEvent(), so the feeder's destructor waits for an event in progress.
        std::lock_guard<std::mutex> lock(mLink->mutex);
        // Returning without asking for another event ends the listening.
        if (!mLink->feeder || FAILED(hr)) {
            return S_OK;
        }
        MediaEventType type = MEUnknown;
        event->GetType(&type);
        mLink->feeder->onEvent(type);
        mStreamSink->BeginGetEvent(this, nullptr);
        return S_OK;
    }

private:
    const ComPtr<IMFStreamSink> mStreamSink;
    const std::shared_ptr<Link> mLink;
};

StreamSinkFeeder::StreamSinkFeeder(ComPtr<IMFStreamSink> streamSink)
    : mStreamSink(std::move(streamSink)), mLink(new Link{{}, this}) {}

StreamSinkFeeder::~StreamSinkFeeder() {
    std::lock_guard<std::mutex> lock(mLink->mutex);
    mLink->feeder = nullptr;
}

HRESULT StreamSinkFeeder::start() {
    ComPtr<EventListener> listener = Microsoft::WRL::Make<EventListener>(mStreamSink, mLink);
    return listener ? mStreamSink->BeginGetEvent(listener.Get(), nullptr) : E_OUTOFMEMORY;
}

void StreamSinkFeeder::deliver(ComPtr<IMFSample> sample) {
    // A null entry in the queue means a marker, so a null sample must not get in.
    if (sample) {
        queue(std::move(sample));
    }
}

void StreamSinkFeeder::endSegment() {
    queue(nullptr);
}

void StreamSinkFeeder::queue(ComPtr<IMFSample> sample) {
    std::lock_guard<std::mutex> lock(mMutex);
    mOutputs.push_back(std::move(sample));
    pumpLocked();
}

// Called with mMutex held. With one request and sample, marker, sample queued, the first sample
// uses up the request, the marker follows without needing one, and the second sample waits.
void StreamSinkFeeder::pumpLocked() {
    while (!mOutputs.empty()) {
        if (!mOutputs.front()) {
            mStreamSink->PlaceMarker(MFSTREAMSINK_MARKER_ENDOFSEGMENT, nullptr, nullptr);
        } else if (mRequests > 0) {
            --mRequests;
            mStreamSink->ProcessSample(mOutputs.front().Get());
        } else {
            return;
        }
        mOutputs.pop_front();
    }
}

void StreamSinkFeeder::onEvent(MediaEventType type) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (type == MEStreamSinkRequestSample) {
        ++mRequests;
        pumpLocked();
    } else if (type == MEStreamSinkStopped) {
        // Requests from before the stop no longer count; queued outputs stay.
        mRequests = 0;
    }
}

}  // namespace compat::mediafoundation
