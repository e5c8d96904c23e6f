/*
 * Simulates a sink writer that drives the given media sink and records the calls made to it. A
 * call is first judged against the writer's own state, then counted by the simulation, which can
 * put a planned failure in place of a success. Streams are added first; BeginWriting then attaches
 * the clock, starts the feeders and starts the clock. WriteSample only records its sample: what
 * reaches the stream sinks comes through deliver, called by the simulation.
 */
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "compat/mediafoundation/src/sim/simulation_state.h"
#include "compat/mediafoundation/src/sink_clock.h"
#include "compat/mediafoundation/src/stream_sink_feeder.h"
#include "mfapi.h"
#include "mferror.h"
#include "wrl/implements.h"

using Microsoft::WRL::ComPtr;

namespace compat::mediafoundation::sim {
namespace {

// Records keep a copy, so that later changes by the caller do not alter what was logged. The
// result is null for a null type or when no media type could be created.
ComPtr<IMFMediaType> copyOf(IMFMediaType* type) {
    ComPtr<IMFMediaType> copy;
    if (type && SUCCEEDED(MFCreateMediaType(&copy))) {
        type->CopyAllItems(copy.Get());
    }
    return copy;
}

ComPtr<IMFAttributes> copyOf(IMFAttributes* attributes) {
    ComPtr<IMFAttributes> copy;
    if (attributes && SUCCEEDED(MFCreateAttributes(&copy, 1))) {
        attributes->CopyAllItems(copy.Get());
    }
    return copy;
}

WriterRecord makeRecord(WriterCall call, DWORD stream, HRESULT result) {
    WriterRecord record;
    record.call = call;
    record.stream = stream;
    record.result = result;
    return record;
}

class SimulatedSinkWriter final
    : public Microsoft::WRL::RuntimeClass<Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>, IMFSinkWriter,
                                          IMFSinkWriterEncoderConfig>,
      public SimulatedWriter {
public:
    HRESULT RuntimeClassInitialize(IMFMediaSink* mediaSink) {
        if (!mediaSink) {
            return E_INVALIDARG;
        }
        mMediaSink = mediaSink;
        mClock = std::make_unique<SinkClock>(mMediaSink);
        // Registered last, so a refused media sink leaves no entry in the simulation's list.
        mLog = registerWriter(this);
        return S_OK;
    }

    ~SimulatedSinkWriter() override {
        // The simulation holds a plain pointer to this object, so it has to be told before
        // anything is torn down. Both members are null if initialization was refused.
        if (mLog) {
            unregisterWriter(mLog);
        }
        if (mClock) {
            // Undoes BeginWriting in reverse: the clock stops, the feeders go, the clock is
            // detached.
            mClock->stop();
            mFeeders.clear();
            mClock->detach();
        }
    }

    HRESULT STDMETHODCALLTYPE AddStream(IMFMediaType* targetMediaType, DWORD* streamIndex) override {
        if (!targetMediaType || !streamIndex) {
            return E_INVALIDARG;
        }
        std::lock_guard<std::mutex> lock(mMutex);
        // The number of streams so far is the next index: 0, then 1. A failed call adds no feeder
        // and so uses up no index.
        const DWORD index = static_cast<DWORD>(mFeeders.size());
        WriterRecord record = makeRecord(WriterCall::AddStream, index, mWriting ? MF_E_INVALIDREQUEST : S_OK);
        record.mediaType = copyOf(targetMediaType);
        // Counting and recording are separate steps here, unlike in recordCall, because the record
        // also needs the result of AddStreamSink. After a planned failure the media sink is not
        // called at all.
        HRESULT hr = countCall(WriterCall::AddStream, record.result);
        ComPtr<IMFStreamSink> streamSink;
        if (SUCCEEDED(hr)) {
            hr = mMediaSink->AddStreamSink(index, targetMediaType, &streamSink);
        }
        record.result = hr;
        record.streamSink = streamSink;
        appendRecord(mLog, std::move(record));
        if (SUCCEEDED(hr)) {
            mFeeders.push_back(std::make_unique<StreamSinkFeeder>(std::move(streamSink)));
            *streamIndex = index;
        }
        return hr;
    }

    HRESULT STDMETHODCALLTYPE SetInputMediaType(DWORD streamIndex, IMFMediaType* inputMediaType,
                                                IMFAttributes*) override {
        std::lock_guard<std::mutex> lock(mMutex);
        // The type is recorded but not checked or passed on; a null type is logged as null.
        WriterRecord record = makeRecord(WriterCall::SetInputMediaType, streamIndex, configurable(streamIndex));
        record.mediaType = copyOf(inputMediaType);
        return recordCall(mLog, std::move(record));
    }

    HRESULT STDMETHODCALLTYPE BeginWriting() override {
        std::lock_guard<std::mutex> lock(mMutex);
        HRESULT hr = recordCall(
            mLog, makeRecord(WriterCall::BeginWriting, 0, mWriting || mFeeders.empty() ? MF_E_INVALIDREQUEST : S_OK));
        // The call is already recorded at this point, so a failure of the clock or a feeder
        // reaches the caller but not the record.
        if (SUCCEEDED(hr)) {
            hr = mClock->attach();
        }
        for (size_t i = 0; SUCCEEDED(hr) && i < mFeeders.size(); ++i) {
            hr = mFeeders[i]->start();
        }
        if (SUCCEEDED(hr)) {
            hr = mClock->start();
        }
        mWriting = SUCCEEDED(hr);
        return hr;
    }

    HRESULT STDMETHODCALLTYPE WriteSample(DWORD streamIndex, IMFSample* sample) override {
        std::lock_guard<std::mutex> lock(mMutex);
        // A null sample is reported ahead of a bad stream index or a writer that is not writing.
        WriterRecord record =
            makeRecord(WriterCall::WriteSample, streamIndex, sample ? writable(streamIndex) : E_POINTER);
        record.sample = sample;
        return recordCall(mLog, std::move(record));
    }

    HRESULT STDMETHODCALLTYPE NotifyEndOfSegment(DWORD streamIndex) override {
        std::lock_guard<std::mutex> lock(mMutex);
        const HRESULT hr =
            recordCall(mLog, makeRecord(WriterCall::NotifyEndOfSegment, streamIndex, writable(streamIndex)));
        // Success implies that writable accepted the index, so the access is within range.
        if (SUCCEEDED(hr)) {
            mFeeders[streamIndex]->endSegment();
        }
        return hr;
    }

    HRESULT STDMETHODCALLTYPE PlaceEncodingParameters(DWORD streamIndex, IMFAttributes* encodingParameters) override {
        std::lock_guard<std::mutex> lock(mMutex);
        // Allowed before and after BeginWriting, so mWriting is not consulted. Null parameters
        // take precedence over a bad stream index.
        HRESULT own = streamIndex < mFeeders.size() ? S_OK : MF_E_INVALIDSTREAMNUMBER;
        if (!encodingParameters) {
            own = E_INVALIDARG;
        }
        WriterRecord record = makeRecord(WriterCall::PlaceEncodingParameters, streamIndex, own);
        record.parameters = copyOf(encodingParameters);
        return recordCall(mLog, std::move(record));
    }

    // Called under the simulation's lock; the feeders do not change once writing began.
    HRESULT deliver(DWORD stream, IMFSample* sample) override {
        // mMutex must not be taken here: the other methods take it first and the simulation's lock
        // second, and the opposite order could deadlock. That is why mWriting is atomic.
        if (!mWriting || stream >= mFeeders.size() || !sample) {
            return E_INVALIDARG;
        }
        mFeeders[stream]->deliver(sample);
        return S_OK;
    }

private:
    HRESULT configurable(DWORD streamIndex) const {
        if (streamIndex >= mFeeders.size()) {
            return MF_E_INVALIDSTREAMNUMBER;
        }
        return mWriting ? MF_E_INVALIDREQUEST : S_OK;
    }

    // The counterpart of configurable: the same index check, but the call is valid only while
    // writing.
    HRESULT writable(DWORD streamIndex) const {
        if (streamIndex >= mFeeders.size()) {
            return MF_E_INVALIDSTREAMNUMBER;
        }
        return mWriting ? S_OK : MF_E_INVALIDREQUEST;
    }

    std::mutex mMutex;
    std::shared_ptr<WriterLog> mLog;
    ComPtr<IMFMediaSink> mMediaSink;
    std::unique_ptr<SinkClock> mClock;
    std::vector<std::unique_ptr<StreamSinkFeeder>> mFeeders;
    std::atomic<bool> mWriting{false};
};

}  // namespace

HRESULT createSimulatedSinkWriter(IMFMediaSink* mediaSink, IMFSinkWriter** sinkWriter) {
    return Microsoft::WRL::MakeAndInitialize<SimulatedSinkWriter>(sinkWriter, mediaSink);
}

}  // namespace compat::mediafoundation::sim
