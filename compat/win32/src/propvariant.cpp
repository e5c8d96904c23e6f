/*
 * Initialises, clears and copies property variants of a fixed set of types. Numbers are copied by
 * value, strings and class ids get fresh task memory, and interfaces gain a reference. A copy
 * therefore owns its content, and source and copy must each be cleared.
 */
#include "win32/propvariant.h"

#include <cstring>
#include <cwchar>

void PropVariantInit(PROPVARIANT* value) {
    if (value) {
        std::memset(value, 0, sizeof(*value));
    }
}

HRESULT PropVariantClear(PROPVARIANT* value) {
    if (!value) {
        return E_POINTER;
    }
    switch (value->vt) {
    case VT_EMPTY:
    case VT_I4:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_R8: break;
    case VT_LPWSTR: CoTaskMemFree(value->pwszVal); break;
    case VT_CLSID: CoTaskMemFree(value->puuid); break;
    case VT_UNKNOWN:
        if (value->punkVal) {
            value->punkVal->Release();
        }
        break;
    // An unknown type returns before the reset and leaves the value as it was.
    default: return E_INVALIDARG;
    }
    // The reset sets VT_EMPTY, so a second clear frees nothing twice.
    PropVariantInit(value);
    return S_OK;
}

HRESULT PropVariantCopy(PROPVARIANT* destination, const PROPVARIANT* source) {
    if (!destination || !source) {
        return E_POINTER;
    }
    // Earlier content is overwritten without being released, so the caller must clear it first. A
    // failed copy leaves the destination empty.
    PropVariantInit(destination);
    switch (source->vt) {
    case VT_EMPTY:
    case VT_I4:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_R8: *destination = *source; return S_OK;
    case VT_LPWSTR: {
        if (!source->pwszVal) {
            return E_INVALIDARG;
        }
        // The terminator is counted: "abc" takes 16 bytes with a 4-byte wchar_t.
        const size_t bytes = (std::wcslen(source->pwszVal) + 1) * sizeof(wchar_t);
        auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
        if (!copy) {
            return E_OUTOFMEMORY;
        }
        std::memcpy(copy, source->pwszVal, bytes);
        destination->vt = VT_LPWSTR;
        destination->pwszVal = copy;
        return S_OK;
    }
    case VT_CLSID: {
        if (!source->puuid) {
            return E_INVALIDARG;
        }
        auto* copy = static_cast<CLSID*>(CoTaskMemAlloc(sizeof(CLSID)));
        if (!copy) {
            return E_OUTOFMEMORY;
        }
        *copy = *source->puuid;
        destination->vt = VT_CLSID;
        destination->puuid = copy;
        return S_OK;
    }
    case VT_UNKNOWN:
        *destination = *source;
        if (destination->punkVal) {
            destination->punkVal->AddRef();
        }
        return S_OK;
    default: return E_INVALIDARG;
    }
}
