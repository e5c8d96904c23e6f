/*
 * Implements the shared-mode audio client and the capture, render and clock services it hands out,
 * on top of whichever engine is current. A client begins with only an endpoint; Initialize checks
 * the request, builds one StreamCore from it and attaches that to the engine. The services and the
 * client then share this StreamCore, so data, padding and position all come from the same object.
 * Start, Stop, Reset, SetEventHandle and GetService need an initialised client. Most calls first
 * ask the current engine for an injected result, and a failing one is returned before the stream
 * is touched.
 */
#include "compat/coreaudio/src/com_object.h"
#include "compat/coreaudio/src/endpoint_objects.h"
#include "compat/coreaudio/src/engine.h"
#include "compat/coreaudio/src/stream_core.h"

#include <memory>
#include <mutex>

namespace compat::coreaudio {
namespace {

// Holds the stream, not the client, so the StreamCore stays valid for as long as the service
// lives, even after the client is gone. By then the client's destructor has stopped and detached
// the stream.
class CaptureService : public ComObject<IAudioCaptureClient, IID_IAudioCaptureClient> {
public:
    explicit CaptureService(std::shared_ptr<StreamCore> stream) : mStream(std::move(stream)) {}

    HRESULT STDMETHODCALLTYPE GetBuffer(BYTE** data, UINT32* frames, DWORD* flags, UINT64* devicePosition,
                                        UINT64* qpcPosition) override {
        // An injected failure returns before the stream is asked, so the packet state and the
        // output arguments stay as they were.
        const HRESULT hr = currentEngine().injected(Call::CaptureGetBuffer);
        if (FAILED(hr))
            return hr;
        return mStream->captureGetBuffer(data, frames, flags, devicePosition, qpcPosition);
    }
    HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 framesRead) override {
        const HRESULT hr = currentEngine().injected(Call::CaptureReleaseBuffer);
        if (FAILED(hr))
            return hr;
        return mStream->captureReleaseBuffer(framesRead);
    }
    // Has no injected result, unlike the two calls above: Call has no value for it, so a test
    // cannot script its failure.
    HRESULT STDMETHODCALLTYPE GetNextPacketSize(UINT32* frames) override { return mStream->nextPacketSize(frames); }

private:
    const std::shared_ptr<StreamCore> mStream;
};

class RenderService : public ComObject<IAudioRenderClient, IID_IAudioRenderClient> {
public:
    explicit RenderService(std::shared_ptr<StreamCore> stream) : mStream(std::move(stream)) {}

    HRESULT STDMETHODCALLTYPE GetBuffer(UINT32 frames, BYTE** data) override {
        const HRESULT hr = currentEngine().injected(Call::RenderGetBuffer);
        if (FAILED(hr))
            return hr;
        return mStream->renderGetBuffer(frames, data);
    }
    // An injected failure leaves the buffer taken by GetBuffer unreleased in the stream, since
    // renderReleaseBuffer is not reached.
    HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 frames, DWORD flags) override {
        const HRESULT hr = currentEngine().injected(Call::RenderReleaseBuffer);
        if (FAILED(hr))
            return hr;
        return mStream->renderReleaseBuffer(frames, flags);
    }

private:
    const std::shared_ptr<StreamCore> mStream;
};

class Clock : public ComObject<IAudioClock, IID_IAudioClock> {
public:
    explicit Clock(std::shared_ptr<StreamCore> stream) : mStream(std::move(stream)) {}

