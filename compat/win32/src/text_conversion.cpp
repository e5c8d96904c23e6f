/*
 * Converts wide text to UTF-8, taking each wchar_t element as one code point. WideCharToMultiByte
 * checks every element with isUnicodeScalar, collects the bytes from appendUtf8 in a string and
 * touches the caller's buffer only once the whole result is known to fit.
 */
#include "win32/text_conversion.h"

#include <cwchar>

namespace compat::win32 {

// Surrogates are refused even in pairs, since each element has to be a complete character by
// itself.
bool isUnicodeScalar(char32_t character) {
    return character <= 0x10FFFF && (character < 0xD800 || character > 0xDFFF);
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC, for example, becomes 0xE2, 0x82, 0xAC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace compat::win32

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wideText, int length, LPSTR buffer, int size, LPCSTR defaultChar,
                        BOOL* usedDefaultChar) {
    if (codePage != CP_UTF8 || !wideText || length == 0 || length < -1 || size < 0 || defaultChar || usedDefaultChar ||
        (size > 0 && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminating NUL is converted and counted too, so empty text gives 1; an explicit
    // length adds no terminator.
    const size_t count = length == -1 ? std::wcslen(wideText) + 1 : static_cast<size_t>(length);
    std::string utf8;
    for (size_t i = 0; i < count; ++i) {
        const auto character = static_cast<char32_t>(wideText[i]);
        if (!compat::win32::isUnicodeScalar(character)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        compat::win32::appendUtf8(utf8, character);
    }
    // Size 0 asks for the number of bytes needed, and the buffer may then be null.
    if (size == 0)
        return static_cast<int>(utf8.size());
    if (utf8.size() > static_cast<size_t>(size)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    utf8.copy(buffer, utf8.size());
    return static_cast<int>(utf8.size());
}
