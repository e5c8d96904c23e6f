/*
 * Builds a sink writer over a caller's media sink. Streams are added and given input types first;
 * BeginWriting() then attaches the clock, starts the streams and starts the clock. From there
 * samples and segment ends go to the stream with the given index, which encodes on its own thread.
 * One mutex guards the stream list and the writing flag across these calls. The factory function
 * at the end picks this writer or the simulated one by the current backend.
 */
#include <memory>
#include <mutex>
#include <vector>

#include "compat/mediafoundation/src/sim/simulation_state.h"
#include "compat/mediafoundation/src/sink_clock.h"
#include "compat/mediafoundation/src/sink_writer_stream.h"
#include "mediafoundation/backend.h"
#include "mfapi.h"
#include "mferror.h"
#include "mfreadwrite.h"
#include "wrl/implements.h"

using Microsoft::WRL::ComPtr;

namespace compat::mediafoundation {
namespace {

class SinkWriter final
    : public Microsoft::WRL::RuntimeClass<Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>, IMFSinkWriter,
                                          IMFSinkWriterEncoderConfig> {
public:
    HRESULT RuntimeClassInitialize(IMFMediaSink* mediaSink) {
        if (!mediaSink) {
            return E_INVALIDARG;
        }
        mMediaSink = mediaSink;
        mClock = std::make_unique<SinkClock>(mMediaSink);
        return S_OK;
    }

    ~SinkWriter() override {
        if (mClock) {
            mClock->stop();
            // Clearing the streams joins their encoding threads, so no encoded sample reaches the
            // sink after its clock is taken away.
            mStreams.clear();
            mClock->detach();
        }
    }

    HRESULT STDMETHODCALLTYPE AddStream(IMFMediaType* targetMediaType, DWORD* streamIndex) override {
        if (!targetMediaType) {
            return E_INVALIDARG;
        }
        if (!streamIndex) {
            return E_POINTER;
        }
        std::lock_guard<std::mutex> lock(mMutex);
        if (mWriting) {
            return MF_E_INVALIDREQUEST;
        }
        // The stream keeps its own copy, so later changes to the caller's type do not reach it.
        ComPtr<IMFMediaType> target;
        HRESULT hr = MFCreateMediaType(&target);
        if (SUCCEEDED(hr)) {
            hr = targetMediaType->CopyAllItems(target.Get());
        }
        // The index is the stream's place in mStreams. A failed add pushes nothing, so the next
        // try gets the same number, 0 for the first stream.
        const DWORD index = static_cast<DWORD>(mStreams.size());
        ComPtr<IMFStreamSink> streamSink;
        if (SUCCEEDED(hr)) {
            hr = mMediaSink->AddStreamSink(index, targetMediaType, &streamSink);
        }
        if (SUCCEEDED(hr)) {
            mStreams.push_back(std::make_unique<SinkWriterStream>(std::move(streamSink), std::move(target)));
            *streamIndex = index;
        }
        return hr;
    }

    HRESULT STDMETHODCALLTYPE SetInputMediaType(DWORD streamIndex, IMFMediaType* inputMediaType,
                                                IMFAttributes*) override {
        std::lock_guard<std::mutex> lock(mMutex);
        if (streamIndex >= mStreams.size()) {
            return MF_E_INVALIDSTREAMNUMBER;
        }
        if (mWriting) {
            return MF_E_INVALIDREQUEST;
        }
        return mStreams[streamIndex]->setInputType(inputMediaType);
    }

    HRESULT STDMETHODCALLTYPE BeginWriting() override {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mWriting || mStreams.empty()) {
            return MF_E_INVALIDREQUEST;
        }
        // Checked before the clock is touched, so a refusal here changes nothing. It also ensures
        // that write() finds an encoder.
        for (const auto& stream : mStreams) {
            if (!stream->hasInputType()) {
                return MF_E_INVALIDREQUEST;
            }
        }
        HRESULT hr = mClock->attach();
        for (size_t i = 0; SUCCEEDED(hr) && i < mStreams.size(); ++i) {
            hr = mStreams[i]->start();
        }
        // The clock starts last, when the streams are already listening for the sink's sample
        // requests.
        if (SUCCEEDED(hr)) {
            hr = mClock->start();
        }
        // Nothing sets this back to false after a success, so streams and input types stay fixed
        // from here on.
        mWriting = SUCCEEDED(hr);
        return hr;
    }

    HRESULT STDMETHODCALLTYPE WriteSample(DWORD streamIndex, IMFSample* sample) override {
        std::lock_guard<std::mutex> lock(mMutex);
        const HRESULT hr = checkWriting(streamIndex);
        return FAILED(hr) ? hr : mStreams[streamIndex]->write(sample);
    }

    HRESULT STDMETHODCALLTYPE NotifyEndOfSegment(DWORD streamIndex) override {
        std::lock_guard<std::mutex> lock(mMutex);
        const HRESULT hr = checkWriting(streamIndex);
        return FAILED(hr) ? hr : mStreams[streamIndex]->endSegment();
    }

    HRESULT STDMETHODCALLTYPE PlaceEncodingParameters(DWORD streamIndex, IMFAttributes* encodingParameters) override {
        // Allowed before writing begins too: the request waits in the stream's queue until its
        // thread runs.
        std::lock_guard<std::mutex> lock(mMutex);
        if (streamIndex >= mStreams.size()) {
            return MF_E_INVALIDSTREAMNUMBER;
        }
        return mStreams[streamIndex]->placeEncodingParameters(encodingParameters);
    }

private:
    // Called with mMutex held. S_OK means that the index is in range and the stream was started; a
    // bad index is reported ahead of a wrong state.
    HRESULT checkWriting(DWORD streamIndex) const {
        if (streamIndex >= mStreams.size()) {
            return MF_E_INVALIDSTREAMNUMBER;
        }
        return mWriting ? S_OK : MF_E_INVALIDREQUEST;
    }

    std::mutex mMutex;
    ComPtr<IMFMediaSink> mMediaSink;
    std::unique_ptr<SinkClock> mClock;
    std::vector<std::unique_ptr<SinkWriterStream>> mStreams;
    bool mWriting = false;
};

}  // namespace
}  // namespace compat::mediafoundation

HRESULT MFCreateSinkWriterFromMediaSink(IMFMediaSink* mediaSink, IMFAttributes*, IMFSinkWriter** sinkWriter) {
    if (compat::mediafoundation::currentBackend() == compat::mediafoundation::Backend::Simulation) {
        return compat::mediafoundation::sim::createSimulatedSinkWriter(mediaSink, sinkWriter);
    }
    // MakeAndInitialize passes mediaSink to RuntimeClassInitialize(), so a null one comes back as
    // E_INVALIDARG.
    return Microsoft::WRL::MakeAndInitialize<compat::mediafoundation::SinkWriter>(sinkWriter, mediaSink);
}
