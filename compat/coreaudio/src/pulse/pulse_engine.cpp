// The PulseAudio engine: render endpoints are sinks, capture endpoints sources (monitors left
// out), a loopback stream records the sink's monitor. One threaded main loop and one context
// per process, connected when first needed and again after a failure; never spawns a server.
#include "compat/coreaudio/src/engine.h"
#include "compat/coreaudio/src/pulse/text.h"
#include "compat/coreaudio/src/stream_core.h"
#include "coreaudio/backend.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace compat::coreaudio {
namespace {

// The prefixes carry the direction inside the endpoint id. recordOf writes them and parseId reads
// them, so both must use the same ones.
const std::wstring kSinkPrefix = L"sink:";
const std::wstring kSourcePrefix = L"source:";
// REFERENCE_TIME counts units of 100 ns, while libpulse timers count microseconds, hence the
// kPeriod / 10 further down: 100000 / 10 is 10000 us, or 10 ms.
constexpr REFERENCE_TIME kPeriod = 100000;         // 10 ms
constexpr REFERENCE_TIME kLatency = 100000;        // 10 ms
constexpr REFERENCE_TIME kMinimumBuffer = 500000;  // 50 ms
// How long a connection, a request or a stream's start may take before the server counts as
// gone (libpulse's own limit is 30 s, too long for the callers' threads).
constexpr pa_usec_t kReplyTimeout = 3 * PA_USEC_PER_SEC;

struct DeviceInfo {
    std::string name;
    std::string description;
    // Filled by completeSink only, so it stays empty for a source. start records from it for
    // loopback.
    std::string monitorSource;
    pa_sample_spec spec{};
    pa_cvolume volume{};
    bool mute = false;
    DWORD hardwareSupport = 0;
};

// Where the callbacks of a device query leave their answer. It lives on the stack of the waiting
// method, and loop is there so that the callback can wake that method.
struct ListResult {
    pa_threaded_mainloop* loop = nullptr;
    std::vector<DeviceInfo> devices;
    bool done = false;
};

struct ServerResult {
    pa_threaded_mainloop* loop = nullptr;
    std::string defaultSink;
    std::string defaultSource;
    bool done = false;
};

// The device an endpoint id names: its direction, its name on the server and what the server
// reports of it; or why there is none.
struct Target {
    HRESULT result = S_OK;
    EDataFlow flow = eRender;
    std::string name;
    DeviceInfo device;
};

struct SuccessResult {
    pa_threaded_mainloop* loop = nullptr;
    // Stays false when the request could not be sent or was never answered, so change reports
    // those cases as failures too.
    bool success = false;
    bool done = false;
};

// 24 bits means samples packed in three bytes, which agrees with the block size FormatSpec
// computes (2 channels give 6 bytes). PA_SAMPLE_INVALID marks a format without a counterpart, and
// initializeAccepts turns it into a refusal.
pa_sample_format_t sampleFormat(const FormatSpec& format) {
    if (format.floatingPoint)
        return format.bits == 32 ? PA_SAMPLE_FLOAT32LE : PA_SAMPLE_INVALID;
    switch (format.bits) {
    case 16: return PA_SAMPLE_S16LE;
    case 24: return PA_SAMPLE_S24LE;
    case 32: return PA_SAMPLE_S32LE;
    default: return PA_SAMPLE_INVALID;
    }
}

// One started stream and what its callbacks need.
struct PulseStream {
    // A strong reference: the core cannot go away while the callbacks may still use it, and it is
    // held until stop or disconnectLocked drops the entry.
    std::shared_ptr<StreamCore> core;
    pa_stream* stream = nullptr;
    pa_time_event* timer = nullptr;
    pa_context* context = nullptr;
    // Kept so that releaseLocked, which is static, can free the timer.
    pa_mainloop_api* api = nullptr;
    pa_threaded_mainloop* loop = nullptr;
    // Holds one full stream buffer, allocated in start so that renderTick does not allocate on the
    // loop thread.
    std::vector<BYTE> scratch;
};

void streamStateChanged(pa_stream* stream, void* userdata) {
    auto* pulse = static_cast<PulseStream*>(userdata);
    // The server dropped the stream (its device or the server itself went away): from now on
    // the client's calls fail, as they do when a Windows endpoint is removed.
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        pulse->core->invalidate();
    // Sent for good states as well as bad ones, because start sleeps in waitUntilLocked until the
    // stream is ready or has failed.
    pa_threaded_mainloop_signal(pulse->loop, 0);
}

// Runs on the loop thread when the server has delivered sound, and empties the stream's queue.
// Each fragment is cut into packets of at most one period: with a period of 480 frames, 1000
// frames become 480, 480 and 40.
void readable(pa_stream* stream, size_t, void* userdata) {
    auto* pulse = static_cast<PulseStream*>(userdata);
    StreamCore& core = *pulse->core;
    const UINT32 frameBytes = core.frameBytes();
    for (;;) {
        const void* data = nullptr;
        size_t bytes = 0;
        // Zero bytes means that the queue is empty, and then there is nothing to drop.
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            return;
        const UINT32 frames = static_cast<UINT32>(bytes / frameBytes);
        for (UINT32 done = 0; done < frames;) {
            const UINT32 packet = std::min(core.periodFrames(), frames - done);
            // Null data with a non-zero size is a hole in the recording. It is passed on as silent
            // frames, so that the client's frame count keeps up with time.
            const auto* bytesAt =
                data ? static_cast<const BYTE*>(data) + static_cast<size_t>(done) * frameBytes : nullptr;
            core.pushCapture(bytesAt, packet, data ? 0 : AUDCLNT_BUFFERFLAGS_SILENT, true);
            done += packet;
        }
        // Peeking again without the drop would return the same fragment, and holes must be dropped
        // as well.
        pa_stream_drop(stream);
    }
}

// One device period of a render stream: play what was written, then signal the client.
void renderTick(pa_mainloop_api*, pa_time_event* event, const struct timeval*, void* userdata) {
    auto* pulse = static_cast<PulseStream*>(userdata);
    StreamCore& core = *pulse->core;
    const size_t writable = pa_stream_writable_size(pulse->stream);
    // libpulse reports an error as the largest size_t, which would otherwise pass for a huge
    // amount of free space.
    if (writable != static_cast<size_t>(-1)) {
        // Bounded both by what the server will take and by what scratch can hold, in whole frames.
        const UINT32 frames = static_cast<UINT32>(
            std::min<size_t>(writable / core.frameBytes(), pulse->scratch.size() / core.frameBytes()));
        const UINT32 taken = core.takeRender(pulse->scratch.data(), frames);
        if (taken > 0)
            pa_stream_write(pulse->stream, pulse->scratch.data(), static_cast<size_t>(taken) * core.frameBytes(),
                            nullptr, 0, PA_SEEK_RELATIVE);
    }
    // The client is signalled on every tick, also when nothing was taken, so a client that waits
    // for the signal before writing does not stall.
    core.signal();
    // A time event fires once, so each tick arms the next. The period counts from now: a late tick
    // moves the following ones instead of bunching them up.
    pa_context_rttime_restart(pulse->context, event, pa_rtclock_now() + kPeriod / 10);
}

class PulseEngine : public Engine {
public:
    // Naming the server already in use keeps the connection. A different name drops it, which
    // invalidates the running streams, and the next call that needs the server connects to the new
    // one.
    void setServer(const std::string& server) {
        std::lock_guard<std::mutex> lock(mMutex);
        if (server == mServer)
            return;
        mServer = server;
        disconnectLocked();
    }

