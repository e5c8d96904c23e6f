// Feeds a stream sink as its protocol wants: samples only in answer to its sample requests,
// markers in order with them. Listens to the stream sink's events from start() on.
#pragma once

#include <deque>
#include <memory>
#include <mutex>

#include "mfidl.h"
#include "wrl/client.h"

namespace compat::mediafoundation {

class StreamSinkFeeder {
public:
    explicit StreamSinkFeeder(Microsoft::WRL::ComPtr<IMFStreamSink> streamSink);
    // Stops listening; what waits is dropped.
    ~StreamSinkFeeder();
    StreamSinkFeeder(const StreamSinkFeeder&) = delete;
    StreamSinkFeeder& operator=(const StreamSinkFeeder&) = delete;

    HRESULT start();
    // The sample goes to the stream sink once it has asked for one and everything queued
    // before has gone.
    void deliver(Microsoft::WRL::ComPtr<IMFSample> sample);
    // An MFSTREAMSINK_MARKER_ENDOFSEGMENT marker after everything queued before.
    void endSegment();

private:
    class EventListener;
    struct Link;

    void queue(Microsoft::WRL::ComPtr<IMFSample> sample);
    void pumpLocked();
    void onEvent(MediaEventType type);

    const Microsoft::WRL::ComPtr<IMFStreamSink> mStreamSink;
    const std::shared_ptr<Link> mLink;
    std::mutex mMutex;
    // Samples, and markers (no sample), oldest first.
    std::deque<Microsoft::WRL::ComPtr<IMFSample>> mOutputs;
    unsigned mRequests = 0;
};

}  // namespace compat::mediafoundation
