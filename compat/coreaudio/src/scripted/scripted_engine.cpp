/*
 * Simulates an audio engine in memory: endpoints, default devices, failures and stream traffic
 * come from calls instead of hardware. The facade in the scripted namespace forwards to one
 * ScriptedEngine, and scriptedEngine() hands out that same object through the Engine interface, so
 * what a script sets is what clients see. Streams enter through attach, which opens a history
 * record that start, stop and detach update. Data moves only when deliver pushes frames into
 * started capture streams or tick pulls a period from started render streams. One mutex guards the
 * shared state.
 */
#include "coreaudio/scripted_engine.h"

#include "compat/coreaudio/src/engine.h"
#include "compat/coreaudio/src/stream_core.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace compat::coreaudio {
namespace {

FormatSpec specOf(const scripted::Format& format) {
    return FormatSpec{format.channels, format.rate, format.bits, format.floatingPoint};
}

// Queries are converted to this type before comparing, because the format lists of an EndpointSpec
// hold scripted::Format values.
scripted::Format formatOf(const FormatSpec& spec) {
    return scripted::Format{spec.channels, spec.rate, spec.bits, spec.floatingPoint};
}

// A positive times is the number of failures left. Zero or a negative value never counts down, so
// the failure stays until failNext replaces it or resetAll clears it.
struct Injection {
    HRESULT result;
    int times;
};

// The weak pointer keeps the engine from prolonging a stream's life; users must lock() it and skip
// the entry when that yields null.
struct AttachedStream {
    std::weak_ptr<StreamCore> stream;
};

// The mutex is not recursive, so code that holds it may use find, recordFor and recordOf, which
// take no lock, but must not call a public method or streamsOn.
class ScriptedEngine : public Engine {
public:
    void resetAll() {
        std::lock_guard<std::mutex> lock(mMutex);
        // Streams are invalidated before mAttached is cleared, since that map is the engine's only
        // way to reach them.
        for (auto& attached : mAttached) {
            if (auto stream = attached.second.stream.lock())
                stream->invalidate();
        }
        mEndpoints.clear();
        mOrder.clear();
        mDefaults.clear();
        mInjections.clear();
        mRecords.clear();
        mAttached.clear();
        mPlayed.clear();
        mServiceRunning = true;
        resetSessionVolumes();
    }

    // Reports the scripted failure for this kind of call, or S_OK when none is pending. With times
    // 2, the first query leaves 1, the second reaches 0 and drops the entry, and the third gets
    // S_OK.
    HRESULT injected(Call call) override {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mInjections.find(call);
        if (it == mInjections.end())
            return S_OK;
        // Copied out first because the erase below destroys the entry.
        const HRESULT result = it->second.result;
        if (it->second.times > 0 && --it->second.times == 0)
            mInjections.erase(it);
        return result;
    }

    HRESULT serviceRunning() override {
        std::lock_guard<std::mutex> lock(mMutex);
        return mServiceRunning ? S_OK : AUDCLNT_E_SERVICE_NOT_RUNNING;
    }

    HRESULT endpoints(EDataFlow flow, DWORD stateMask, std::vector<EndpointRecord>& out) override {
        std::lock_guard<std::mutex> lock(mMutex);
        // Walking mOrder lists endpoints in the order they were added; the map alone would sort
        // them by id. Matches are appended to out without clearing it, and finding none is still
        // S_OK.
        for (const auto& spec : mOrder) {
            auto it = mEndpoints.find(spec);
            if (it != mEndpoints.end() && it->second.flow == flow && (it->second.state & stateMask))
                out.push_back(recordOf(it->second));
        }
        return S_OK;
    }

    // setDefault stores an id without checking it, so the endpoint is resolved here on each query.
    // An id that is unknown or not active counts as no default, and out is left untouched.
    HRESULT defaultEndpoint(EDataFlow flow, ERole role, EndpointRecord& out) override {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mDefaults.find({flow, role});
        if (it == mDefaults.end())
            return E_NOTFOUND;
        auto endpoint = mEndpoints.find(it->second);
        if (endpoint == mEndpoints.end() || endpoint->second.state != DEVICE_STATE_ACTIVE)
            return E_NOTFOUND;
        out = recordOf(endpoint->second);
        return S_OK;
    }

