// The MMDevice API: audio endpoints, their states, ids and property stores.
//
// PulseAudio backend: render endpoints are the server's sinks, capture endpoints its sources
// (monitors left out); every role's default is the server's default sink or source.
// Scripted backend: whatever the test set up (coreaudio/scripted_engine.h).
#pragma once

#include "win32/base.h"
#include "win32/com.h"
#include "win32/propvariant.h"

enum EDataFlow { eRender = 0, eCapture = 1, eAll = 2, EDataFlow_enum_count = 3 };
enum ERole { eConsole = 0, eMultimedia = 1, eCommunications = 2, ERole_enum_count = 3 };

constexpr DWORD DEVICE_STATE_ACTIVE = 0x00000001;
constexpr DWORD DEVICE_STATE_DISABLED = 0x00000002;
constexpr DWORD DEVICE_STATE_NOTPRESENT = 0x00000004;
constexpr DWORD DEVICE_STATE_UNPLUGGED = 0x00000008;
constexpr DWORD DEVICE_STATEMASK_ALL = 0x0000000F;

constexpr DWORD STGM_READ = 0x00000000;

constexpr HRESULT E_NOTFOUND = static_cast<HRESULT>(0x80070490u);

struct PROPERTYKEY {
    GUID fmtid;
    DWORD pid;
};
using REFPROPERTYKEY = const PROPERTYKEY&;

// The endpoint's friendly name ("Speakers (USB Audio)").
extern const PROPERTYKEY PKEY_Device_FriendlyName;

extern const IID IID_IPropertyStore;
struct IPropertyStore : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAt(DWORD index, PROPERTYKEY* key) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) = 0;
};

extern const IID IID_IMMDevice;
struct IMMDevice : public IUnknown {
    // Creates an IAudioClient, IAudioEndpointVolume or IAudioSessionManager on the endpoint.
    virtual HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD clsCtx, void* activationParams, void** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD access, IPropertyStore** properties) = 0;
    // The id is CoTaskMemAlloc'd.
    virtual HRESULT STDMETHODCALLTYPE GetId(LPWSTR* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetState(DWORD* state) = 0;
};

extern const IID IID_IMMDeviceCollection;
struct IMMDeviceCollection : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetCount(UINT* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Item(UINT index, IMMDevice** device) = 0;
};

extern const IID IID_IMMDeviceEnumerator;
extern const CLSID CLSID_MMDeviceEnumerator;
struct IMMDeviceEnumerator : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow dataFlow, DWORD stateMask,
                                                         IMMDeviceCollection** devices) = 0;
    // E_NOTFOUND when the flow has no default endpoint.
    virtual HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow dataFlow, ERole role, IMMDevice** endpoint) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR id, IMMDevice** device) = 0;
};
