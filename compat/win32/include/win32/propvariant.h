// PROPVARIANT: a typed value as property stores, media events, markers and attribute stores
// carry it. Shared by every layer that hands such values across an interface.
#pragma once

#include "win32/base.h"
#include "win32/com.h"

using VARTYPE = USHORT;

// The value kinds the layers know.
enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_UNKNOWN = 13,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_LPWSTR = 31,
    VT_CLSID = 72,
};

union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};

struct PROPVARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;             // VT_I4
        ULONG ulVal;           // VT_UI4
        LARGE_INTEGER hVal;    // VT_I8
        ULARGE_INTEGER uhVal;  // VT_UI8
        double dblVal;         // VT_R8
        LPWSTR pwszVal;        // VT_LPWSTR, from CoTaskMemAlloc
        CLSID* puuid;          // VT_CLSID, from CoTaskMemAlloc
        IUnknown* punkVal;     // VT_UNKNOWN, one reference
    };
};
using REFPROPVARIANT = const PROPVARIANT&;

// Makes the value empty without freeing anything; nothing for null.
void PropVariantInit(PROPVARIANT* value);
// Frees what the value owns (the text, the GUID, the reference) and makes it empty; E_POINTER
// for null, E_INVALIDARG for a kind no layer knows (the value is left as it was).
HRESULT PropVariantClear(PROPVARIANT* value);
// A deep copy into an uninitialised destination: text and GUID copied, the reference added.
// E_INVALIDARG for an unknown kind, E_OUTOFMEMORY when the copy cannot be allocated; the
// destination is empty then.
HRESULT PropVariantCopy(PROPVARIANT* destination, const PROPVARIANT* source);
