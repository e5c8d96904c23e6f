// Device names and ids, volumes and mutes.
#include <cstring>

#include "modules/audio_device/win/core_audio_device.h"
#include "modules/audio_device/win/core_audio_device_log.h"
#include "win32/text_conversion.h"

namespace webrtc {
namespace {

// Looks up device names and ids and reads or sets volumes and mutes. Volumes are 0 to 255 for
// callers and 0.0 to 1.0 for WASAPI; the speaker volume goes through a session's simple volume,
// the microphone volume through the endpoint volume, and both mutes through an endpoint volume
// activated for the call. Reading or changing a value needs an initialized speaker or microphone,
// while the availability checks need just a device. Results are 0 or -1, with values passed back
// by reference.
constexpr uint16_t kDefaultCommunicationIndex = 0xFFFF;
constexpr uint32_t kMaxVolume = 255;

}  // namespace

// Fetches the name and then the id through the same text buffer and converts both to UTF-8. A null
// guid is allowed and merely skips that output; a null name is refused. Failed conversions are
// logged without changing the result.
int32_t CoreAudioLoopbackDevice::_DeviceName(EDataFlow dir, uint16_t index, char name[kAdmMaxDeviceNameSize],
                                             char guid[kAdmMaxGuidSize]) {
    const int16_t count = dir == eRender ? PlayoutDevices() : RecordingDevices();
    const bool defaultCommunication = index == kDefaultCommunicationIndex;
    if (defaultCommunication) {
        CA_LOG(LS_VERBOSE) << "Default Communication endpoint device will be used";
    }
    // The default communications endpoint counts as index 0: it needs a listed endpoint too.
    if ((defaultCommunication ? 0 : index) > count - 1 || !name) {
        return -1;
    }
    // Cleared before the lookup, so the caller finds empty text rather than old contents if
    // nothing is written.
    std::memset(name, 0, kAdmMaxDeviceNameSize);
    if (guid) {
        std::memset(guid, 0, kAdmMaxGuidSize);
    }
    rtc::CritScope lock(&_critSect);
    WCHAR text[MAX_PATH] = {};
    int32_t result = defaultCommunication ? _GetDefaultDeviceName(dir, eCommunications, text, MAX_PATH)
                                          : _GetListDeviceName(dir, index, text, MAX_PATH);
    if (result == 0 && WideCharToMultiByte(CP_UTF8, 0, text, -1, name, kAdmMaxDeviceNameSize, nullptr, nullptr) == 0) {
        CA_LOG(LS_ERROR) << "WideCharToMultiByte(CP_UTF8) failed with error code " << GetLastError();
    }
    std::memset(text, 0, sizeof(text));
    result = defaultCommunication ? _GetDefaultDeviceID(dir, eCommunications, text, MAX_PATH)
                                  : _GetListDeviceID(dir, index, text, MAX_PATH);
    if (result == 0 && guid &&
        WideCharToMultiByte(CP_UTF8, 0, text, -1, guid, kAdmMaxGuidSize, nullptr, nullptr) == 0) {
        CA_LOG(LS_ERROR) << "WideCharToMultiByte(CP_UTF8) failed with error code " << GetLastError();
    }
    return result;
}

int32_t CoreAudioLoopbackDevice::PlayoutDeviceName(uint16_t index, char name[kAdmMaxDeviceNameSize],
                                                   char guid[kAdmMaxGuidSize]) {
    return _DeviceName(eRender, index, name, guid);
}

int32_t CoreAudioLoopbackDevice::RecordingDeviceName(uint16_t index, char name[kAdmMaxDeviceNameSize],
                                                     char guid[kAdmMaxGuidSize]) {
    return _DeviceName(eCapture, index, name, guid);
}

// Tests availability by obtaining a session volume and reading it. `available` is set to true on
// success and left untouched on failure, so the return value has to be checked first.
int32_t CoreAudioLoopbackDevice::SpeakerVolumeIsAvailable(bool& available) {
    rtc::CritScope lock(&_critSect);
    if (!_ptrDeviceOut) {
        return -1;
    }
    IAudioSessionManager* manager = nullptr;
    ISimpleAudioVolume* volume = nullptr;
    HRESULT hr =
        _ptrDeviceOut->Activate(IID_IAudioSessionManager, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&manager));
    if (SUCCEEDED(hr)) {
        hr = manager->GetSimpleAudioVolume(nullptr, FALSE, &volume);
    }
    if (SUCCEEDED(hr)) {
        float level = 0.0f;
        volume->GetMasterVolume(&level);
        available = true;
    }
    // Both pointers start as null, so this also serves the paths on which one or both were not
    // obtained.
    SafeRelease(volume);
    SafeRelease(manager);
    if (FAILED(hr)) {
        _TraceCOMError(hr);
        return -1;
    }
    return 0;
}

