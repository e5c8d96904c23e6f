// IInspectable: the run-time class name and trust level of an object, and its strings.
#pragma once

#include "unknwn.h"

struct HSTRING__;
// An immutable wide string owned by the layer; null is the empty string.
using HSTRING = HSTRING__*;

enum TrustLevel { BaseTrust = 0, PartialTrust = 1, FullTrust = 2 };

struct IInspectable : IUnknown {
    COMPAT_INTERFACE_ID(IUnknown, 0x993d2231, 0x4a04, 0x48fc, 0xa0, 0x63, 0xe1, 0xff, 0x35, 0xa9, 0x28, 0xe1)

    // The identifiers of the interfaces the object offers, in memory from CoTaskMemAlloc.
    virtual HRESULT STDMETHODCALLTYPE GetIids(ULONG* count, IID** iids) = 0;
    // A new string that the caller deletes with WindowsDeleteString.
    virtual HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING* className) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel* trustLevel) = 0;

protected:
    ~IInspectable() = default;
};
