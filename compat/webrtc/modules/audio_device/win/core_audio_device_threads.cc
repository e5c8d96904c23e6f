// Starts and stops, and the capture and render threads.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "modules/audio_device/win/core_audio_device.h"
#include "modules/audio_device/win/core_audio_device_log.h"
#include "rtc_base/platform_thread_types.h"
#include "win32/keyboard_state.h"
#include "win32/performance_counter.h"
#include "win32/synch.h"
#include "win32/thread.h"

namespace webrtc {
namespace {

// Runs the capture and render streams of a WASAPI device on two threads of their own. Starting and
// stopping share one pair of functions working on a ThreadSide that describes either stream: start
// waits for the thread's started event, stop sets its shutdown event and waits for the thread to
// end. The capture loop copies packets into a sync buffer and hands them on in blocks; the render
// loop fills free endpoint space with blocks it requests. The two meet in _sndCardPlayDelay, which
// rendering measures and capture reports with the recorded audio. _Lock is released around the
// calls that deliver or request audio.
constexpr DWORD kStartTimeoutMs = 1000;
constexpr DWORD kStopTimeoutMs = 2000;
// Longest single wait in either stream loop. Running into it ends the thread, except in loopback
// capture, which goes on to drain the stream.
constexpr DWORD kWaitMs = 500;

}  // namespace

// CreateThread needs a plain function, so the object travels as the context that _StartThread
// passes. It therefore has to outlive the thread.
DWORD CoreAudioLoopbackDevice::captureThreadEntry(LPVOID context) {
    return static_cast<CoreAudioLoopbackDevice*>(context)->captureThreadMain();
}

DWORD CoreAudioLoopbackDevice::renderThreadEntry(LPVOID context) {
    return static_cast<CoreAudioLoopbackDevice*>(context)->renderThreadMain();
}

// _StartThread and _StopThread assign to fields of a const ThreadSide; this works because those
// fields are references to the device's members. The `true` says that the capture thread releases
// its clients itself, so _StopThread must not do it.
CoreAudioLoopbackDevice::ThreadSide CoreAudioLoopbackDevice::_CaptureSide() {
    return {_recIsInitialized,
            _recording,
            _hRecThread,
            _hCaptureStartedEvent,
            _hShutdownCaptureEvent,
            _sndCardRecDelay,
            captureThreadEntry,
            &CoreAudioLoopbackDevice::_ReleaseCaptureClients,
            true,
            "webrtc_core_audio_capture_thread",
            "recording",
            "capturing",
            "capture audio stream has now started..."};
}

// The `false` leaves the render clients to _StopThread, because renderThreadMain ends without
// releasing them.
CoreAudioLoopbackDevice::ThreadSide CoreAudioLoopbackDevice::_RenderSide() {
    return {_playIsInitialized,
            _playing,
            _hPlayThread,
            _hRenderStartedEvent,
            _hShutdownRenderEvent,
            _sndCardPlayDelay,
            renderThreadEntry,
            &CoreAudioLoopbackDevice::_ReleaseRenderClients,
            false,
            "webrtc_core_audio_render_thread",
            "playout",
            "rendering",
            "rendering audio stream has now started..."};
}

// Succeeds once the new thread has signalled its started event, which it does after the WASAPI
// stream has started. A stream that fails to start inside the thread shows up here as a timeout
// after one second, not as an error code of its own.
int32_t CoreAudioLoopbackDevice::_StartThread(const ThreadSide& side) {
    if (!side.initialized) {
        return -1;
    }
    // Starting twice is no error: the existing thread is left alone and the call reports success.
    if (side.thread || side.running) {
        return 0;
    }
    {
        rtc::CritScope lock(&_critSect);
        side.thread = CreateThread(nullptr, 0, side.entry, this, 0, nullptr);
        if (!side.thread) {
            CA_LOG(LS_ERROR) << "failed to create the " << side.threadWord << " thread";
            return -1;
        }
        SetThreadPriority(side.thread, THREAD_PRIORITY_TIME_CRITICAL);
    }
    // Waits outside the _critSect scope, so that the section is not held for the whole start-up.
    if (WaitForSingleObject(side.startedEvent, kStartTimeoutMs) != WAIT_OBJECT_0) {
        CA_LOG(LS_ERROR) << side.streamWord << " did not start up properly";
        return -1;
    }
    CA_LOG(LS_VERBOSE) << side.startedLine;
    side.running = true;
    return 0;
}

// Works in two phases: under _critSect it asks the thread to end, then it waits without the
// section and takes it again to reset the state. A stream that is not initialized counts as
// stopped and gives 0.
int32_t CoreAudioLoopbackDevice::_StopThread(const ThreadSide& side) {
    if (!side.initialized) {
        return 0;
    }
    {
        rtc::CritScope lock(&_critSect);
        // A stream that was initialized but not started has no thread to wait for, so its clients
        // are released right here.
        if (!side.thread) {
            CA_LOG(LS_VERBOSE) << "no " << side.streamWord << " stream is active => close down WASAPI only";
            (this->*side.releaseClients)();
            side.initialized = false;
            side.running = false;
            return 0;
        }
        CA_LOG(LS_VERBOSE) << "closing down the " << side.threadName << "...";
        SetEvent(side.shutdownEvent);
    }
    const bool ended = WaitForSingleObject(side.thread, kStopTimeoutMs) == WAIT_OBJECT_0;
    if (!ended) {
        CA_LOG(LS_ERROR) << "failed to close down " << side.threadName;
    } else {
        CA_LOG(LS_VERBOSE) << side.threadName << " is now closed";
    }
    rtc::CritScope lock(&_critSect);
    side.initialized = false;
    side.running = false;
    // After a timeout the thread may still be running, so its handle and clients are kept, and the
    // shutdown event is not reset, which leaves the request standing.
    if (!ended) {
        return -1;
    }
    // A thread that ended by itself did not react to this event. Left signalled, it would end the
    // next thread at its first wait.
    ResetEvent(side.shutdownEvent);
    if (!side.threadReleasesClients) {
        (this->*side.releaseClients)();
    }
    CloseHandle(side.thread);
    side.thread = nullptr;
    side.delay = 0;
    return 0;
}

int32_t CoreAudioLoopbackDevice::StartRecording() {
    return _StartThread(_CaptureSide());
}

int32_t CoreAudioLoopbackDevice::StopRecording() {
    return _StopThread(_CaptureSide());
}

int32_t CoreAudioLoopbackDevice::StartPlayout() {
    return _StartThread(_RenderSide());
}

int32_t CoreAudioLoopbackDevice::StopPlayout() {
    return _StopThread(_RenderSide());
}

// The low bit of GetAsyncKeyState tells whether a key went down since the previous query, so short
// presses between two blocks count too. The loop has no early exit: stopping at the first hit
// would leave older presses of later keys to be reported by the next call.
bool CoreAudioLoopbackDevice::_KeyPressed() const {
    int pressed = 0;
    for (int key = 32; key <= 143; ++key) {
        pressed |= GetAsyncKeyState(key) & 0x1;
    }
    return pressed != 0;
}

// Names the current thread and registers it with MMCSS where avrt is supported. Failure is logged
// and otherwise tolerated: the thread then runs on with the priority it has. The two line texts
// end in an open bracket, which the log statements close after the number.
void CoreAudioLoopbackDevice::_InitThreadPriority(const char* threadName, const char* boostWarning,
                                                  const char* registeredLine, const char* failedLine, HANDLE& task) {
    // Cleared first, so that _RevertThreadPriority has nothing to undo when registration is
    // skipped.
    task = nullptr;
    rtc::SetCurrentThreadName(threadName);
    if (!_winSupportAvrt) {
        return;
    }
    DWORD taskIndex = 0;
    task = _PAvSetMmThreadCharacteristicsA("Pro Audio", &taskIndex);
    if (task) {
        if (!_PAvSetMmThreadPriority(task, AVRT_PRIORITY_CRITICAL)) {
            CA_LOG(LS_WARNING) << boostWarning;
        }
        CA_LOG(LS_VERBOSE) << registeredLine << taskIndex << ")";
    } else {
        // Read before anything is logged, since logging may change the thread's last error.
        const DWORD error = GetLastError();
        CA_LOG(LS_WARNING) << failedLine << error << ")";
        _TraceCOMError(static_cast<HRESULT>(error));
    }
}

// Has to run on the thread that registered, which is why both thread functions call it themselves
// before they end.
void CoreAudioLoopbackDevice::_RevertThreadPriority(HANDLE& task) {
    if (_winSupportAvrt && task) {
        _PAvRevertMmThreadCharacteristics(task);
    }
    task = nullptr;
}

// Expects the lock to be held and leaves it held. On false, hr carries the failure for the caller
// to trace.
bool CoreAudioLoopbackDevice::_StartCaptureStream(CaptureSyncBuffer& sync, HRESULT& hr) {
    UINT32 bufferLength = 0;
    hr = _ptrClientIn->GetBufferSize(&bufferLength);
    if (FAILED(hr)) {
        return false;
    }
    CA_LOG(LS_VERBOSE) << "[CAPT] size of buffer       : " << bufferLength;
    // Room for two endpoint buffers, because a packet is appended behind frames left over from the
    // previous one. With a 1056-frame buffer the sync buffer holds 2112 frames.
    sync.frames = 2 * bufferLength;
    sync.bytes.assign(static_cast<size_t>(sync.frames) * _recAudioFrameSize, 0);
    CA_LOG(LS_VERBOSE) << "[CAPT] size of sync buffer  : " << sync.bytes.size() << " [bytes]";

    REFERENCE_TIME latency = 0;
    REFERENCE_TIME devPeriod = 0;
    _ptrClientIn->GetStreamLatency(&latency);
    _ptrClientIn->GetDevicePeriod(&devPeriod, nullptr);
    // REFERENCE_TIME counts 100 ns units, so dividing by 10000 gives milliseconds: 100000 is 10
    // ms.
    CA_LOG(LS_VERBOSE) << "[CAPT] max stream latency   : " << static_cast<DWORD>(latency) << " (" << latency / 10000.0
                       << " ms)";
    CA_LOG(LS_VERBOSE) << "[CAPT] device period        : " << static_cast<DWORD>(devPeriod) << " ("
                       << devPeriod / 10000.0 << " ms)";
    CA_LOG(LS_VERBOSE) << "[CAPT] extraDelayMS         : " << (latency + devPeriod) / 10000.0;
    // Takes _recBlockSize as 10 ms of audio: 1056 frames at 480 per block make 22 ms.
    CA_LOG(LS_VERBOSE) << "[CAPT] endpointBufferSizeMS : " << 10.0 * bufferLength / _recBlockSize;

    hr = _ptrClientIn->Start();
    if (FAILED(hr)) {
        return false;
    }
    if (_captureEventClient) {
        hr = _captureEventClient->Start();
        if (FAILED(hr)) {
            return false;
        }
    }
    return true;
}

// Returns true on failure, the opposite sense of _StartCaptureStream, so the result can go
// straight into the caller's `failed`. Without an event client it returns false and leaves hr as
// it was.
bool CoreAudioLoopbackDevice::_StopCaptureStream(HRESULT& hr) {
    if (_captureEventClient) {
        _captureEventClient->Stop();
    }
    if (_ptrClientIn) {
        _ptrClientIn->Stop();
    }
    if (_captureEventClient) {
        hr = _captureEventClient->Stop();
        return FAILED(hr);
    }
    return false;
}

// Call with the lock held. It comes back released for Read, Empty and ClientsGone, but still held
// for Failed, and captureThreadMain relies on exactly that split.
CoreAudioLoopbackDevice::CapturePacket CoreAudioLoopbackDevice::_ReadCapturePacket(CaptureSyncBuffer& sync,
                                                                                   HRESULT& hr) {
    if (!_ptrCaptureClient || !_ptrClientIn) {
        _UnLock();
        CA_LOG(LS_ERROR) << "input state has been modified during unlocked period";
        return CapturePacket::ClientsGone;
    }
    BYTE* pData = nullptr;
    UINT32 framesAvailable = 0;
    DWORD flags = 0;
    UINT64 recTime = 0;
    UINT64 recPos = 0;
    hr = _ptrCaptureClient->GetBuffer(&pData, &framesAvailable, &flags, &recPos, &recTime);
    if (FAILED(hr)) {
        CA_LOG(LS_ERROR) << "IAudioCaptureClient::GetBuffer returned"
                         << " AUDCLNT_E_BUFFER_ERROR, hr = 0x" << std::hex << hr << std::dec;
        return CapturePacket::Failed;
    }
    // This is a success code, so FAILED does not catch it. There is no packet to release in this
    // case.
    if (hr == AUDCLNT_S_BUFFER_EMPTY) {
        _UnLock();
        return CapturePacket::Empty;
    }
    // Never more than the sync buffer holds: an oversized packet loses its tail.
    const uint32_t room = sync.frames - sync.index;
    const uint32_t framesKept = std::min(framesAvailable, room);
    if (framesKept < framesAvailable) {
        CA_LOG(LS_WARNING) << "capture packet of " << framesAvailable << " frames exceeds the " << room
                           << " frames left in the sync buffer";
    }
    BYTE* target = sync.bytes.data() + static_cast<size_t>(sync.index) * _recAudioFrameSize;
    const size_t bytes = static_cast<size_t>(framesKept) * _recAudioFrameSize;
    // The silent flag means that the packet's contents are to be ignored, so zeros are stored in
    // their place.
    if ((flags & AUDCLNT_BUFFERFLAGS_SILENT) || !pData) {
        std::memset(target, 0, bytes);
    } else {
        std::memcpy(target, pData, bytes);
    }
    // Gives back the full packet size even if the tail was dropped, since WASAPI accepts either
    // the whole packet or zero frames here.
    hr = _ptrCaptureClient->ReleaseBuffer(framesAvailable);
    if (FAILED(hr)) {
        return CapturePacket::Failed;
    }
    _readSamples += framesKept;
    sync.index += framesKept;

    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // recTime is in 100 ns units and the factor brings the performance counter to the same scale;
    // the division then yields milliseconds.
    const double sinceRecorded =
        (static_cast<double>(counter.QuadPart) * _perfCounterFactor - static_cast<double>(recTime)) / 10000.0;
    // Age of the packet plus the audio waiting in the sync buffer, less one block of 10 ms. With 5
    // ms of age and 720 frames held at 480 per block this is 5 + 15 - 10 = 10. The result can be
    // negative, as 2 + 5 - 10 = -3 for 240 frames, so it passes through int32_t before being
    // stored unsigned.
    _sndCardRecDelay = static_cast<uint32_t>(
        static_cast<int32_t>(sinceRecorded + static_cast<double>((10 * sync.index) / _recBlockSize) - 10));
    return _DeliverRecordedBlocks(sync);
}

// Hands on whole blocks and keeps the remainder for the next packet: 1200 frames at 480 per block
// give two deliveries and leave 240. Entered with the lock held, it returns with it released on
// both paths.
CoreAudioLoopbackDevice::CapturePacket CoreAudioLoopbackDevice::_DeliverRecordedBlocks(CaptureSyncBuffer& sync) {
    const uint32_t sndCardPlayDelay = _sndCardPlayDelay;
    while (sync.index >= _recBlockSize) {
        if (_ptrAudioBuffer) {
            _ptrAudioBuffer->SetRecordedBuffer(sync.bytes.data(), _recBlockSize);
            // The recording delay is read back as signed, which restores a negative value stored
            // in the unsigned field.
            _ptrAudioBuffer->SetVQEData(static_cast<int>(sndCardPlayDelay),
                                        static_cast<int>(static_cast<int32_t>(_sndCardRecDelay)));
            _ptrAudioBuffer->SetTypingStatus(_KeyPressed());
            // The lock is dropped during delivery, so the clients may be gone afterwards; they are
            // checked again before work goes on.
            _UnLock();
            _ptrAudioBuffer->DeliverRecordedData();
            _Lock();
            if (!_ptrCaptureClient || !_ptrClientIn) {
                _UnLock();
                CA_LOG(LS_ERROR) << "input state has been modified during"
                                 << " unlocked period";
                return CapturePacket::ClientsGone;
            }
        }
        const uint32_t rest = sync.index - _recBlockSize;
        // memmove rather than memcpy, because the ranges overlap when more than one block is left
        // behind the delivered one.
        std::memmove(sync.bytes.data(), sync.bytes.data() + static_cast<size_t>(_recBlockSize) * _recAudioFrameSize,
                     static_cast<size_t>(rest) * _recAudioFrameSize);
        sync.index = rest;
        // The next block was recorded 10 ms later, so its delay is that much shorter.
        _sndCardRecDelay -= 10;
    }
    _UnLock();
    return CapturePacket::Read;
}

// After a requested shutdown the stream has already been stopped by _StopCaptureStream, so only
// the log line is left. Otherwise the clients are stopped and reset here, with errors traced but
// not passed on.
void CoreAudioLoopbackDevice::_EndCaptureStream(bool endedByShutdown) {
    if (endedByShutdown) {
        CA_LOG(LS_VERBOSE) << "_Capturing thread is now terminated properly";
        return;
    }
    if (_ptrClientIn) {
        HRESULT end = _ptrClientIn->Stop();
        if (FAILED(end)) {
            _TraceCOMError(end);
        }
        // Reset works on a stopped stream only, hence the Stop before it.
        end = _ptrClientIn->Reset();
        if (FAILED(end)) {
            _TraceCOMError(end);
        }
    }
    if (_captureEventClient) {
        HRESULT end = _captureEventClient->Stop();
        if (FAILED(end)) {
            _TraceCOMError(end);
        }
        end = _captureEventClient->Reset();
        if (FAILED(end)) {
            _TraceCOMError(end);
        }
    }
    CA_LOG(LS_ERROR) << "Recording error: capturing thread has ended pre-maturely";
}

// Runs the capture stream from COM set-up to release. keepRecording turns false only through the
// shutdown event and so separates a requested end from a premature one; lockHeld records whether
// the error path below still has to take the lock.
DWORD CoreAudioLoopbackDevice::captureThreadMain() {
    _readSamples = 0;
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(hr)) {
        CA_LOG(LS_ERROR) << "failed to initialize COM in capture thread";
        return 1;
    }
    _InitThreadPriority("webrtc_core_audio_capture_thread", "failed to boost rec-thread using MMCSS",
                        "capture thread is now registered with MMCSS (taskIndex=",
                        "failed to enable MMCSS on capture thread (err=", _hMmTask);

