/*
 * Supplies the fallback answers for a device without built-in echo cancellation, gain control or
 * noise suppression. Each query logs an error and returns false, each enable call logs an error
 * and returns -1, and no state is kept; a device with such processing overrides the matching pair.
 */
#include "modules/audio_device/audio_device_generic.h"

#include "rtc_base/logging.h"

namespace webrtc {

bool AudioDeviceGeneric::BuiltInAECIsAvailable() const {
    RTC_LOG(LS_ERROR) << "webrtc::AudioDeviceGeneric::BuiltInAECIsAvailable: Not supported on this platform";
    return false;
}

// The argument is ignored, so a request to switch the processing off fails with -1 as well.
int32_t AudioDeviceGeneric::EnableBuiltInAEC(bool) {
    RTC_LOG(LS_ERROR) << "webrtc::AudioDeviceGeneric::EnableBuiltInAEC: Not supported on this platform";
    return -1;
}

bool AudioDeviceGeneric::BuiltInAGCIsAvailable() const {
    RTC_LOG(LS_ERROR) << "webrtc::AudioDeviceGeneric::BuiltInAGCIsAvailable: Not supported on this platform";
    return false;
}

int32_t AudioDeviceGeneric::EnableBuiltInAGC(bool) {
    RTC_LOG(LS_ERROR) << "webrtc::AudioDeviceGeneric::EnableBuiltInAGC: Not supported on this platform";
    return -1;
}

bool AudioDeviceGeneric::BuiltInNSIsAvailable() const {
    RTC_LOG(LS_ERROR) << "webrtc::AudioDeviceGeneric::BuiltInNSIsAvailable: Not supported on this platform";
    return false;
}

int32_t AudioDeviceGeneric::EnableBuiltInNS(bool) {
    RTC_LOG(LS_ERROR) << "webrtc::AudioDeviceGeneric::EnableBuiltInNS: Not supported on this platform";
    return -1;
}

}  // namespace webrtc