    // The rate is the unit of GetPosition: at 48000, a position of 96000 frames is two seconds. It
    // is fixed at Initialize, so no engine is asked.
    HRESULT STDMETHODCALLTYPE GetFrequency(UINT64* frequency) override {
        if (!frequency)
            return E_POINTER;
        *frequency = mStream->parameters().format.rate;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPosition(UINT64* position, UINT64* qpcPosition) override {
        if (!position)
            return E_POINTER;
        const HRESULT hr = currentEngine().injected(Call::ClockGetPosition);
        if (FAILED(hr))
            return hr;
        *position = mStream->position();
        // The counter value is optional for the caller. It is reported as 0, so it cannot be used
        // to place the position in time.
        if (qpcPosition)
            *qpcPosition = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCharacteristics(DWORD* characteristics) override {
        if (!characteristics)
            return E_POINTER;
        *characteristics = 0;
        return S_OK;
    }

private:
    const std::shared_ptr<StreamCore> mStream;
};

class AudioClient : public ComObject<IAudioClient, IID_IAudioClient> {
public:
    explicit AudioClient(EndpointRecord endpoint) : mEndpoint(std::move(endpoint)) {}

    ~AudioClient() override {
        // mEngine is set together with mStream, so this one check covers both. A client that was
        // never initialised has nothing to undo.
        if (mStream) {
            mEngine->stop(mStream.get());
            mEngine->detach(mStream.get());
        }
    }

    HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE shareMode, DWORD streamFlags, REFERENCE_TIME bufferDuration,
                                         REFERENCE_TIME periodicity, const WAVEFORMATEX* format, const GUID*) override {
        Engine& engine = currentEngine();
        HRESULT hr = engine.injected(Call::Initialize);
        if (FAILED(hr))
            return hr;
        // Held to the end, so that of two concurrent calls one creates the stream and the other
        // gets AUDCLNT_E_ALREADY_INITIALIZED. The engine is called under this lock, and std::mutex
        // is not recursive: nothing reached from here may call back into a method of this client
        // that locks.
        std::lock_guard<std::mutex> lock(mMutex);
        if (mStream)
            return AUDCLNT_E_ALREADY_INITIALIZED;
        if (!format)
            return E_POINTER;
        if (shareMode != AUDCLNT_SHAREMODE_SHARED || periodicity != 0 || bufferDuration < 0)
            return E_INVALIDARG;
        const DWORD known = AUDCLNT_STREAMFLAGS_CROSSPROCESS | AUDCLNT_STREAMFLAGS_LOOPBACK |
                            AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_NOPERSIST;
        // The four known flags together are 0x000F0000, so a request with 0x00100000, for example,
        // is refused rather than silently ignored.
        if (streamFlags & ~known)
            return E_INVALIDARG;
        // Loopback records what an endpoint plays, so it makes sense only on a render endpoint.
        if ((streamFlags & AUDCLNT_STREAMFLAGS_LOOPBACK) && mEndpoint.flow != eRender)
            return AUDCLNT_E_WRONG_ENDPOINT_TYPE;
        const std::optional<FormatSpec> spec = describe(format);
        // The order matters: spec is dereferenced only once it is known to hold a value.
        if (!spec || !engine.initializeAccepts(mEndpoint, *spec))
            return AUDCLNT_E_UNSUPPORTED_FORMAT;
        StreamParameters parameters;
        parameters.endpoint = mEndpoint;
        parameters.format = *spec;
        parameters.flags = streamFlags;
        parameters.duration = bufferDuration;
        // Fills period and latency by reference; both must be in place before the StreamCore takes
        // its copy of the parameters.
        engine.timing(mEndpoint, parameters.period, parameters.latency);
        parameters.bufferFrames = engine.bufferFrames(mEndpoint, *spec, bufferDuration);
        // Derived from the buffer size just computed, so it has to follow it. The two are kept
        // apart because GetBufferSize answers this figure, which may differ from the real size.
        parameters.reportedBufferFrames = engine.reportedBufferFrames(mEndpoint, parameters.bufferFrames);
        mStream = std::make_shared<StreamCore>(parameters);
        mEngine = &engine;
        engine.attach(mStream);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetBufferSize(UINT32* bufferFrames) override {
        return query(Call::GetBufferSize, bufferFrames,
                     [](const StreamCore& s) { return s.parameters().reportedBufferFrames; });
    }

    HRESULT STDMETHODCALLTYPE GetStreamLatency(REFERENCE_TIME* latency) override {
        return query(Call::GetStreamLatency, latency, [](const StreamCore& s) { return s.parameters().latency; });
    }

    HRESULT STDMETHODCALLTYPE GetCurrentPadding(UINT32* paddingFrames) override {
        HRESULT hr = currentEngine().injected(Call::GetCurrentPadding);
        if (FAILED(hr))
            return hr;
        auto stream = current();
        return stream ? stream->padding(paddingFrames) : AUDCLNT_E_NOT_INITIALIZED;
    }

    HRESULT STDMETHODCALLTYPE IsFormatSupported(AUDCLNT_SHAREMODE shareMode, const WAVEFORMATEX* format,
                                                WAVEFORMATEX** closestMatch) override {
        // Cleared before anything can fail, so the caller never finds a stale pointer to free.
        if (closestMatch)
            *closestMatch = nullptr;
        Engine& engine = currentEngine();
        HRESULT hr = engine.injected(Call::IsFormatSupported);
        if (FAILED(hr))
            return hr;
        // closestMatch is mandatory in shared mode, and other modes are turned away next. That is
        // why it can be written below without another check.
        if (!format || (shareMode == AUDCLNT_SHAREMODE_SHARED && !closestMatch))
            return E_POINTER;
        if (shareMode != AUDCLNT_SHAREMODE_SHARED)
            return AUDCLNT_E_UNSUPPORTED_FORMAT;
        const std::optional<FormatSpec> spec = describe(format);
        if (!spec)
            return AUDCLNT_E_UNSUPPORTED_FORMAT;
        std::optional<FormatSpec> closest;
        hr = engine.isFormatSupported(mEndpoint, *spec, closest);
        // S_FALSE promises the caller a match, so without one the answer becomes
        // AUDCLNT_E_UNSUPPORTED_FORMAT.
        if (hr == S_FALSE) {
            if (!closest)
                return AUDCLNT_E_UNSUPPORTED_FORMAT;
            *closestMatch = allocateFormat(*closest);
            if (!*closestMatch)
                return E_OUTOFMEMORY;
        }
        return hr;
    }

    HRESULT STDMETHODCALLTYPE GetMixFormat(WAVEFORMATEX** deviceFormat) override {
        if (!deviceFormat)
            return E_POINTER;
        *deviceFormat = nullptr;
        Engine& engine = currentEngine();
        HRESULT hr = engine.injected(Call::GetMixFormat);
        if (FAILED(hr))
            return hr;
        FormatSpec mix;
        hr = engine.mixFormat(mEndpoint, mix);
        if (FAILED(hr))
            return hr;
        *deviceFormat = allocateFormat(mix);
        return *deviceFormat ? S_OK : E_OUTOFMEMORY;
    }

    // Works before Initialize, since it asks the engine about the endpoint and not the stream.
    // Either pointer may be null, but not both.
    HRESULT STDMETHODCALLTYPE GetDevicePeriod(REFERENCE_TIME* defaultPeriod, REFERENCE_TIME* minimumPeriod) override {
        if (!defaultPeriod && !minimumPeriod)
            return E_POINTER;
        const HRESULT hr = currentEngine().injected(Call::GetDevicePeriod);
        if (FAILED(hr))
            return hr;
        REFERENCE_TIME period = 0;
        REFERENCE_TIME latency = 0;
        currentEngine().timing(mEndpoint, period, latency);
        if (defaultPeriod)
            *defaultPeriod = period;
        // Integer division: a default period of 100000 (10 ms) gives a minimum of 33333, about 3.3
        // ms.
        if (minimumPeriod)
            *minimumPeriod = period / 3;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Start() override {
        Engine& engine = currentEngine();
        HRESULT hr = engine.injected(Call::Start);
        if (FAILED(hr))
            return hr;
        auto stream = current();
        if (!stream)
            return AUDCLNT_E_NOT_INITIALIZED;
        // The stream is marked first, so a refusal by the stream itself never reaches the engine.
        // If the engine then fails to start it, the mark is taken back and the client can try
        // again.
        hr = stream->markStarted();
        if (FAILED(hr))
            return hr;
        hr = mEngine->start(stream);
        if (FAILED(hr))
            stream->markStopped();
        return hr;
    }

    HRESULT STDMETHODCALLTYPE Stop() override {
        Engine& engine = currentEngine();
        HRESULT hr = engine.injected(Call::Stop);
        if (FAILED(hr))
            return hr;
        auto stream = current();
        if (!stream)
            return AUDCLNT_E_NOT_INITIALIZED;
        hr = stream->markStopped();
        // Only S_OK reaches the engine; any other success code is passed on to the caller without
        // stopping the stream there.
        if (hr == S_OK)
            mEngine->stop(stream.get());
        return hr;
    }

    HRESULT STDMETHODCALLTYPE Reset() override {
        HRESULT hr = currentEngine().injected(Call::Reset);
        if (FAILED(hr))
            return hr;
        auto stream = current();
        return stream ? stream->reset() : AUDCLNT_E_NOT_INITIALIZED;
    }

    HRESULT STDMETHODCALLTYPE SetEventHandle(HANDLE eventHandle) override {
        HRESULT hr = currentEngine().injected(Call::SetEventHandle);
        if (FAILED(hr))
            return hr;
        auto stream = current();
        return stream ? stream->setEventHandle(eventHandle) : AUDCLNT_E_NOT_INITIALIZED;
    }

    HRESULT STDMETHODCALLTYPE GetService(REFIID riid, void** service) override {
        if (!service)
            return E_POINTER;
        *service = nullptr;
        HRESULT hr = currentEngine().injected(Call::GetService);
        if (FAILED(hr))
            return hr;
        auto stream = current();
        if (!stream)
            return AUDCLNT_E_NOT_INITIALIZED;
        // The stream decides which service fits, not the endpoint's flow: a loopback stream
        // captures although its endpoint renders. The clock is available for both kinds.
        if (riid == IID_IAudioCaptureClient) {
            if (!stream->capturing())
                return AUDCLNT_E_WRONG_ENDPOINT_TYPE;
            return handOut(new CaptureService(stream), riid, service);
        }
        if (riid == IID_IAudioRenderClient) {
            if (stream->capturing())
                return AUDCLNT_E_WRONG_ENDPOINT_TYPE;
            return handOut(new RenderService(stream), riid, service);
        }
        if (riid == IID_IAudioClock)
            return handOut(new Clock(stream), riid, service);
        return E_NOINTERFACE;
    }

private:
    // Returns a counted copy, so callers work on the stream without holding mMutex. Taking the
    // lock also makes mEngine visible to them: it is written under the same lock, and does not
    // change once a stream exists.
    std::shared_ptr<StreamCore> current() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mStream;
    }

    // Shared path for the getters that read one stream parameter. The null check comes before the
    // injected result, so a call with a null pointer does not ask the engine for one. The output
    // is written only on success.
    template <typename T, typename Read>
    HRESULT query(Call call, T* out, Read read) {
        if (!out)
            return E_POINTER;
        const HRESULT hr = currentEngine().injected(call);
        if (FAILED(hr))
            return hr;
        auto stream = current();
        if (!stream)
            return AUDCLNT_E_NOT_INITIALIZED;
        *out = read(*stream);
        return S_OK;
    }

    // A constant copy taken at creation, so it can be read without mMutex.
    const EndpointRecord mEndpoint;
    std::mutex mMutex;
    std::shared_ptr<StreamCore> mStream;
    // The engine that took the stream, even when the choice changes meanwhile.
    Engine* mEngine = nullptr;
};

}  // namespace

HRESULT createAudioClient(const EndpointRecord& endpoint, REFIID riid, void** object) {
    return handOut(new AudioClient(endpoint), riid, object);
}

}  // namespace compat::coreaudio