    bool keepRecording = true;
    bool lockHeld = false;
    bool failed = false;
    // Shutdown comes first because WaitForMultipleObjects reports the lowest signalled index, so a
    // stop request wins over waiting samples.
    HANDLE waitArray[2] = {_hShutdownCaptureEvent, _hCaptureSamplesReadyEvent};
    CaptureSyncBuffer sync;

    _Lock();
    lockHeld = true;
    if (!_ptrClientIn) {
        _UnLock();
        CA_LOG(LS_ERROR) << "input state has been modified before capture loop starts.";
        CoUninitialize();
        return 1;
    }
    if (!_StartCaptureStream(sync, hr)) {
        failed = true;
    } else {
        _UnLock();
        lockHeld = false;
        // Releases _StartThread from its wait. It is set only after a successful start, so a
        // failure leaves the caller to time out.
        SetEvent(_hCaptureStartedEvent);
    }

    while (keepRecording && !failed) {
        const DWORD waitResult = WaitForMultipleObjects(2, waitArray, FALSE, kWaitMs);
        if (waitResult == WAIT_OBJECT_0) {
            keepRecording = false;
            _Lock();
            // A failed stop is reported after the lock is released, with lockHeld still false, so
            // the error path takes the lock again.
            failed = _StopCaptureStream(hr);
            _UnLock();
            break;
        }
        if (waitResult == WAIT_TIMEOUT && !_loopbackCapture) {
            CA_LOG(LS_WARNING) << "capture event timed out after 0.5 seconds";
            break;
        }
        if (waitResult != WAIT_OBJECT_0 + 1 && waitResult != WAIT_TIMEOUT) {
            CA_LOG(LS_WARNING) << "unknown wait termination on capture side";
            break;
        }
        // Samples ready, or (loopback) half a second without an event: drain the stream. Each
        // packet is read with the lock held; only a failure leaves it held.
        CapturePacket packet = CapturePacket::Read;
        while (packet == CapturePacket::Read) {
            _Lock();
            packet = _ReadCapturePacket(sync, hr);
        }
        if (packet == CapturePacket::Failed) {
            failed = true;
            lockHeld = true;
        } else if (packet == CapturePacket::ClientsGone) {
            break;
        }
    }

