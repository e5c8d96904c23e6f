/*
 * Holds one stream sink behind the Media Foundation sink interfaces and passes clock starts and
 * stops on to it. A stream sink has to be added first; only then can a callback be registered or a
 * clock start succeed. State is guarded by sinkLock_, and calls into the stream sink are made
 * while it is held, so the lock order is sinkLock_ first and the stream sink's own locks second.
 * The two objects hold references to each other until Shutdown or RemoveStreamSink breaks the
 * cycle.
 */
#include "library/data_plane/webrtc/encoder/mmf/src/H264MediaSink.h"

#include <mferror.h>
#include <win32/debug.h>

#include "library/data_plane/webrtc/encoder/mmf/src/H264StreamSink.h"

using Microsoft::WRL::ComPtr;

namespace HLZCodec {

// The 100 is the spin count of the critical section, tried before a waiting thread blocks.
H264MediaSink::H264MediaSink() : sinkLock_(100) {}

H264MediaSink::~H264MediaSink() {
    OutputDebugStringW(L"H264MediaSink::~H264MediaSink()\r\n");
}

HRESULT H264MediaSink::RuntimeClassInitialize() {
    return S_OK;
}

HRESULT H264MediaSink::SetProperties(ABI::Windows::Foundation::Collections::IPropertySet*) {
    return S_OK;
}

HRESULT H264MediaSink::GetCharacteristics(DWORD* characteristics) {
    if (!characteristics) {
        return E_INVALIDARG;
    }
    auto lock = sinkLock_.Lock();
    const HRESULT hr = CheckShutdown();
    if (SUCCEEDED(hr)) {
        *characteristics = MEDIASINK_RATELESS;
    }
    return hr;
}

// The identifier is chosen by the caller and is what the lookups by identifier compare with later.
// A second call fails while a stream sink is present; after RemoveStreamSink a new one can be
// added.
HRESULT H264MediaSink::AddStreamSink(DWORD streamSinkIdentifier, IMFMediaType* mediaType, IMFStreamSink** streamSink) {
    auto lock = sinkLock_.Lock();
    if (streamSink_) {
        return MF_E_STREAMSINK_EXISTS;
    }
    HRESULT hr = CheckShutdown();
    if (FAILED(hr)) {
        return hr;
    }
    ComPtr<H264StreamSink> created = Microsoft::WRL::Make<H264StreamSink>();
    if (!created) {
        return E_OUTOFMEMORY;
    }
    hr = created->Initialize(streamSinkIdentifier, static_cast<IMFMediaSink*>(this));
    if (FAILED(hr)) {
        return hr;
    }
    // Stored only once Initialize has succeeded, so a failed set-up leaves this sink without a
    // stream rather than with a half-built one.
    streamSink_ = created;
    if (streamSink) {
        *streamSink = streamSink_.Get();
        (*streamSink)->AddRef();
    }
    if (mediaType) {
        hr = streamSink_->SetCurrentMediaType(mediaType);
    }
    return hr;
}

HRESULT H264MediaSink::RemoveStreamSink(DWORD streamSinkIdentifier) {
    auto lock = sinkLock_.Lock();
    HRESULT hr = CheckShutdown();
    if (FAILED(hr)) {
        return hr;
    }
    if (!HasStreamSink(streamSinkIdentifier)) {
        // Another identifier names no stream of this sink: the one stream sink stays, working.
        return E_INVALIDARG;
    }
    // Shut down before the reference is dropped: whoever still holds the stream sink then gets
    // MF_E_SHUTDOWN, and its reference back to this sink is released.
    streamSink_->Shutdown();
    streamSink_.Reset();
    return S_OK;
}

HRESULT H264MediaSink::GetStreamSinkCount(DWORD* streamSinkCount) {
    if (!streamSinkCount) {
        return E_INVALIDARG;
    }
    auto lock = sinkLock_.Lock();
    const HRESULT hr = CheckShutdown();
    if (SUCCEEDED(hr)) {
        *streamSinkCount = streamSink_ ? 1 : 0;
    }
    return hr;
}

HRESULT H264MediaSink::GetStreamSinkByIndex(DWORD index, IMFStreamSink** streamSink) {
    if (!streamSink) {
        return E_INVALIDARG;
    }
    auto lock = sinkLock_.Lock();
    // There is one stream at most, so index 0 is the only valid one. Shutdown drops the stream
    // sink, so a call after that ends here too.
    if (index >= 1 || !streamSink_) {
        return MF_E_INVALIDINDEX;
    }
    const HRESULT hr = CheckShutdown();
    if (SUCCEEDED(hr)) {
        *streamSink = streamSink_.Get();
        (*streamSink)->AddRef();
    }
    return hr;
}

HRESULT H264MediaSink::GetStreamSinkById(DWORD streamSinkIdentifier, IMFStreamSink** streamSink) {
    if (!streamSink) {
        return E_INVALIDARG;
    }
    auto lock = sinkLock_.Lock();
    HRESULT hr = CheckShutdown();
    if (FAILED(hr)) {
        return hr;
    }
    if (!HasStreamSink(streamSinkIdentifier)) {
        return MF_E_INVALIDSTREAMNUMBER;
    }
    *streamSink = streamSink_.Get();
    (*streamSink)->AddRef();
    return S_OK;
}

// Moves the clock notifications from the old clock to the new one. A null clock only ends the old
// subscription, after which GetPresentationClock answers MF_E_NO_CLOCK.
HRESULT H264MediaSink::SetPresentationClock(IMFPresentationClock* presentationClock) {
    auto lock = sinkLock_.Lock();
    HRESULT hr = CheckShutdown();
    if (SUCCEEDED(hr) && clock_) {
        hr = clock_->RemoveClockStateSink(static_cast<IMFClockStateSink*>(this));
    }
    if (SUCCEEDED(hr) && presentationClock) {
        hr = presentationClock->AddClockStateSink(static_cast<IMFClockStateSink*>(this));
    }
    if (SUCCEEDED(hr)) {
        clock_ = presentationClock;
    }
    return hr;
}

HRESULT H264MediaSink::GetPresentationClock(IMFPresentationClock** presentationClock) {
    if (!presentationClock) {
        return E_INVALIDARG;
    }
    auto lock = sinkLock_.Lock();
    HRESULT hr = CheckShutdown();
    if (SUCCEEDED(hr)) {
        hr = clock_ ? clock_.CopyTo(presentationClock) : MF_E_NO_CLOCK;
    }
    return hr;
}

HRESULT H264MediaSink::Shutdown() {
    auto lock = sinkLock_.Lock();
    if (!isShutdown_ && streamSink_) {
        // Also waits for a sample that is just being handed to the encoding callback, and releases
        // the stream sink's reference to this object.
        streamSink_->Shutdown();
        streamSink_.Reset();
        clock_.Reset();
        isShutdown_ = true;
    }
    return S_OK;
}

HRESULT H264MediaSink::OnClockStart(MFTIME systemTime, LONGLONG) {
    auto lock = sinkLock_.Lock();
    const HRESULT hr = NoStreamSinkError();
    return FAILED(hr) ? hr : streamSink_->Start(systemTime);
}

HRESULT H264MediaSink::OnClockStop(MFTIME) {
    auto lock = sinkLock_.Lock();
    const HRESULT hr = NoStreamSinkError();
    return FAILED(hr) ? hr : streamSink_->Stop();
}

// Pause and restart are refused because the stream sink has no paused state to go to.
HRESULT H264MediaSink::OnClockPause(MFTIME) {
    return MF_E_INVALID_STATE_TRANSITION;
}

HRESULT H264MediaSink::OnClockRestart(MFTIME) {
    return MF_E_INVALID_STATE_TRANSITION;
}

HRESULT H264MediaSink::OnClockSetRate(MFTIME, float) {
    return S_OK;
}

// The callback is kept as a plain pointer: its owner must stay alive until null is registered here
// or the stream sink is shut down.
HRESULT H264MediaSink::RegisterEncodingCallback(IH264EncodingCallback* callback) {
    auto lock = sinkLock_.Lock();
    const HRESULT hr = NoStreamSinkError();
    return FAILED(hr) ? hr : streamSink_->RegisterEncodingCallback(callback);
}

HRESULT H264MediaSink::CheckShutdown() const {
    return isShutdown_ ? MF_E_SHUTDOWN : S_OK;
}

bool H264MediaSink::HasStreamSink(DWORD streamSinkIdentifier) const {
    DWORD identifier = 0;
    return streamSink_ && SUCCEEDED(streamSink_->GetIdentifier(&identifier)) && identifier == streamSinkIdentifier;
}

HRESULT H264MediaSink::NoStreamSinkError() const {
    // Tested first because Shutdown clears streamSink_ as well; the other order would report a
    // closed sink as one not yet set up.
    if (isShutdown_) {
        return MF_E_SHUTDOWN;
    }
    return streamSink_ ? S_OK : MF_E_NOT_INITIALIZED;
}

}  // namespace HLZCodec
