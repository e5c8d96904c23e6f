/*
 * Turns the calls of the sink writer into work items on a serial queue, and answers them there
 * with stream-sink events and with samples for the encoding callback. A call checks shutdown and,
 * where the state matters, the state matrix, changes the state under streamLock_ and queues an
 * operation; OnDispatchWorkItem later carries it out. The usual order is Initialize, a media type,
 * Start, samples, Stop and Shutdown. The callback has its own lock, taken after streamLock_ where
 * both are held, and samples are delivered with streamLock_ released.
 */
#include "library/data_plane/webrtc/encoder/mmf/src/H264StreamSink.h"

#include <mferror.h>
#include <win32/debug.h>

#include "library/data_plane/webrtc/encoder/mmf/src/AsyncStreamSinkOperation.h"
#include "library/data_plane/webrtc/encoder/mmf/src/MFCheck.h"

using Microsoft::WRL::ComPtr;

namespace HLZCodec {

// Rows: state; columns: operation. Markers are accepted in every state, so the last column is
// never read.
const bool H264StreamSink::ValidStateMatrix[StateCount][OpCount] = {
    // SetType  Start  Stop   Sample Marker
    {true, false, false, false, false},  // StateTypeNotSet
    {true, true, true, false, false},    // StateReady
    {true, true, true, true, false},     // StateStarted
    {true, true, true, false, false},    // StateStopped
};

H264StreamSink::H264StreamSink()
    : streamLock_(100), encodingCallbackLock_(100), workQueueCallback_(this, &H264StreamSink::OnDispatchWorkItem) {}

H264StreamSink::~H264StreamSink() {
    OutputDebugStringW(L"H264StreamSink::~H264StreamSink()\r\n");
}

HRESULT H264StreamSink::Initialize(DWORD id, IMFMediaSink* parent) {
    auto lock = streamLock_.Lock();
    HRESULT hr = MFCreateEventQueue(&eventQueue_);
    if (SUCCEEDED(hr)) {
        // Serial, so that operations run one at a time in the order they were queued; samples
        // would otherwise be able to overtake each other. Shutdown gives the queue back with
        // MFUnlockWorkQueue.
        hr = MFAllocateSerialWorkQueue(MFASYNC_CALLBACK_QUEUE_STANDARD, &workQueueId_);
    }
    if (SUCCEEDED(hr)) {
        parentSink_ = parent;
        streamId_ = static_cast<int32_t>(id);
    }
    return hr;
}

HRESULT H264StreamSink::GetEvent(DWORD flags, IMFMediaEvent** event) {
    ComPtr<IMFMediaEventQueue> queue;
    {
        auto lock = streamLock_.Lock();
        const HRESULT hr = CheckShutdown();
        if (FAILED(hr)) {
            return hr;
        }
        // GetEvent may block until an event arrives, so it is called on a copied reference with
        // the lock released. Waiting under streamLock_ would keep QueueEvent from ever adding the
        // event waited for.
        queue = eventQueue_;
    }
    return queue->GetEvent(flags, event);
}

HRESULT H264StreamSink::BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) {
    auto lock = streamLock_.Lock();
    const HRESULT hr = CheckShutdown();
    return FAILED(hr) ? hr : eventQueue_->BeginGetEvent(callback, state);
}

HRESULT H264StreamSink::EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) {
    auto lock = streamLock_.Lock();
    const HRESULT hr = CheckShutdown();
    return FAILED(hr) ? hr : eventQueue_->EndGetEvent(result, event);
}

// Also called by OnDispatchWorkItem with streamLock_ already held, which works because a critical
// section can be entered again by the thread that owns it.
HRESULT H264StreamSink::QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status,
                                   const PROPVARIANT* value) {
    auto lock = streamLock_.Lock();
    const HRESULT hr = CheckShutdown();
    return FAILED(hr) ? hr : eventQueue_->QueueEventParamVar(type, extendedType, status, value);
}

HRESULT H264StreamSink::GetMediaSink(IMFMediaSink** mediaSink) {
    if (!mediaSink) {
        return E_INVALIDARG;
    }
    auto lock = streamLock_.Lock();
    const HRESULT hr = CheckShutdown();
    return FAILED(hr) ? hr : parentSink_.CopyTo(mediaSink);
}

