/*
 * Holds one stream's state between a client, which gets and releases buffers, and an engine, which
 * supplies or takes frames. In capture, pushCapture queues packets, captureGetBuffer lends out the
 * front one and captureReleaseBuffer removes it. In render, renderGetBuffer lends a staging
 * buffer, renderReleaseBuffer appends it to the written bytes and takeRender drains those, scaled
 * by the session volume. Frames move through pushCapture and takeRender only between markStarted
 * and markStopped, and an event-driven stream needs its event handle before it can start. The
 * stream's mutex guards its changing state, while the session volumes sit in a process-wide table
 * with a mutex of its own.
 */
#include "compat/coreaudio/src/stream_core.h"

#include "win32/performance_counter.h"
#include "win32/synch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace compat::coreaudio {
namespace {

// The performance counter in the 100 ns units in which the audio client reports its positions.
UINT64 qpcNow() {
    LARGE_INTEGER counter;
    LARGE_INTEGER frequency;
    if (!QueryPerformanceCounter(&counter) || !QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0)
        return 0;
    // The product needs 128 bits: with a counter running at 1 GHz, ticks times 10,000,000 would
    // pass 64 bits after about 31 minutes.
    const auto ticks = static_cast<unsigned __int128>(counter.QuadPart) * 10000000u;
    return static_cast<UINT64>(ticks / static_cast<UINT64>(frequency.QuadPart));
}

// Scales interleaved samples in place. The bytes are copied in and out with memcpy because a BYTE
// buffer promises no alignment for float or int16_t.
void scale(BYTE* data, UINT32 frames, const FormatSpec& format, float gain) {
    const size_t samples = static_cast<size_t>(frames) * format.channels;
    if (format.floatingPoint && format.bits == 32) {
        for (size_t i = 0; i < samples; ++i) {
            float value;
            std::memcpy(&value, data + i * 4, 4);
            value *= gain;
            std::memcpy(data + i * 4, &value, 4);
        }
    } else if (!format.floatingPoint && format.bits == 16) {
        for (size_t i = 0; i < samples; ++i) {
            int16_t value;
            std::memcpy(&value, data + i * 2, 2);
            // Rounds to the nearest value, halves away from zero: 101 at gain 0.5 gives 51. The
            // cast does not clamp, so the gain must stay within 0 to 1.
            value = static_cast<int16_t>(std::lround(value * gain));
            std::memcpy(data + i * 2, &value, 2);
        }
    }
}

struct SessionTable {
    std::mutex mutex;
    std::map<std::wstring, SessionVolume> volumes;
};

// The table is built on first use, which C++ makes thread-safe, so it does not depend on the order
// of static initialisation.
SessionTable& sessions() {
    static SessionTable table;
    return table;
}

}  // namespace

// Returns a copy, so the caller holds no lock afterwards. An endpoint that was never set reads as
// level 1 and unmuted, and the lookup adds no entry for it.
SessionVolume sessionVolume(const std::wstring& endpointId) {
    SessionTable& table = sessions();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.volumes.find(endpointId);
    return it == table.volumes.end() ? SessionVolume{} : it->second;
}

void setSessionVolume(const std::wstring& endpointId, const SessionVolume& volume) {
    SessionTable& table = sessions();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.volumes[endpointId] = volume;
}

void resetSessionVolumes() {
    SessionTable& table = sessions();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.volumes.clear();
}

StreamCore::StreamCore(const StreamParameters& parameters) : mParameters(parameters) {}

// A loopback stream counts as capturing whatever the flow of its endpoint, because its client
// reads packets.
bool StreamCore::capturing() const {
    return (mParameters.flags & AUDCLNT_STREAMFLAGS_LOOPBACK) != 0 || mParameters.endpoint.flow == eCapture;
}

// The period is in 100 ns units: 100000 at 48000 Hz gives 480 frames. The result is held to the
// buffer size and is at least 1, even when the division gives 0.
UINT32 StreamCore::periodFrames() const {
    const auto frames = static_cast<UINT32>(mParameters.period * mParameters.format.rate / 10000000);
    return std::max<UINT32>(1, std::min(frames, mParameters.bufferFrames));
}

HRESULT StreamCore::setEventHandle(HANDLE event) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!eventDriven())
        return AUDCLNT_E_EVENTHANDLE_NOT_EXPECTED;
    if (!event)
        return E_INVALIDARG;
    mEvent = event;
    return S_OK;
}

bool StreamCore::eventHandleSet() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mEvent != nullptr;
}

// The state changes only when every check passes, so a failed start can be repeated, for example
// once the event handle has been set.
HRESULT StreamCore::markStarted() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mInvalidated)
        return AUDCLNT_E_DEVICE_INVALIDATED;
    if (mStarted)
        return AUDCLNT_E_NOT_STOPPED;
    if (eventDriven() && !mEvent)
        return AUDCLNT_E_EVENTHANDLE_NOT_SET;
    mStarted = true;
    return S_OK;
}

