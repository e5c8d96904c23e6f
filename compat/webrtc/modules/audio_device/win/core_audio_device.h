// The Windows Core Audio device in loopback form, shared by WebRTC's own core audio device
// (webrtc::AudioDeviceWindowsCore) and the program's (HLZAudio::HLZAudioDeviceWindowsCore):
// recording captures what the default playback endpoint plays, in 10 ms blocks for the attached
// AudioDeviceBuffer; playout is an event-driven render stream. The two classes differ only in
// the names their log lines carry, in what a recording index selects, and in their support
// probes; each passes its Identity.
//
// Threads: WebRTC's worker thread calls the operations; the capture and render threads are the
// device's own. One recursive lock guards the state; the threads release it only while the
// audio buffer delivers or requests a block, and check their clients again afterwards.
#ifndef MODULES_AUDIO_DEVICE_WIN_CORE_AUDIO_DEVICE_H_
#define MODULES_AUDIO_DEVICE_WIN_CORE_AUDIO_DEVICE_H_

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "coreaudio/audioclient.h"
#include "coreaudio/audiopolicy.h"
#include "coreaudio/dmo.h"
#include "coreaudio/endpointvolume.h"
#include "coreaudio/mmdeviceapi.h"
#include "modules/audio_device/audio_device_generic.h"
#include "rtc_base/criticalsection.h"
#include "rtc_base/logging.h"
#include "win32/avrt.h"
#include "win32/base.h"

namespace webrtc {

class CoreAudioLoopbackDevice : public AudioDeviceGeneric {
public:
    struct Identity {
        // "webrtc::AudioDeviceWindowsCore": the prefix of the operations' log lines.
        const char* className;
        // "AudioDeviceWindowsCore": the prefix of the constructor's and the probe's lines.
        const char* shortName;
        // The source file the log lines name.
        const char* sourceFile;
        // SetRecordingDevice(index) marks the index as selected also in loopback mode.
        bool indexSelectsInLoopback;
    };

    explicit CoreAudioLoopbackDevice(const Identity& identity);
    ~CoreAudioLoopbackDevice() override;

    int32_t ActiveAudioLayer(AudioDeviceModule::AudioLayer& audioLayer) const override;
    InitStatus Init() override;
    int32_t Terminate() override;
    bool Initialized() const override;

    int16_t PlayoutDevices() override;
    int16_t RecordingDevices() override;
    int32_t PlayoutDeviceName(uint16_t index, char name[kAdmMaxDeviceNameSize], char guid[kAdmMaxGuidSize]) override;
    int32_t RecordingDeviceName(uint16_t index, char name[kAdmMaxDeviceNameSize], char guid[kAdmMaxGuidSize]) override;

    int32_t SetPlayoutDevice(uint16_t index) override;
    int32_t SetPlayoutDevice(AudioDeviceModule::WindowsDeviceType device) override;
    int32_t SetRecordingDevice(uint16_t index) override;
    int32_t SetRecordingDevice(AudioDeviceModule::WindowsDeviceType device) override;

    int32_t PlayoutIsAvailable(bool& available) override;
    int32_t InitPlayout() override;
    bool PlayoutIsInitialized() const override;
    int32_t RecordingIsAvailable(bool& available) override;
    int32_t InitRecording() override;
    bool RecordingIsInitialized() const override;

    int32_t StartPlayout() override;
    int32_t StopPlayout() override;
    bool Playing() const override;
    int32_t StartRecording() override;
    int32_t StopRecording() override;
    bool Recording() const override;

    int32_t InitSpeaker() override;
    bool SpeakerIsInitialized() const override;
    int32_t InitMicrophone() override;
    bool MicrophoneIsInitialized() const override;

    int32_t SpeakerVolumeIsAvailable(bool& available) override;
    int32_t SetSpeakerVolume(uint32_t volume) override;
    int32_t SpeakerVolume(uint32_t& volume) const override;
    int32_t MaxSpeakerVolume(uint32_t& maxVolume) const override;
    int32_t MinSpeakerVolume(uint32_t& minVolume) const override;

    int32_t MicrophoneVolumeIsAvailable(bool& available) override;
    int32_t SetMicrophoneVolume(uint32_t volume) override;
    int32_t MicrophoneVolume(uint32_t& volume) const override;
    int32_t MaxMicrophoneVolume(uint32_t& maxVolume) const override;
    int32_t MinMicrophoneVolume(uint32_t& minVolume) const override;

    int32_t SpeakerMuteIsAvailable(bool& available) override;
    int32_t SetSpeakerMute(bool enable) override;
    int32_t SpeakerMute(bool& enabled) const override;

