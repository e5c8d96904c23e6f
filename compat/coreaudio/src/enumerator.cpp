/*
 * Turns the engine's endpoint records into the COM objects a program walks through: the enumerator
 * comes from the class registry, hands out a collection or a device, and the device activates
 * clients, volumes and session managers. Collections and devices keep copies of the records they
 * were made from, so a list does not change under its holder, while Activate and GetState look the
 * endpoint up again by id. Several calls first ask the engine for an injected result and return it
 * if it is a failure.
 */
#include "compat/coreaudio/src/com_object.h"
#include "compat/coreaudio/src/endpoint_objects.h"
#include "compat/coreaudio/src/engine.h"
#include "coreaudio/audiopolicy.h"
#include "coreaudio/endpointvolume.h"

#include <vector>

namespace compat::coreaudio {
namespace {

class Device : public ComObject<IMMDevice, IID_IMMDevice> {
public:
    explicit Device(EndpointRecord endpoint) : mEndpoint(std::move(endpoint)) {}

    // Builds the object from a fresh record, not from mEndpoint, whose state may have changed
    // since the device was handed out. The activation context and parameters are ignored.
    HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD, void*, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        Engine& engine = currentEngine();
        HRESULT hr = engine.injected(Call::Activate);
        if (FAILED(hr))
            return hr;
        EndpointRecord now;
        // A failed lookup and an endpoint that is present but not active give the caller the same
        // answer.
        if (FAILED(engine.endpoint(mEndpoint.id, now)) || now.state != DEVICE_STATE_ACTIVE)
            return AUDCLNT_E_DEVICE_INVALIDATED;
        if (iid == IID_IAudioClient)
            return createAudioClient(now, iid, object);
        if (iid == IID_IAudioEndpointVolume)
            return createEndpointVolume(now, iid, object);
        if (iid == IID_IAudioSessionManager)
            return createSessionManager(now, iid, object);
        // The out pointer was cleared at the top, so the caller sees null here and on each earlier
        // failure past the pointer check.
        return E_NOINTERFACE;
    }

    HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore** properties) override {
        if (!properties)
            return E_POINTER;
        *properties = nullptr;
        const HRESULT hr = currentEngine().injected(Call::OpenPropertyStore);
        if (FAILED(hr))
            return hr;
        // Uses the record stored with the device, so the name is the one known when the device was
        // made, even if the endpoint has gone since.
        return createPropertyStore(mEndpoint, properties);
    }

    // The caller owns the returned text and releases it with CoTaskMemFree.
    HRESULT STDMETHODCALLTYPE GetId(LPWSTR* id) override {
        if (!id)
            return E_POINTER;
        *id = copyEndpointText(mEndpoint.id);
        return *id ? S_OK : E_OUTOFMEMORY;
    }

    // A failed lookup is not passed on as an error: the call still succeeds and reports
    // DEVICE_STATE_NOTPRESENT.
    HRESULT STDMETHODCALLTYPE GetState(DWORD* state) override {
        if (!state)
            return E_POINTER;
        EndpointRecord now;
        *state = SUCCEEDED(currentEngine().endpoint(mEndpoint.id, now)) ? now.state : DEVICE_STATE_NOTPRESENT;
        return S_OK;
    }

private:
    const EndpointRecord mEndpoint;
};

class Collection : public ComObject<IMMDeviceCollection, IID_IMMDeviceCollection> {
public:
    explicit Collection(std::vector<EndpointRecord> endpoints) : mEndpoints(std::move(endpoints)) {}

    HRESULT STDMETHODCALLTYPE GetCount(UINT* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<UINT>(mEndpoints.size());
        return S_OK;
    }

    // Each call makes a new device with its own reference, so asking twice for one index gives two
    // objects with the same id.
    HRESULT STDMETHODCALLTYPE Item(UINT index, IMMDevice** device) override {
        if (!device)
            return E_POINTER;
        *device = nullptr;
        if (index >= mEndpoints.size())
            return E_INVALIDARG;
        return createDevice(mEndpoints[index], device);
    }

private:
    const std::vector<EndpointRecord> mEndpoints;
};