// Queued packets, written frames and the position are kept, so a later start carries on from them;
// only reset clears them.
HRESULT StreamCore::markStopped() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mInvalidated)
        return AUDCLNT_E_DEVICE_INVALIDATED;
    if (!mStarted)
        return S_FALSE;
    mStarted = false;
    return S_OK;
}

HRESULT StreamCore::reset() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mInvalidated)
        return AUDCLNT_E_DEVICE_INVALIDATED;
    if (mStarted)
        return AUDCLNT_E_NOT_STOPPED;
    // A held buffer means the client still has a pointer into the stream's memory, and clearing
    // the packets would free what it is reading.
    if (mPacketHeld || mRenderHeld)
        return AUDCLNT_E_BUFFER_OPERATION_PENDING;
    mPackets.clear();
    mQueuedFrames = 0;
    mWritten.clear();
    mPosition = 0;
    return S_OK;
}

bool StreamCore::started() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mStarted;
}

HRESULT StreamCore::captureGetBuffer(BYTE** data, UINT32* frames, DWORD* flags, UINT64* devicePosition,
                                     UINT64* qpcPosition) {
    if (!data || !frames || !flags)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(mMutex);
    if (mInvalidated)
        return AUDCLNT_E_DEVICE_INVALIDATED;
    if (mPacketHeld)
        return AUDCLNT_E_OUT_OF_ORDER;
    // This is a success code, but no packet becomes held, so a captureReleaseBuffer after it fails
    // with AUDCLNT_E_OUT_OF_ORDER.
    if (mPackets.empty()) {
        *data = nullptr;
        *frames = 0;
        *flags = 0;
        return AUDCLNT_S_BUFFER_EMPTY;
    }
    Packet& packet = mPackets.front();
    *data = packet.data.data();
    *frames = packet.frames;
    *flags = packet.flags;
    if (devicePosition)
        *devicePosition = packet.devicePosition;
    if (qpcPosition)
        *qpcPosition = packet.qpcPosition;
    // The client reads the packet after the lock is gone. The mark keeps pushCapture from dropping
    // it and reset from clearing it.
    mPacketHeld = true;
    return S_OK;
}

HRESULT StreamCore::captureReleaseBuffer(UINT32 frames) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mInvalidated)
        return AUDCLNT_E_DEVICE_INVALIDATED;
    if (!mPacketHeld)
        return AUDCLNT_E_OUT_OF_ORDER;
    // Either the whole packet or nothing of it.
    if (frames != 0 && frames != mPackets.front().frames)
        return AUDCLNT_E_INVALID_SIZE;
    mPacketHeld = false;
    // Releasing 0 frames leaves the packet at the front, and the next captureGetBuffer hands it
    // out again.
    if (frames != 0) {
        mQueuedFrames -= mPackets.front().frames;
        mPackets.pop_front();
    }
    return S_OK;
}

HRESULT StreamCore::nextPacketSize(UINT32* frames) {
    if (!frames)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(mMutex);
    if (mInvalidated)
        return AUDCLNT_E_DEVICE_INVALIDATED;
    *frames = mPackets.empty() ? 0 : mPackets.front().frames;
    return S_OK;
}

// For capture this includes a packet the client is holding. For render, a staging buffer counts
// only once it has been released.
HRESULT StreamCore::padding(UINT32* frames) {
    if (!frames)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(mMutex);
    if (mInvalidated)
        return AUDCLNT_E_DEVICE_INVALIDATED;
    *frames = capturing() ? mQueuedFrames : static_cast<UINT32>(mWritten.size() / frameBytes());
    return S_OK;
}

HRESULT StreamCore::renderGetBuffer(UINT32 frames, BYTE** data) {
    if (!data)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(mMutex);
    if (mInvalidated)
        return AUDCLNT_E_DEVICE_INVALIDATED;
    if (mRenderHeld)
        return AUDCLNT_E_OUT_OF_ORDER;
    const UINT32 queued = static_cast<UINT32>(mWritten.size() / frameBytes());
    // The subtraction cannot wrap: one buffer is out at a time, its size was checked here, and
    // takeRender only shrinks the queue. With 960 buffer frames and 480 queued, 480 are granted
    // and 481 refused.
    if (frames > mParameters.bufferFrames - queued)
        return AUDCLNT_E_BUFFER_TOO_LARGE;
    // Staging is separate from mWritten because the client fills it without the lock while
    // takeRender may be erasing from mWritten.
    mStaging.assign(static_cast<size_t>(frames) * frameBytes(), 0);
    mStagingFrames = frames;
    mRenderHeld = true;
    *data = mStaging.data();
    return S_OK;
}