    int32_t MicrophoneMuteIsAvailable(bool& available) override;
    int32_t SetMicrophoneMute(bool enable) override;
    int32_t MicrophoneMute(bool& enabled) const override;

    int32_t StereoPlayoutIsAvailable(bool& available) override;
    int32_t SetStereoPlayout(bool enable) override;
    int32_t StereoPlayout(bool& enabled) const override;
    int32_t StereoRecordingIsAvailable(bool& available) override;
    int32_t SetStereoRecording(bool enable) override;
    int32_t StereoRecording(bool& enabled) const override;

    int32_t PlayoutDelay(uint16_t& delayMS) const override;

    bool BuiltInAECIsAvailable() const override;
    int32_t EnableBuiltInAEC(bool enable) override;

    void AttachAudioBuffer(AudioDeviceBuffer* audioBuffer) override;

    // The thread bodies; each answers the thread's exit code.
    DWORD captureThreadMain();
    DWORD renderThreadMain();

protected:
    // Which endpoints the recording half of a support probe opens: every active capture endpoint
    // (each of which, in loopback mode, records the default playback endpoint), or exactly what
    // recording opens, the default playback endpoint in loopback mode.
    enum class RecordingProbe { EveryCaptureEndpoint, DefaultLoopback };

    // The support probe of both classes: the Windows version, COM and the endpoint enumerator,
    // then a device of the class with Init, the recording half, every active render endpoint and
    // Terminate. Logs its result; true when nothing failed.
    template <typename Device>
    static bool probeSupport(const Identity& identity, RecordingProbe recording) {
        if (!probePlatform(identity)) {
            return false;
        }
        Device device;
        return probeResult(identity, device.probeDevice(recording));
    }

    const Identity _identity;

private:
    // The probe's first steps: the Windows version, COM and the endpoint enumerator. False: Core
    // Audio cannot be used at all.
    static bool probePlatform(const Identity& identity);
    // The end of a support probe: logs and answers whether nothing failed.
    static bool probeResult(const Identity& identity, int32_t failures);
    // The probe's steps on this device; nonzero when one failed.
    int32_t probeDevice(RecordingProbe recording);
    // The recording half: one endpoint selected (selected: what the selection answered) must
    // record; failures so far come in and go out, and any logs the endpoint's id.
    int32_t probeRecording(int32_t failures, int32_t selected, int deviceId);
    // The playout half: every active render endpoint must initialise.
    int32_t probePlayout();

    static DWORD captureThreadEntry(LPVOID context);
    static DWORD renderThreadEntry(LPVOID context);

    // One direction's thread as the starts and stops of recording and playout drive it: its
    // flags, handle, events and delay, how its clients are let go, and the words of its log lines.
    struct ThreadSide {
        std::atomic<bool>& initialized;
        std::atomic<bool>& running;
        HANDLE& thread;
        HANDLE startedEvent;
        HANDLE shutdownEvent;
        uint32_t& delay;
        DWORD (*entry)(LPVOID context);
        void (CoreAudioLoopbackDevice::*releaseClients)();
        // The capture thread lets go of its clients itself when it ends.
        bool threadReleasesClients;
        const char* threadName;  // "webrtc_core_audio_capture_thread"
        const char* threadWord;  // "failed to create the <word> thread"
        const char* streamWord;  // "<word> did not start up properly", "no <word> stream is active"
        const char* startedLine;
    };
    ThreadSide _CaptureSide();
    ThreadSide _RenderSide();
    // -1 when the direction is not initialised or its thread cannot be made or does not report
    // its start within kStartTimeoutMs; 0 when it runs (also when it ran already).
    int32_t _StartThread(const ThreadSide& side);
    // Signals the thread to end and waits kStopTimeoutMs for it; without a thread only lets go
    // of the clients. -1 when the thread did not end: its handle then stays, with the shutdown
    // event set, so that the next initialisation waits for it rather than release the clients
    // it still uses.
    int32_t _StopThread(const ThreadSide& side);

    void _Lock() const { _critSect.Enter(); }
    void _UnLock() const { _critSect.Leave(); }

