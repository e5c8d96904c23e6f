/*
 * Looks up the English text of a result code in a fixed table and writes it, followed by CR LF, to
 * the caller's buffer. Success returns the number of characters without the terminating null;
 * failure returns 0 with the reason in the last error. The checks run in the order flags and
 * buffer, language, code, size, and the buffer stays untouched until all have passed.
 */
#include "win32/error_text.h"

#include <cwchar>

namespace {

// Pairs a code with its text, stored without a line end because FormatMessageW appends it.
struct MessageText {
    DWORD code;
    const wchar_t* text;
};

// The system's texts of the result codes that the platform interfaces here return.
const MessageText kMessages[] = {
    {0x00000000u, L"The operation completed successfully."},
    {0x80004001u, L"Not implemented"},
    {0x80004002u, L"No such interface supported"},
    {0x80004003u, L"Invalid pointer"},
    {0x80004004u, L"Operation aborted"},
    {0x80004005u, L"Unspecified error"},
    {0x8000FFFFu, L"Catastrophic failure"},
    {0x80070005u, L"Access is denied."},
    {0x80070006u, L"The handle is invalid."},
    {0x8007000Eu, L"Not enough memory resources are available to complete this operation."},
    {0x80070057u, L"The parameter is incorrect."},
    {0x80070490u, L"Element not found."},
    {0x800401F0u, L"CoInitialize has not been called."},
    {0x80040154u, L"Class not registered"},
    {0x80010106u, L"Cannot change thread mode after it is set."},
    {0x88890001u, L"The audio stream has not been initialized."},
    {0x88890002u, L"The audio stream has already been initialized."},
    {0x88890003u, L"The audio endpoint device is not the right kind for this operation."},
    {0x88890004u, L"The audio endpoint device has been unplugged, or reconfigured, or disabled."},
    {0x88890005u, L"The audio stream was not stopped before the operation."},
    {0x88890006u, L"The requested buffer is too large."},
    {0x88890007u, L"A buffer operation was called out of order."},
    {0x88890008u, L"The requested audio format is not supported."},
    {0x88890009u, L"The buffer size given to ReleaseBuffer is wrong."},
    {0x8889000Au, L"The audio endpoint device is in use by another application."},
    {0x8889000Bu, L"The operation on the audio buffer failed."},
    {0x8889000Cu, L"A thread is not registered with the audio service."},
    {0x8889000Eu, L"The requested device sharing mode is not valid."},
    {0x8889000Fu, L"The audio endpoint device is exclusively in use."},
    {0x88890010u, L"The audio service is not running."},
    {0x88890011u, L"The audio stream was not initialized for event-driven buffering."},
    {0x88890013u, L"The event handle of the audio stream has not been set."},
    {0x88890016u, L"The requested buffer size is not valid."},
    {0x88890017u, L"The requested buffer period is not valid."},
    {0x88890019u, L"The buffer duration and period are not equal in event-driven exclusive mode."},
    {0x88890020u, L"The audio session is already in use."},
};

}  // namespace

DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size, void*) {
    // Other flags are not looked at: buffer is taken as room for size characters, and the insert
    // arguments are unused.
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Zero, US English and the neutral default all lead to the one English table; another language
    // is refused, so the caller can retry with one of these.
    if (languageId != 0 && languageId != MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US) &&
        languageId != MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)) {
        SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
        return 0;
    }
    for (const MessageText& message : kMessages) {
        // Codes must match in full: 0x80070005 is found, but the bare error number 5 is not.
        if (message.code != messageId)
            continue;
        const size_t length = std::wcslen(message.text) + 2;  // the table's texts end in CR LF
        // The length includes CR LF but not the null, which needs one more place. "Invalid
        // pointer" has 15 characters, so length is 17 and size must be at least 18.
        if (length + 1 > size) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        // The text is passed as an argument and not as the format, so a percent sign in a table
        // entry would be copied as it stands.
        std::swprintf(buffer, size, L"%ls\r\n", message.text);
        return static_cast<DWORD>(length);
    }
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
}