HRESULT StreamCore::renderReleaseBuffer(UINT32 frames, DWORD flags) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mInvalidated)
        return AUDCLNT_E_DEVICE_INVALIDATED;
    if (!mRenderHeld)
        return AUDCLNT_E_OUT_OF_ORDER;
    // Fewer frames than requested may be released; the rest of the staging buffer is ignored.
    if (frames > mStagingFrames)
        return AUDCLNT_E_INVALID_SIZE;
    mRenderHeld = false;
    const size_t bytes = static_cast<size_t>(frames) * frameBytes();
    if (flags & AUDCLNT_BUFFERFLAGS_SILENT)
        std::fill(mStaging.begin(), mStaging.begin() + bytes, BYTE{0});
    mWritten.insert(mWritten.end(), mStaging.begin(), mStaging.begin() + bytes);
    return S_OK;
}

UINT64 StreamCore::position() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mPosition;
}

void StreamCore::pushCapture(const BYTE* data, UINT32 frames, DWORD flags, bool signalIt) {
    HANDLE event = nullptr;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mStarted || mInvalidated || frames == 0)
            return;
        frames = std::min(frames, mParameters.bufferFrames);
        Packet packet;
        packet.frames = frames;
        packet.flags = flags;
        packet.devicePosition = mPosition;
        const UINT64 duration = static_cast<UINT64>(frames) * 10000000 / mParameters.format.rate;
        // Stamps the packet's first frame, not its arrival: 480 frames at 48000 Hz last 100000
        // units, so the stamp lies 10 ms back.
        packet.qpcPosition = qpcNow() - duration;
        packet.data.assign(static_cast<size_t>(frames) * frameBytes(), 0);
        if (data && !(flags & AUDCLNT_BUFFERFLAGS_SILENT))
            std::memcpy(packet.data.data(), data, packet.data.size());
        // Advances even if the packet is dropped below, so lost frames show up as a gap in the
        // device positions.
        mPosition += frames;
        // A full buffer loses its oldest packets (never the one the client holds).
        while (mQueuedFrames + frames > mParameters.bufferFrames && mPackets.size() > (mPacketHeld ? 1u : 0u)) {
            // Erasing the second packet may shift the held one inside the deque, but moving its
            // vector keeps the same heap block, so the client's pointer stays valid.
            auto oldest = mPacketHeld ? mPackets.begin() + 1 : mPackets.begin();
            mQueuedFrames -= oldest->frames;
            mPackets.erase(oldest);
            mDiscontinuity = true;
        }
        // Only the held packet is left and the new one still does not fit, for example 960 held of
        // 960. The new one is lost and the flag waits for the next packet that is queued.
        if (mQueuedFrames + frames > mParameters.bufferFrames) {
            mDiscontinuity = true;
            return;
        }
        if (mDiscontinuity) {
            packet.flags |= AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY;
            mDiscontinuity = false;
        }
        mQueuedFrames += frames;
        mPackets.push_back(std::move(packet));
        // The handle is copied under the lock and set after it, so a woken client does not run
        // straight into the held mutex.
        if (signalIt && eventDriven())
            event = mEvent;
    }
    if (event)
        SetEvent(event);
}

// Bytes of out beyond the returned frames are left untouched. With a null out the frames are
// discarded, yet the position still advances.
UINT32 StreamCore::takeRender(BYTE* out, UINT32 maxFrames) {
    UINT32 frames = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mStarted || mInvalidated)
            return 0;
        frames = std::min<UINT32>(maxFrames, static_cast<UINT32>(mWritten.size() / frameBytes()));
        const size_t bytes = static_cast<size_t>(frames) * frameBytes();
        if (out && bytes > 0)
            std::memcpy(out, mWritten.data(), bytes);
        mWritten.erase(mWritten.begin(), mWritten.begin() + bytes);
        mPosition += frames;
    }
    // Read after the stream lock is released, so the two mutexes never nest here. A volume change
    // also reaches frames that were already written.
    const SessionVolume volume = sessionVolume(mParameters.endpoint.id);
    if (out && (volume.mute || volume.level != 1.0f))
        scale(out, frames, mParameters.format, volume.mute ? 0.0f : volume.level);
    return frames;
}

// Needs no eventDriven check, since setEventHandle refuses a handle for other streams and mEvent
// stays null.
void StreamCore::signal() {
    HANDLE event = nullptr;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mStarted && !mInvalidated)
            event = mEvent;
    }
    if (event)
        SetEvent(event);
}

// Nothing clears this mark. The buffers are not freed, so a pointer the client already holds
// remains readable.
void StreamCore::invalidate() {
    std::lock_guard<std::mutex> lock(mMutex);
    mInvalidated = true;
}

}  // namespace compat::coreaudio
