// What the Core Audio objects of this layer ask of the engine beneath them. The objects
// (enumerator, endpoints, clients, volumes) are common; the engines (PulseAudio, scripted)
// only list endpoints, judge formats, move sound in and out of streams and keep volumes.
#pragma once

#include "compat/coreaudio/src/format.h"
#include "coreaudio/audioclient.h"
#include "coreaudio/mmdeviceapi.h"
#include "coreaudio/scripted_engine.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace compat::coreaudio {

class StreamCore;

struct EndpointRecord {
    std::wstring id;
    std::wstring name;  // empty: the name cannot be read
    EDataFlow flow = eRender;
    DWORD state = DEVICE_STATE_ACTIVE;
};

struct EndpointVolumeInfo {
    float level = 1.0f;
    bool mute = false;
    UINT channels = 2;
    DWORD hardwareSupport = 0;
};

class Engine {
public:
    virtual ~Engine() = default;

    // The result a call must fail with now (S_OK: carry on).
    virtual HRESULT injected(Call) { return S_OK; }
    // S_OK, or AUDCLNT_E_SERVICE_NOT_RUNNING.
    virtual HRESULT serviceRunning() = 0;

    virtual HRESULT endpoints(EDataFlow flow, DWORD stateMask, std::vector<EndpointRecord>& out) = 0;
    // E_NOTFOUND without one.
    virtual HRESULT defaultEndpoint(EDataFlow flow, ERole role, EndpointRecord& out) = 0;
    // The endpoint as it is now; E_NOTFOUND when it is gone.
    virtual HRESULT endpoint(const std::wstring& id, EndpointRecord& out) = 0;

    virtual HRESULT mixFormat(const EndpointRecord& endpoint, FormatSpec& out) = 0;
    // S_OK; S_FALSE with a closest match; AUDCLNT_E_UNSUPPORTED_FORMAT.
    virtual HRESULT isFormatSupported(const EndpointRecord& endpoint, const FormatSpec& format,
                                      std::optional<FormatSpec>& closest) = 0;
    virtual bool initializeAccepts(const EndpointRecord& endpoint, const FormatSpec& format) = 0;
    virtual void timing(const EndpointRecord& endpoint, REFERENCE_TIME& period, REFERENCE_TIME& latency) = 0;
    // Frames of the stream buffer for a requested duration (0: the engine's choice).
    virtual UINT32 bufferFrames(const EndpointRecord& endpoint, const FormatSpec& format, REFERENCE_TIME duration) = 0;
    // What GetBufferSize reports of a buffer of that many frames.
    virtual UINT32 reportedBufferFrames(const EndpointRecord&, UINT32 bufferFrames) { return bufferFrames; }

    // A stream was initialised / released: the engine may keep a weak reference to feed it.
    virtual void attach(const std::shared_ptr<StreamCore>& stream) = 0;
    virtual void detach(StreamCore* stream) = 0;
    // The stream starts or stops moving sound.
    virtual HRESULT start(const std::shared_ptr<StreamCore>& stream) = 0;
    virtual void stop(StreamCore* stream) = 0;

    virtual HRESULT endpointVolume(const std::wstring& id, EndpointVolumeInfo& out) = 0;
    virtual HRESULT setEndpointLevel(const std::wstring& id, float level) = 0;
    virtual HRESULT setEndpointMute(const std::wstring& id, bool mute) = 0;
};

Engine& currentEngine();
Engine& pulseEngine();
Engine& scriptedEngine();

}  // namespace compat::coreaudio
