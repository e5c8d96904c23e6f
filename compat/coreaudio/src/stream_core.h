// One initialised stream, shared by its audio client (and the client's services) and the engine
// that moves its sound. Capture streams hold a queue of packets, bounded by the stream buffer
// (the oldest go, and the next packet carries the discontinuity flag); render streams hold what
// the client wrote until the engine plays it.
#pragma once

#include "compat/coreaudio/src/engine.h"
#include "compat/coreaudio/src/format.h"

#include <deque>
#include <mutex>
#include <vector>

namespace compat::coreaudio {

struct StreamParameters {
    EndpointRecord endpoint;
    FormatSpec format;
    DWORD flags = 0;
    REFERENCE_TIME duration = 0;
    UINT32 bufferFrames = 0;
    UINT32 reportedBufferFrames = 0;
    REFERENCE_TIME period = 100000;
    REFERENCE_TIME latency = 0;
};

class StreamCore {
public:
    explicit StreamCore(const StreamParameters& parameters);

    const StreamParameters& parameters() const { return mParameters; }
    bool capturing() const;
    bool eventDriven() const { return (mParameters.flags & AUDCLNT_STREAMFLAGS_EVENTCALLBACK) != 0; }
    UINT32 frameBytes() const { return mParameters.format.blockAlign(); }
    UINT32 periodFrames() const;

    // The client's side.
    HRESULT setEventHandle(HANDLE event);
    bool eventHandleSet() const;
    // Start and stop only change the state; the client tells the engine.
    HRESULT markStarted();
    HRESULT markStopped();
    HRESULT reset();
    bool started() const;

    HRESULT captureGetBuffer(BYTE** data, UINT32* frames, DWORD* flags, UINT64* devicePosition, UINT64* qpcPosition);
    HRESULT captureReleaseBuffer(UINT32 frames);
    HRESULT nextPacketSize(UINT32* frames);

    HRESULT padding(UINT32* frames);
    HRESULT renderGetBuffer(UINT32 frames, BYTE** data);
    HRESULT renderReleaseBuffer(UINT32 frames, DWORD flags);

    // Frames captured or played so far.
    UINT64 position() const;

    // The engine's side. pushCapture takes at most one buffer of frames per packet.
    void pushCapture(const BYTE* data, UINT32 frames, DWORD flags, bool signal);
    // Takes up to maxFrames of what was written (scaled by the session volume of the endpoint)
    // into out; answers the frames taken.
    UINT32 takeRender(BYTE* out, UINT32 maxFrames);
    void signal();
    // The endpoint has gone: every later call fails with AUDCLNT_E_DEVICE_INVALIDATED.
    void invalidate();

private:
    struct Packet {
        std::vector<BYTE> data;
        UINT32 frames = 0;
        DWORD flags = 0;
        UINT64 devicePosition = 0;
        UINT64 qpcPosition = 0;
    };

    const StreamParameters mParameters;
    mutable std::mutex mMutex;
    HANDLE mEvent = nullptr;
    bool mStarted = false;
    bool mInvalidated = false;
    // Capture.
    std::deque<Packet> mPackets;
    UINT32 mQueuedFrames = 0;
    bool mPacketHeld = false;
    bool mDiscontinuity = false;
    // Render: what was written and not yet played, and the buffer handed out by GetBuffer.
    std::vector<BYTE> mWritten;
    std::vector<BYTE> mStaging;
    UINT32 mStagingFrames = 0;
    bool mRenderHeld = false;
    UINT64 mPosition = 0;
};

// The session volume of this process on an endpoint (ISimpleAudioVolume).
struct SessionVolume {
    float level = 1.0f;
    bool mute = false;
};
SessionVolume sessionVolume(const std::wstring& endpointId);
void setSessionVolume(const std::wstring& endpointId, const SessionVolume& volume);
void resetSessionVolumes();

}  // namespace compat::coreaudio
