/*
 * Implements the COM volume interfaces over two separate volumes. EndpointVolume forwards to the
 * current engine by endpoint id, while SessionManager hands out SimpleVolume objects that edit the
 * process-wide session volume, which takeRender applies to the samples. Calls that read or change
 * a volume check their arguments first, then return any failure from the engine's injected()
 * before they touch a value. The two factories at the end create the objects and pass them on
 * through handOut.
 */
#include "compat/coreaudio/src/com_object.h"
#include "compat/coreaudio/src/endpoint_objects.h"
#include "compat/coreaudio/src/engine.h"
#include "compat/coreaudio/src/stream_core.h"
#include "coreaudio/audiopolicy.h"
#include "coreaudio/endpointvolume.h"

#include <cmath>

namespace compat::coreaudio {
namespace {

// Steps run from 0 to 100, one for each hundredth of the scalar level: 0.5 is step 50 and 1.0 is
// step 100, the last.
constexpr UINT kVolumeSteps = 101;

// Both ends are allowed; NaN and infinities are not. The session level becomes the gain in
// takeRender, whose 16-bit scaling relies on this range.
bool validLevel(float level) {
    return std::isfinite(level) && level >= 0.0f && level <= 1.0f;
}

// Keeps no volume itself: the getters that go through read() ask the engine anew, so a change made
// elsewhere is seen on the next call.
class EndpointVolume : public ComObject<IAudioEndpointVolume, IID_IAudioEndpointVolume> {
public:
    explicit EndpointVolume(EndpointRecord endpoint) : mEndpoint(std::move(endpoint)) {}

    HRESULT STDMETHODCALLTYPE GetChannelCount(UINT* channelCount) override {
        return read(channelCount, [](const EndpointVolumeInfo& info) { return info.channels; });
    }
    HRESULT STDMETHODCALLTYPE SetMasterVolumeLevelScalar(float level, const GUID*) override {
        if (!validLevel(level))
            return E_INVALIDARG;
        const HRESULT hr = currentEngine().injected(Call::EndpointVolume);
        return FAILED(hr) ? hr : currentEngine().setEndpointLevel(mEndpoint.id, level);
    }
    HRESULT STDMETHODCALLTYPE GetMasterVolumeLevelScalar(float* level) override {
        return read(level, [](const EndpointVolumeInfo& info) { return info.level; });
    }
    HRESULT STDMETHODCALLTYPE SetMute(BOOL mute, const GUID*) override {
        const HRESULT hr = currentEngine().injected(Call::EndpointVolume);
        // BOOL is an integer, so any non-zero value counts as muted; GetMute answers exactly TRUE
        // or FALSE.
        return FAILED(hr) ? hr : currentEngine().setEndpointMute(mEndpoint.id, mute != FALSE);
    }
    HRESULT STDMETHODCALLTYPE GetMute(BOOL* mute) override {
        return read(mute, [](const EndpointVolumeInfo& info) { return info.mute ? TRUE : FALSE; });
    }
    HRESULT STDMETHODCALLTYPE GetVolumeStepInfo(UINT* step, UINT* stepCount) override {
        if (!step || !stepCount)
            return E_POINTER;
        float level = 0.0f;
        // Going through the scalar getter gives this call the same failure path, and both outputs
        // stay untouched when it fails. A level of 0.333 rounds to step 33.
        const HRESULT hr = GetMasterVolumeLevelScalar(&level);
        if (FAILED(hr))
            return hr;
        *step = static_cast<UINT>(std::lround(level * (kVolumeSteps - 1)));
        *stepCount = kVolumeSteps;
        return S_OK;
    }
    // The range is constant and the engine is not asked. It spans 87 increments of 0.75 dB and is
    // unrelated to the 101 scalar steps.
    HRESULT STDMETHODCALLTYPE GetVolumeRange(float* minDb, float* maxDb, float* incrementDb) override {
        if (!minDb || !maxDb || !incrementDb)
            return E_POINTER;
        *minDb = -65.25f;
        *maxDb = 0.0f;
        *incrementDb = 0.75f;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryHardwareSupport(DWORD* mask) override {
        return read(mask, [](const EndpointVolumeInfo& info) { return info.hardwareSupport; });
    }

private:
    // Shared path of the getters: field picks one member out of the fetched info. The output is
    // written only after both engine calls succeed, so a failure leaves the caller's variable as
    // it was.
    template <typename T, typename Field>
    HRESULT read(T* out, Field field) {
        if (!out)
            return E_POINTER;
        HRESULT hr = currentEngine().injected(Call::EndpointVolume);
        if (FAILED(hr))
            return hr;
        EndpointVolumeInfo info;
        hr = currentEngine().endpointVolume(mEndpoint.id, info);
        if (FAILED(hr))
            return hr;
        *out = field(info);
        return S_OK;
    }

    const EndpointRecord mEndpoint;
};

// Holds only the endpoint id. Objects for the same endpoint therefore share one volume, and a
// setting outlives the object that made it.
class SimpleVolume : public ComObject<ISimpleAudioVolume, IID_ISimpleAudioVolume> {
public:
    explicit SimpleVolume(std::wstring endpointId) : mEndpointId(std::move(endpointId)) {}

