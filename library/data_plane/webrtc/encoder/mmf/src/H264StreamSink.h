// The one stream sink of the H.264 media sink: accepts the encoded samples the sink writer
// delivers, answers its protocol of stream-sink events, and hands every sample, on a serial
// work queue, to the encoder.
#pragma once

#include <cstdint>
#include <list>

#include <mfapi.h>
#include <mfidl.h>
#include <wrl/client.h>
#include <wrl/implements.h>
#include <wrl/wrappers/corewrappers.h>

#include "library/data_plane/webrtc/encoder/mmf/src/AsyncCallback.h"
#include "library/data_plane/webrtc/encoder/mmf/src/IH264EncodingCallback.h"

namespace HLZCodec {

class H264StreamSink : public Microsoft::WRL::RuntimeClass<
                           Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::RuntimeClassType::WinRtClassicComMix>,
                           IMFStreamSink, IMFMediaTypeHandler, Microsoft::WRL::FtmBase> {
    InspectableClass(L"H264StreamSink", BaseTrust)

        public : enum State {
            StateTypeNotSet = 0,
            StateReady = 1,
            StateStarted = 2,
            StateStopped = 3,
            StateCount = 4
        };
    enum StreamOperation {
        OpSetMediaType = 0,
        OpStart = 1,
        OpStop = 2,
        OpProcessSample = 3,
        OpPlaceMarker = 4,
        OpCount = 5
    };

    H264StreamSink();
    ~H264StreamSink() override;

    // Creates the event queue and the serial work queue (the platform must be started).
    HRESULT Initialize(DWORD id, IMFMediaSink* parent);

    // IMFMediaEventGenerator
    HRESULT STDMETHODCALLTYPE GetEvent(DWORD flags, IMFMediaEvent** event) override;
    HRESULT STDMETHODCALLTYPE BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) override;
    HRESULT STDMETHODCALLTYPE EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override;
    HRESULT STDMETHODCALLTYPE QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status,
                                         const PROPVARIANT* value) override;

    // IMFStreamSink
    HRESULT STDMETHODCALLTYPE GetMediaSink(IMFMediaSink** mediaSink) override;
    HRESULT STDMETHODCALLTYPE GetIdentifier(DWORD* identifier) override;
    HRESULT STDMETHODCALLTYPE GetMediaTypeHandler(IMFMediaTypeHandler** handler) override;
    HRESULT STDMETHODCALLTYPE ProcessSample(IMFSample* sample) override;
    HRESULT STDMETHODCALLTYPE PlaceMarker(MFSTREAMSINK_MARKER_TYPE markerType, const PROPVARIANT* markerValue,
                                          const PROPVARIANT* contextValue) override;
    HRESULT STDMETHODCALLTYPE Flush() override;

    // IMFMediaTypeHandler
    HRESULT STDMETHODCALLTYPE IsMediaTypeSupported(IMFMediaType* mediaType, IMFMediaType** closest) override;
    HRESULT STDMETHODCALLTYPE GetMediaTypeCount(DWORD* typeCount) override;
    HRESULT STDMETHODCALLTYPE GetMediaTypeByIndex(DWORD index, IMFMediaType** type) override;
    HRESULT STDMETHODCALLTYPE SetCurrentMediaType(IMFMediaType* pMediaType) override;
    HRESULT STDMETHODCALLTYPE GetCurrentMediaType(IMFMediaType** mediaType) override;
    HRESULT STDMETHODCALLTYPE GetMajorType(GUID* majorType) override;

    // Driven by the media sink's clock notifications.
    HRESULT Start(MFTIME start);
    HRESULT Stop();
    // Once: shuts the event queue down, gives the work queue back, drops the samples, the
    // parent, the media type and the encoding callback. Always S_OK.
    HRESULT Shutdown();

    HRESULT RegisterEncodingCallback(IH264EncodingCallback* callback);

private:
    static const bool ValidStateMatrix[StateCount][OpCount];

    HRESULT OnDispatchWorkItem(IMFAsyncResult* result);
    HRESULT CheckShutdown() const;
    HRESULT ValidateOperation(StreamOperation op) const;
    HRESULT QueueAsyncOperation(StreamOperation op, const PROPVARIANT* value = nullptr);
    Microsoft::WRL::ComPtr<IMFSample> DequeueSample();

    Microsoft::WRL::Wrappers::CriticalSection streamLock_;
    Microsoft::WRL::Wrappers::CriticalSection encodingCallbackLock_;
    int32_t streamId_ = -1;
    int32_t state_ = StateTypeNotSet;
    bool isShutdown_ = false;
    GUID guidCurrentSubtype_ = GUID_NULL;
    DWORD workQueueId_ = 0;
    Microsoft::WRL::ComPtr<IMFMediaSink> parentSink_;
    Microsoft::WRL::ComPtr<IMFMediaEventQueue> eventQueue_;
    Microsoft::WRL::ComPtr<IMFMediaType> spCurrentType_;
    std::list<Microsoft::WRL::ComPtr<IMFSample>> sampleQueue_;
    AsyncCallback<H264StreamSink> workQueueCallback_;
    IH264EncodingCallback* encodingCallback_ = nullptr;
};

}  // namespace HLZCodec