    // Asking is enough to connect, so this call can block until the server answers or
    // kReplyTimeout has passed.
    HRESULT serviceRunning() override {
        std::lock_guard<std::mutex> lock(mMutex);
        return connectLocked() ? S_OK : AUDCLNT_E_SERVICE_NOT_RUNNING;
    }

    HRESULT endpoints(EDataFlow flow, DWORD stateMask, std::vector<EndpointRecord>& out) override {
        std::vector<DeviceInfo> devices;
        // The server is asked before the state mask is looked at, so a server that cannot be
        // reached is reported even when the mask excludes active endpoints. The devices it lists
        // all count as active.
        const HRESULT hr = list(flow, devices);
        if (FAILED(hr))
            return hr;
        if (!(stateMask & DEVICE_STATE_ACTIVE))
            return S_OK;
        for (const DeviceInfo& device : devices)
            out.push_back(recordOf(flow, device));
        return S_OK;
    }

    // The role is ignored: the server has one default per direction. Two queries are needed, first
    // for the default's name and then for the device of that name, and mMutex stays held so that
    // the connection cannot be replaced between them.
    HRESULT defaultEndpoint(EDataFlow flow, ERole, EndpointRecord& out) override {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!connectLocked())
            return AUDCLNT_E_SERVICE_NOT_RUNNING;
        ServerResult server;
        server.loop = mLoop;
        pa_threaded_mainloop_lock(mLoop);
        // The result of the wait is not needed: if no answer came, both names are still empty and
        // the lookup ends in E_NOTFOUND.
        waitLocked(pa_context_get_server_info(
                       mContext,
                       [](pa_context*, const pa_server_info* info, void* userdata) {
                           auto* result = static_cast<ServerResult*>(userdata);
                           if (info) {
                               result->defaultSink = info->default_sink_name ? info->default_sink_name : "";
                               result->defaultSource = info->default_source_name ? info->default_source_name : "";
                           }
                           result->done = true;
                           pa_threaded_mainloop_signal(result->loop, 0);
                       },
                       &server),
                   server.done);
        pa_threaded_mainloop_unlock(mLoop);
        const std::string& name = flow == eRender ? server.defaultSink : server.defaultSource;
        if (name.empty())
            return E_NOTFOUND;
        DeviceInfo device;
        if (!infoLocked(flow, name, device))
            return E_NOTFOUND;  // the default source is a monitor, or the device has gone
        out = recordOf(flow, device);
        return S_OK;
    }