class Enumerator : public ComObject<IMMDeviceEnumerator, IID_IMMDeviceEnumerator> {
public:
    HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow dataFlow, DWORD stateMask,
                                                 IMMDeviceCollection** devices) override {
        if (!devices)
            return E_POINTER;
        *devices = nullptr;
        // An empty mask and unknown state bits are refused alike: DEVICE_STATEMASK_ALL is 0xF, so
        // 0 and 0x10 both fail while 0x1 passes.
        if (dataFlow < eRender || dataFlow > eAll || stateMask == 0 || (stateMask & ~DEVICE_STATEMASK_ALL))
            return E_INVALIDARG;
        Engine& engine = currentEngine();
        HRESULT hr = engine.injected(Call::EnumAudioEndpoints);
        if (FAILED(hr))
            return hr;
        std::vector<EndpointRecord> endpoints;
        // The engine is asked for one direction at a time. With eAll the render endpoints
        // therefore come before the capture ones, and a failure in either direction drops the
        // whole list.
        for (EDataFlow flow : {eRender, eCapture}) {
            if (dataFlow != eAll && dataFlow != flow)
                continue;
            std::vector<EndpointRecord> ofFlow;
            hr = engine.endpoints(flow, stateMask, ofFlow);
            if (FAILED(hr))
                return hr;
            endpoints.insert(endpoints.end(), ofFlow.begin(), ofFlow.end());
        }
        *devices = new Collection(std::move(endpoints));
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow dataFlow, ERole role, IMMDevice** endpoint) override {
        if (!endpoint)
            return E_POINTER;
        *endpoint = nullptr;
        // A default belongs to one direction, so eAll, which EnumAudioEndpoints accepts, is
        // refused here.
        if ((dataFlow != eRender && dataFlow != eCapture) || role < eConsole || role > eCommunications)
            return E_INVALIDARG;
        Engine& engine = currentEngine();
        HRESULT hr = engine.injected(Call::GetDefaultAudioEndpoint);
        if (FAILED(hr))
            return hr;
        EndpointRecord record;
        hr = engine.defaultEndpoint(dataFlow, role, record);
        if (FAILED(hr))
            return hr;
        return createDevice(record, endpoint);
    }

    HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR id, IMMDevice** device) override {
        if (!id || !device)
            return E_POINTER;
        *device = nullptr;
        EndpointRecord record;
        const HRESULT hr = currentEngine().endpoint(id, record);
        if (FAILED(hr))
            return hr;
        return createDevice(record, device);
    }
};

// Creation itself fails when the sound service is down, so a program learns of it before it
// enumerates. The injected result is asked first and wins over the service's real state.
HRESULT createEnumerator(REFIID riid, void** object) {
    Engine& engine = currentEngine();
    HRESULT hr = engine.injected(Call::CreateEnumerator);
    if (FAILED(hr))
        return hr;
    hr = engine.serviceRunning();
    if (FAILED(hr))
        return hr;
    return handOut(new Enumerator, riid, object);
}

// The class is registered with the program's first reference to its id, which lives here.
const bool gRegistered = [] {
    compat::win32::registerComClass(CLSID_MMDeviceEnumerator, createEnumerator);
    return true;
}();

}  // namespace

// The new device's first reference passes straight to the caller, so no QueryInterface and Release
// pair is needed as in handOut.
HRESULT createDevice(const EndpointRecord& endpoint, IMMDevice** device) {
    *device = new Device(endpoint);
    return S_OK;
}

}  // namespace compat::coreaudio

const CLSID CLSID_MMDeviceEnumerator = {0x5a0d1000u, 0xc0a1, 0x4e2b, {0x9d, 0x1f, 0x6b, 0x2c, 0x73, 0x10, 0x00, 0x02}};
