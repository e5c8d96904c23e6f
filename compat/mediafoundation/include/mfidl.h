// Media sinks and their stream sinks, the presentation clock that drives them, and the event
// queue that event generators are built on.
#pragma once

#include "mfobjects.h"

// A queue of events for one event generator. Events wait until they are asked for; at most
// one asynchronous request may be outstanding (MF_E_MULTIPLE_BEGIN), and GetEvent refuses
// while one is (MF_E_MULTIPLE_SUBSCRIBERS). After Shutdown every operation gives MF_E_SHUTDOWN;
// an outstanding request is then completed with that status, and a waiting GetEvent returns it.
struct IMFMediaEventQueue : IUnknown {
    COMPAT_INTERFACE_ID(IUnknown, 0xd84922b7, 0x8696, 0x4213, 0xbd, 0x3b, 0x6c, 0xc8, 0x01, 0xbd, 0x64, 0x01)

    virtual HRESULT STDMETHODCALLTYPE GetEvent(DWORD flags, IMFMediaEvent** event) = 0;
    virtual HRESULT STDMETHODCALLTYPE BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueueEvent(IMFMediaEvent* event) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueueEventParamVar(MediaEventType type, REFGUID extendedType, HRESULT status,
                                                         const PROPVARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE Shutdown() = 0;

protected:
    ~IMFMediaEventQueue() = default;
};

// Receives the presentation clock's state changes; times are in 100 ns units.
struct IMFClockStateSink : IUnknown {
    COMPAT_INTERFACE_ID(IUnknown, 0xa034a9ab, 0xc7c4, 0x429e, 0xbf, 0x31, 0xc0, 0x3a, 0x84, 0xb9, 0xaa, 0xe6)

    virtual HRESULT STDMETHODCALLTYPE OnClockStart(MFTIME systemTime, LONGLONG clockStartOffset) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnClockStop(MFTIME systemTime) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnClockPause(MFTIME systemTime) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnClockRestart(MFTIME systemTime) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnClockSetRate(MFTIME systemTime, float rate) = 0;

protected:
    ~IMFClockStateSink() = default;
};

// The presentation clock, running on the system's monotonic clock. Start and Stop notify every
// added sink on the calling thread, in the order they were added, and return the first
// failure of a sink (all are notified all the same).
struct IMFPresentationClock : IUnknown {
    COMPAT_INTERFACE_ID(IUnknown, 0xecb1096d, 0x8519, 0x41aa, 0xbe, 0x6c, 0xda, 0x2a, 0x73, 0x3f, 0x50, 0x7f)

    // The presentation time: the start offset plus the time since Start; 0 before the first
    // Start, frozen at Stop.
    virtual HRESULT STDMETHODCALLTYPE GetTime(MFTIME* clockTime) = 0;
    // The clock keeps a reference to each sink until it is removed.
    virtual HRESULT STDMETHODCALLTYPE AddClockStateSink(IMFClockStateSink* stateSink) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveClockStateSink(IMFClockStateSink* stateSink) = 0;
    virtual HRESULT STDMETHODCALLTYPE Start(LONGLONG clockStartOffset) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;

protected:
    ~IMFPresentationClock() = default;
};

struct IMFMediaTypeHandler : IUnknown {
    COMPAT_INTERFACE_ID(IUnknown, 0xbb4bc544, 0x0034, 0x4a86, 0x81, 0x99, 0x43, 0x0c, 0x3c, 0x4c, 0xe9, 0x4b)

    virtual HRESULT STDMETHODCALLTYPE IsMediaTypeSupported(IMFMediaType* mediaType, IMFMediaType** closest) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMediaTypeCount(DWORD* typeCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMediaTypeByIndex(DWORD index, IMFMediaType** type) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCurrentMediaType(IMFMediaType* mediaType) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentMediaType(IMFMediaType** mediaType) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMajorType(GUID* majorType) = 0;

protected:
    ~IMFMediaTypeHandler() = default;
};

struct IMFMediaSink;

enum MFSTREAMSINK_MARKER_TYPE {
    MFSTREAMSINK_MARKER_DEFAULT = 0,
    MFSTREAMSINK_MARKER_ENDOFSEGMENT = 1,
    MFSTREAMSINK_MARKER_TICK = 2,
    MFSTREAMSINK_MARKER_EVENT = 3,
};

// One stream of a media sink. The sink writer follows its protocol: it sends a sample only in
// answer to MEStreamSinkRequestSample, and places markers in order with the samples.
struct IMFStreamSink : IMFMediaEventGenerator {
    COMPAT_INTERFACE_ID(IMFMediaEventGenerator, 0x6eaa0071, 0x26e8, 0x4028, 0x9d, 0x8d, 0x88, 0x74, 0x4e, 0x55, 0xe2,
                        0x27)

    virtual HRESULT STDMETHODCALLTYPE GetMediaSink(IMFMediaSink** mediaSink) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIdentifier(DWORD* identifier) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMediaTypeHandler(IMFMediaTypeHandler** handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE ProcessSample(IMFSample* sample) = 0;
    virtual HRESULT STDMETHODCALLTYPE PlaceMarker(MFSTREAMSINK_MARKER_TYPE markerType, const PROPVARIANT* markerValue,
                                                  const PROPVARIANT* contextValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE Flush() = 0;

protected:
    ~IMFStreamSink() = default;
};

// Characteristics of a media sink.
constexpr DWORD MEDIASINK_FIXED_STREAMS = 0x00000001;
constexpr DWORD MEDIASINK_RATELESS = 0x00000004;

struct IMFMediaSink : IUnknown {
    COMPAT_INTERFACE_ID(IUnknown, 0xbfee0296, 0x6aae, 0x4f68, 0x93, 0x35, 0x70, 0xa1, 0x6b, 0x75, 0x6e, 0xfa)

    virtual HRESULT STDMETHODCALLTYPE GetCharacteristics(DWORD* characteristics) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddStreamSink(DWORD streamSinkIdentifier, IMFMediaType* mediaType,
                                                    IMFStreamSink** streamSink) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveStreamSink(DWORD streamSinkIdentifier) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStreamSinkCount(DWORD* streamSinkCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStreamSinkByIndex(DWORD index, IMFStreamSink** streamSink) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStreamSinkById(DWORD streamSinkIdentifier, IMFStreamSink** streamSink) = 0;
    // A null clock detaches the sink from its clock.
    virtual HRESULT STDMETHODCALLTYPE SetPresentationClock(IMFPresentationClock* presentationClock) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPresentationClock(IMFPresentationClock** presentationClock) = 0;
    virtual HRESULT STDMETHODCALLTYPE Shutdown() = 0;

protected:
    ~IMFMediaSink() = default;
};

HRESULT MFCreatePresentationClock(IMFPresentationClock** presentationClock);