    // Reached with the lock held after a failed start or packet, and without it after a failed
    // stop. Either way it is released before the error is traced.
    if (failed) {
        if (!lockHeld) {
            _Lock();
        }
        if (_ptrClientIn) {
            _ptrClientIn->Stop();
        }
        if (_captureEventClient) {
            _captureEventClient->Stop();
        }
        _UnLock();
        _TraceCOMError(hr);
    }

    _RevertThreadPriority(_hMmTask);
    _Lock();
    _EndCaptureStream(!keepRecording);
    // The clients are released on this thread, before CoUninitialize ends its use of COM.
    // _StopThread skips its own release for this reason.
    _ReleaseCaptureClients();
    _UnLock();
    CoUninitialize();
    return static_cast<DWORD>(hr);
}

// Runs with the lock held and leaves it held whatever the result, so the caller does the
// unlocking.
CoreAudioLoopbackDevice::RenderStart CoreAudioLoopbackDevice::_StartRenderStream(RenderStream& stream, HRESULT& hr) {
    if (!_ptrClientOut || !_ptrRenderClient) {
        CA_LOG(LS_ERROR) << "output state has been modified during unlocked period";
        return RenderStart::ClientsGone;
    }
    hr = _ptrClientOut->GetBufferSize(&stream.bufferLength);
    if (FAILED(hr)) {
        return RenderStart::Failed;
    }
    const UINT32 bufferLength = stream.bufferLength;
    CA_LOG(LS_VERBOSE) << "[REND] size of buffer       : " << bufferLength;
    REFERENCE_TIME latency = 0;
    REFERENCE_TIME devPeriod = 0;
    _ptrClientOut->GetStreamLatency(&latency);
    _ptrClientOut->GetDevicePeriod(&devPeriod, nullptr);
    CA_LOG(LS_VERBOSE) << "[REND] max stream latency   : " << static_cast<DWORD>(latency) << " (" << latency / 10000.0
                       << " ms)";
    CA_LOG(LS_VERBOSE) << "[REND] device period        : " << static_cast<DWORD>(devPeriod) << " ("
                       << devPeriod / 10000.0 << " ms)";
    // First estimate, before the clock can be read: 10 ms per whole block in the buffer plus
    // latency and period. A 1056-frame buffer with 480-frame blocks and 200000 units gives 20 + 20
    // = 40 ms.
    _sndCardPlayDelay = 10 * (bufferLength / _playBlockSize) + static_cast<uint32_t>((latency + devPeriod) / 10000);
    _writtenSamples = 0;
    CA_LOG(LS_VERBOSE) << "[REND] initial delay        : " << _sndCardPlayDelay;
    stream.endpointBufferSizeMS = 10.0 * bufferLength / _devicePlayBlockSize;
    CA_LOG(LS_VERBOSE) << "[REND] endpointBufferSizeMS : " << stream.endpointBufferSizeMS;

    BYTE* pData = nullptr;
    // Fills the whole endpoint buffer with silence before the start, so the device has something
    // to play until the first real block arrives.
    hr = _ptrRenderClient->GetBuffer(bufferLength, &pData);
    if (FAILED(hr)) {
        return RenderStart::Failed;
    }
    hr = _ptrRenderClient->ReleaseBuffer(bufferLength, AUDCLNT_BUFFERFLAGS_SILENT);
    if (FAILED(hr)) {
        return RenderStart::Failed;
    }
    // The silence counts as written because the stream clock runs through it too; left out, the
    // measured delay would be too small by one buffer.
    _writtenSamples += bufferLength;

    hr = _ptrClientOut->GetService(IID_IAudioClock, reinterpret_cast<void**>(&stream.clock));
    if (FAILED(hr)) {
        CA_LOG(LS_WARNING) << "failed to get IAudioClock interface from the IAudioClient";
        // The clock is optional. Without it the initial delay estimate stays in use.
        stream.clock = nullptr;
    }
    hr = _ptrClientOut->Start();
    if (FAILED(hr)) {
        return RenderStart::Failed;
    }
    return RenderStart::Started;
}

