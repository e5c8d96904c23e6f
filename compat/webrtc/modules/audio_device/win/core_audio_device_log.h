// Log lines of the shared core audio device carry the source file of the class they belong to.
#ifndef MODULES_AUDIO_DEVICE_WIN_CORE_AUDIO_DEVICE_LOG_H_
#define MODULES_AUDIO_DEVICE_WIN_CORE_AUDIO_DEVICE_LOG_H_

#include <string>

#include "rtc_base/logging.h"
#include "win32/text_conversion.h"

#define CA_LOG(sev) RTC_LOG_FILE_LINE(::rtc::sev, _identity.sourceFile, __LINE__)
#define CA_LOG_STATIC(identity, sev) RTC_LOG_FILE_LINE(::rtc::sev, (identity).sourceFile, __LINE__)

namespace webrtc {

template <class T>
void SafeRelease(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// UTF-8 of a wide text, for log lines; empty when it cannot be converted.
inline std::string NarrowText(const wchar_t* text) {
    char utf8[1024] = {};
    return WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof(utf8), nullptr, nullptr) > 0 ? std::string(utf8)
                                                                                               : std::string();
}

}  // namespace webrtc

#endif  // MODULES_AUDIO_DEVICE_WIN_CORE_AUDIO_DEVICE_LOG_H_