    // Unlike defaultEndpoint, this finds an endpoint in any state.
    HRESULT endpoint(const std::wstring& id, EndpointRecord& out) override {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mEndpoints.find(id);
        if (it == mEndpoints.end())
            return E_NOTFOUND;
        out = recordOf(it->second);
        return S_OK;
    }

    HRESULT mixFormat(const EndpointRecord& endpoint, FormatSpec& out) override {
        std::lock_guard<std::mutex> lock(mMutex);
        // The caller's record is a copy that may outlive the endpoint, so the current spec is
        // looked up again by id; a removed endpoint reads as an invalidated device.
        const scripted::EndpointSpec* spec = find(endpoint.id);
        if (!spec)
            return AUDCLNT_E_DEVICE_INVALIDATED;
        out = specOf(spec->mix);
        return S_OK;
    }

    // An exact match in the supported list gives S_OK. Otherwise a scripted closest match is
    // returned with S_FALSE, and without one the format is refused and closest stays as it was.
    HRESULT isFormatSupported(const EndpointRecord& endpoint, const FormatSpec& format,
                              std::optional<FormatSpec>& closest) override {
        std::lock_guard<std::mutex> lock(mMutex);
        const scripted::EndpointSpec* spec = find(endpoint.id);
        if (!spec)
            return AUDCLNT_E_DEVICE_INVALIDATED;
        const scripted::Format asked = formatOf(format);
        if (std::find(spec->supported.begin(), spec->supported.end(), asked) != spec->supported.end())
            return S_OK;
        if (!spec->closestMatch)
            return AUDCLNT_E_UNSUPPORTED_FORMAT;
        closest = specOf(*spec->closestMatch);
        return S_FALSE;
    }

    // Accepts more than isFormatSupported approves with S_OK: formats in initializeAlso and the
    // closest match itself pass too. This lets a script model a device that opens with a format
    // its support query did not confirm.
    bool initializeAccepts(const EndpointRecord& endpoint, const FormatSpec& format) override {
        std::lock_guard<std::mutex> lock(mMutex);
        const scripted::EndpointSpec* spec = find(endpoint.id);
        if (!spec)
            return false;
        const scripted::Format asked = formatOf(format);
        auto listed = [&asked](const std::vector<scripted::Format>& formats) {
            return std::find(formats.begin(), formats.end(), asked) != formats.end();
        };
        return listed(spec->supported) || listed(spec->initializeAlso) ||
               (spec->closestMatch && *spec->closestMatch == asked);
    }

    // Times are in 100 ns units, so the fallback period for an unknown endpoint is 10 ms.
    void timing(const EndpointRecord& endpoint, REFERENCE_TIME& period, REFERENCE_TIME& latency) override {
        std::lock_guard<std::mutex> lock(mMutex);
        const scripted::EndpointSpec* spec = find(endpoint.id);
        period = spec ? spec->period : 100000;
        latency = spec ? spec->latency : 0;
    }

    // A nonzero bufferFrames in the spec overrides the calculation. Otherwise the buffer covers
    // the requested duration but at least two periods: duration 0 with a period of 100000 at 48000
    // Hz gives 200000 * 48000 / 10000000 = 960 frames. Fractions are cut off.
    UINT32 bufferFrames(const EndpointRecord& endpoint, const FormatSpec& format, REFERENCE_TIME duration) override {
        std::lock_guard<std::mutex> lock(mMutex);
        const scripted::EndpointSpec* spec = find(endpoint.id);
        if (spec && spec->bufferFrames)
            return spec->bufferFrames;
        const REFERENCE_TIME period = spec ? spec->period : 100000;
        return static_cast<UINT32>(std::max(duration, 2 * period) * format.rate / 10000000);
    }

    // Lets a script report a size that differs from the one passed in; zero in the spec means no
    // override.
    UINT32 reportedBufferFrames(const EndpointRecord& endpoint, UINT32 bufferFrames) override {
        std::lock_guard<std::mutex> lock(mMutex);
        const scripted::EndpointSpec* spec = find(endpoint.id);
        return spec && spec->reportedBufferFrames ? spec->reportedBufferFrames : bufferFrames;
    }

