// Media Foundation's platform functions: start-up, object creation, work queues, and the
// attribute keys and values that media types and samples use.
#pragma once

#include "mfidl.h"
#include "mfobjects.h"

// MFStartup's version and flags.
constexpr ULONG MF_SDK_VERSION = 0x0002;
constexpr ULONG MF_API_VERSION = 0x0070;
constexpr ULONG MF_VERSION = (MF_SDK_VERSION << 16) | MF_API_VERSION;
constexpr DWORD MFSTARTUP_FULL = 0;

// Starts the platform (its work-queue threads) or counts one more start; E_INVALIDARG for
// another version.
HRESULT MFStartup(ULONG version, DWORD flags = MFSTARTUP_FULL);
// Counts one start off; the last one stops the work-queue threads, dropping items that have
// not run. Must not be called from a work-queue thread.
HRESULT MFShutdown();

HRESULT MFCreateAttributes(IMFAttributes** attributes, UINT32 initialSize);
HRESULT MFCreateMediaType(IMFMediaType** mediaType);
HRESULT MFCreateSample(IMFSample** sample);
// A buffer of maxLength bytes with a current length of 0.
HRESULT MFCreateMemoryBuffer(DWORD maxLength, IMFMediaBuffer** buffer);
HRESULT MFCreateMediaEvent(MediaEventType type, REFGUID extendedType, HRESULT status, const PROPVARIANT* value,
                           IMFMediaEvent** event);
HRESULT MFCreateEventQueue(IMFMediaEventQueue** queue);
// A result for callback with the given object and state (either may be null), status S_OK.
HRESULT MFCreateAsyncResult(IUnknown* object, IMFAsyncCallback* callback, IUnknown* state, IMFAsyncResult** result);

// Work queues. The standard queue runs items on a pool of threads, several at a time; a serial
// queue runs its items one at a time in the order they were posted, on the pool of the queue
// it was made from. Posting needs the platform started (MF_E_PLATFORM_NOT_INITIALIZED) and a
// live queue (MF_E_INVALID_WORKQUEUE).
constexpr DWORD MFASYNC_CALLBACK_QUEUE_STANDARD = 0x00000001;

// Invokes the callback with a new result holding state, on the queue.
HRESULT MFPutWorkItem2(DWORD queue, LONG priority, IMFAsyncCallback* callback, IUnknown* state);
// Invokes the result's callback on the queue the callback asks for (the standard queue when it
// does not say).
HRESULT MFInvokeCallback(IMFAsyncResult* result);
// A new serial queue over the standard queue (the only target), locked once.
HRESULT MFAllocateSerialWorkQueue(DWORD targetQueue, DWORD* serialQueue);
HRESULT MFLockWorkQueue(DWORD queue);
// The last unlock ends the queue: items already posted still run, new ones are refused.
HRESULT MFUnlockWorkQueue(DWORD queue);

// Two 32-bit values packed into one 64-bit attribute, the first in the high half.
inline UINT64 Pack2UINT32AsUINT64(UINT32 high, UINT32 low) {
    return (static_cast<UINT64>(high) << 32) | low;
}
inline void Unpack2UINT32AsUINT64(UINT64 packed, UINT32* high, UINT32* low) {
    *high = static_cast<UINT32>(packed >> 32);
    *low = static_cast<UINT32>(packed);
}

