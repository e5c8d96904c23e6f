// Chains Media Foundation calls on a local HRESULT hr: each call runs only while every call
// before it succeeded, and the first failure is logged as "ERROR:" and the call's text.
#pragma once

#include "rtc_base/logging.h"

#define ON_SUCCEEDED(call)                                \
    do {                                                  \
        if (SUCCEEDED(hr)) {                              \
            hr = (call);                                  \
            if (FAILED(hr)) {                             \
                RTC_LOG(LS_WARNING) << "ERROR:" << #call; \
            }                                             \
        }                                                 \
    } while (false)