    void attach(const std::shared_ptr<StreamCore>& stream) override {
        std::lock_guard<std::mutex> lock(mMutex);
        const StreamParameters& parameters = stream->parameters();
        scripted::StreamRecord record;
        record.endpointId = parameters.endpoint.id;
        record.flags = parameters.flags;
        record.format = formatOf(parameters.format);
        record.duration = parameters.duration;
        record.bufferFrames = parameters.bufferFrames;
        mRecords.push_back(record);
        mAttached[stream.get()] = AttachedStream{stream};
        // Must follow the push_back, as the new record's index is the size minus one.
        mRecordIndex[stream.get()] = mRecords.size() - 1;
    }

    void detach(StreamCore* stream) override {
        std::lock_guard<std::mutex> lock(mMutex);
        // The record is marked before the index entry goes, because recordFor needs that entry.
        // The record itself stays in mRecords, so released streams still show up in the history.
        if (auto* record = recordFor(stream))
            record->released = true;
        mAttached.erase(stream);
        mRecordIndex.erase(stream);
    }

    HRESULT start(const std::shared_ptr<StreamCore>& stream) override {
        std::lock_guard<std::mutex> lock(mMutex);
        if (auto* record = recordFor(stream.get())) {
            record->started = true;
            // Sampled on every start, so the record shows whether the handle was set at the latest
            // one.
            record->eventHandleSet = stream->eventHandleSet();
            ++record->starts;
        }
        return S_OK;
    }

    void stop(StreamCore* stream) override {
        std::lock_guard<std::mutex> lock(mMutex);
        if (auto* record = recordFor(stream)) {
            // Only a stop that ends a running stream is counted: two starts followed by two stops
            // leave starts at 2 and stops at 1.
            if (record->started)
                ++record->stops;
            record->started = false;
        }
    }

    HRESULT endpointVolume(const std::wstring& id, EndpointVolumeInfo& out) override {
        std::lock_guard<std::mutex> lock(mMutex);
        const scripted::EndpointSpec* spec = find(id);
        if (!spec)
            return AUDCLNT_E_DEVICE_INVALIDATED;
        out.level = spec->volume;
        out.mute = spec->mute;
        out.channels = spec->channelCount;
        out.hardwareSupport = spec->hardwareSupport;
        return S_OK;
    }

    HRESULT setEndpointLevel(const std::wstring& id, float level) override {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mEndpoints.find(id);
        if (it == mEndpoints.end())
            return AUDCLNT_E_DEVICE_INVALIDATED;
        it->second.volume = level;
        return S_OK;
    }

    HRESULT setEndpointMute(const std::wstring& id, bool mute) override {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mEndpoints.find(id);
        if (it == mEndpoints.end())
            return AUDCLNT_E_DEVICE_INVALIDATED;
        it->second.mute = mute;
        return S_OK;
    }

    // Test-facing operations.
    void addEndpoint(const scripted::EndpointSpec& spec) {
        std::lock_guard<std::mutex> lock(mMutex);
        // Adding a known id again replaces its spec but keeps its place in the listing, with no
        // duplicate in mOrder.
        if (mEndpoints.find(spec.id) == mEndpoints.end())
            mOrder.push_back(spec.id);
        mEndpoints[spec.id] = spec;
    }

    // Invalidates the streams on the endpoint but leaves them attached until they detach. Defaults
    // naming the id also stay: defaultEndpoint fails for now and works again if the id is added
    // back as active.
    void removeEndpoint(const std::wstring& id) {
        std::lock_guard<std::mutex> lock(mMutex);
        mEndpoints.erase(id);
        mOrder.erase(std::remove(mOrder.begin(), mOrder.end(), id), mOrder.end());
        for (auto& attached : mAttached) {
            auto stream = attached.second.stream.lock();
            if (stream && stream->parameters().endpoint.id == id)
                stream->invalidate();
        }
    }

    // Changes only what later queries see; attached streams are not invalidated, and an unknown id
    // is ignored.
    void setState(const std::wstring& id, DWORD state) {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mEndpoints.find(id);
        if (it != mEndpoints.end())
            it->second.state = state;
    }

