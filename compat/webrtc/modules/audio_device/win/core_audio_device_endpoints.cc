// Endpoint lists, names and ids, the endpoint report, the error trace and Terminate.
#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>

#include "modules/audio_device/win/core_audio_device.h"
#include "modules/audio_device/win/core_audio_device_log.h"
#include "win32/error_text.h"
#include "win32/text_conversion.h"

namespace webrtc {
namespace {

// Finds audio endpoints, turns them into names and ids, logs a report about them and releases what
// the device holds. There are two sources for an endpoint by index: the collections that
// _RefreshDeviceList stores, which the count and the name and id readers use, and a fresh
// enumeration made by _GetListDevice. The name and id readers share one path: fetch an endpoint,
// pass it to a reader chosen by member pointer, release it. Missing text becomes a placeholder
// rather than an error, while a failed lookup answers -1 and leaves the caller's buffer as it was.
// Most COM failures go through _TraceCOMError.
constexpr wchar_t kNotAvailable[] = L"<Device not available>";

// bufferLen counts wide characters including the terminator, so a length of 4 turns "abcdef" into
// "abc". wcsncpy pads short text with zeros up to its limit, so the buffer must really have room
// for bufferLen characters, not just for the text.
void copyWide(LPWSTR buffer, int bufferLen, const wchar_t* text) {
    if (bufferLen <= 0) {
        return;
    }
    // wcsncpy writes no terminator when the text fills the limit; the next statement supplies it
    // in the last place.
    std::wcsncpy(buffer, text, static_cast<size_t>(bufferLen - 1));
    buffer[bufferLen - 1] = L'\0';
}

}  // namespace

// The new collection is fetched before the old one is let go, so a failed enumeration leaves the
// previous list in use. Without an enumerator the call counts as failed with E_POINTER.
int32_t CoreAudioLoopbackDevice::_RefreshDeviceList(EDataFlow dir) {
    CA_LOG(LS_VERBOSE) << _identity.className << "::_RefreshDeviceList";
    IMMDeviceCollection* collection = nullptr;
    const HRESULT hr =
        _ptrEnumerator ? _ptrEnumerator->EnumAudioEndpoints(dir, DEVICE_STATE_ACTIVE, &collection) : E_POINTER;
    if (FAILED(hr)) {
        _TraceCOMError(hr);
        SafeRelease(collection);
        return -1;
    }
    // A reference to the member itself, so that the release and the assignment below change the
    // held list and not a local copy. Every direction other than eRender lands in the capture
    // list. The member takes over the collection's reference, which is why it is not released
    // here.
    IMMDeviceCollection*& held = dir == eRender ? _ptrRenderCollection : _ptrCaptureCollection;
    SafeRelease(held);
    held = collection;
    return 0;
}

// Does no enumeration of its own: the number is as old as the last successful _RefreshDeviceList.
// No list gives 0, but a failed GetCount gives -1, so a caller must rule out a negative result
// before using it as a bound for indexes.
int16_t CoreAudioLoopbackDevice::_DeviceListCount(EDataFlow dir) {
    CA_LOG(LS_VERBOSE) << _identity.className << "::_DeviceListCount";
    IMMDeviceCollection* collection =
        dir == eRender && _ptrRenderCollection ? _ptrRenderCollection : _ptrCaptureCollection;
    if (!collection) {
        return 0;
    }
    UINT count = 0;
    const HRESULT hr = collection->GetCount(&count);
    if (FAILED(hr)) {
        _TraceCOMError(hr);
        return -1;
    }
    return static_cast<int16_t>(count);
}

// On success the caller owns a reference to the endpoint. The pointer behind ppDevice must be null
// on entry, because the failure path releases whatever it holds.
int32_t CoreAudioLoopbackDevice::_HeldListDevice(EDataFlow dir, int index, IMMDevice** ppDevice) {
    IMMDeviceCollection* collection =
        dir == eRender && _ptrRenderCollection ? _ptrRenderCollection : _ptrCaptureCollection;
    if (!collection) {
        return 1;
    }
    const HRESULT hr = collection->Item(static_cast<UINT>(index), ppDevice);
    if (FAILED(hr)) {
        _TraceCOMError(hr);
        SafeRelease(*ppDevice);
        return -1;
    }
    return 0;
}

int32_t CoreAudioLoopbackDevice::_ReadListDevice(EDataFlow dir, int index, LPWSTR szBuffer, int bufferLen,
                                                 EndpointText read) {
    IMMDevice* device = nullptr;
    const int32_t found = _HeldListDevice(dir, index, &device);
    if (found != 0) {
        // The two kinds of failure part here. With no list held, the placeholder is written and
        // the answer is 0, so the caller sees success; when the endpoint cannot be taken, the
        // answer is -1 and the buffer is not written.
        if (found == 1) {
            copyWide(szBuffer, bufferLen, kNotAvailable);
        }
        return found == 1 ? 0 : -1;
    }
    const int32_t result = (this->*read)(device, szBuffer, bufferLen);
    SafeRelease(device);
    return result;
}

int32_t CoreAudioLoopbackDevice::_ReadDefaultDevice(EDataFlow dir, ERole role, LPWSTR szBuffer, int bufferLen,
                                                    EndpointText read) {
    IMMDevice* device = nullptr;
    if (_GetDefaultDevice(dir, role, &device) == -1) {
        return -1;
    }
    // The reader's result is kept in a variable because the endpoint has to stay alive until the
    // text is copied, and be released before returning.
    const int32_t result = (this->*read)(device, szBuffer, bufferLen);
    SafeRelease(device);
    return result;
}

int32_t CoreAudioLoopbackDevice::_GetListDeviceName(EDataFlow dir, int index, LPWSTR szBuffer, int bufferLen) {
    CA_LOG(LS_VERBOSE) << _identity.className << "::_GetListDeviceName";
    return _ReadListDevice(dir, index, szBuffer, bufferLen, &CoreAudioLoopbackDevice::_GetDeviceName);
}

int32_t CoreAudioLoopbackDevice::_GetDefaultDeviceName(EDataFlow dir, ERole role, LPWSTR szBuffer, int bufferLen) {
    CA_LOG(LS_VERBOSE) << _identity.className << "::_GetDefaultDeviceName";
    return _ReadDefaultDevice(dir, role, szBuffer, bufferLen, &CoreAudioLoopbackDevice::_GetDeviceName);
}

int32_t CoreAudioLoopbackDevice::_GetListDeviceID(EDataFlow dir, int index, LPWSTR szBuffer, int bufferLen) {
    CA_LOG(LS_VERBOSE) << _identity.className << "::_GetListDeviceID";
    return _ReadListDevice(dir, index, szBuffer, bufferLen, &CoreAudioLoopbackDevice::_GetDeviceID);
}

int32_t CoreAudioLoopbackDevice::_GetDefaultDeviceID(EDataFlow dir, ERole role, LPWSTR szBuffer, int bufferLen) {
    CA_LOG(LS_VERBOSE) << _identity.className << "::_GetDefaultDeviceID";
    return _ReadDefaultDevice(dir, role, szBuffer, bufferLen, &CoreAudioLoopbackDevice::_GetDeviceID);
}

// Answers 0 in every case: a null device, a store that does not open and a value of the wrong type
// all end in the placeholder text. A caller that needs to know whether a real name was found has
// to look at the text. hr carries the first failure through the steps, and each later step is
// skipped once it is set.
int32_t CoreAudioLoopbackDevice::_GetDeviceName(IMMDevice* pDevice, LPWSTR pszBuffer, int bufferLen) {
    CA_LOG(LS_VERBOSE) << _identity.className << "::_GetDeviceName";
    HRESULT hr = E_FAIL;
    IPropertyStore* properties = nullptr;
    PROPVARIANT value;
    // Initialised before anything can fail, since PropVariantClear runs on every path, also when
    // GetValue was never reached.
    PropVariantInit(&value);
    if (pDevice) {
        hr = pDevice->OpenPropertyStore(STGM_READ, &properties);
        if (FAILED(hr)) {
            CA_LOG(LS_ERROR) << "IMMDevice::OpenPropertyStore failed, hr = 0x" << std::hex << hr << std::dec;
        }
    }
    if (SUCCEEDED(hr) && properties) {
        hr = properties->GetValue(PKEY_Device_FriendlyName, &value);
        if (FAILED(hr)) {
            CA_LOG(LS_ERROR) << "IPropertyStore::GetValue failed, hr = 0x" << std::hex << hr << std::dec;
        }
    }
    if (SUCCEEDED(hr) && properties && value.vt == VT_EMPTY) {
        // Marking the empty value as a failure also keeps the type check below from reporting the
        // same value a second time, as VT_EMPTY differs from VT_LPWSTR too.
        hr = E_FAIL;
        CA_LOG(LS_ERROR) << "IPropertyStore::GetValue returned no value,"
                         << " hr = 0x" << std::hex << hr << std::dec;
    }
    if (SUCCEEDED(hr) && properties && value.vt != VT_LPWSTR) {
        hr = E_UNEXPECTED;
        CA_LOG(LS_ERROR) << "IPropertyStore::GetValue returned unexpected"
                         << " type, hr = 0x" << std::hex << hr << std::dec;
    }
    if (SUCCEEDED(hr) && properties && value.pwszVal) {
        // The string belongs to the PROPVARIANT, so it is copied before PropVariantClear frees it.
        copyWide(pszBuffer, bufferLen, value.pwszVal);
    } else {
        copyWide(pszBuffer, bufferLen, kNotAvailable);
    }
    PropVariantClear(&value);
    SafeRelease(properties);
    return 0;
}

// Like _GetDeviceName this answers 0 even when no id could be read, and the placeholder then
// stands in for the id. GetId allocates the string with the COM task allocator; it is freed after
// the copy, and CoTaskMemFree accepts the null left by a failure.
int32_t CoreAudioLoopbackDevice::_GetDeviceID(IMMDevice* pDevice, LPWSTR pszBuffer, int bufferLen) {
    CA_LOG(LS_VERBOSE) << _identity.className << "::_GetDeviceID";
    LPWSTR id = nullptr;
    const HRESULT hr = pDevice ? pDevice->GetId(&id) : E_FAIL;
    copyWide(pszBuffer, bufferLen, SUCCEEDED(hr) && id ? id : kNotAvailable);
    CoTaskMemFree(id);
    return 0;
}

// On success the caller owns the reference and must release it. Having no default endpoint for the
// role is an ordinary way to fail, for instance on a machine without any active playback device.
int32_t CoreAudioLoopbackDevice::_GetDefaultDevice(EDataFlow dir, ERole role, IMMDevice** ppDevice) {
    CA_LOG(LS_VERBOSE) << _identity.className << "::_GetDefaultDevice";
    const HRESULT hr = _ptrEnumerator ? _ptrEnumerator->GetDefaultAudioEndpoint(dir, role, ppDevice) : E_POINTER;
    if (FAILED(hr)) {
        _TraceCOMError(hr);
        return -1;
    }
    return 0;
}

// Enumerates the active endpoints anew instead of using the held list, so it works without
// _RefreshDeviceList. The index applies to the devices active at this moment and may mean another
// endpoint than the same index in the held list, if devices came or went in between.
int32_t CoreAudioLoopbackDevice::_GetListDevice(EDataFlow dir, int index, IMMDevice** ppDevice) {
    IMMDeviceCollection* collection = nullptr;
    HRESULT hr = _ptrEnumerator ? _ptrEnumerator->EnumAudioEndpoints(dir, DEVICE_STATE_ACTIVE, &collection) : E_POINTER;
    if (SUCCEEDED(hr)) {
        hr = collection->Item(static_cast<UINT>(index), ppDevice);
    }
    // The endpoint has its own reference and outlives the collection it came from.
    SafeRelease(collection);
    if (FAILED(hr)) {
        _TraceCOMError(hr);
        return -1;
    }
    return 0;
}

// Only writes to the log. It also covers disabled and unplugged endpoints, so its count can exceed
// that of _DeviceListCount. The answer is -1 only when the list or its count cannot be had;
// trouble with a single endpoint does not change the 0.
int32_t CoreAudioLoopbackDevice::_EnumerateEndpointDevicesAll(EDataFlow dataFlow) const {
    CA_LOG(LS_VERBOSE) << _identity.className << "::_EnumerateEndpointDevicesAll";
    IMMDeviceCollection* collection = nullptr;
    UINT count = 0;
    HRESULT hr = _ptrEnumerator
                     ? _ptrEnumerator->EnumAudioEndpoints(
                           dataFlow, DEVICE_STATE_ACTIVE | DEVICE_STATE_DISABLED | DEVICE_STATE_UNPLUGGED, &collection)
                     : E_POINTER;
    if (SUCCEEDED(hr)) {
        hr = collection->GetCount(&count);
    }
    if (FAILED(hr)) {
        CA_LOG(LS_ERROR) << "Error when logging device information";
        _TraceCOMError(hr);
        SafeRelease(collection);
        return -1;
    }
    CA_LOG(LS_VERBOSE) << (dataFlow == eRender ? "#rendering endpoint devices (counting all): "
                                               : "#capturing endpoint devices (counting all): ")
                       << count;
    for (UINT i = 0; i < count; ++i) {
        CA_LOG(LS_VERBOSE) << "Endpoint " << i << ":";
        IMMDevice* endpoint = nullptr;
        LPWSTR id = nullptr;
        IPropertyStore* properties = nullptr;
        PROPVARIANT name;
        PropVariantInit(&name);
        IAudioEndpointVolume* volume = nullptr;
        DWORD state = 0;
        DWORD mask = 0;
        UINT channels = 0;
        // step chains the queries for one endpoint: the first failure skips the rest, and what was
        // logged until then stays. The loop then goes on with the next endpoint. All the pointers
        // start as null in each round, so the releases at the end fit wherever the chain broke
        // off.
        HRESULT step = collection->Item(i, &endpoint);
        if (SUCCEEDED(step)) {
            step = endpoint->GetId(&id);
        }
        if (SUCCEEDED(step)) {
            CA_LOG(LS_VERBOSE) << "ID string    : " << NarrowText(id);
            step = endpoint->OpenPropertyStore(STGM_READ, &properties);
        }
        if (SUCCEEDED(step)) {
            step = properties->GetValue(PKEY_Device_FriendlyName, &name);
        }
        if (SUCCEEDED(step)) {
            // The string member of the PROPVARIANT is valid only for VT_LPWSTR; any other type is
            // logged as an empty name.
            CA_LOG(LS_VERBOSE) << "friendly name: \"" << (name.vt == VT_LPWSTR ? NarrowText(name.pwszVal) : "") << "\"";
            step = endpoint->GetState(&state);
        }
        if (SUCCEEDED(step)) {
            // The order follows the bits of the DEVICE_STATE constants: a state of 8 has bit 3 set
            // and logs "UNPLUGGED".
            const char* const stateNames[] = {"*ACTIVE*", "DISABLED", "NOTPRESENT", "UNPLUGGED"};
            for (int bit = 0; bit < 4; ++bit) {
                if (state & (1u << bit)) {
                    CA_LOG(LS_VERBOSE) << "state (0x" << std::hex << state << std::dec << ")  : " << stateNames[bit];
                }
            }
            // Comes after the id, name and state, so an endpoint that refuses activation still has
            // those in the log.
            step = endpoint->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&volume));
        }
        if (SUCCEEDED(step)) {
            step = volume->QueryHardwareSupport(&mask);
        }
        if (SUCCEEDED(step)) {
            // Ordered by bit as well, but several can be set at once: a mask of 5 logs the volume
            // and the meter line.
            const char* const maskNames[] = {"HARDWARE_SUPPORT_VOLUME", "HARDWARE_SUPPORT_MUTE",
                                             "HARDWARE_SUPPORT_METER"};
            for (int bit = 0; bit < 3; ++bit) {
                if (mask & (1u << bit)) {
                    CA_LOG(LS_VERBOSE) << "hwmask (0x" << std::hex << mask << std::dec << ") : " << maskNames[bit];
                }
            }
            step = volume->GetChannelCount(&channels);
        }
        if (SUCCEEDED(step)) {
            CA_LOG(LS_VERBOSE) << "#channels    : " << channels;
        }
        if (SUCCEEDED(step) && (mask & ENDPOINT_HARDWARE_SUPPORT_VOLUME)) {
            float minDb = 0.0f;
            float maxDb = 0.0f;
            float incDb = 0.0f;
            step = volume->GetVolumeRange(&minDb, &maxDb, &incDb);
            if (SUCCEEDED(step)) {
                CA_LOG(LS_VERBOSE) << "volume range : " << minDb << " (min), " << maxDb << " (max), " << incDb
                                   << " (inc) [dB]";
                // The number of increments in the range: from -96 dB to 0 dB in steps of 1.5 dB
                // gives 64. The cast drops any fraction.
                CA_LOG(LS_VERBOSE) << "#intervals   : " << static_cast<int>((maxDb - minDb) / incDb);
                UINT stepIndex = 0;
                UINT stepCount = 0;
                step = volume->GetVolumeStepInfo(&stepIndex, &stepCount);
                if (SUCCEEDED(step)) {
                    CA_LOG(LS_VERBOSE) << "volume steps : " << stepIndex << " (nStep), " << stepCount
                                       << " (nStepCount)";
                }
            }
        }
        if (FAILED(step)) {
            CA_LOG(LS_VERBOSE) << "Error when logging device information";
        }
        CoTaskMemFree(id);
        PropVariantClear(&name);
        SafeRelease(properties);
        SafeRelease(volume);
        SafeRelease(endpoint);
    }
    SafeRelease(collection);
    return 0;
}

