// Factories of the layer's objects, for the objects that hand out others.
#pragma once

#include "compat/coreaudio/src/engine.h"
#include "coreaudio/mmdeviceapi.h"

#include <string>

namespace compat::coreaudio {

HRESULT createPropertyStore(const EndpointRecord& endpoint, IPropertyStore** store);
HRESULT createDevice(const EndpointRecord& endpoint, IMMDevice** device);
HRESULT createAudioClient(const EndpointRecord& endpoint, REFIID riid, void** object);
HRESULT createEndpointVolume(const EndpointRecord& endpoint, REFIID riid, void** object);
HRESULT createSessionManager(const EndpointRecord& endpoint, REFIID riid, void** object);
// A CoTaskMemAlloc'd copy.
LPWSTR copyEndpointText(const std::wstring& text);

}  // namespace compat::coreaudio