    // An empty id removes the default for this flow and role.
    void setDefault(EDataFlow flow, ERole role, const std::wstring& id) {
        std::lock_guard<std::mutex> lock(mMutex);
        if (id.empty())
            mDefaults.erase({flow, role});
        else
            mDefaults[{flow, role}] = id;
    }

    void setServiceRunning(bool running) {
        std::lock_guard<std::mutex> lock(mMutex);
        mServiceRunning = running;
    }

    void failNext(Call call, HRESULT result, int times) {
        std::lock_guard<std::mutex> lock(mMutex);
        // Each call kind has one slot, so a new failure replaces a pending one together with its
        // remaining count.
        mInjections[call] = Injection{result, times};
    }

    // Gives the same packet to every started capture stream on the endpoint and returns how many
    // there were.
    size_t deliver(const std::wstring& endpointId, const std::vector<BYTE>& data, UINT32 frames, DWORD flags,
                   bool signal) {
        std::vector<std::shared_ptr<StreamCore>> targets = streamsOn(endpointId, true);
        for (const auto& stream : targets) {
            // The size is checked per stream since frame sizes may differ. 480 frames of 4 bytes
            // need 1920 bytes; with fewer, the stream gets a null pointer and the silent flag for
            // the full 480 frames, not a partial copy.
            const size_t needed = static_cast<size_t>(frames) * stream->frameBytes();
            stream->pushCapture(data.size() >= needed ? data.data() : nullptr, frames,
                                data.size() >= needed ? flags : flags | AUDCLNT_BUFFERFLAGS_SILENT, signal);
        }
        return targets.size();
    }

    // Plays one period on each started render stream of the endpoint and returns how many there
    // were. Their bytes are appended one stream after another, not mixed.
    size_t tick(const std::wstring& endpointId) {
        std::vector<std::shared_ptr<StreamCore>> targets = streamsOn(endpointId, false);
        for (const auto& stream : targets) {
            std::vector<BYTE> played(static_cast<size_t>(stream->periodFrames()) * stream->frameBytes());
            const UINT32 frames = stream->takeRender(played.data(), stream->periodFrames());
            // Trims the buffer to what the stream supplied: if 300 of 480 frames came at 4 bytes
            // each, 1200 bytes remain.
            played.resize(static_cast<size_t>(frames) * stream->frameBytes());
            {
                // The lock covers only the append, so tick makes its calls into the stream without
                // holding it.
                std::lock_guard<std::mutex> lock(mMutex);
                auto& sink = mPlayed[endpointId];
                sink.insert(sink.end(), played.begin(), played.end());
            }
            // Signalled last, when the period has been taken and its bytes can already be read
            // through takePlayed.
            stream->signal();
        }
        return targets.size();
    }

    std::vector<BYTE> takePlayed(const std::wstring& endpointId) {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<BYTE> played;
        // The swap empties the stored buffer, so each played byte is handed out once.
        played.swap(mPlayed[endpointId]);
        return played;
    }

    std::vector<scripted::StreamRecord> records() const {
        std::lock_guard<std::mutex> lock(mMutex);
        // Returns a copy, which later stream activity does not alter.
        return mRecords;
    }

    float volume(const std::wstring& id) const {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mEndpoints.find(id);
        // An unknown endpoint reads as 0, the same as one whose volume is zero.
        return it == mEndpoints.end() ? 0.0f : it->second.volume;
    }

    bool mute(const std::wstring& id) const {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mEndpoints.find(id);
        return it != mEndpoints.end() && it->second.mute;
    }

private:
    static EndpointRecord recordOf(const scripted::EndpointSpec& spec) {
        // An unreadable name becomes an empty string, while the other fields are passed on
        // unchanged.
        return EndpointRecord{spec.id, spec.nameReadable ? spec.name : std::wstring(), spec.flow, spec.state};
    }

    // The caller must hold mMutex and drop the pointer before unlocking, as removeEndpoint may
    // erase the entry.
    const scripted::EndpointSpec* find(const std::wstring& id) const {
        auto it = mEndpoints.find(id);
        return it == mEndpoints.end() ? nullptr : &it->second;
    }

    // The caller must hold mMutex. The result points into a vector that attach may reallocate, so
    // it must not be kept past the lock.
    scripted::StreamRecord* recordFor(StreamCore* stream) {
        auto it = mRecordIndex.find(stream);
        return it == mRecordIndex.end() ? nullptr : &mRecords[it->second];
    }