    HRESULT endpoint(const std::wstring& id, EndpointRecord& out) override {
        std::lock_guard<std::mutex> lock(mMutex);
        // Same lookup as info, but an id that names nothing is an unknown endpoint here, where
        // info treats it as a device that was lost.
        const Target target = findLocked(id, E_NOTFOUND);
        if (FAILED(target.result))
            return target.result;
        out = recordOf(target.flow, target.device);
        return S_OK;
    }

    HRESULT mixFormat(const EndpointRecord& endpoint, FormatSpec& out) override {
        DeviceInfo device;
        const HRESULT hr = info(endpoint.id, device);
        if (FAILED(hr))
            return hr;
        // Takes the device's channels and rate but always 32-bit float samples, so a 16-bit stereo
        // sink at 44100 Hz gives 2 channels, 44100 Hz, float.
        out = FormatSpec{static_cast<WORD>(device.spec.channels), device.spec.rate, 32, true};
        return S_OK;
    }

    // Exact support means the device's own rate and channels with 16-bit integer or 32-bit float
    // samples. Anything else gets the nearest such format, keeping integer or float: on a 48000 Hz
    // stereo device, 16-bit stereo at 44100 Hz yields S_FALSE and 16-bit stereo at 48000 Hz.
    HRESULT isFormatSupported(const EndpointRecord& endpoint, const FormatSpec& format,
                              std::optional<FormatSpec>& closest) override {
        DeviceInfo device;
        const HRESULT hr = info(endpoint.id, device);
        if (FAILED(hr))
            return hr;
        const bool usualType =
            (!format.floatingPoint && format.bits == 16) || (format.floatingPoint && format.bits == 32);
        if (usualType && format.rate == device.spec.rate && format.channels == device.spec.channels)
            return S_OK;
        closest = FormatSpec{static_cast<WORD>(device.spec.channels), device.spec.rate,
                             static_cast<WORD>(format.floatingPoint ? 32 : 16), format.floatingPoint};
        return S_FALSE;
    }

    // Wider than isFormatSupported, because the server converts rate and channels for a stream:
    // 44100 Hz is accepted on a 48000 Hz device.
    bool initializeAccepts(const EndpointRecord&, const FormatSpec& format) override {
        return sampleFormat(format) != PA_SAMPLE_INVALID && format.rate >= 8000 && format.rate <= 192000 &&
               format.channels >= 1 && format.channels <= 8;
    }

    void timing(const EndpointRecord&, REFERENCE_TIME& period, REFERENCE_TIME& latency) override {
        period = kPeriod;
        latency = kLatency;
    }

