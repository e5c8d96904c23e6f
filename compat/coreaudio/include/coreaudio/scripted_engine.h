// The scripted engine: the endpoints, formats, sound and failures that tests set up for the Core
// Audio interfaces, and a record of the streams the code under test made. Thread-safe.
#pragma once

#include "coreaudio/audioclient.h"
#include "coreaudio/backend.h"
#include "coreaudio/mmdeviceapi.h"
#include "win32/simulation_scope.h"

#include <optional>
#include <string>
#include <vector>

namespace compat::coreaudio {

// The calls whose result a test can script (Engine::failNext).
enum class Call {
    CreateEnumerator,
    EnumAudioEndpoints,
    GetDefaultAudioEndpoint,
    Activate,
    OpenPropertyStore,
    GetValue,
    GetMixFormat,
    IsFormatSupported,
    Initialize,
    GetBufferSize,
    GetStreamLatency,
    GetDevicePeriod,
    SetEventHandle,
    GetService,
    Start,
    Stop,
    Reset,
    GetCurrentPadding,
    CaptureGetBuffer,
    CaptureReleaseBuffer,
    RenderGetBuffer,
    RenderReleaseBuffer,
    ClockGetPosition,
    EndpointVolume,
    SessionVolume,
    CreateEchoCanceller,
};

namespace scripted {

struct Format {
    WORD channels = 2;
    DWORD rate = 48000;
    WORD bits = 16;
    bool floatingPoint = false;
    bool operator==(const Format& other) const {
        return channels == other.channels && rate == other.rate && bits == other.bits &&
               floatingPoint == other.floatingPoint;
    }
};

struct EndpointSpec {
    std::wstring id;
    std::wstring name;
    EDataFlow flow = eRender;
    DWORD state = DEVICE_STATE_ACTIVE;
    // The engine's mix format (GetMixFormat).
    Format mix{2, 48000, 32, true};
    // IsFormatSupported answers S_OK for these.
    std::vector<Format> supported{Format{}};
    // Offered for any other format; none: AUDCLNT_E_UNSUPPORTED_FORMAT without a match.
    std::optional<Format> closestMatch;
    // Initialize also takes these, although IsFormatSupported refuses them.
    std::vector<Format> initializeAlso;
    // The stream buffer; 0: twice the device period.
    UINT32 bufferFrames = 0;
    // What GetBufferSize answers; 0: the buffer itself. A smaller figure makes the engine hand
    // out packets larger than the client was told, to test the client's bounds.
    UINT32 reportedBufferFrames = 0;
    REFERENCE_TIME latency = 0;
    REFERENCE_TIME period = 100000;
    // Endpoint volume.
    float volume = 1.0f;
    bool mute = false;
    UINT channelCount = 2;
    DWORD hardwareSupport = 0;
    // False: the friendly-name property reads as empty.
    bool nameReadable = true;
};

// One stream as the code under test initialised it.
struct StreamRecord {
    std::wstring endpointId;
    DWORD flags = 0;
    Format format;
    REFERENCE_TIME duration = 0;
    UINT32 bufferFrames = 0;
    bool eventHandleSet = false;
    bool started = false;
    int starts = 0;
    int stops = 0;
    int resets = 0;
    // The client was released.
    bool released = false;
};

class Engine {
public:
    static Engine& instance();

    // No endpoints, no defaults, no failures, no records; the service runs.
    void reset();

    void addEndpoint(const EndpointSpec& spec);
    // Streams on it fail from now on with AUDCLNT_E_DEVICE_INVALIDATED.
    void removeEndpoint(const std::wstring& id);
    void setState(const std::wstring& id, DWORD state);
    // Empty id: the flow has no default for the role.
    void setDefault(EDataFlow flow, ERole role, const std::wstring& id);
    void setDefault(EDataFlow flow, const std::wstring& id);  // every role
    // False: the enumerator cannot be created (AUDCLNT_E_SERVICE_NOT_RUNNING).
    void setServiceRunning(bool running);
    // The next `times` calls (times < 0: every call) fail with the result.
    void failNext(Call call, HRESULT result, int times = 1);

    // Hands a packet (interleaved frames in the stream's format) to every started capture
    // stream on the endpoint: loopback streams of a render endpoint, capture streams of a
    // capture endpoint. signal: event-driven streams are signalled. Answers the streams reached.
    size_t deliver(const std::wstring& endpointId, const std::vector<BYTE>& data, UINT32 frames, DWORD flags = 0,
                   bool signal = true);
    // One device period on a render endpoint: every started render stream on it plays up to
    // a period of what was written, and the event-driven ones are signalled. Answers the
    // streams reached.
    size_t tick(const std::wstring& endpointId);
    // What the render streams on the endpoint have played so far, and forget it.
    std::vector<BYTE> takePlayed(const std::wstring& endpointId);

    std::vector<StreamRecord> streams() const;
    float volume(const std::wstring& id) const;
    bool mute(const std::wstring& id) const;
    void setVolume(const std::wstring& id, float level);
    void setMute(const std::wstring& id, bool mute);

private:
    Engine() = default;
};

// Selects the scripted engine for the life of the scope, starting from a reset one; restores
// PulseAudio and resets the engine at its end.
using Scope = win32::SelectedSimulationScope<Engine, Backend, Backend::Scripted, Backend::PulseAudio>;

}  // namespace scripted
}  // namespace compat::coreaudio
