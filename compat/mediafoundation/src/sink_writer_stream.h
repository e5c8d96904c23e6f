// One stream of the sink writer: the H.264 encoder, its thread, and the feeder that hands the
// encoded samples to the stream sink.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "compat/mediafoundation/src/h264_encoder.h"
#include "compat/mediafoundation/src/stream_sink_feeder.h"
#include "mfidl.h"
#include "wrl/client.h"

namespace compat::mediafoundation {

class SinkWriterStream {
public:
    SinkWriterStream(Microsoft::WRL::ComPtr<IMFStreamSink> streamSink, Microsoft::WRL::ComPtr<IMFMediaType> targetType);
    // Stops encoding; what waits is dropped.
    ~SinkWriterStream();
    SinkWriterStream(const SinkWriterStream&) = delete;
    SinkWriterStream& operator=(const SinkWriterStream&) = delete;

    HRESULT setInputType(IMFMediaType* inputType);
    bool hasInputType() const { return mEncoder != nullptr; }
    // Listens to the stream sink and starts the encoding thread.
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

    void queueInput(Input input);
    void encodeLoop();
    void encode(IMFSample* input);

    const Microsoft::WRL::ComPtr<IMFMediaType> mTargetType;
    std::unique_ptr<H264Encoder> mEncoder;
    StreamSinkFeeder mFeeder;

    std::mutex mInputMutex;
    std::condition_variable mInputReady;
    std::deque<Input> mInputs;
    bool mStopping = false;
    std::thread mEncodingThread;
    // Touched by the encoding thread only.
    bool mForceKeyFrame = false;
    EncodedPicture mPicture;
};

}  // namespace compat::mediafoundation
