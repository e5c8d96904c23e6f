/*
 * Initializes, clears and copies PROPVARIANT values of a few kinds. Copy and clear must agree on
 * them, since what one allocates or references the other has to free or release.
 */
#include <cstring>

#include "objidl.h"
#include "propidl.h"

void PropVariantInit(PROPVARIANT* value) { std::memset(value, 0, sizeof(*value)); }

HRESULT PropVariantClear(PROPVARIANT* value)
{
    if (!value) {
        return S_OK;
    }
    switch (value->vt) {
    case VT_EMPTY:
    case VT_I4:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_R8:
        break;
    case VT_CLSID:
        CoTaskMemFree(value->puuid);
        break;
    case VT_UNKNOWN:
        if (value->punkVal) {
            value->punkVal->Release();
        }
        break;
    default:
        return E_INVALIDARG;
    }
    // Resetting to VT_EMPTY makes a second clear harmless. Unsupported kinds return before this
    // and keep their contents.
    PropVariantInit(value);
    return S_OK;
}

HRESULT PropVariantCopy(PROPVARIANT* destination, const PROPVARIANT* source)
{
    if (!destination || !source) {
        return E_POINTER;
    }
    // Nothing is released here, so the destination must not own anything. If the copy fails, it is
    // left as VT_EMPTY.
    PropVariantInit(destination);
    switch (source->vt) {
    case VT_EMPTY:
    case VT_I4:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_R8:
        *destination = *source;
        return S_OK;
    case VT_CLSID: {
        if (!source->puuid) {
            return E_INVALIDARG;
        }
        CLSID* copy = static_cast<CLSID*>(CoTaskMemAlloc(sizeof(CLSID)));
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
        // The pointer came along with the struct, so the new holder needs a reference of its own.
        if (destination->punkVal) {
            destination->punkVal->AddRef();
        }
        return S_OK;
    default:
        return E_INVALIDARG;
    }
}