    // Endpoint lists, names and ids (all called with the lock held).
    int32_t _RefreshDeviceList(EDataFlow dir);
    int16_t _DeviceListCount(EDataFlow dir);
    int32_t _GetDefaultDeviceName(EDataFlow dir, ERole role, LPWSTR szBuffer, int bufferLen);
    int32_t _GetListDeviceName(EDataFlow dir, int index, LPWSTR szBuffer, int bufferLen);
    int32_t _GetDeviceName(IMMDevice* pDevice, LPWSTR pszBuffer, int bufferLen);
    int32_t _GetListDeviceID(EDataFlow dir, int index, LPWSTR szBuffer, int bufferLen);
    int32_t _GetDefaultDeviceID(EDataFlow dir, ERole role, LPWSTR szBuffer, int bufferLen);
    int32_t _GetDeviceID(IMMDevice* pDevice, LPWSTR pszBuffer, int bufferLen);
    int32_t _GetDefaultDevice(EDataFlow dir, ERole role, IMMDevice** ppDevice);
    int32_t _GetListDevice(EDataFlow dir, int index, IMMDevice** ppDevice);
    int32_t _EnumerateEndpointDevicesAll(EDataFlow dataFlow) const;
    void _TraceCOMError(HRESULT hr) const;

    // Names and ids of a direction's endpoint, in UTF-8 (index 65535: the default
    // communications endpoint).
    int32_t _DeviceName(EDataFlow dir, uint16_t index, char name[kAdmMaxDeviceNameSize], char guid[kAdmMaxGuidSize]);
    // The search of the capture or render format; the winner in `format`.
    bool _FindFormat(IAudioClient* client, WAVEFORMATEX* format, const uint16_t* channels, int channelCount,
                     const char* heading);
    // Mute of an endpoint: whether it can be read; read it or set it (value in or out).
    int32_t _MuteIsAvailable(IMMDevice* endpoint, bool& available) const;
    int32_t _Mute(IMMDevice* endpoint, bool initialized, bool set, bool& value) const;
    // The endpoint at an index of the held list of a direction: 0, -1 when it cannot be taken,
    // 1 when no list is held.
    int32_t _HeldListDevice(EDataFlow dir, int index, IMMDevice** ppDevice);
    // What `read` (_GetDeviceName or _GetDeviceID) writes of the endpoint at an index of the held
    // list, or "<Device not available>" when no list is held; of the default endpoint of a role.
    using EndpointText = int32_t (CoreAudioLoopbackDevice::*)(IMMDevice*, LPWSTR, int);
    int32_t _ReadListDevice(EDataFlow dir, int index, LPWSTR szBuffer, int bufferLen, EndpointText read);
    int32_t _ReadDefaultDevice(EDataFlow dir, ERole role, LPWSTR szBuffer, int bufferLen, EndpointText read);
    // Refuses a format the 16-bit audio buffer cannot take.
    bool _UsableCaptureFormat(const WAVEFORMATEX& format) const;
    // Whether the thread behind the handle has ended; closes the handle when it has.
    bool _ThreadEnded(HANDLE& thread, HANDLE shutdownEvent, const char* name);
    void _ReleaseCaptureClients();
    void _ReleaseRenderClients();

    // InitRecording's steps, with the lock held. The capture format: the best that the client
    // takes, else the recommended one or the closest match the client offers (freed by the
    // caller); false when that is not 16-bit PCM.
    bool _ChooseCaptureFormat(WAVEFORMATEXTENSIBLE& extensible, const WAVEFORMATEX* mixFormat, WAVEFORMATEX** closest);
    // Initialises the clients in the format, sets the event and takes the capture client; false
    // (hr) when a step failed.
    bool _InitializeCaptureClients(const WAVEFORMATEX& format, bool eventClient, HRESULT& hr);

    // The capture thread's steps. The sync buffer holds twice the endpoint buffer; index frames
    // of it wait for a complete 10 ms block.
    struct CaptureSyncBuffer {
        std::vector<BYTE> bytes;
        uint32_t frames = 0;
        uint32_t index = 0;
    };
    enum class CapturePacket { Read, Empty, ClientsGone, Failed };
    // With the lock held: sizes the sync buffer and starts the stream; false (hr) when a step
    // failed.
    bool _StartCaptureStream(CaptureSyncBuffer& sync, HRESULT& hr);
    // With the lock held, on the shutdown event: stops the stream; true when that failed.
    bool _StopCaptureStream(HRESULT& hr);
    // Called with the lock held: reads one packet into the sync buffer and delivers every
    // complete block. Returns with the lock released, except after Failed (hr).
    CapturePacket _ReadCapturePacket(CaptureSyncBuffer& sync, HRESULT& hr);
    CapturePacket _DeliverRecordedBlocks(CaptureSyncBuffer& sync);
    // With the lock held, as the thread ends: a thread that was not told to end stops and resets
    // the stream and logs that it ended too early.
    void _EndCaptureStream(bool endedByShutdown);

