// Audio sessions: this process's session on an endpoint and its volume. The session volume
// scales what the process's render streams on that endpoint play.
#pragma once

#include "win32/base.h"
#include "win32/com.h"

extern const IID IID_ISimpleAudioVolume;
struct ISimpleAudioVolume : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetMasterVolume(float level, const GUID* eventContext) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMasterVolume(float* level) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMute(BOOL mute, const GUID* eventContext) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMute(BOOL* mute) = 0;
};

extern const IID IID_IAudioSessionManager;
struct IAudioSessionManager : public IUnknown {
    // Only the default session (no GUID, not cross-process) exists here.
    virtual HRESULT STDMETHODCALLTYPE GetSimpleAudioVolume(const GUID* sessionGuid, DWORD crossProcessSession,
                                                           ISimpleAudioVolume** audioVolume) = 0;
};
