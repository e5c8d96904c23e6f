// HSTRING: creation, deletion and the characters.
#pragma once

#include "winrt_base_interface.h"

// Copies length characters (no terminator needed); a length of 0 gives the null string.
// E_POINTER for a null text with a length above 0 or a null result.
HRESULT WindowsCreateString(const wchar_t* text, UINT32 length, HSTRING* string);
HRESULT WindowsDeleteString(HSTRING string);
// The NUL-terminated characters ("" for the null string); length is optional.
const wchar_t* WindowsGetStringRawBuffer(HSTRING string, UINT32* length);