// Checks the state under _critSect, leaves that scope, and then uses the volume interface under
// _volumeMutex, so this method does not hold both locks at once. Values above 255 are refused, not
// clamped.
int32_t CoreAudioLoopbackDevice::SetSpeakerVolume(uint32_t volume) {
    {
        rtc::CritScope lock(&_critSect);
        if (!_speakerIsInitialized || !_ptrDeviceOut) {
            return -1;
        }
    }
    if (volume > kMaxVolume) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(_volumeMutex);
    // Maps 0 to 255 onto 0.0 to 1.0, so 51 becomes 0.2. A missing interface is turned into
    // E_POINTER and takes the same error path as a failed call.
    const HRESULT hr = _ptrRenderSimpleVolume
                           ? _ptrRenderSimpleVolume->SetMasterVolume(static_cast<float>(volume) / kMaxVolume, nullptr)
                           : E_POINTER;
    if (FAILED(hr)) {
        _TraceCOMError(hr);
        return -1;
    }
    return 0;
}

int32_t CoreAudioLoopbackDevice::SpeakerVolume(uint32_t& volume) const {
    {
        rtc::CritScope lock(&_critSect);
        if (!_speakerIsInitialized || !_ptrDeviceOut) {
            return -1;
        }
    }
    std::lock_guard<std::mutex> lock(_volumeMutex);
    float level = 0.0f;
    const HRESULT hr = _ptrRenderSimpleVolume ? _ptrRenderSimpleVolume->GetMasterVolume(&level) : E_POINTER;
    if (FAILED(hr)) {
        _TraceCOMError(hr);
        return -1;
    }
    // The cast cuts off the fraction: a level of 0.5 gives 127.5 and is reported as 127.
    volume = static_cast<uint32_t>(level * kMaxVolume);
    return 0;
}

// The limit is a constant, but it is given out only once the speaker is initialized; before that
// maxVolume is left unchanged.
int32_t CoreAudioLoopbackDevice::MaxSpeakerVolume(uint32_t& maxVolume) const {
    if (!_speakerIsInitialized) {
        return -1;
    }
    maxVolume = kMaxVolume;
    return 0;
}

int32_t CoreAudioLoopbackDevice::MinSpeakerVolume(uint32_t& minVolume) const {
    if (!_speakerIsInitialized) {
        return -1;
    }
    minVolume = 0;
    return 0;
}

// Probes the endpoint volume of the input device with an interface of its own, so the microphone
// need not be initialized. `available` is written on success only.
int32_t CoreAudioLoopbackDevice::MicrophoneVolumeIsAvailable(bool& available) {
    rtc::CritScope lock(&_critSect);
    if (!_ptrDeviceIn) {
        return -1;
    }
    IAudioEndpointVolume* volume = nullptr;
    const HRESULT hr =
        _ptrDeviceIn->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&volume));
    if (FAILED(hr)) {
        _TraceCOMError(hr);
        SafeRelease(volume);
        return -1;
    }
    float level = 0.0f;
    volume->GetMasterVolumeLevelScalar(&level);
    available = true;
    SafeRelease(volume);
    return 0;
}

// Takes the two locks one after the other, as SetSpeakerVolume does, and refuses values above 255.
int32_t CoreAudioLoopbackDevice::SetMicrophoneVolume(uint32_t volume) {
    CA_LOG(LS_VERBOSE) << _identity.shortName << "::SetMicrophoneVolume(volume=" << volume << ")";
    {
        rtc::CritScope lock(&_critSect);
        if (!_microphoneIsInitialized || !_ptrDeviceIn) {
            return -1;
        }
    }
    if (volume > kMaxVolume) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(_volumeMutex);
    if (_ptrCaptureVolume) {
        // Uses the scalar form, whose range is 0.0 to 1.0, and not the one in decibels: 255
        // becomes 1.0.
        _ptrCaptureVolume->SetMasterVolumeLevelScalar(static_cast<float>(volume) / kMaxVolume, nullptr);
    }
    return 0;
}

