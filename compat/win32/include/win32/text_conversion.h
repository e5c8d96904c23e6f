// WideCharToMultiByte for UTF-8 (the only code page here). Wide characters are UTF-32.
#pragma once

#include "win32/base.h"

#include <string>

constexpr UINT CP_UTF8 = 65001;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

// length -1: the text up to and with its NUL. size 0: answers the bytes needed. A result that
// does not fit fails with ERROR_INSUFFICIENT_BUFFER; a character outside Unicode with
// ERROR_NO_UNICODE_TRANSLATION. defaultChar and usedDefaultChar must be null for UTF-8.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideText, int length, LPSTR buffer, int size,
                        LPCSTR defaultChar, BOOL* usedDefaultChar);

namespace compat::win32 {

// Whether a wide character is a Unicode scalar value: no surrogate, nothing beyond U+10FFFF.
bool isUnicodeScalar(char32_t character);
// Appends a character up to U+10FFFF as UTF-8, a surrogate as it stands: what becomes of
// anything else is the caller's choice.
void appendUtf8(std::string& out, char32_t character);

}  // namespace compat::win32