    UINT32 bufferFrames(const EndpointRecord&, const FormatSpec& format, REFERENCE_TIME duration) override {
        // At 48000 Hz a duration of 0 is raised to 500000 units, giving 2400 frames, and 1000000
        // units (100 ms) give 4800.
        return static_cast<UINT32>(std::max(duration, kMinimumBuffer) * format.rate / 10000000);
    }

    void attach(const std::shared_ptr<StreamCore>&) override {}

    // Does nothing for a stream that was never started or is already stopped, since stop looks it
    // up first.
    void detach(StreamCore* core) override { stop(core); }

    // Blocks until the server has the stream ready, refuses it or exceeds kReplyTimeout. The
    // stream enters mStreams only when ready; otherwise what was built so far is released and the
    // device counts as invalidated.
    HRESULT start(const std::shared_ptr<StreamCore>& core) override {
        const StreamParameters& parameters = core->parameters();
        std::lock_guard<std::mutex> lock(mMutex);
        // Has to come before mLoop and mContext are used: the lookup may reconnect and replace
        // both.
        const Target target = findLocked(parameters.endpoint.id, AUDCLNT_E_DEVICE_INVALIDATED);
        if (FAILED(target.result))
            return target.result;
        const pa_sample_spec spec{sampleFormat(parameters.format), parameters.format.rate,
                                  static_cast<uint8_t>(parameters.format.channels)};
        auto pulse = std::make_unique<PulseStream>();
        pulse->core = core;
        pulse->loop = mLoop;
        pulse->context = mContext;
        pulse->api = pa_threaded_mainloop_get_api(mLoop);
        pulse->scratch.resize(static_cast<size_t>(parameters.bufferFrames) * core->frameBytes());
        const size_t periodBytes = static_cast<size_t>(core->periodFrames()) * core->frameBytes();

        // Held to the end of the set-up, apart from the wait, which lets go of it while sleeping.
        // No callback can thus run between creating the stream and installing its callbacks.
        pa_threaded_mainloop_lock(mLoop);
        pulse->stream = pa_stream_new(mContext, "sender", &spec, nullptr);
        bool ready = false;
        if (pulse->stream) {
            pa_stream_set_state_callback(pulse->stream, streamStateChanged, pulse.get());
            pa_buffer_attr attributes;
            attributes.maxlength = static_cast<uint32_t>(-1);
            // No fill level to reach before playback begins, and no stop to refill after an
            // underrun: renderTick may have little or nothing to write.
            attributes.prebuf = 0;
            attributes.minreq = static_cast<uint32_t>(periodBytes);
            const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
            int result;
            if (core->capturing()) {
                attributes.fragsize = static_cast<uint32_t>(periodBytes);
                attributes.tlength = static_cast<uint32_t>(-1);
                pa_stream_set_read_callback(pulse->stream, readable, pulse.get());
                // Capturing from a render endpoint is loopback. A sink cannot be recorded itself,
                // so its monitor source is opened instead.
                const std::string source = target.flow == eRender ? target.device.monitorSource : target.name;
                result = pa_stream_connect_record(pulse->stream, source.c_str(), &attributes, flags);
            } else {
                attributes.fragsize = static_cast<uint32_t>(-1);
                attributes.tlength = static_cast<uint32_t>(pulse->scratch.size());
                result = pa_stream_connect_playback(pulse->stream, target.name.c_str(), &attributes, flags, nullptr,
                                                    nullptr);
            }
            if (result == 0) {
                // Failure ends the wait as well, so a refused stream does not cost the full
                // timeout; the state is read again afterwards to tell the two apart.
                waitUntilLocked([&pulse] {
                    const pa_stream_state_t state = pa_stream_get_state(pulse->stream);
                    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
                });
                ready = pa_stream_get_state(pulse->stream) == PA_STREAM_READY;
            }
        }
        // Capture needs no timer, as the server's deliveries drive readable. The loop is still
        // locked here, so the first tick cannot run before the stream is entered in mStreams.
        if (ready && !core->capturing())
            pulse->timer = pa_context_rttime_new(mContext, pa_rtclock_now() + kPeriod / 10, renderTick, pulse.get());
        if (!ready)
            releaseLocked(*pulse);
        else
            mStreams[core.get()] = std::move(pulse);
        pa_threaded_mainloop_unlock(mLoop);
        return ready ? S_OK : AUDCLNT_E_DEVICE_INVALIDATED;
    }