HRESULT H264StreamSink::GetIdentifier(DWORD* identifier) {
    if (!identifier) {
        return E_INVALIDARG;
    }
    auto lock = streamLock_.Lock();
    const HRESULT hr = CheckShutdown();
    if (SUCCEEDED(hr)) {
        *identifier = static_cast<DWORD>(streamId_);
    }
    return hr;
}

HRESULT H264StreamSink::GetMediaTypeHandler(IMFMediaTypeHandler** handler) {
    if (!handler) {
        return E_INVALIDARG;
    }
    auto lock = streamLock_.Lock();
    const HRESULT hr = CheckShutdown();
    return FAILED(hr) ? hr : QueryInterface(__uuidof(IMFMediaTypeHandler), reinterpret_cast<void**>(handler));
}

HRESULT H264StreamSink::ProcessSample(IMFSample* sample) {
    if (!sample) {
        return E_INVALIDARG;
    }
    auto lock = streamLock_.Lock();
    HRESULT hr = CheckShutdown();
    if (SUCCEEDED(hr)) {
        hr = ValidateOperation(OpProcessSample);
    }
    if (SUCCEEDED(hr)) {
        // The sample waits in the list while the work item carries only the operation code. The
        // two are matched by order alone, so a work item may find the list already empty.
        sampleQueue_.emplace_back(sample);
        hr = QueueAsyncOperation(OpProcessSample);
    }
    return hr;
}

// The context value travels with the work item and returns to the caller in MEStreamSinkMarker. As
// the queue is serial, that event follows the handling of the samples queued before the marker.
HRESULT H264StreamSink::PlaceMarker(MFSTREAMSINK_MARKER_TYPE, const PROPVARIANT*, const PROPVARIANT* contextValue) {
    auto lock = streamLock_.Lock();
    const HRESULT hr = CheckShutdown();
    return FAILED(hr) ? hr : QueueAsyncOperation(OpPlaceMarker, contextValue);
}

// Drops the waiting samples but not their work items: each of those still requests a next sample,
// then finds nothing to deliver.
HRESULT H264StreamSink::Flush() {
    auto lock = streamLock_.Lock();
    const HRESULT hr = CheckShutdown();
    if (SUCCEEDED(hr)) {
        sampleQueue_.clear();
    }
    return hr;
}

HRESULT H264StreamSink::IsMediaTypeSupported(IMFMediaType* mediaType, IMFMediaType** closest) {
    if (!mediaType) {
        return E_INVALIDARG;
    }
    auto lock = streamLock_.Lock();
    HRESULT hr = CheckShutdown();
    if (FAILED(hr)) {
        return hr;
    }
    GUID majorType = GUID_NULL;
    GUID subtype = GUID_NULL;
    mediaType->GetGUID(MF_MT_MAJOR_TYPE, &majorType);
    mediaType->GetGUID(MF_MT_SUBTYPE, &subtype);
    if (majorType != MFMediaType_Video && majorType != MFMediaType_Audio) {
        // Once a type is set, a new one may change details such as size or rate but not the
        // subtype.
        hr = MF_E_INVALIDTYPE;
    } else if (spCurrentType_ && subtype != guidCurrentSubtype_) {
        hr = MF_E_INVALIDTYPE;
    }
    if (closest) {
        *closest = nullptr;
    }
    return hr;
}

HRESULT H264StreamSink::GetMediaTypeCount(DWORD* typeCount) {
    if (!typeCount) {
        return E_INVALIDARG;
    }
    auto lock = streamLock_.Lock();
    const HRESULT hr = CheckShutdown();
    if (SUCCEEDED(hr)) {
        *typeCount = 1;
    }
    return hr;
}

HRESULT H264StreamSink::GetMediaTypeByIndex(DWORD index, IMFMediaType** type) {
    if (!type) {
        return E_INVALIDARG;
    }
    auto lock = streamLock_.Lock();
    HRESULT hr = CheckShutdown();
    if (SUCCEEDED(hr) && index != 0) {
        hr = MF_E_NO_MORE_TYPES;
    }
    // Before a type has been set, index 0 succeeds with a null pointer, so the caller has to check
    // the pointer as well as the result.
    if (SUCCEEDED(hr)) {
        *type = nullptr;
        if (spCurrentType_) {
            hr = spCurrentType_.CopyTo(type);
        }
    }
    return hr;
}

