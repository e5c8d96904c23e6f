// One stream of the sink writer: the stream sink it feeds, the encoding thread, and the
// encoded samples and markers that wait until the stream sink asks for them.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "h264_encoder.h"
#include "mfidl.h"
#include "wrl/client.h"

namespace compat::mediafoundation {

class SinkWriterStream {
public:
    SinkWriterStream(Microsoft::WRL::ComPtr<IMFStreamSink> streamSink,
                     Microsoft::WRL::ComPtr<IMFMediaType> targetType);
    // Stops listening and encoding; what waits is dropped.
    ~SinkWriterStream();
    SinkWriterStream(const SinkWriterStream&) = delete;
    SinkWriterStream& operator=(const SinkWriterStream&) = delete;

    HRESULT setInputType(IMFMediaType* inputType);
    bool hasInputType() const { return mEncoder != nullptr; }
    // Listens to the stream sink's events and starts the encoding thread.
    HRESULT start();
    // Checks the sample and queues it for encoding.
    HRESULT write(IMFSample* sample);
    HRESULT placeEncodingParameters(IMFAttributes* parameters);
    HRESULT endSegment();

private:
    struct Input {
        enum class Kind { Sample, ForceKeyFrame, EndOfSegment } kind;
        Microsoft::WRL::ComPtr<IMFSample> sample;
    };
    // An encoded sample, or (no sample) the end-of-segment marker.
    struct Output {
        Microsoft::WRL::ComPtr<IMFSample> sample;
    };
    class EventListener;
    struct Link;

    void queueInput(Input input);
    void encodeLoop();
    void encode(IMFSample* input);
    void deliver(Output output);
    // Hands the stream sink what it asked for, in order; markers need no request.
    void pumpLocked();
    void onEvent(MediaEventType type);
    void stop();

    const Microsoft::WRL::ComPtr<IMFStreamSink> mStreamSink;
    const Microsoft::WRL::ComPtr<IMFMediaType> mTargetType;
    std::unique_ptr<H264Encoder> mEncoder;
    std::shared_ptr<Link> mLink;

    std::mutex mInputMutex;
    std::condition_variable mInputReady;
    std::deque<Input> mInputs;
    bool mStopping = false;
    std::thread mEncodingThread;
    // Touched by the encoding thread only.
    bool mForceKeyFrame = false;
    EncodedPicture mPicture;

    std::mutex mOutputMutex;
    std::deque<Output> mOutputs;
    unsigned mRequests = 0;
};

}  // namespace compat::mediafoundation
