// The media sink the sink writer writes into: rateless, with exactly one stream sink, which
// hands every encoded sample back to the encoder.
#pragma once

#include <mfidl.h>
#include <windows.media.h>
#include <wrl/client.h>
#include <wrl/implements.h>
#include <wrl/wrappers/corewrappers.h>

#include "library/data_plane/webrtc/encoder/mmf/src/IH264EncodingCallback.h"

namespace HLZCodec {

class H264StreamSink;

class H264MediaSink
    : public Microsoft::WRL::RuntimeClass<
          Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::RuntimeClassType::WinRtClassicComMix>,
          ABI::Windows::Media::IMediaExtension, IMFMediaSink, IMFClockStateSink, Microsoft::WRL::FtmBase> {
    InspectableClass(L"H264MediaSink", BaseTrust)

        public : H264MediaSink();
    ~H264MediaSink() override;

    HRESULT RuntimeClassInitialize();

    // IMediaExtension
    HRESULT STDMETHODCALLTYPE
    SetProperties(ABI::Windows::Foundation::Collections::IPropertySet* configuration) override;

    // IMFMediaSink
    HRESULT STDMETHODCALLTYPE GetCharacteristics(DWORD* characteristics) override;
    HRESULT STDMETHODCALLTYPE AddStreamSink(DWORD streamSinkIdentifier, IMFMediaType* mediaType,
                                            IMFStreamSink** streamSink) override;
    HRESULT STDMETHODCALLTYPE RemoveStreamSink(DWORD streamSinkIdentifier) override;
    HRESULT STDMETHODCALLTYPE GetStreamSinkCount(DWORD* streamSinkCount) override;
    HRESULT STDMETHODCALLTYPE GetStreamSinkByIndex(DWORD index, IMFStreamSink** streamSink) override;
    HRESULT STDMETHODCALLTYPE GetStreamSinkById(DWORD streamSinkIdentifier, IMFStreamSink** streamSink) override;
    HRESULT STDMETHODCALLTYPE SetPresentationClock(IMFPresentationClock* presentationClock) override;
    HRESULT STDMETHODCALLTYPE GetPresentationClock(IMFPresentationClock** presentationClock) override;
    HRESULT STDMETHODCALLTYPE Shutdown() override;

    // IMFClockStateSink
    HRESULT STDMETHODCALLTYPE OnClockStart(MFTIME systemTime, LONGLONG clockStartOffset) override;
    HRESULT STDMETHODCALLTYPE OnClockStop(MFTIME systemTime) override;
    HRESULT STDMETHODCALLTYPE OnClockPause(MFTIME systemTime) override;
    HRESULT STDMETHODCALLTYPE OnClockRestart(MFTIME systemTime) override;
    HRESULT STDMETHODCALLTYPE OnClockSetRate(MFTIME systemTime, float rate) override;

    // Where the stream sink hands the encoded samples; needs the stream sink added first.
    HRESULT RegisterEncodingCallback(IH264EncodingCallback* callback);

private:
    HRESULT CheckShutdown() const;
    // Shut down, or no stream sink yet.
    HRESULT NoStreamSinkError() const;
    // Whether the one stream sink is there and has that identifier.
    bool HasStreamSink(DWORD streamSinkIdentifier) const;

    Microsoft::WRL::Wrappers::CriticalSection sinkLock_;
    bool isShutdown_ = false;
    Microsoft::WRL::ComPtr<IMFPresentationClock> clock_;
    Microsoft::WRL::ComPtr<H264StreamSink> streamSink_;
};

}  // namespace HLZCodec