    // The render thread's steps.
    struct RenderStream {
        UINT32 bufferLength = 0;
        IAudioClock* clock = nullptr;
        double endpointBufferSizeMS = 0.0;
    };
    enum class RenderStart { Started, ClientsGone, Failed };
    enum class RenderStep { Rendered, Stopped, Failed };
    // With the lock held (and still held after): fills the endpoint buffer with silence and
    // starts the stream; Failed with hr.
    RenderStart _StartRenderStream(RenderStream& stream, HRESULT& hr);
    // Called with the lock held, on the samples-ready event: writes as many blocks as there is
    // room for. Returns with the lock released, except after Failed (hr).
    RenderStep _RenderBlocks(RenderStream& stream, HRESULT& hr);
    // With the lock held, as the thread ends: a thread that was not told to end stops and resets
    // the stream and logs that it ended too early.
    void _EndRenderStream(bool endedByShutdown);
    bool _KeyPressed() const;
    void _InitThreadPriority(const char* threadName, const char* boostWarning, const char* registeredLine,
                             const char* failedLine, HANDLE& task);
    void _RevertThreadPriority(HANDLE& task);
    void _LogFormat(const char* heading, const WAVEFORMATEX& format, int width) const;

    // The loopback change.
    const bool _loopbackCapture;
    bool _beforeWindows10;
    IAudioClient* _captureEventClient;

    mutable rtc::CriticalSection _critSect;
    mutable std::mutex _volumeMutex;
    HRESULT _coInitResult;
    AudioDeviceBuffer* _ptrAudioBuffer;

    IMMDeviceEnumerator* _ptrEnumerator;
    IMMDeviceCollection* _ptrRenderCollection;
    IMMDeviceCollection* _ptrCaptureCollection;
    IMMDevice* _ptrDeviceOut;
    IMMDevice* _ptrDeviceIn;
    IAudioClient* _ptrClientOut;
    IAudioClient* _ptrClientIn;
    IAudioRenderClient* _ptrRenderClient;
    IAudioCaptureClient* _ptrCaptureClient;
    IAudioEndpointVolume* _ptrCaptureVolume;
    ISimpleAudioVolume* _ptrRenderSimpleVolume;
    IMediaObject* _dmo;
    bool _builtInAecEnabled;

    HMODULE _avrtLibrary;
    bool _winSupportAvrt;
    PAvRevertMmThreadCharacteristics _PAvRevertMmThreadCharacteristics;
    PAvSetMmThreadCharacteristicsA _PAvSetMmThreadCharacteristicsA;
    PAvSetMmThreadPriority _PAvSetMmThreadPriority;
    HANDLE _hMmTask;

    HANDLE _hRenderSamplesReadyEvent;
    HANDLE _hPlayThread;
    HANDLE _hRenderStartedEvent;
    HANDLE _hShutdownRenderEvent;
    HANDLE _hCaptureSamplesReadyEvent;
    HANDLE _hRecThread;
    HANDLE _hCaptureStartedEvent;
    HANDLE _hShutdownCaptureEvent;

    std::atomic<bool> _initialized;
    std::atomic<bool> _recording;
    std::atomic<bool> _playing;
    std::atomic<bool> _recIsInitialized;
    std::atomic<bool> _playIsInitialized;
    std::atomic<bool> _speakerIsInitialized;
    std::atomic<bool> _microphoneIsInitialized;
    bool _usingInputDeviceIndex;
    bool _usingOutputDeviceIndex;
    AudioDeviceModule::WindowsDeviceType _inputDevice;
    AudioDeviceModule::WindowsDeviceType _outputDevice;
    uint16_t _inputDeviceIndex;
    uint16_t _outputDeviceIndex;

    uint32_t _recAudioFrameSize;
    uint32_t _recSampleRate;
    uint32_t _recBlockSize;
    uint32_t _recChannels;
    uint16_t _recChannelsPrioList[3];
    uint32_t _playAudioFrameSize;
    uint32_t _playSampleRate;
    uint32_t _devicePlaySampleRate;
    uint32_t _playBlockSize;
    uint32_t _devicePlayBlockSize;
    uint32_t _playChannels;
    uint16_t _playChannelsPrioList[2];

    uint32_t _sndCardPlayDelay;
    uint32_t _sndCardRecDelay;
    uint64_t _writtenSamples;
    uint64_t _readSamples;
    LONGLONG _perfCounterFreq;
    double _perfCounterFactor;
};

}  // namespace webrtc

#endif  // MODULES_AUDIO_DEVICE_WIN_CORE_AUDIO_DEVICE_H_
