/*
 * Implements string handles as heap objects that own a copy of the text.
 */
#include <new>
#include <string>

#include "winstring.h"

struct HSTRING__ {
    std::wstring text;
};

HRESULT WindowsCreateString(const wchar_t* text, UINT32 length, HSTRING* string) {
    if (!string || (!text && length > 0)) {
        return E_POINTER;
    }
    *string = nullptr;
    // The empty string is the null handle, so nothing is allocated; deleting it does nothing, and
    // reading it gives L"" with length 0.
    if (length == 0) {
        return S_OK;
    }
    try {
        *string = new HSTRING__{std::wstring(text, length)};
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT WindowsDeleteString(HSTRING string) {
    delete string;
    return S_OK;
}

const wchar_t* WindowsGetStringRawBuffer(HSTRING string, UINT32* length) {
    if (length) {
        *length = string ? static_cast<UINT32>(string->text.size()) : 0;
    }
    return string ? string->text.c_str() : L"";
}