HRESULT H264StreamSink::SetCurrentMediaType(IMFMediaType* pMediaType) {
    if (!pMediaType) {
        return E_INVALIDARG;
    }
    auto lock = streamLock_.Lock();
    HRESULT hr = S_OK;
    ON_SUCCEEDED(CheckShutdown());
    ON_SUCCEEDED(ValidateOperation(OpSetMediaType));
    // The first type has nothing to be compared with; later ones must pass the check against the
    // current subtype.
    if (state_ > StateTypeNotSet) {
        ON_SUCCEEDED(IsMediaTypeSupported(pMediaType, nullptr));
    }
    ON_SUCCEEDED(MFCreateMediaType(spCurrentType_.ReleaseAndGetAddressOf()));
    ON_SUCCEEDED(pMediaType->CopyAllItems(spCurrentType_.Get()));
    ON_SUCCEEDED(spCurrentType_->GetGUID(MF_MT_SUBTYPE, &guidCurrentSubtype_));
    if (SUCCEEDED(hr)) {
        // The first type makes the stream ready without an event. A change while ready is silent
        // as well; once started or stopped, it is announced with MEStreamSinkFormatChanged.
        if (state_ == StateTypeNotSet) {
            state_ = StateReady;
        } else if (state_ != StateReady) {
            hr = QueueAsyncOperation(OpSetMediaType);
        }
    }
    return hr;
}

HRESULT H264StreamSink::GetCurrentMediaType(IMFMediaType** mediaType) {
    if (!mediaType) {
        return E_INVALIDARG;
    }
    auto lock = streamLock_.Lock();
    HRESULT hr = CheckShutdown();
    if (SUCCEEDED(hr)) {
        hr = spCurrentType_ ? spCurrentType_.CopyTo(mediaType) : MF_E_NOT_INITIALIZED;
    }
    return hr;
}

HRESULT H264StreamSink::GetMajorType(GUID* majorType) {
    if (!majorType) {
        return E_INVALIDARG;
    }
    // The lock only guards the read of the current type: the answer needs no other state.
    auto lock = streamLock_.Lock();
    // This also covers the time after Shutdown, which clears the type: the answer is then
    // MF_E_NOT_INITIALIZED, not MF_E_SHUTDOWN.
    if (!spCurrentType_) {
        return MF_E_NOT_INITIALIZED;
    }
    *majorType = MFMediaType_Video;
    return S_OK;
}

HRESULT H264StreamSink::Start(MFTIME) {
    auto lock = streamLock_.Lock();
    HRESULT hr = CheckShutdown();
    if (SUCCEEDED(hr)) {
        hr = ValidateOperation(OpStart);
    }
    if (SUCCEEDED(hr)) {
        // The state changes at once, while MEStreamSinkStarted follows from the work queue. A
        // sample may therefore be accepted before that event is out.
        state_ = StateStarted;
        hr = QueueAsyncOperation(OpStart);
    }
    return hr;
}

HRESULT H264StreamSink::Stop() {
    auto lock = streamLock_.Lock();
    HRESULT hr = CheckShutdown();
    if (SUCCEEDED(hr)) {
        hr = ValidateOperation(OpStop);
    }
    if (SUCCEEDED(hr)) {
        state_ = StateStopped;
        hr = QueueAsyncOperation(OpStop);
    }
    return hr;
}

HRESULT H264StreamSink::Shutdown() {
    auto lock = streamLock_.Lock();
    if (!isShutdown_) {
        eventQueue_->Shutdown();
        MFUnlockWorkQueue(workQueueId_);
        sampleQueue_.clear();
        parentSink_.Reset();
        eventQueue_.Reset();
        spCurrentType_.Reset();
        {
            // Taking this lock waits for a running OnH264Encoded to return, so the callback is not
            // called after Shutdown. The calling thread must therefore hold no lock that
            // OnH264Encoded needs.
            auto callbackLock = encodingCallbackLock_.Lock();
            encodingCallback_ = nullptr;
        }
        isShutdown_ = true;
    }
    return S_OK;
}

HRESULT H264StreamSink::RegisterEncodingCallback(IH264EncodingCallback* callback) {
    auto lock = encodingCallbackLock_.Lock();
    encodingCallback_ = callback;
    return S_OK;
}