// Fills the free part of the endpoint buffer with whole blocks. Call with the lock held; it is
// released for Rendered and Stopped and still held for Failed.
CoreAudioLoopbackDevice::RenderStep CoreAudioLoopbackDevice::_RenderBlocks(RenderStream& stream, HRESULT& hr) {
    if (!_ptrRenderClient || !_ptrClientOut) {
        _UnLock();
        CA_LOG(LS_ERROR) << "output state has been modified during unlocked period";
        return RenderStep::Stopped;
    }
    UINT32 padding = 0;
    hr = _ptrClientOut->GetCurrentPadding(&padding);
    if (FAILED(hr)) {
        return RenderStep::Failed;
    }
    // Padding is what is queued but not yet played. Of 1056 frames with 96 queued, 960 are free,
    // which makes two blocks of 480; with 600 queued, the 456 free frames are too few and the
    // round ends without writing.
    const uint32_t framesAvailable = stream.bufferLength - padding;
    if (framesAvailable < _playBlockSize) {
        _UnLock();
        return RenderStep::Rendered;
    }
    const uint32_t blocks = framesAvailable / _playBlockSize;
    for (uint32_t n = 0; n < blocks; ++n) {
        BYTE* pData = nullptr;
        hr = _ptrRenderClient->GetBuffer(_playBlockSize, &pData);
        if (FAILED(hr)) {
            return RenderStep::Failed;
        }
        if (_ptrAudioBuffer) {
            // The request for new audio runs without the lock, so the clients have to be checked
            // again before the block is filled and released.
            _UnLock();
            const int32_t nSamples = _ptrAudioBuffer->RequestPlayoutData(_playBlockSize);
            _Lock();
            if (nSamples == -1) {
                _UnLock();
                CA_LOG(LS_ERROR) << "failed to read data from render client";
                return RenderStep::Stopped;
            }
            if (!_ptrRenderClient || !_ptrClientOut) {
                _UnLock();
                CA_LOG(LS_ERROR) << "output state has been modified during unlocked"
                                 << " period";
                return RenderStep::Stopped;
            }
            if (nSamples != static_cast<int32_t>(_playBlockSize)) {
                CA_LOG(LS_WARNING) << "nSamples(" << nSamples << ") != _playBlockSize" << _playBlockSize << ")";
            }
            _ptrAudioBuffer->GetPlayoutData(pData);
        }
        hr = _ptrRenderClient->ReleaseBuffer(_playBlockSize, 0);
        if (FAILED(hr)) {
            return RenderStep::Failed;
        }
        _writtenSamples += _playBlockSize;
    }
    if (stream.clock) {
        UINT64 position = 0;
        UINT64 frequency = 1;
        stream.clock->GetPosition(&position, nullptr);
        stream.clock->GetFrequency(&frequency);
        // Seconds written less seconds played, in milliseconds: 48000 frames at 48000 Hz against a
        // clock at 0.97 s leave 30 ms.
        const double delay = (static_cast<double>(_writtenSamples) / _devicePlaySampleRate -
                              static_cast<double>(position) / static_cast<double>(frequency)) *
                             1000.0;
        _sndCardPlayDelay = static_cast<uint32_t>(std::lround(delay));
    }
    _UnLock();
    return RenderStep::Rendered;
}

