// The voice-capture DSP (echo canceller) as a media object. It can be created; nothing here
// processes sound through it.
#pragma once

#include "win32/base.h"
#include "win32/com.h"

extern const IID IID_IMediaObject;
extern const CLSID CLSID_CWMAudioAEC;

struct IMediaObject : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetStreamCount(DWORD* inputStreams, DWORD* outputStreams) = 0;
};