    // Takes mMutex itself, so callers must not hold it. The returned shared pointers keep the
    // streams alive while deliver and tick work on them after the lock is released. The sequence
    // follows the map's pointer keys, not the order of attachment.
    std::vector<std::shared_ptr<StreamCore>> streamsOn(const std::wstring& endpointId, bool capturing) {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<std::shared_ptr<StreamCore>> streams;
        for (auto& attached : mAttached) {
            auto stream = attached.second.stream.lock();
            if (stream && stream->parameters().endpoint.id == endpointId && stream->capturing() == capturing &&
                stream->started())
                streams.push_back(stream);
        }
        return streams;
    }

    // Mutable so that const readers such as records and volume can lock it.
    mutable std::mutex mMutex;
    std::map<std::wstring, scripted::EndpointSpec> mEndpoints;
    std::vector<std::wstring> mOrder;
    // Holds ids rather than specs, so a default may name an endpoint that is not present.
    std::map<std::pair<EDataFlow, ERole>, std::wstring> mDefaults;
    std::map<Call, Injection> mInjections;
    std::vector<scripted::StreamRecord> mRecords;
    // Keyed by raw pointer because detach receives only that; the key is used for lookup and not
    // dereferenced.
    std::map<StreamCore*, AttachedStream> mAttached;
    std::map<StreamCore*, size_t> mRecordIndex;
    // Rendered bytes per endpoint, growing with each tick until takePlayed collects them.
    std::map<std::wstring, std::vector<BYTE>> mPlayed;
    bool mServiceRunning = true;
};

ScriptedEngine& engine() {
    static ScriptedEngine* instance = new ScriptedEngine;  // outlives clients released at exit
    return *instance;
}

}  // namespace

Engine& scriptedEngine() {
    return engine();
}

namespace scripted {

// Inside this namespace Engine names the facade class, not the interface that ScriptedEngine
// implements.
Engine& Engine::instance() {
    static Engine facade;
    return facade;
}

void Engine::reset() {
    engine().resetAll();
}
void Engine::addEndpoint(const EndpointSpec& spec) {
    engine().addEndpoint(spec);
}
void Engine::removeEndpoint(const std::wstring& id) {
    engine().removeEndpoint(id);
}
void Engine::setState(const std::wstring& id, DWORD state) {
    engine().setState(id, state);
}
void Engine::setDefault(EDataFlow flow, ERole role, const std::wstring& id) {
    engine().setDefault(flow, role, id);
}

// Sets all three roles, each under its own lock, so a concurrent query can see some changed and
// others not. An empty id clears all three.
void Engine::setDefault(EDataFlow flow, const std::wstring& id) {
    for (ERole role : {eConsole, eMultimedia, eCommunications})
        engine().setDefault(flow, role, id);
}

void Engine::setServiceRunning(bool running) {
    engine().setServiceRunning(running);
}
void Engine::failNext(Call call, HRESULT result, int times) {
    engine().failNext(call, result, times);
}

size_t Engine::deliver(const std::wstring& endpointId, const std::vector<BYTE>& data, UINT32 frames, DWORD flags,
                       bool signal) {
    return engine().deliver(endpointId, data, frames, flags, signal);
}

size_t Engine::tick(const std::wstring& endpointId) {
    return engine().tick(endpointId);
}
std::vector<BYTE> Engine::takePlayed(const std::wstring& endpointId) {
    return engine().takePlayed(endpointId);
}
// Includes streams already released, back to the last reset.
std::vector<StreamRecord> Engine::streams() const {
    return engine().records();
}
float Engine::volume(const std::wstring& id) const {
    return engine().volume(id);
}
bool Engine::mute(const std::wstring& id) const {
    return engine().mute(id);
}
// The result code is dropped, so an unknown id has no effect and gives no sign of it; setMute
// behaves the same way.
void Engine::setVolume(const std::wstring& id, float level) {
    engine().setEndpointLevel(id, level);
}
void Engine::setMute(const std::wstring& id, bool mute) {
    engine().setEndpointMute(id, mute);
}

}  // namespace scripted
}  // namespace compat::coreaudio
