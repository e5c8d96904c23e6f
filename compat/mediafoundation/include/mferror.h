// Results of the Media Foundation interfaces of this layer.
#pragma once

#include <win32/base.h>

// Defines the failure codes that this layer's Media Foundation calls return. Each literal is above
// the largest positive 32-bit signed value, so it is written unsigned and cast to HRESULT, where
// the set top bit makes it negative and FAILED recognises it. The upper half, 0xC00D, is common to
// the whole list and the lower half tells the codes apart: 0xC00D36B1 carries 0x36B1, which is
// 14001.
constexpr HRESULT MF_E_BUFFERTOOSMALL = static_cast<HRESULT>(0xC00D36B1u);
constexpr HRESULT MF_E_INVALIDREQUEST = static_cast<HRESULT>(0xC00D36B2u);
constexpr HRESULT MF_E_INVALIDSTREAMNUMBER = static_cast<HRESULT>(0xC00D36B3u);
constexpr HRESULT MF_E_INVALIDMEDIATYPE = static_cast<HRESULT>(0xC00D36B4u);
constexpr HRESULT MF_E_NOT_INITIALIZED = static_cast<HRESULT>(0xC00D36B6u);
constexpr HRESULT MF_E_NO_MORE_TYPES = static_cast<HRESULT>(0xC00D36B9u);
constexpr HRESULT MF_E_INVALIDTYPE = static_cast<HRESULT>(0xC00D36BDu);
constexpr HRESULT MF_E_INVALIDINDEX = static_cast<HRESULT>(0xC00D36BFu);
constexpr HRESULT MF_E_NO_SAMPLE_TIMESTAMP = static_cast<HRESULT>(0xC00D36C7u);
constexpr HRESULT MF_E_NO_SAMPLE_DURATION = static_cast<HRESULT>(0xC00D36C8u);
constexpr HRESULT MF_E_MULTIPLE_BEGIN = static_cast<HRESULT>(0xC00D36D9u);
constexpr HRESULT MF_E_MULTIPLE_SUBSCRIBERS = static_cast<HRESULT>(0xC00D36DAu);
constexpr HRESULT MF_E_ATTRIBUTENOTFOUND = static_cast<HRESULT>(0xC00D36E6u);
constexpr HRESULT MF_E_PLATFORM_NOT_INITIALIZED = static_cast<HRESULT>(0xC00D36FAu);
constexpr HRESULT MF_E_INVALID_WORKQUEUE = static_cast<HRESULT>(0xC00D36FFu);
constexpr HRESULT MF_E_NO_CLOCK = static_cast<HRESULT>(0xC00D3E7Fu);
// An empty queue is reported as a failure code, so a caller that polls must compare with this
// value before it treats a FAILED result as a real error.
constexpr HRESULT MF_E_NO_EVENTS_AVAILABLE = static_cast<HRESULT>(0xC00D3E80u);
// A rateless sink asked to pause or restart.
constexpr HRESULT MF_E_INVALID_STATE_TRANSITION = static_cast<HRESULT>(0xC00D3E82u);
constexpr HRESULT MF_E_SHUTDOWN = static_cast<HRESULT>(0xC00D3E85u);
constexpr HRESULT MF_E_STREAMSINK_EXISTS = static_cast<HRESULT>(0xC00D4A3Bu);
// The sink writer has no encoder from the input type to the stream's type.
constexpr HRESULT MF_E_TOPO_CODEC_NOT_FOUND = static_cast<HRESULT>(0xC00D5212u);
