// FormatMessageW for system messages: the text of a result code, as the system's message table
// has it (US English, ending in a line break). The layer knows the texts of the codes that the
// program's platform interfaces return; another code has no text (0, ERROR_MR_MID_NOT_FOUND).
#pragma once

#include "win32/base.h"

constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0x000000FF;

constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;

constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD LANG_ENGLISH = 0x09;
constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr WORD SUBLANG_ENGLISH_US = 0x01;
constexpr DWORD MAKELANGID(WORD primary, WORD sub) {
    return (static_cast<DWORD>(sub) << 10) | primary;
}

// Only FORMAT_MESSAGE_FROM_SYSTEM (with IGNORE_INSERTS) into the caller's buffer; languages
// other than neutral and US English answer ERROR_RESOURCE_LANG_NOT_FOUND. Answers the number of
// characters written without the NUL, 0 on failure (ERROR_INSUFFICIENT_BUFFER when it does not fit).
constexpr DWORD ERROR_RESOURCE_LANG_NOT_FOUND = 1815;
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size,
                     void* arguments);