// Leaves `volume` unchanged on failure, including when no capture volume interface is held, which
// becomes E_POINTER.
int32_t CoreAudioLoopbackDevice::MicrophoneVolume(uint32_t& volume) const {
    {
        rtc::CritScope lock(&_critSect);
        if (!_microphoneIsInitialized || !_ptrDeviceIn) {
            return -1;
        }
    }
    std::lock_guard<std::mutex> lock(_volumeMutex);
    float level = 0.0f;
    const HRESULT hr = _ptrCaptureVolume ? _ptrCaptureVolume->GetMasterVolumeLevelScalar(&level) : E_POINTER;
    if (FAILED(hr)) {
        _TraceCOMError(hr);
        return -1;
    }
    // Truncates like SpeakerVolume, so 0.999 gives 254 and only a full level gives 255.
    volume = static_cast<uint32_t>(level * kMaxVolume);
    return 0;
}

int32_t CoreAudioLoopbackDevice::MaxMicrophoneVolume(uint32_t& maxVolume) const {
    CA_LOG(LS_VERBOSE) << _identity.className << "::MaxMicrophoneVolume";
    if (!_microphoneIsInitialized) {
        return -1;
    }
    maxVolume = kMaxVolume;
    return 0;
}

int32_t CoreAudioLoopbackDevice::MinMicrophoneVolume(uint32_t& minVolume) const {
    if (!_microphoneIsInitialized) {
        return -1;
    }
    minVolume = 0;
    return 0;
}

namespace {

// The mute of an endpoint through its own endpoint volume.
HRESULT endpointMute(IMMDevice* endpoint, bool set, bool value, BOOL* current) {
    IAudioEndpointVolume* volume = nullptr;
    HRESULT hr = endpoint->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&volume));
    if (SUCCEEDED(hr)) {
        hr = set ? volume->SetMute(value ? TRUE : FALSE, nullptr) : volume->GetMute(current);
    }
    SafeRelease(volume);
    return hr;
}

}  // namespace

// Tells two failures apart: if the endpoint volume cannot be activated the call returns -1, but if
// it can and reading the mute fails, the call succeeds with `available` set to false.
int32_t CoreAudioLoopbackDevice::_MuteIsAvailable(IMMDevice* endpoint, bool& available) const {
    if (!endpoint) {
        return -1;
    }
    IAudioEndpointVolume* volume = nullptr;
    const HRESULT hr =
        endpoint->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&volume));
    if (FAILED(hr)) {
        _TraceCOMError(hr);
        SafeRelease(volume);
        return -1;
    }
    BOOL mute = FALSE;
    available = SUCCEEDED(volume->GetMute(&mute));
    SafeRelease(volume);
    return 0;
}

// Shared by the mute getters and setters. `value` is input when `set` is true and output
// otherwise, and it is written only after a successful read.
int32_t CoreAudioLoopbackDevice::_Mute(IMMDevice* endpoint, bool initialized, bool set, bool& value) const {
    if (!initialized || !endpoint) {
        return -1;
    }
    BOOL mute = FALSE;
    const HRESULT hr = endpointMute(endpoint, set, value, &mute);
    if (FAILED(hr)) {
        _TraceCOMError(hr);
        return -1;
    }
    if (!set) {
        value = mute == 1;
    }
    return 0;
}

// Needs an output device but no initialized speaker, so it can be asked before SetSpeakerMute is
// usable.
int32_t CoreAudioLoopbackDevice::SpeakerMuteIsAvailable(bool& available) {
    rtc::CritScope lock(&_critSect);
    return _MuteIsAvailable(_ptrDeviceOut, available);
}

int32_t CoreAudioLoopbackDevice::SetSpeakerMute(bool enable) {
    rtc::CritScope lock(&_critSect);
    // `enable` is this method's own copy, so binding it to the reference parameter cannot affect
    // the caller.
    return _Mute(_ptrDeviceOut, _speakerIsInitialized, true, enable);
}

int32_t CoreAudioLoopbackDevice::SpeakerMute(bool& enabled) const {
    return _Mute(_ptrDeviceOut, _speakerIsInitialized, false, enabled);
}

int32_t CoreAudioLoopbackDevice::MicrophoneMuteIsAvailable(bool& available) {
    rtc::CritScope lock(&_critSect);
    return _MuteIsAvailable(_ptrDeviceIn, available);
}

int32_t CoreAudioLoopbackDevice::SetMicrophoneMute(bool enable) {
    return _Mute(_ptrDeviceIn, _microphoneIsInitialized, true, enable);
}

int32_t CoreAudioLoopbackDevice::MicrophoneMute(bool& enabled) const {
    return _Mute(_ptrDeviceIn, _microphoneIsInitialized, false, enabled);
}

}  // namespace webrtc