// After a requested shutdown renderThreadMain has already stopped the stream. Otherwise it is
// stopped and reset here, while the clients stay in place for _StopThread to release.
void CoreAudioLoopbackDevice::_EndRenderStream(bool endedByShutdown) {
    if (endedByShutdown) {
        CA_LOG(LS_VERBOSE) << "_Rendering thread is now terminated properly";
        return;
    }
    if (_ptrClientOut) {
        HRESULT end = _ptrClientOut->Stop();
        if (FAILED(end)) {
            _TraceCOMError(end);
        }
        end = _ptrClientOut->Reset();
        if (FAILED(end)) {
            _TraceCOMError(end);
        }
    }
    CA_LOG(LS_ERROR) << "Playout error: rendering thread has ended pre-maturely";
}

// Runs the render stream from COM set-up to the end. Unlike loopback capture, it treats half a
// second without an event as the end of the stream. keepPlaying turns false only on the shutdown
// event.
DWORD CoreAudioLoopbackDevice::renderThreadMain() {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(hr)) {
        CA_LOG(LS_ERROR) << "failed to initialize COM in render thread";
        return 1;
    }
    HANDLE task = nullptr;
    _InitThreadPriority("webrtc_core_audio_render_thread", "failed to boost play-thread using MMCSS",
                        "render thread is now registered with MMCSS (taskIndex=",
                        "failed to enable MMCSS on render thread (err=", task);

    bool keepPlaying = true;
    bool failed = false;
    HANDLE waitArray[2] = {_hShutdownRenderEvent, _hRenderSamplesReadyEvent};
    RenderStream stream;

    _Lock();
    bool lockHeld = true;
    // If the clients are gone, neither branch below applies: the loop is skipped and the lock,
    // still held, is released further down.
    const RenderStart start = _StartRenderStream(stream, hr);
    if (start == RenderStart::Failed) {
        failed = true;
    } else if (start == RenderStart::Started) {
        _UnLock();
        lockHeld = false;
        SetEvent(_hRenderStartedEvent);

        while (keepPlaying && !failed) {
            const DWORD waitResult = WaitForMultipleObjects(2, waitArray, FALSE, kWaitMs);
            if (waitResult == WAIT_OBJECT_0) {
                keepPlaying = false;
                break;
            }
            if (waitResult == WAIT_TIMEOUT) {
                CA_LOG(LS_WARNING) << "render event timed out after 0.5 seconds";
                break;
            }
            if (waitResult != WAIT_OBJECT_0 + 1) {
                CA_LOG(LS_WARNING) << "unknown wait termination on render side";
                break;
            }
            // Each round runs with the lock held; only a failure leaves it held.
            _Lock();
            const RenderStep step = _RenderBlocks(stream, hr);
            if (step == RenderStep::Failed) {
                failed = true;
                lockHeld = true;
            } else if (step == RenderStep::Stopped) {
                break;
            }
        }
        if (!keepPlaying) {
            // Let what was queued play out before the stream stops.
            Sleep(static_cast<DWORD>(stream.endpointBufferSizeMS + 0.5));
            // The wait for queued audio ran without the lock, so the client is checked before it
            // is stopped.
            _Lock();
            lockHeld = true;
            if (_ptrClientOut) {
                hr = _ptrClientOut->Stop();
                failed = FAILED(hr);
            }
        }
    }

    // The clock belongs to this thread and is released here on each way out of the loop, before
    // CoUninitialize.
    SafeRelease(stream.clock);
    if (failed) {
        if (!lockHeld) {
            _Lock();
            lockHeld = true;
        }
        if (_ptrClientOut) {
            _ptrClientOut->Stop();
        }
        _UnLock();
        lockHeld = false;
        _TraceCOMError(hr);
    } else if (lockHeld) {
        _UnLock();
        lockHeld = false;
    }
    _RevertThreadPriority(task);

    _Lock();
    _EndRenderStream(!keepPlaying);
    _UnLock();
    CoUninitialize();
    return static_cast<DWORD>(hr);
}

}  // namespace webrtc