// Runs one queued operation on the work queue: events are sent under streamLock_, and a sample
// taken from the list is delivered after it is released. An item that runs after Shutdown gets
// MF_E_SHUTDOWN from QueueEvent and delivers nothing.
HRESULT H264StreamSink::OnDispatchWorkItem(IMFAsyncResult* result) {
    HRESULT hr = S_OK;
    ComPtr<IMFSample> sample;
    {
        auto lock = streamLock_.Lock();
        ComPtr<IUnknown> state;
        ComPtr<IAsyncStreamSinkOperation> operation;
        int32_t op = -1;
        hr = result->GetState(&state);
        if (SUCCEEDED(hr)) {
            hr = state.As(&operation);
        }
        if (SUCCEEDED(hr)) {
            hr = operation->GetOp(&op);
        }
        if (SUCCEEDED(hr)) {
            switch (op) {
            case OpSetMediaType: hr = QueueEvent(MEStreamSinkFormatChanged, GUID_NULL, S_OK, nullptr); break;
            case OpStart:
                hr = QueueEvent(MEStreamSinkStarted, GUID_NULL, S_OK, nullptr);
                if (SUCCEEDED(hr)) {
                    // A sample may have arrived before this item ran. It is delivered now without
                    // a request, since its own OpProcessSample item will send one: one sample, one
                    // request.
                    sample = DequeueSample();
                    if (!sample) {
                        hr = QueueEvent(MEStreamSinkRequestSample, GUID_NULL, S_OK, nullptr);
                    }
                }
                break;
            case OpStop:
                sampleQueue_.clear();
                hr = QueueEvent(MEStreamSinkStopped, GUID_NULL, S_OK, nullptr);
                break;
            case OpProcessSample:
                // The request for the next sample goes out before this one is handed over.
                hr = QueueEvent(MEStreamSinkRequestSample, GUID_NULL, S_OK, nullptr);
                // The list can be empty here, after a Flush or when OpStart took the sample; the
                // null sample then skips the callback.
                if (SUCCEEDED(hr)) {
                    sample = DequeueSample();
                }
                break;
            case OpPlaceMarker: {
                PROPVARIANT value;
                // Initialised before use so that PropVariantClear below is valid even if
                // GetPropVariant fails.
                PropVariantInit(&value);
                hr = operation->GetPropVariant(&value);
                if (SUCCEEDED(hr)) {
                    hr = QueueEvent(MEStreamSinkMarker, GUID_NULL, S_OK, &value);
                }
                PropVariantClear(&value);
                break;
            }
            default: break;
            }
        }
    }
    if (SUCCEEDED(hr) && sample) {
        // Holding this lock during the call keeps the callback registered until it returns;
        // streamLock_ is free meanwhile, so the sink writer can go on delivering samples.
        auto callbackLock = encodingCallbackLock_.Lock();
        if (encodingCallback_) {
            encodingCallback_->OnH264Encoded(sample);
        }
    }
    return hr;
}

HRESULT H264StreamSink::CheckShutdown() const {
    return isShutdown_ ? MF_E_SHUTDOWN : S_OK;
}

// Looks up the row of the current state. A sample in StateReady reads row 1, column 3, which is
// false, and gives MF_E_INVALIDREQUEST; in StateTypeNotSet it gives MF_E_NOT_INITIALIZED.
HRESULT H264StreamSink::ValidateOperation(StreamOperation op) const {
    if (ValidStateMatrix[state_][op]) {
        return S_OK;
    }
    return state_ == StateTypeNotSet ? MF_E_NOT_INITIALIZED : MF_E_INVALIDREQUEST;
}

HRESULT H264StreamSink::QueueAsyncOperation(StreamOperation op, const PROPVARIANT* value) {
    ComPtr<AsyncStreamSinkOperation> operation;
    HRESULT hr =
        Microsoft::WRL::MakeAndInitialize<AsyncStreamSinkOperation>(&operation, static_cast<int32_t>(op), value);
    if (SUCCEEDED(hr)) {
        // The operation object is the state of the work item, from which OnDispatchWorkItem reads
        // the code and the value back.
        hr = MFPutWorkItem2(workQueueId_, 0, &workQueueCallback_,
                            static_cast<IAsyncStreamSinkOperation*>(operation.Get()));
    }
    return hr;
}

// Returns null for an empty list. The caller must hold streamLock_.
ComPtr<IMFSample> H264StreamSink::DequeueSample() {
    ComPtr<IMFSample> sample;
    if (!sampleQueue_.empty()) {
        sample = std::move(sampleQueue_.front());
        sampleQueue_.pop_front();
    }
    return sample;
}

}  // namespace HLZCodec