    void stop(StreamCore* core) override {
        std::lock_guard<std::mutex> lock(mMutex);
        // disconnectLocked clears the map, so a stream lost with its connection is not found here
        // and is not released twice.
        auto it = mStreams.find(core);
        if (it == mStreams.end())
            return;
        pa_threaded_mainloop_lock(mLoop);
        releaseLocked(*it->second);
        pa_threaded_mainloop_unlock(mLoop);
        // Safe to free only after releaseLocked, since the PulseStream is the callbacks' user
        // data.
        mStreams.erase(it);
    }

    HRESULT endpointVolume(const std::wstring& id, EndpointVolumeInfo& out) override {
        DeviceInfo device;
        const HRESULT hr = info(id, device);
        if (FAILED(hr))
            return hr;
        // Averages the channels and caps the result, because the server allows volumes above
        // PA_VOLUME_NORM (65536): 32768 reads as 0.5 and 98304 as 1.0.
        out.level = std::min(1.0f, static_cast<float>(pa_cvolume_avg(&device.volume)) / PA_VOLUME_NORM);
        out.mute = device.mute;
        out.channels = device.spec.channels;
        out.hardwareSupport = device.hardwareSupport;
        return S_OK;
    }

    // Sets all channels to the same volume, so a balance between them is lost. For example, 0.3 is
    // 19660.8 steps and is written as 19661.
    HRESULT setEndpointLevel(const std::wstring& id, float level) override {
        return change(id, [level](pa_context* context, EDataFlow flow, const DeviceInfo& device,
                                  pa_context_success_cb_t done, void* result) {
            pa_cvolume volume;
            // Rounded up, so that the level read back is never below the one written.
            pa_cvolume_set(&volume, device.spec.channels,
                           static_cast<pa_volume_t>(std::ceil(level * static_cast<float>(PA_VOLUME_NORM))));
            return flow == eRender
                       ? pa_context_set_sink_volume_by_name(context, device.name.c_str(), &volume, done, result)
                       : pa_context_set_source_volume_by_name(context, device.name.c_str(), &volume, done, result);
        });
    }

    HRESULT setEndpointMute(const std::wstring& id, bool mute) override {
        return change(id, [mute](pa_context* context, EDataFlow flow, const DeviceInfo& device,
                                 pa_context_success_cb_t done, void* result) {
            return flow == eRender
                       ? pa_context_set_sink_mute_by_name(context, device.name.c_str(), mute, done, result)
                       : pa_context_set_source_mute_by_name(context, device.name.c_str(), mute, done, result);
        });
    }

private:
    // The id is the prefix followed by the server's name for the device, such as "sink:speakers",
    // and findLocked can take it apart again. The description becomes the readable name.
    static EndpointRecord recordOf(EDataFlow flow, const DeviceInfo& device) {
        return EndpointRecord{(flow == eRender ? kSinkPrefix : kSourcePrefix) + fromUtf8(device.name),
                              fromUtf8(device.description), flow, DEVICE_STATE_ACTIVE};
    }

    // Splits "sink:speakers" into eRender and "speakers". False for an id with neither prefix,
    // including one shorter than a prefix; findLocked then gives up without asking the server.
    static bool parseId(const std::wstring& id, EDataFlow& flow, std::string& name) {
        if (id.compare(0, kSinkPrefix.size(), kSinkPrefix) == 0) {
            flow = eRender;
            name = toUtf8(id.substr(kSinkPrefix.size()));
            return true;
        }
        if (id.compare(0, kSourcePrefix.size(), kSourcePrefix) == 0) {
            flow = eCapture;
            name = toUtf8(id.substr(kSourcePrefix.size()));
            return true;
        }
        return false;
    }

