// The master volume and mute of an endpoint. PulseAudio: the sink's or source's volume (the
// scalar 0.0 to 1.0 maps linearly onto the server's 0 to 100 %) and mute.
#pragma once

#include "win32/base.h"
#include "win32/com.h"

constexpr DWORD ENDPOINT_HARDWARE_SUPPORT_VOLUME = 0x00000001;
constexpr DWORD ENDPOINT_HARDWARE_SUPPORT_MUTE = 0x00000002;
constexpr DWORD ENDPOINT_HARDWARE_SUPPORT_METER = 0x00000004;

extern const IID IID_IAudioEndpointVolume;
struct IAudioEndpointVolume : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetChannelCount(UINT* channelCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMasterVolumeLevelScalar(float level, const GUID* eventContext) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMasterVolumeLevelScalar(float* level) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMute(BOOL mute, const GUID* eventContext) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMute(BOOL* mute) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVolumeStepInfo(UINT* step, UINT* stepCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVolumeRange(float* minDb, float* maxDb, float* incrementDb) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryHardwareSupport(DWORD* hardwareSupportMask) = 0;
};