inline HRESULT MFSetAttributeSize(IMFAttributes* attributes, REFGUID key, UINT32 width, UINT32 height) {
    return attributes->SetUINT64(key, Pack2UINT32AsUINT64(width, height));
}
inline HRESULT MFGetAttributeSize(IMFAttributes* attributes, REFGUID key, UINT32* width, UINT32* height) {
    UINT64 packed = 0;
    const HRESULT hr = attributes->GetUINT64(key, &packed);
    if (SUCCEEDED(hr)) {
        Unpack2UINT32AsUINT64(packed, width, height);
    }
    return hr;
}
inline HRESULT MFSetAttributeRatio(IMFAttributes* attributes, REFGUID key, UINT32 numerator, UINT32 denominator) {
    return attributes->SetUINT64(key, Pack2UINT32AsUINT64(numerator, denominator));
}
inline HRESULT MFGetAttributeRatio(IMFAttributes* attributes, REFGUID key, UINT32* numerator, UINT32* denominator) {
    return MFGetAttributeSize(attributes, key, numerator, denominator);
}

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Media type attributes.
// GUID: the major type (MFMediaType_Video, MFMediaType_Audio).
inline constexpr GUID MF_MT_MAJOR_TYPE = {0xc8e55462, 0x88db, 0x4651, {0xa9, 0x7e, 0x7c, 0x6b, 0xe3, 0x64, 0xd9, 0x30}};
// GUID: the format (MFVideoFormat_H264, MFVideoFormat_NV12).
inline constexpr GUID MF_MT_SUBTYPE = {0x932965d8, 0x159a, 0x4dc3, {0xa9, 0x51, 0xba, 0xaf, 0x91, 0x29, 0x87, 0x8a}};
// UINT32: average bits per second.
inline constexpr GUID MF_MT_AVG_BITRATE = {
    0x2a4a7494, 0xd6bf, 0x47d0, {0x90, 0x19, 0x10, 0x16, 0xcd, 0xb1, 0xc4, 0x41}};
// UINT32: an MFVideoInterlaceMode.
inline constexpr GUID MF_MT_INTERLACE_MODE = {
    0xfa1bb26b, 0x51ec, 0x4d75, {0x8a, 0x82, 0x22, 0x76, 0xb7, 0xf0, 0xf0, 0x8c}};
// UINT64: width and height (MFSetAttributeSize).
inline constexpr GUID MF_MT_FRAME_SIZE = {0x34117a90, 0xb962, 0x445e, {0x8a, 0x84, 0x27, 0x96, 0x36, 0x2e, 0xf5, 0x39}};
// UINT64: frames per second as numerator and denominator (MFSetAttributeRatio).
inline constexpr GUID MF_MT_FRAME_RATE = {0xdb860071, 0xaeea, 0x4e7e, {0x9b, 0xbe, 0x8a, 0xcc, 0x89, 0x75, 0x2c, 0x54}};
// UINT32: every sample can be decoded on its own.
inline constexpr GUID MF_MT_ALL_SAMPLES_INDEPENDENT = {
    0x01adf950, 0xcd98, 0x4baa, {0xb2, 0x98, 0xfb, 0xda, 0x27, 0xf7, 0x6c, 0xf0}};

// Major types and formats.
inline constexpr GUID MFMediaType_Video = {
    0x55aa7614, 0xe976, 0x43a1, {0x90, 0x8d, 0xe5, 0xe9, 0xcd, 0xf8, 0x03, 0x47}};
inline constexpr GUID MFMediaType_Audio = {
    0x5f3caa75, 0x4f6b, 0x4004, {0x8b, 0xbd, 0x9b, 0xe6, 0x90, 0x87, 0xc0, 0xd1}};
// H.264 as an Annex B byte stream: every NAL unit after a start code.
inline constexpr GUID MFVideoFormat_H264 = {
    0x41937a20, 0x9f69, 0x44cd, {0xa5, 0xe7, 0x20, 0xe3, 0x43, 0x35, 0x9d, 0x26}};
// 8-bit 4:2:0: the Y plane, then one plane of interleaved U and V, both with the width as stride.
inline constexpr GUID MFVideoFormat_NV12 = {
    0x6211f0e2, 0xf885, 0x436f, {0x97, 0x50, 0xdf, 0x54, 0x27, 0xbb, 0x3b, 0x4a}};

// Sample attributes.
// UINT32: the sample can be decoded without the samples before it (an IDR picture).
inline constexpr GUID MFSampleExtension_CleanPoint = {
    0xf2229d75, 0xaf1e, 0x406e, {0x96, 0xfe, 0x4f, 0x97, 0x6e, 0x7d, 0xa7, 0x56}};

// UINT32: the component may run with the least delay it can.
inline constexpr GUID MF_LOW_LATENCY = {0x5727b31c, 0x284f, 0x4f2c, {0x91, 0x1d, 0xbe, 0x61, 0xf2, 0x84, 0xed, 0xa4}};
