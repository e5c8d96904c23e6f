// Interface and class ids of the layer. Only this program compares them, so the values are the
// layer's own.
#include "coreaudio/audioclient.h"
#include "coreaudio/audiopolicy.h"
#include "coreaudio/dmo.h"
#include "coreaudio/endpointvolume.h"
#include "coreaudio/mmdeviceapi.h"

namespace {
// Adds n to the first field and leaves the rest fixed, so ids differ exactly when their numbers
// do: layerGuid(12) starts with 0x5a0d000c. A number must not be used twice.
constexpr GUID layerGuid(std::uint32_t n) {
    return GUID{0x5a0d0000u + n, 0xc0a1, 0x4e2b, {0x9d, 0x1f, 0x6b, 0x2c, 0x73, 0x10, 0x00, 0x01}};
}
}  // namespace

const IID IID_IPropertyStore = layerGuid(1);
const IID IID_IMMDevice = layerGuid(2);
const IID IID_IMMDeviceCollection = layerGuid(3);
const IID IID_IMMDeviceEnumerator = layerGuid(4);
const IID IID_IAudioClient = layerGuid(5);
const IID IID_IAudioCaptureClient = layerGuid(6);
const IID IID_IAudioRenderClient = layerGuid(7);
const IID IID_IAudioClock = layerGuid(8);
const IID IID_IAudioEndpointVolume = layerGuid(9);
const IID IID_ISimpleAudioVolume = layerGuid(10);
const IID IID_IAudioSessionManager = layerGuid(11);
const IID IID_IMediaObject = layerGuid(12);
// Sub-formats are compared with these values in describe, so a caller's extensible record has to
// be filled from these constants.
const GUID KSDATAFORMAT_SUBTYPE_PCM = layerGuid(20);
const GUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT = layerGuid(21);
const PROPERTYKEY PKEY_Device_FriendlyName = {layerGuid(30), 14};
