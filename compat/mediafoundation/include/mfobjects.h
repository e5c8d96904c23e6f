// The basic Media Foundation objects: attribute stores, media types, buffers, samples, events,
// asynchronous results and callbacks.
#pragma once

#include "propidl.h"
#include "unknwn.h"

// Media time in 100 ns units.
using MFTIME = LONGLONG;

enum MF_ATTRIBUTE_TYPE {
    MF_ATTRIBUTE_UINT32 = VT_UI4,
    MF_ATTRIBUTE_UINT64 = VT_UI8,
    MF_ATTRIBUTE_DOUBLE = VT_R8,
    MF_ATTRIBUTE_GUID = VT_CLSID,
    MF_ATTRIBUTE_IUNKNOWN = VT_UNKNOWN,
};

// A thread-safe store of typed values keyed by GUID. A typed getter gives
// MF_E_ATTRIBUTENOTFOUND for a missing key and MF_E_INVALIDTYPE for a value of another type.
struct IMFAttributes : IUnknown {
    COMPAT_INTERFACE_ID(IUnknown, 0xedd3b599, 0x8b2d, 0x4c72, 0x84, 0x99, 0x7c, 0x43, 0x4b, 0xe9, 0x8d, 0x7b)

    // A copy of the value; value may be null to test for presence.
    virtual HRESULT STDMETHODCALLTYPE GetItem(REFGUID key, PROPVARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetItemType(REFGUID key, MF_ATTRIBUTE_TYPE* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUINT32(REFGUID key, UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUINT64(REFGUID key, UINT64* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGUID(REFGUID key, GUID* value) = 0;
    // Stores a copy; MF_E_INVALIDTYPE for a kind an attribute cannot hold.
    virtual HRESULT STDMETHODCALLTYPE SetItem(REFGUID key, REFPROPVARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeleteItem(REFGUID key) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetUINT32(REFGUID key, UINT32 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetUINT64(REFGUID key, UINT64 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetGUID(REFGUID key, REFGUID value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCount(UINT32* count) = 0;
    // Items keep the order in which their keys were first set.
    virtual HRESULT STDMETHODCALLTYPE GetItemByIndex(UINT32 index, GUID* key, PROPVARIANT* value) = 0;
    // Copies every item into destination, replacing items with the same keys there.
    virtual HRESULT STDMETHODCALLTYPE CopyAllItems(IMFAttributes* destination) = 0;

protected:
    ~IMFAttributes() = default;
};

enum MFVideoInterlaceMode {
    MFVideoInterlace_Unknown = 0,
    MFVideoInterlace_Progressive = 2,
};

struct IMFMediaType : IMFAttributes {
    COMPAT_INTERFACE_ID(IMFAttributes, 0x0f189e8a, 0x0a3e, 0x4302, 0x97, 0x24, 0x0b, 0xc7, 0xc6, 0x7d, 0xda, 0x21)

    // MF_MT_MAJOR_TYPE; MF_E_ATTRIBUTENOTFOUND without one.
    virtual HRESULT STDMETHODCALLTYPE GetMajorType(GUID* majorType) = 0;

protected:
    ~IMFMediaType() = default;
};

// A block of memory with a maximum and a current length.
struct IMFMediaBuffer : IUnknown {
    COMPAT_INTERFACE_ID(IUnknown, 0x0357a2e7, 0x7d77, 0x4313, 0xb0, 0x0e, 0x60, 0xef, 0x5a, 0xab, 0x4e, 0x7d)

    // The memory stays valid until the matching Unlock; locks may nest.
    virtual HRESULT STDMETHODCALLTYPE Lock(BYTE** buffer, DWORD* maxLength, DWORD* currentLength) = 0;
    // MF_E_INVALIDREQUEST without a lock.
    virtual HRESULT STDMETHODCALLTYPE Unlock() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentLength(DWORD* currentLength) = 0;
    // E_INVALIDARG above the maximum length.
    virtual HRESULT STDMETHODCALLTYPE SetCurrentLength(DWORD currentLength) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaxLength(DWORD* maxLength) = 0;

protected:
    ~IMFMediaBuffer() = default;
};

// One unit of media: time, duration, buffers and attributes.
struct IMFSample : IMFAttributes {
    COMPAT_INTERFACE_ID(IMFAttributes, 0x717b608d, 0xc47c, 0x4916, 0x90, 0x19, 0x01, 0x67, 0x24, 0x47, 0xc2, 0x31)

    // MF_E_NO_SAMPLE_TIMESTAMP and MF_E_NO_SAMPLE_DURATION until set.
    virtual HRESULT STDMETHODCALLTYPE GetSampleTime(LONGLONG* sampleTime) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSampleTime(LONGLONG sampleTime) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSampleDuration(LONGLONG* sampleDuration) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSampleDuration(LONGLONG sampleDuration) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBufferCount(DWORD* count) = 0;
    // E_INVALIDARG for an index past the last buffer.
    virtual HRESULT STDMETHODCALLTYPE GetBufferByIndex(DWORD index, IMFMediaBuffer** buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddBuffer(IMFMediaBuffer* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveAllBuffers() = 0;
    // The sum of the buffers' current lengths.
    virtual HRESULT STDMETHODCALLTYPE GetTotalLength(DWORD* totalLength) = 0;

protected:
    ~IMFSample() = default;
};

using MediaEventType = DWORD;

enum : MediaEventType {
    MEUnknown = 0,
    MEError = 1,
    MEStreamSinkStarted = 202,
    MEStreamSinkStopped = 203,
    MEStreamSinkRequestSample = 206,
    MEStreamSinkMarker = 207,
    MEStreamSinkFormatChanged = 210,
};

// An event: its type, extended type, status and value, with attributes of its own.
struct IMFMediaEvent : IMFAttributes {
    COMPAT_INTERFACE_ID(IMFAttributes, 0x83eafd0e, 0x363c, 0x4176, 0xbd, 0xdb, 0xea, 0x67, 0x47, 0x40, 0x25, 0xa1)

    virtual HRESULT STDMETHODCALLTYPE GetType(MediaEventType* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetExtendedType(GUID* extendedType) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStatus(HRESULT* status) = 0;
    // A copy of the value.
    virtual HRESULT STDMETHODCALLTYPE GetValue(PROPVARIANT* value) = 0;

protected:
    ~IMFMediaEvent() = default;
};

// What an asynchronous operation hands its callback: the caller's state object, the
// operation's object and its status.
struct IMFAsyncResult : IUnknown {
    COMPAT_INTERFACE_ID(IUnknown, 0x131c1d99, 0x00e6, 0x4977, 0xa1, 0x1c, 0xaf, 0x83, 0x68, 0x9a, 0x68, 0x21)

    // E_POINTER without a state object.
    virtual HRESULT STDMETHODCALLTYPE GetState(IUnknown** state) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStatus() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStatus(HRESULT status) = 0;
    // E_POINTER without an object.
    virtual HRESULT STDMETHODCALLTYPE GetObject(IUnknown** object) = 0;
    // The state object without a reference; null when none.
    virtual IUnknown* STDMETHODCALLTYPE GetStateNoAddRef() = 0;

protected:
    ~IMFAsyncResult() = default;
};

struct IMFAsyncCallback : IUnknown {
    COMPAT_INTERFACE_ID(IUnknown, 0x4fb21785, 0x2386, 0x4c6f, 0xaf, 0xa3, 0x17, 0xab, 0xf8, 0xe1, 0x34, 0x9b)

    // Flags and the work queue the callback wants; E_NOTIMPL takes the defaults.
    virtual HRESULT STDMETHODCALLTYPE GetParameters(DWORD* flags, DWORD* queue) = 0;
    virtual HRESULT STDMETHODCALLTYPE Invoke(IMFAsyncResult* result) = 0;

protected:
    ~IMFAsyncCallback() = default;
};

// GetEvent's flag: answer at once (MF_E_NO_EVENTS_AVAILABLE) instead of waiting.
constexpr DWORD MF_EVENT_FLAG_NO_WAIT = 0x00000001;

struct IMFMediaEventGenerator : IUnknown {
    COMPAT_INTERFACE_ID(IUnknown, 0x686c89d8, 0x7132, 0x4b98, 0xad, 0xea, 0x8c, 0xe6, 0x7e, 0x9a, 0x7a, 0xec)

    // The next event, waiting for it unless MF_EVENT_FLAG_NO_WAIT.
    virtual HRESULT STDMETHODCALLTYPE GetEvent(DWORD flags, IMFMediaEvent** event) = 0;
    // Invokes the callback on a work queue when the next event is there; EndGetEvent takes it.
    virtual HRESULT STDMETHODCALLTYPE BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status,
                                                 const PROPVARIANT* value) = 0;

protected:
    ~IMFMediaEventGenerator() = default;
};