void CoreAudioLoopbackDevice::_TraceCOMError(HRESULT hr) const {
    wchar_t message[256] = {};
    // The result is the number of characters without the terminator, or 0 when the system has no
    // text for the code; message then stays empty and only the code is informative. Inserts are
    // ignored because no arguments are passed to fill them.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(hr),
                       MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), message, 256, nullptr);
    // The system's text ends in a line break.
    for (DWORD i = length; i > 0 && std::iswspace(message[i - 1]); --i) {
        // Works backwards from the end: "Access is denied." with its line break is 19 characters
        // long, so places 18 and 17 are cleared and the loop stops at the full stop.
        message[i - 1] = L'\0';
    }
    // Written in decimal, unlike the hexadecimal codes of _GetDeviceName: E_POINTER (0x80004003)
    // appears as -2147467261.
    CA_LOG(LS_ERROR) << "Core Audio method failed (hr=" << hr << ")";
    std::wstring details = L"Error details: ";
    details += message;
    // The prefix has 15 characters and the message up to 255, so the sum can reach 270 and is cut
    // to 256. Taking the minimum keeps resize from padding shorter text with null characters.
    details.resize(std::min<size_t>(details.size(), 256));
    char utf8[512] = {};
    // The length of -1 makes the conversion include the terminator. It answers 0 when the UTF-8
    // form does not fit in 512 bytes, which 256 characters of two or more bytes each would exceed;
    // the buffer is then emptied so that no partial, unterminated text is logged.
    if (WideCharToMultiByte(CP_UTF8, 0, details.c_str(), -1, utf8, sizeof(utf8), nullptr, nullptr) == 0) {
        utf8[0] = '\0';
    }
    CA_LOG(LS_ERROR) << utf8;
}

// A second call, or one before Init succeeded, does nothing and answers 0. The flags and
// interfaces change under the one lock, so other code that holds it sees them either all present
// or all gone. No thread is signalled or waited for here; that is the work of StopRecording and
// StopPlayout. The enumerator stays held.
int32_t CoreAudioLoopbackDevice::Terminate() {
    rtc::CritScope lock(&_critSect);
    if (!_initialized) {
        return 0;
    }
    _initialized = false;
    _speakerIsInitialized = false;
    _microphoneIsInitialized = false;
    _playing = false;
    _recording = false;
    SafeRelease(_ptrRenderCollection);
    SafeRelease(_ptrCaptureCollection);
    SafeRelease(_ptrDeviceOut);
    SafeRelease(_ptrDeviceIn);
    SafeRelease(_ptrClientOut);
    SafeRelease(_ptrClientIn);
    SafeRelease(_ptrRenderClient);
    SafeRelease(_ptrCaptureClient);
    SafeRelease(_ptrCaptureVolume);
    SafeRelease(_ptrRenderSimpleVolume);
    return 0;
}

}  // namespace webrtc