    // Shared by the sink and source queries, whose records have the same field names here. The
    // server calls once for each device and once more with eol set, which is negative on an error;
    // that last call ends the wait in both cases.
    template <typename Info>
    static void collect(const Info* info, int eol, void* userdata, bool monitorOfSink) {
        auto* result = static_cast<ListResult*>(userdata);
        if (eol || !info) {
            result->done = true;
            pa_threaded_mainloop_signal(result->loop, 0);
            return;
        }
        // A monitor adds nothing to devices, so the callers must skip their complete step for it:
        // back() would be another device, or none at all.
        if (monitorOfSink)
            return;
        DeviceInfo device;
        device.name = info->name ? info->name : "";
        // Falls back to the server's name, because an empty name in an EndpointRecord means that
        // it cannot be read.
        device.description = info->description ? info->description : device.name;
        device.spec = info->sample_spec;
        device.volume = info->volume;
        device.mute = info->mute != 0;
        result->devices.push_back(device);
    }

    HRESULT list(EDataFlow flow, std::vector<DeviceInfo>& devices) {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!connectLocked())
            return AUDCLNT_E_SERVICE_NOT_RUNNING;
        ListResult result;
        result.loop = mLoop;
        pa_threaded_mainloop_lock(mLoop);
        pa_operation* operation =
            flow == eRender ? pa_context_get_sink_info_list(
                                  mContext,
                                  [](pa_context*, const pa_sink_info* info, int eol, void* userdata) {
                                      collect(info, eol, userdata, false);
                                      if (info && !eol) {
                                          auto* result = static_cast<ListResult*>(userdata);
                                          completeSink(result->devices.back(), *info);
                                      }
                                  },
                                  &result)
                            : pa_context_get_source_info_list(
                                  mContext,
                                  [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
                                      collect(info, eol, userdata, info && info->monitor_of_sink != PA_INVALID_INDEX);
                                      if (info && !eol && info->monitor_of_sink == PA_INVALID_INDEX) {
                                          auto* result = static_cast<ListResult*>(userdata);
                                          completeSource(result->devices.back(), *info);
                                      }
                                  },
                                  &result);
        // Unlike infoLocked, this must know whether the list ended: a partial list from a lost
        // connection would look like fewer devices.
        const bool done = waitLocked(operation, result.done);
        pa_threaded_mainloop_unlock(mLoop);
        if (!done)
            return AUDCLNT_E_SERVICE_NOT_RUNNING;
        devices = std::move(result.devices);
        return S_OK;
    }

    // Adds what only sinks report. Hardware support is a bit mask, 0x1 for volume and 0x2 for
    // mute, so a sink that controls both gives 0x3.
    static void completeSink(DeviceInfo& device, const pa_sink_info& info) {
        device.monitorSource = info.monitor_source_name ? info.monitor_source_name : "";
        device.hardwareSupport =
            ((info.flags & PA_SINK_HW_VOLUME_CTRL) ? 0x1u : 0u) | ((info.flags & PA_SINK_HW_MUTE_CTRL) ? 0x2u : 0u);
    }

    static void completeSource(DeviceInfo& device, const pa_source_info& info) {
        device.hardwareSupport =
            ((info.flags & PA_SOURCE_HW_VOLUME_CTRL) ? 0x1u : 0u) | ((info.flags & PA_SOURCE_HW_MUTE_CTRL) ? 0x2u : 0u);
    }

    HRESULT info(const std::wstring& id, DeviceInfo& device) {
        std::lock_guard<std::mutex> lock(mMutex);
        // The caller already holds the endpoint, so an id that no longer matches a device is
        // reported as a lost device.
        Target target = findLocked(id, AUDCLNT_E_DEVICE_INVALIDATED);
        if (SUCCEEDED(target.result))
            device = std::move(target.device);
        return target.result;
    }

    // Called with mMutex held. `missing` when the id names no device of the server.
    Target findLocked(const std::wstring& id, HRESULT missing) {
        // Tries the cheapest check first: the id's form, then the connection, then a query to the
        // server. The device is filled in only when the result is S_OK.
        Target target;
        if (!parseId(id, target.flow, target.name))
            target.result = missing;
        else if (!connectLocked())
            target.result = AUDCLNT_E_SERVICE_NOT_RUNNING;
        else if (!infoLocked(target.flow, target.name, target.device))
            target.result = missing;
        return target;
    }

    // Called with mMutex held.
    bool infoLocked(EDataFlow flow, const std::string& name, DeviceInfo& device) {
        ListResult result;
        result.loop = mLoop;
        pa_threaded_mainloop_lock(mLoop);
        pa_operation* operation =
            flow == eRender ? pa_context_get_sink_info_by_name(
                                  mContext, name.c_str(),
                                  [](pa_context*, const pa_sink_info* info, int eol, void* userdata) {
                                      collect(info, eol, userdata, false);
                                      if (info && !eol)
                                          completeSink(static_cast<ListResult*>(userdata)->devices.back(), *info);
                                  },
                                  &result)
                            : pa_context_get_source_info_by_name(
                                  mContext, name.c_str(),
                                  [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
                                      const bool monitor = info && info->monitor_of_sink != PA_INVALID_INDEX;
                                      collect(info, eol, userdata, monitor);
                                      if (info && !eol && !monitor)
                                          completeSource(static_cast<ListResult*>(userdata)->devices.back(), *info);
                                  },
                                  &result);
        waitLocked(operation, result.done);
        pa_threaded_mainloop_unlock(mLoop);
        // Covers an unknown name, a skipped monitor and a missing answer alike: in each case no
        // device was collected.
        if (result.devices.empty())
            return false;
        device = result.devices.front();
        return true;
    }

    // Runs one volume or mute request and waits for the server's verdict. The request gets the
    // device as the server reports it now, for its name and channel count, together with the
    // callback and user data it must pass on to libpulse.
    template <typename Request>
    HRESULT change(const std::wstring& id, Request request) {
        std::lock_guard<std::mutex> lock(mMutex);
        const Target target = findLocked(id, AUDCLNT_E_DEVICE_INVALIDATED);
        if (FAILED(target.result))
            return target.result;
        SuccessResult result;
        result.loop = mLoop;
        pa_threaded_mainloop_lock(mLoop);
        // The second argument binds by reference, so the wait sees the callback's change to done;
        // a copy would stay false.
        waitLocked(request(
                       mContext, target.flow, target.device,
                       [](pa_context*, int success, void* userdata) {
                           auto* result = static_cast<SuccessResult*>(userdata);
                           result->success = success != 0;
                           result->done = true;
                           pa_threaded_mainloop_signal(result->loop, 0);
                       },
                       &result),
                   result.done);
        pa_threaded_mainloop_unlock(mLoop);
        return result.success ? S_OK : E_FAIL;
    }

    // Called with the main loop locked: waits until the operation's callback set done, the
    // connection failed or the server took too long. An unfinished operation is cancelled, so
    // that its callback never reaches the caller's result after the caller has returned.
    bool waitLocked(pa_operation* operation, const bool& done) {
        if (!operation)
            return false;
        // Also ends when the operation stops running without a reply, as happens when the
        // connection breaks, so a dead server is noticed before the deadline.
        waitUntilLocked([&] {
            return done || !PA_CONTEXT_IS_GOOD(pa_context_get_state(mContext)) ||
                   pa_operation_get_state(operation) != PA_OPERATION_RUNNING;
        });
        if (!done)
            pa_operation_cancel(operation);
        pa_operation_unref(operation);
        return done;
    }

    // Called with the main loop locked: waits until finished() holds or kReplyTimeout has
    // passed; a timer on the loop wakes the wait at the deadline.
    template <typename Finished>
    void waitUntilLocked(Finished finished) {
        struct Deadline {
            pa_threaded_mainloop* loop;
            bool passed;
        } deadline{mLoop, false};
        // The deadline lives on this stack frame, so the timer has to be freed before returning.
        // The context must exist, but need not be connected yet.
        pa_time_event* timer = pa_context_rttime_new(
            mContext, pa_rtclock_now() + kReplyTimeout,
            [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
                auto* reached = static_cast<Deadline*>(userdata);
                reached->passed = true;
                pa_threaded_mainloop_signal(reached->loop, 0);
            },
            &deadline);
        // All waits share the loop's one signal, so a wake-up may belong to something else and the
        // condition is tested again each time. Waiting releases the loop lock, which lets the
        // callbacks run.
        while (!finished() && !deadline.passed)
            pa_threaded_mainloop_wait(mLoop);
        if (timer)
            pa_threaded_mainloop_get_api(mLoop)->time_free(timer);
    }

    // Called with mMutex held.
    bool connectLocked() {
        // An existing connection is reused only while it is ready. Otherwise it is torn down,
        // which invalidates its streams, and a new one is built from scratch.
        if (mContext) {
            pa_threaded_mainloop_lock(mLoop);
            const bool good = pa_context_get_state(mContext) == PA_CONTEXT_READY;
            pa_threaded_mainloop_unlock(mLoop);
            if (good)
                return true;
            disconnectLocked();
        }
        mLoop = pa_threaded_mainloop_new();
        if (!mLoop)
            return false;
        // The loop thread starts further down while this lock is held, so it cannot deliver a
        // state change before the wait below is there to see it.
        pa_threaded_mainloop_lock(mLoop);
        mContext = pa_context_new(pa_threaded_mainloop_get_api(mLoop), "sender");
        bool ready = false;
        if (mContext) {
            pa_context_set_state_callback(
                mContext,
                [](pa_context*, void* loop) {
                    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
                },
                mLoop);
            // A null name leaves the choice of server to libpulse's own settings. The loop thread
            // starts only if the connection attempt could be issued.
            if (pa_context_connect(mContext, mServer.empty() ? nullptr : mServer.c_str(), PA_CONTEXT_NOAUTOSPAWN,
                                   nullptr) == 0 &&
                pa_threaded_mainloop_start(mLoop) == 0) {
                waitUntilLocked([this] {
                    const pa_context_state_t state = pa_context_get_state(mContext);
                    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
                });
                ready = pa_context_get_state(mContext) == PA_CONTEXT_READY;
            }
        }
        pa_threaded_mainloop_unlock(mLoop);
        // Clears up however far the attempt got, so that a failure leaves mLoop and mContext null
        // and the next call can try again.
        if (!ready)
            disconnectLocked();
        return ready;
    }

    // Called with the main loop locked.
    static void releaseLocked(PulseStream& pulse) {
        if (pulse.timer) {
            pulse.api->time_free(pulse.timer);
            pulse.timer = nullptr;
        }
        if (pulse.stream) {
            // The callbacks go first: disconnecting ends the stream in a state that
            // streamStateChanged takes for a lost device, and an ordinary stop would then
            // invalidate the client.
            pa_stream_set_state_callback(pulse.stream, nullptr, nullptr);
            pa_stream_set_read_callback(pulse.stream, nullptr, nullptr);
            pa_stream_disconnect(pulse.stream);
            pa_stream_unref(pulse.stream);
            pulse.stream = nullptr;
        }
    }

    // Called with mMutex held.
    void disconnectLocked() {
        // Without a loop there is neither a context nor a stream, so a repeated call does nothing.
        if (!mLoop)
            return;
        pa_threaded_mainloop_lock(mLoop);
        // Streams do not outlive their connection.
        for (auto& entry : mStreams) {
            releaseLocked(*entry.second);
            // releaseLocked has removed the state callback, so the client must be told here that
            // its stream is gone.
            entry.second->core->invalidate();
        }
        if (mContext) {
            pa_context_set_state_callback(mContext, nullptr, nullptr);
            pa_context_disconnect(mContext);
            pa_context_unref(mContext);
            mContext = nullptr;
        }
        pa_threaded_mainloop_unlock(mLoop);
        // Must follow the unlock: stopping waits for the loop thread to finish, and that thread
        // may need the lock to do so.
        pa_threaded_mainloop_stop(mLoop);
        pa_threaded_mainloop_free(mLoop);
        mLoop = nullptr;
        mStreams.clear();
    }

    // Guards the fields below and is taken before the main loop's lock. Methods hold it while they
    // wait for the server, so a loop callback must never take it: the reply they wait for could
    // then not be delivered.
    std::mutex mMutex;
    std::string mServer;
    pa_threaded_mainloop* mLoop = nullptr;
    pa_context* mContext = nullptr;
    // Started streams by core. Entries exist only while mLoop does, and the unique_ptr keeps each
    // PulseStream at a fixed address, which the callbacks hold as user data.
    std::map<StreamCore*, std::unique_ptr<PulseStream>> mStreams;
};

PulseEngine& engine() {
    static PulseEngine* instance = new PulseEngine;  // outlives clients released at exit
    return *instance;
}

}  // namespace

Engine& pulseEngine() {
    return engine();
}

// Works whichever backend is selected, and does not connect by itself.
void setPulseServer(const std::string& server) {
    engine().setServer(server);
}

}  // namespace compat::coreaudio