    HRESULT STDMETHODCALLTYPE SetMasterVolume(float level, const GUID*) override {
        if (!validLevel(level))
            return E_INVALIDARG;
        return change([level](SessionVolume& volume) { volume.level = level; });
    }
    // Answers the stored level even while muted, since mute is kept apart and unmuting brings the
    // old level back.
    HRESULT STDMETHODCALLTYPE GetMasterVolume(float* level) override {
        if (!level)
            return E_POINTER;
        const HRESULT hr = currentEngine().injected(Call::SessionVolume);
        if (SUCCEEDED(hr))
            *level = sessionVolume(mEndpointId).level;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetMute(BOOL mute, const GUID*) override {
        return change([mute](SessionVolume& volume) { volume.mute = mute != FALSE; });
    }
    HRESULT STDMETHODCALLTYPE GetMute(BOOL* mute) override {
        if (!mute)
            return E_POINTER;
        const HRESULT hr = currentEngine().injected(Call::SessionVolume);
        if (SUCCEEDED(hr))
            *mute = sessionVolume(mEndpointId).mute ? TRUE : FALSE;
        return hr;
    }

private:
    // Edits a copy of the whole entry and stores it back, so changing one member keeps the other.
    // Muting an endpoint that was never set stores level 1 with mute on.
    template <typename Change>
    HRESULT change(Change apply) {
        const HRESULT hr = currentEngine().injected(Call::SessionVolume);
        if (FAILED(hr))
            return hr;
        SessionVolume volume = sessionVolume(mEndpointId);
        apply(volume);
        setSessionVolume(mEndpointId, volume);
        return S_OK;
    }

    const std::wstring mEndpointId;
};

class SessionManager : public ComObject<IAudioSessionManager, IID_IAudioSessionManager> {
public:
    explicit SessionManager(std::wstring endpointId) : mEndpointId(std::move(endpointId)) {}

    HRESULT STDMETHODCALLTYPE GetSimpleAudioVolume(const GUID* sessionGuid, DWORD crossProcessSession,
                                                   ISimpleAudioVolume** audioVolume) override {
        if (!audioVolume)
            return E_POINTER;
        *audioVolume = nullptr;
        const GUID none{};
        // A null pointer and an all-zero GUID are both accepted. Any other session, or a
        // cross-process one, gets E_NOTIMPL with the output already null.
        if ((sessionGuid && *sessionGuid != none) || crossProcessSession)
            return E_NOTIMPL;
        const HRESULT hr = currentEngine().injected(Call::SessionVolume);
        if (FAILED(hr))
            return hr;
        *audioVolume = new SimpleVolume(mEndpointId);
        return S_OK;
    }

private:
    const std::wstring mEndpointId;
};

}  // namespace

// The object takes its own copy of the record, so the caller's endpoint need not outlive it.
HRESULT createEndpointVolume(const EndpointRecord& endpoint, REFIID riid, void** object) {
    return handOut(new EndpointVolume(endpoint), riid, object);
}

// Only the id is passed on, as session volumes are looked up by nothing else.
HRESULT createSessionManager(const EndpointRecord& endpoint, REFIID riid, void** object) {
    return handOut(new SessionManager(endpoint.id), riid, object);
}

}  // namespace compat::coreaudio
