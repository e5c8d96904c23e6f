// Construction, endpoint selection, formats and stream initialisation.
#include "modules/audio_device/win/core_audio_device.h"

#include <cstring>

#include "modules/audio_device/win/core_audio_device_log.h"
#include "win32/error_text.h"
#include "win32/library.h"
#include "win32/lmwksta.h"
#include "win32/module.h"
#include "win32/performance_counter.h"
#include "win32/synch.h"
#include "win32/verify_version.h"

namespace webrtc {
namespace {

// Rates in order of preference. _FindFormat tries the channel counts for one rate before it moves
// to the next, so 48000 Hz mono wins over 44100 Hz stereo.
constexpr uint32_t kRates[] = {48000, 44100, 16000, 96000, 32000, 8000};
// Loopback reads back what a playback endpoint renders. The event flag makes a client signal the
// handle given to SetEventHandle, which fails on a client initialised without it.
constexpr DWORD kLoopbackFlags = AUDCLNT_STREAMFLAGS_LOOPBACK;
constexpr DWORD kEventFlags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK;

}  // namespace

CoreAudioLoopbackDevice::CoreAudioLoopbackDevice(const Identity& identity)
    : _identity(identity),
      _loopbackCapture(true),
      _beforeWindows10(false),
      _captureEventClient(nullptr),
      _coInitResult(CoInitializeEx(nullptr, COINIT_MULTITHREADED)),
      _ptrAudioBuffer(nullptr),
      _ptrEnumerator(nullptr),
      _ptrRenderCollection(nullptr),
      _ptrCaptureCollection(nullptr),
      _ptrDeviceOut(nullptr),
      _ptrDeviceIn(nullptr),
      _ptrClientOut(nullptr),
      _ptrClientIn(nullptr),
      _ptrRenderClient(nullptr),
      _ptrCaptureClient(nullptr),
      _ptrCaptureVolume(nullptr),
      _ptrRenderSimpleVolume(nullptr),
      _dmo(nullptr),
      _builtInAecEnabled(false),
      _avrtLibrary(nullptr),
      _winSupportAvrt(false),
      _PAvRevertMmThreadCharacteristics(nullptr),
      _PAvSetMmThreadCharacteristicsA(nullptr),
      _PAvSetMmThreadPriority(nullptr),
      _hMmTask(nullptr),
      _hRenderSamplesReadyEvent(nullptr),
      _hPlayThread(nullptr),
      _hRenderStartedEvent(nullptr),
      _hShutdownRenderEvent(nullptr),
      _hCaptureSamplesReadyEvent(nullptr),
      _hRecThread(nullptr),
      _hCaptureStartedEvent(nullptr),
      _hShutdownCaptureEvent(nullptr),
      _initialized(false),
      _recording(false),
      _playing(false),
      _recIsInitialized(false),
      _playIsInitialized(false),
      _speakerIsInitialized(false),
      _microphoneIsInitialized(false),
      _usingInputDeviceIndex(false),
      _usingOutputDeviceIndex(false),
      _inputDevice(AudioDeviceModule::kDefaultCommunicationDevice),
      _outputDevice(AudioDeviceModule::kDefaultCommunicationDevice),
      _inputDeviceIndex(0),
      _outputDeviceIndex(0),
      _recAudioFrameSize(0),
      _recSampleRate(0),
      _recBlockSize(0),
      _recChannels(2),
      _recChannelsPrioList{2, 1, 4},
      _playAudioFrameSize(0),
      _playSampleRate(0),
      _devicePlaySampleRate(0),
      _playBlockSize(0),
      _devicePlayBlockSize(0),
      _playChannels(2),
      _playChannelsPrioList{2, 1},
      _sndCardPlayDelay(0),
      _sndCardRecDelay(0),
      _writtenSamples(0),
      _readSamples(0),
      _perfCounterFreq(1),
      _perfCounterFactor(0.0) {
    CA_LOG(LS_INFO) << _identity.className << "::" << _identity.shortName << " created";

    BYTE* workstation = nullptr;
    // Windows allocates the block for this call, so it is handed back with NetApiBufferFree below.
    if (NetWkstaGetInfo(nullptr, 100, &workstation) == NERR_Success) {
        const auto* info = reinterpret_cast<const WKSTA_INFO_100*>(workstation);
        CA_LOG(LS_INFO) << "Windows MajorVersion: " << info->wki100_ver_major;
        CA_LOG(LS_INFO) << "Windows MinorVersion: " << info->wki100_ver_minor;
        // True for version 6.3, false for 10.0. If the query fails the flag stays false, and
        // InitRecording then uses a single capture client.
        _beforeWindows10 = info->wki100_ver_major < 10;
    }
    if (workstation) {
        NetApiBufferFree(workstation);
    }

    // Loaded at run time, so construction goes on when the library is missing.
    _avrtLibrary = LoadLibraryW(L"Avrt.dll");
    if (_avrtLibrary) {
        const std::string prefix = std::string(_identity.shortName) + "::" + _identity.shortName + "()";
        CA_LOG(LS_VERBOSE) << prefix << " The Avrt DLL module is now loaded";
        _PAvRevertMmThreadCharacteristics = reinterpret_cast<PAvRevertMmThreadCharacteristics>(
            GetProcAddress(_avrtLibrary, "AvRevertMmThreadCharacteristics"));
        _PAvSetMmThreadCharacteristicsA = reinterpret_cast<PAvSetMmThreadCharacteristicsA>(
            GetProcAddress(_avrtLibrary, "AvSetMmThreadCharacteristicsA"));
        _PAvSetMmThreadPriority =
            reinterpret_cast<PAvSetMmThreadPriority>(GetProcAddress(_avrtLibrary, "AvSetMmThreadPriority"));
        // The three functions are used as a set: if one is missing, _winSupportAvrt stays false.
        if (_PAvRevertMmThreadCharacteristics && _PAvSetMmThreadCharacteristicsA && _PAvSetMmThreadPriority) {
            CA_LOG(LS_VERBOSE) << prefix << " AvRevertMmThreadCharacteristics() is OK";
            CA_LOG(LS_VERBOSE) << prefix << " AvSetMmThreadCharacteristicsA() is OK";
            CA_LOG(LS_VERBOSE) << prefix << " AvSetMmThreadPriority() is OK";
            _winSupportAvrt = true;
        }
    }

    // These events reset themselves after releasing one waiter, except the capture shutdown event,
    // which is manual-reset and stays signalled until ResetEvent. _ThreadEnded does that before a
    // new recording is set up.
    _hRenderSamplesReadyEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    _hCaptureSamplesReadyEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    _hShutdownRenderEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    _hShutdownCaptureEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    _hRenderStartedEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    _hCaptureStartedEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);

    // On failure the enumerator stays null, which the SetPlayoutDevice and SetRecordingDevice
    // overloads for device types turn into E_POINTER and a result of -1.
    CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator,
                     reinterpret_cast<void**>(&_ptrEnumerator));

    // The echo canceller is optional: without it construction continues, BuiltInAECIsAvailable
    // answers false and EnableBuiltInAEC returns -1.
    const HRESULT hr = CoCreateInstance(CLSID_CWMAudioAEC, nullptr, CLSCTX_INPROC_SERVER, IID_IMediaObject,
                                        reinterpret_cast<void**>(&_dmo));
    if (FAILED(hr) || !_dmo) {
        _dmo = nullptr;
        _TraceCOMError(hr);
    }
}

// Takes things down in order of use: the audio threads end first, Terminate follows, and then come
// the events, the library and the COM objects, with COM itself last.
CoreAudioLoopbackDevice::~CoreAudioLoopbackDevice() {
    CA_LOG(LS_INFO) << _identity.className << "::~" << _identity.shortName << " destroyed";
    // A thread still running would use this object after its end: stop both and wait for them.
    StopRecording();
    StopPlayout();
    // Pointers to the members are used so that a closed handle is also cleared in the object
    // before Terminate runs.
    for (HANDLE* thread : {&_hRecThread, &_hPlayThread}) {
        if (*thread) {
            CA_LOG(LS_ERROR) << "waiting for an audio thread that did not stop in time";
            WaitForSingleObject(*thread, INFINITE);
            CloseHandle(*thread);
            *thread = nullptr;
        }
    }
    Terminate();
    rtc::CritScope lock(&_critSect);
    SafeRelease(_ptrEnumerator);
    SafeRelease(_captureEventClient);
    _ptrAudioBuffer = nullptr;
    for (HANDLE event : {_hRenderSamplesReadyEvent, _hCaptureSamplesReadyEvent, _hShutdownRenderEvent,
                         _hShutdownCaptureEvent, _hRenderStartedEvent, _hCaptureStartedEvent}) {
        if (event) {
            CloseHandle(event);
        }
    }
    if (_avrtLibrary) {
        const std::string prefix = std::string(_identity.shortName) + "::~" + _identity.shortName + "()";
        if (!FreeLibrary(_avrtLibrary)) {
            CA_LOG(LS_WARNING) << prefix << " failed to free the loaded Avrt DLL module correctly";
        } else {
            CA_LOG(LS_WARNING) << prefix << " the Avrt DLL module is now unloaded";
        }
    }
    SafeRelease(_dmo);
    // S_FALSE, which means COM was already started on this thread, counts as success and needs its
    // own CoUninitialize. COM keeps the count per thread, so the object should end on the thread
    // that made it. The COM objects above are released first, because they must not be used after
    // this call.
    if (SUCCEEDED(_coInitResult)) {
        CoUninitialize();
    }
}

// First stage of the support test. It works from the identity passed in and uses no member state:
// it checks the Windows version, then whether COM can create the endpoint enumerator. Opening
// endpoints is left to probeDevice.
bool CoreAudioLoopbackDevice::probePlatform(const Identity& identity) {
    CA_LOG_STATIC(identity, LS_VERBOSE) << identity.className << "::CoreAudioIsSupported";
    const std::string prefix = std::string(identity.shortName) + "::CoreAudioIsSupported()";

    OSVERSIONINFOEXW version;
    std::memset(&version, 0, sizeof(version));
    version.dwOSVersionInfoSize = sizeof(version);
    version.dwMajorVersion = 6;
    version.dwMinorVersion = 0;
    version.wServicePackMajor = 0;
    version.wServicePackMinor = 0;
    version.wProductType = VER_NT_WORKSTATION;
    ULONGLONG conditions = 0;
    // The conditions describe a workstation at version 6.0 without a service pack, or older, so a
    // match means too old. Vista without a service pack matches and is refused; Vista SP1 does not
    // match and goes on. A server does not match either, because of the product type.
    conditions = VerSetConditionMask(conditions, VER_MAJORVERSION, VER_LESS_EQUAL);
    conditions = VerSetConditionMask(conditions, VER_MINORVERSION, VER_LESS_EQUAL);
    conditions = VerSetConditionMask(conditions, VER_SERVICEPACKMAJOR, VER_LESS_EQUAL);
    conditions = VerSetConditionMask(conditions, VER_SERVICEPACKMINOR, VER_LESS_EQUAL);
    conditions = VerSetConditionMask(conditions, VER_PRODUCT_TYPE, VER_EQUAL);
    const DWORD fields =
        VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR | VER_SERVICEPACKMINOR | VER_PRODUCT_TYPE;
    if (VerifyVersionInfoW(&version, fields, conditions)) {
        CA_LOG_STATIC(identity, LS_VERBOSE) << "*** Windows Core Audio is only supported on Vista SP1 or later"
                                            << " => will revert to the Wave API ***";
        return false;
    }

    // This fails when the thread already runs COM as a single-threaded apartment, and Core Audio
    // then counts as unusable. A failed start must not be balanced, hence the return without
    // CoUninitialize.
    const HRESULT coInit = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(coInit)) {
        return false;
    }
    IMMDeviceEnumerator* enumerator = nullptr;
    const HRESULT hr = CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator,
                                        reinterpret_cast<void**>(&enumerator));
    bool usable = true;
    if (FAILED(hr)) {
        CA_LOG_STATIC(identity, LS_ERROR) << prefix << " Failed to create the required COM object (hr=" << hr << ")";
        CA_LOG_STATIC(identity, LS_VERBOSE)
            << prefix << " CoCreateInstance(MMDeviceEnumerator) failed (hr=" << hr << ")";
        wchar_t message[256] = {};
        // Inserts are ignored because no arguments are supplied for them. If Windows has no text
        // for the code, the length is 0 and the details stay empty.
        const DWORD length =
            FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(hr),
                           MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), message, 256, nullptr);
        std::string text;
        // The log takes narrow text: a character outside ASCII becomes a question mark. The loop
        // after this one trims the line break that system messages end with.
        for (DWORD i = 0; i < length; ++i) {
            text += message[i] < 0x80 ? static_cast<char>(message[i]) : '?';
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
            text.pop_back();
        }
        CA_LOG_STATIC(identity, LS_VERBOSE) << "Error details: " << text;
        usable = false;
    } else {
        CA_LOG_STATIC(identity, LS_VERBOSE)
            << prefix << " CoCreateInstance(MMDeviceEnumerator) succeeded (hr=" << hr << ")";
        // Created just to show that it can be, and released before COM is shut down.
        SafeRelease(enumerator);
    }
    CoUninitialize();
    return usable;
}

// Turns the value from probeDevice into the verdict. It is an OR of results and not a count, so 1
// and -1 both mean unsupported.
bool CoreAudioLoopbackDevice::probeResult(const Identity& identity, int32_t failures) {
    if (failures == 0) {
        CA_LOG_STATIC(identity, LS_VERBOSE) << "*** Windows Core Audio is supported ***";
        return true;
    }
    CA_LOG_STATIC(identity, LS_VERBOSE) << "*** Windows Core Audio is NOT supported"
                                        << " => will revert to the Wave API ***";
    return false;
}

// Second stage of the support test, run on a real device object. It selects and opens the
// endpoints in turn and merges the results with OR, so one failed step fails the probe. Later
// steps still run after a failure, which puts the other bad endpoints in the log and makes sure
// Terminate is reached.
int32_t CoreAudioLoopbackDevice::probeDevice(RecordingProbe recording) {
    int32_t failures = 0;
    if (Init() != InitStatus::OK) {
        failures = -1;
    }
    if (recording == RecordingProbe::DefaultLoopback) {
        // Not the capture endpoints, which refuse loopback.
        failures = probeRecording(failures, SetRecordingDevice(AudioDeviceModule::kDefaultDevice), 0);
    } else {
        // The count is -1 when the list cannot be refreshed; the loop then does not run, just as
        // for 0.
        const int16_t count = RecordingDevices();
        for (int i = 0; i < count; ++i) {
            failures = probeRecording(failures, SetRecordingDevice(static_cast<uint16_t>(i)), i);
        }
    }
    failures |= probePlayout();
    failures |= Terminate();
    return failures;
}

// Takes the total so far and returns it with this endpoint's results merged in. The
// SetRecordingDevice call sits in the caller's argument list, so the endpoint is already selected
// when the body starts. RecordingIsAvailable tries a real stream and InitMicrophone the volume
// control; an endpoint that is not available turns a total of 0 into 1.
int32_t CoreAudioLoopbackDevice::probeRecording(int32_t failures, int32_t selected, int deviceId) {
    failures |= selected;
    bool available = false;
    failures |= RecordingIsAvailable(available);
    if (available) {
        failures |= InitMicrophone();
    } else {
        failures |= 1;
    }
    if (failures) {
        CA_LOG(LS_WARNING) << _identity.shortName << "::CoreAudioIsSupported()"
                           << " Failed to use Core Audio Recording for device id=" << deviceId;
    }
    return failures;
}

// Does for render endpoints what probeRecording does for one recording choice, but loops over the
// list itself and starts from 0. With no endpoints it returns 0.
int32_t CoreAudioLoopbackDevice::probePlayout() {
    int32_t failures = 0;
    const int16_t count = PlayoutDevices();
    for (int i = 0; i < count; ++i) {
        failures |= SetPlayoutDevice(static_cast<uint16_t>(i));
        bool available = false;
        failures |= PlayoutIsAvailable(available);
        if (available) {
            failures |= InitSpeaker();
        } else {
            failures |= 1;
        }
        if (failures) {
            CA_LOG(LS_WARNING) << _identity.shortName << "::CoreAudioIsSupported()"
                               << " Failed to use Core Audio Playout for device id=" << i;
        }
    }
    return failures;
}

int32_t CoreAudioLoopbackDevice::ActiveAudioLayer(AudioDeviceModule::AudioLayer& audioLayer) const {
    audioLayer = AudioDeviceModule::kWindowsCoreAudio;
    return 0;
}

// Fills both endpoint lists on the first call; later calls return at once. The result is OK on
// both paths.
AudioDeviceGeneric::InitStatus CoreAudioLoopbackDevice::Init() {
    rtc::CritScope lock(&_critSect);
    if (_initialized) {
        return InitStatus::OK;
    }
    _EnumerateEndpointDevicesAll(eRender);
    _EnumerateEndpointDevicesAll(eCapture);
    _initialized = true;
    return InitStatus::OK;
}

bool CoreAudioLoopbackDevice::Initialized() const {
    return _initialized;
}

// Refreshes the list before counting, so the number follows endpoints that were added or removed.
// An index taken from an earlier call may therefore name another endpoint afterwards.
int16_t CoreAudioLoopbackDevice::PlayoutDevices() {
    rtc::CritScope lock(&_critSect);
    if (_RefreshDeviceList(eRender) != -1) {
        return _DeviceListCount(eRender);
    }
    return -1;
}

// Counts capture endpoints even in loopback mode, where the sound comes from a playback endpoint.
int16_t CoreAudioLoopbackDevice::RecordingDevices() {
    rtc::CritScope lock(&_critSect);
    if (_RefreshDeviceList(eCapture) != -1) {
        return _DeviceListCount(eCapture);
    }
    return -1;
}

// Refused once playout is initialised, because the open client belongs to the current endpoint.
// Calling PlayoutDevices also renews _ptrRenderCollection, from which the endpoint is taken below.
int32_t CoreAudioLoopbackDevice::SetPlayoutDevice(uint16_t index) {
    if (_playIsInitialized) {
        return -1;
    }
    const int16_t count = PlayoutDevices();
    // The comparison is made in int. With three endpoints, 0 to 2 pass; with a count of 0 or -1
    // the limit is -1 or -2, so index 0 is refused and the collection is not touched.
    if (index > count - 1) {
        CA_LOG(LS_ERROR) << "device index is out of range [0," << (count - 1) << "]";
        return -1;
    }
    rtc::CritScope lock(&_critSect);
    SafeRelease(_ptrDeviceOut);
    const HRESULT hr = _ptrRenderCollection->Item(index, &_ptrDeviceOut);
    if (FAILED(hr)) {
        _TraceCOMError(hr);
        SafeRelease(_ptrDeviceOut);
        return -1;
    }
    WCHAR name[MAX_PATH];
    if (_GetDeviceName(_ptrDeviceOut, name, MAX_PATH) != -1) {
        CA_LOG(LS_VERBOSE) << "friendly name: \"" << NarrowText(name) << "\"";
    }
    // Kept for InitSpeaker, which drops _ptrDeviceOut and fetches the endpoint again from this
    // choice.
    _usingOutputDeviceIndex = true;
    _outputDeviceIndex = index;
    return 0;
}

// Selects a default endpoint by role: kDefaultDevice means the console role, the other value the
// communications role. A success clears the index flag, so InitSpeaker asks Windows for the
// default again and follows a change made in between.
int32_t CoreAudioLoopbackDevice::SetPlayoutDevice(AudioDeviceModule::WindowsDeviceType device) {
    if (_playIsInitialized) {
        return -1;
    }
    const ERole role = device == AudioDeviceModule::kDefaultDevice ? eConsole : eCommunications;
    rtc::CritScope lock(&_critSect);
    _RefreshDeviceList(eRender);
    SafeRelease(_ptrDeviceOut);
    const HRESULT hr =
        _ptrEnumerator ? _ptrEnumerator->GetDefaultAudioEndpoint(eRender, role, &_ptrDeviceOut) : E_POINTER;
    if (FAILED(hr)) {
        _TraceCOMError(hr);
        SafeRelease(_ptrDeviceOut);
        return -1;
    }
    _usingOutputDeviceIndex = false;
    _outputDevice = device;
    return 0;
}

// Checks the index against the capture list and must come before InitRecording, which needs a
// non-null _ptrDeviceIn. In loopback mode the endpoint stored here is a capture endpoint, and
// InitMicrophone later replaces it with the default playback one.
int32_t CoreAudioLoopbackDevice::SetRecordingDevice(uint16_t index) {
    if (_recIsInitialized) {
        return -1;
    }
    const int16_t count = RecordingDevices();
    if (index > count - 1) {
        CA_LOG(LS_ERROR) << "device index is out of range [0," << (count - 1) << "]";
        return -1;
    }
    rtc::CritScope lock(&_critSect);
    SafeRelease(_ptrDeviceIn);
    const HRESULT hr = _ptrCaptureCollection->Item(index, &_ptrDeviceIn);
    if (FAILED(hr)) {
        _TraceCOMError(hr);
        SafeRelease(_ptrDeviceIn);
        return -1;
    }
    // In loopback mode WebRTC's device keeps capturing the default playback endpoint: the
    // index only names a capture endpoint for RecordingDeviceName.
    if (!_loopbackCapture || _identity.indexSelectsInLoopback) {
        _usingInputDeviceIndex = true;
    }
    // Stored in both modes, while the flag above decides whether InitMicrophone looks at it.
    _inputDeviceIndex = index;
    return 0;
}

int32_t CoreAudioLoopbackDevice::SetRecordingDevice(AudioDeviceModule::WindowsDeviceType device) {
    if (_recIsInitialized) {
        return -1;
    }
    const ERole role = device == AudioDeviceModule::kDefaultDevice ? eConsole : eCommunications;
    rtc::CritScope lock(&_critSect);
    _RefreshDeviceList(eCapture);
    SafeRelease(_ptrDeviceIn);
    // Loopback opens a playback endpoint, so the default has to be asked for on the render side.
    const EDataFlow flow = _loopbackCapture ? eRender : eCapture;
    const HRESULT hr = _ptrEnumerator ? _ptrEnumerator->GetDefaultAudioEndpoint(flow, role, &_ptrDeviceIn) : E_POINTER;
    if (FAILED(hr)) {
        _TraceCOMError(hr);
        SafeRelease(_ptrDeviceIn);
        return -1;
    }
    WCHAR name[MAX_PATH];
    if (_GetDeviceName(_ptrDeviceIn, name, MAX_PATH) != -1) {
        CA_LOG(LS_VERBOSE) << "friendly name: \"" << NarrowText(name) << "\"";
    }
    _usingInputDeviceIndex = false;
    _inputDevice = device;
    return 0;
}

// Answers by initialising playout for real and then calling StopPlayout, so it is more than a
// query and belongs before playout is set up. The return value is 0 either way; the answer is in
// available.
int32_t CoreAudioLoopbackDevice::PlayoutIsAvailable(bool& available) {
    available = InitPlayout() != -1;
    StopPlayout();
    return 0;
}

// Works like PlayoutIsAvailable. With no device selected, InitRecording returns -1 and the answer
// is false.
int32_t CoreAudioLoopbackDevice::RecordingIsAvailable(bool& available) {
    available = InitRecording() != -1;
    StopRecording();
    return 0;
}

bool CoreAudioLoopbackDevice::PlayoutIsInitialized() const {
    return _playIsInitialized;
}
bool CoreAudioLoopbackDevice::RecordingIsInitialized() const {
    return _recIsInitialized;
}
bool CoreAudioLoopbackDevice::Playing() const {
    return _playing;
}
bool CoreAudioLoopbackDevice::Recording() const {
    return _recording;
}
bool CoreAudioLoopbackDevice::SpeakerIsInitialized() const {
    return _speakerIsInitialized;
}
bool CoreAudioLoopbackDevice::MicrophoneIsInitialized() const {
    return _microphoneIsInitialized;
}

// Fetches the selected render endpoint anew and obtains its session volume. Playout must not be
// running and an endpoint must have been selected. A failed lookup leaves _ptrDeviceOut null,
// which InitPlayout tests; a failure in the volume part keeps the endpoint, so InitPlayout can go
// on after a warning.
int32_t CoreAudioLoopbackDevice::InitSpeaker() {
    rtc::CritScope lock(&_critSect);
    if (_playing || !_ptrDeviceOut) {
        return -1;
    }
    if (_usingOutputDeviceIndex) {
        // The list may have shrunk since the selection, so the index is checked against a fresh
        // count. PlayoutDevices takes _critSect again while it is held here, which relies on the
        // lock being recursive.
        const int16_t count = PlayoutDevices();
        if (_outputDeviceIndex > count - 1) {
            CA_LOG(LS_ERROR) << "current device selection is invalid => unable to"
                             << " initialize";
            return -1;
        }
    }
    SafeRelease(_ptrDeviceOut);
    int32_t result;
    if (_usingOutputDeviceIndex) {
        result = _GetListDevice(eRender, _outputDeviceIndex, &_ptrDeviceOut);
    } else {
        const ERole role = _outputDevice == AudioDeviceModule::kDefaultDevice ? eConsole : eCommunications;
        result = _GetDefaultDevice(eRender, role, &_ptrDeviceOut);
    }
    if (result != 0 || !_ptrDeviceOut) {
        CA_LOG(LS_ERROR) << "failed to initialize the rendering enpoint device";
        SafeRelease(_ptrDeviceOut);
        return -1;
    }
    IAudioSessionManager* manager = nullptr;
    HRESULT hr =
        _ptrDeviceOut->Activate(IID_IAudioSessionManager, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&manager));
    if (FAILED(hr) || !manager) {
        CA_LOG(LS_ERROR) << "failed to initialize the render manager";
        SafeRelease(manager);
        return -1;
    }
    // A repeated call still holds the volume object of the last one; without this release its
    // reference would be lost.
    SafeRelease(_ptrRenderSimpleVolume);
    // The null session id and FALSE pick this process's default session, so the volume is the
    // program's own and not that of the endpoint.
    hr = manager->GetSimpleAudioVolume(nullptr, FALSE, &_ptrRenderSimpleVolume);
    SafeRelease(manager);
    if (FAILED(hr) || !_ptrRenderSimpleVolume) {
        CA_LOG(LS_ERROR) << "failed to initialize the render simple volume";
        SafeRelease(_ptrRenderSimpleVolume);
        return -1;
    }
    _speakerIsInitialized = true;
    return 0;
}

// Settles which endpoint is recorded and obtains its volume control. It follows the pattern of
// InitSpeaker: a failed lookup clears _ptrDeviceIn, while a failed volume request keeps it so that
// InitRecording can continue.
int32_t CoreAudioLoopbackDevice::InitMicrophone() {
    rtc::CritScope lock(&_critSect);
    if (_recording || !_ptrDeviceIn) {
        return -1;
    }
    // In loopback mode the flag is set when the identity lets an index select. The index is then
    // checked here, although the endpoint opened below does not depend on it.
    if (_usingInputDeviceIndex) {
        const int16_t count = RecordingDevices();
        if (_inputDeviceIndex > count - 1) {
            CA_LOG(LS_ERROR) << "current device selection is invalid => unable to"
                             << " initialize";
            return -1;
        }
    }
    SafeRelease(_ptrDeviceIn);
    int32_t result;
    if (_loopbackCapture) {
        // Loopback records what the PC plays: the default playback endpoint, whatever was chosen.
        result = _GetDefaultDevice(eRender, eConsole, &_ptrDeviceIn);
    } else if (_usingInputDeviceIndex) {
        result = _GetListDevice(eCapture, _inputDeviceIndex, &_ptrDeviceIn);
    } else {
        const ERole role = _inputDevice == AudioDeviceModule::kDefaultDevice ? eConsole : eCommunications;
        result = _GetDefaultDevice(eCapture, role, &_ptrDeviceIn);
    }
    if (result != 0 || !_ptrDeviceIn) {
        CA_LOG(LS_ERROR) << "failed to initialize the capturing enpoint device";
        SafeRelease(_ptrDeviceIn);
        return -1;
    }
    SafeRelease(_ptrCaptureVolume);
    // This interface controls the endpoint itself and not a session. In loopback mode the endpoint
    // is the playback one, so _ptrCaptureVolume then refers to the volume the user hears.
    const HRESULT hr = _ptrDeviceIn->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr,
                                              reinterpret_cast<void**>(&_ptrCaptureVolume));
    if (FAILED(hr) || !_ptrCaptureVolume) {
        CA_LOG(LS_ERROR) << "failed to initialize the capture volume";
        SafeRelease(_ptrCaptureVolume);
        return -1;
    }
    _microphoneIsInitialized = true;
    return 0;
}

// Logs the fields of a format. width is the column where the colons stand: the longest field name
// has 15 characters, so 18 adds three spaces and lines up with _recAudioFrameSize, which is logged
// after it.
void CoreAudioLoopbackDevice::_LogFormat(const char* heading, const WAVEFORMATEX& format, int width) const {
    const std::string pad(static_cast<size_t>(width > 15 ? width - 15 : 0), ' ');
    CA_LOG(LS_VERBOSE) << heading;
    CA_LOG(LS_VERBOSE) << "wFormatTag     " << pad << ": 0x" << std::hex << format.wFormatTag << std::dec << " ("
                       << format.wFormatTag << ")";
    CA_LOG(LS_VERBOSE) << "nChannels      " << pad << ": " << format.nChannels;
    CA_LOG(LS_VERBOSE) << "nSamplesPerSec " << pad << ": " << format.nSamplesPerSec;
    CA_LOG(LS_VERBOSE) << "nAvgBytesPerSec" << pad << ": " << format.nAvgBytesPerSec;
    CA_LOG(LS_VERBOSE) << "nBlockAlign    " << pad << ": " << format.nBlockAlign;
    CA_LOG(LS_VERBOSE) << "wBitsPerSample " << pad << ": " << format.wBitsPerSample;
    CA_LOG(LS_VERBOSE) << "cbSize         " << pad << ": " << format.cbSize;
}

// Searches for a format that the shared audio engine takes as it is. The caller sets the tag, the
// sample size and cbSize; this fills in the rest. On success format holds the accepted pair, on
// failure the last pair tried. S_OK is the one accepting answer: a closest match is logged and
// freed, not used.
bool CoreAudioLoopbackDevice::_FindFormat(IAudioClient* client, WAVEFORMATEX* format, const uint16_t* channels,
                                          int channelCount, const char*) {
    for (uint32_t rate : kRates) {
        for (int c = 0; c < channelCount; ++c) {
            format->nChannels = channels[c];
            format->nSamplesPerSec = rate;
            // Two channels of 16 bits give 4 bytes per frame, and 48000 frames then give 192000
            // bytes per second. The engine expects these derived fields to agree with the others.
            format->nBlockAlign = static_cast<WORD>(format->nChannels * format->wBitsPerSample / 8);
            format->nAvgBytesPerSec = format->nSamplesPerSec * format->nBlockAlign;
            WAVEFORMATEX* closest = nullptr;
            const HRESULT hr = client->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, format, &closest);
            if (hr == S_OK) {
                CoTaskMemFree(closest);
                return true;
            }
            if (closest) {
                CA_LOG(LS_INFO) << "nChannels=" << format->nChannels << ", nSamplesPerSec=" << format->nSamplesPerSec
                                << " is not supported. Closest match: "
                                << "nChannels=" << closest->nChannels << ", nSamplesPerSec=" << closest->nSamplesPerSec;
            } else {
                CA_LOG(LS_INFO) << "nChannels=" << format->nChannels << ", nSamplesPerSec=" << format->nSamplesPerSec
                                << " is not supported. No closest match.";
            }
            CoTaskMemFree(closest);
        }
    }
    return false;
}

// Accepts a format when its samples are 16-bit PCM, packed without gaps. An extensible format is
// read past the WAVEFORMATEX, so the reference must point to the start of a whole
// WAVEFORMATEXTENSIBLE, as it does in _ChooseCaptureFormat.
bool CoreAudioLoopbackDevice::_UsableCaptureFormat(const WAVEFORMATEX& format) const {
    bool pcm = format.wFormatTag == WAVE_FORMAT_PCM;
    // In the extensible layout the tag does not say how samples are coded; the subformat does. It
    // exists just when at least 22 extra bytes follow.
    if (format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && format.cbSize >= 22) {
        GUID subFormat;
        std::memcpy(&subFormat, &reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format).SubFormat, sizeof(GUID));
        pcm = subFormat == KSDATAFORMAT_SUBTYPE_PCM;
    }
    // Stereo needs a frame size of 4 bytes. The rate test keeps the 10 ms block from being 0
    // frames: 99 Hz would give 99 / 100 = 0. A 32-bit float format fails here.
    return pcm && format.wBitsPerSample == 16 && format.nChannels > 0 && format.nBlockAlign == format.nChannels * 2 &&
           format.nSamplesPerSec / 100 > 0;
}

// Tells whether a new stream may be set up. A timeout of 0 makes this a test and not a wait. With
// no thread there is nothing to do; with an ended one the handle is closed and cleared; with a
// running one the caller has to give up.
bool CoreAudioLoopbackDevice::_ThreadEnded(HANDLE& thread, HANDLE shutdownEvent, const char* name) {
    if (!thread) {
        return true;
    }
    if (WaitForSingleObject(thread, 0) != WAIT_OBJECT_0) {
        CA_LOG(LS_ERROR) << name << " is still running => unable to initialize";
        return false;
    }
    CloseHandle(thread);
    thread = nullptr;
    // Clears a stop signal that the ended thread left behind, which would otherwise still be set
    // for the next thread.
    ResetEvent(shutdownEvent);
    return true;
}

// Clears up after a failed InitRecording. An IAudioClient can be initialised once, so a later
// attempt needs new ones.
void CoreAudioLoopbackDevice::_ReleaseCaptureClients() {
    SafeRelease(_ptrClientIn);
    SafeRelease(_ptrCaptureClient);
    SafeRelease(_captureEventClient);
}

void CoreAudioLoopbackDevice::_ReleaseRenderClients() {
    SafeRelease(_ptrClientOut);
    SafeRelease(_ptrRenderClient);
}

// Settles the capture format in three steps: the preferred rates and channel counts, then a fixed
// fallback, then the engine's closest match to that fallback. The _rec fields are set to the
// result and false means no usable format. _ptrClientIn must be activated already but not
// initialised. mixFormat may be null; closest is allocated by Windows and freed by the caller.
bool CoreAudioLoopbackDevice::_ChooseCaptureFormat(WAVEFORMATEXTENSIBLE& extensible, const WAVEFORMATEX* mixFormat,
                                                   WAVEFORMATEX** closest) {
    std::memset(&extensible, 0, sizeof(extensible));
    WAVEFORMATEX& format = extensible.Format;
    format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    format.wBitsPerSample = 16;
    // The extension is 22 bytes long: 2 for the valid bits, 4 for the channel mask and 16 for the
    // subformat.
    format.cbSize = 22;
    extensible.Samples.wValidBitsPerSample = 16;
    extensible.dwChannelMask = 0;
    std::memcpy(&extensible.SubFormat, &KSDATAFORMAT_SUBTYPE_PCM, sizeof(GUID));

    if (_FindFormat(_ptrClientIn, &format, _recChannelsPrioList, 3, "capturing")) {
        // The frame size is in bytes and the block size in frames of 10 ms: 48000 Hz gives 480
        // frames, 44100 Hz gives 441.
        _recAudioFrameSize = format.nBlockAlign;
        _recSampleRate = format.nSamplesPerSec;
        _recBlockSize = format.nSamplesPerSec / 100;
        _recChannels = format.nChannels;
        _LogFormat("VoE selected this capturing format:", format, 18);
    } else {
        CA_LOG(LS_INFO) << "IsFormatSupported() not supported, "
                        << "using Win32 official recommended value.";
        // These lines show what the failed search left behind, its last attempt: 4 channels at
        // 8000 Hz, with 8 bytes per frame and 64000 bytes per second.
        CA_LOG(LS_INFO) << "nChannels      : " << format.nChannels;
        CA_LOG(LS_INFO) << "nSamplesPerSec : " << format.nSamplesPerSec;
        CA_LOG(LS_INFO) << "nAvgBytesPerSec: " << format.nAvgBytesPerSec;
        CA_LOG(LS_INFO) << "nBlockAlign    : " << format.nBlockAlign;
        CA_LOG(LS_INFO) << "wBitsPerSample : " << format.wBitsPerSample;
        CA_LOG(LS_INFO) << "cbSize         : " << format.cbSize;
        // Stereo at 48000 Hz: 2 channels of 2 bytes make 4 bytes per frame, and 48000 times 4
        // makes 192000 bytes per second.
        format.nChannels = 2;
        format.nSamplesPerSec = 48000;
        format.nBlockAlign = 4;
        format.wBitsPerSample = 16;
        format.nAvgBytesPerSec = 192000;
        if (mixFormat) {
            format.cbSize = mixFormat->cbSize;
        }
        _LogFormat("find no supported format use the default falue. this capturing format:", format, 15);
        // The fallback is put to the engine as well, and when it is refused the closest match
        // takes its place field by field.
        const HRESULT check = _ptrClientIn->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, &format, closest);
        if (check != S_OK && *closest) {
            CA_LOG(LS_INFO) << "nChannels=" << format.nChannels << ", nSamplesPerSec=" << format.nSamplesPerSec
                            << " is not supported. Closest match: "
                            << "nChannels=" << (*closest)->nChannels
                            << ", nSamplesPerSec=" << (*closest)->nSamplesPerSec;
            format.wFormatTag = (*closest)->wFormatTag;
            format.nChannels = (*closest)->nChannels;
            format.nSamplesPerSec = (*closest)->nSamplesPerSec;
            format.nAvgBytesPerSec = (*closest)->nAvgBytesPerSec;
            format.nBlockAlign = (*closest)->nBlockAlign;
            format.wBitsPerSample = (*closest)->wBitsPerSample;
            format.cbSize = (*closest)->cbSize;
            // A plain WAVEFORMATEX has no subformat to copy; the PCM one set at the start then
            // stays.
            if ((*closest)->wFormatTag == WAVE_FORMAT_EXTENSIBLE && (*closest)->cbSize >= 22) {
                std::memcpy(&extensible.SubFormat, &reinterpret_cast<WAVEFORMATEXTENSIBLE*>(*closest)->SubFormat,
                            sizeof(GUID));
            }
        } else if (check != S_OK) {
            CA_LOG(LS_INFO) << "nChannels=" << format.nChannels << ", nSamplesPerSec=" << format.nSamplesPerSec
                            << " is not supported. No closest match.";
        }
        // The audio buffer takes 16-bit PCM only: any other sample would reach WebRTC as noise.
        if (!_UsableCaptureFormat(format)) {
            CA_LOG(LS_ERROR) << "the closest capturing format is not 16-bit PCM => unable to record";
            return false;
        }
        _recAudioFrameSize = format.nBlockAlign;
        _recSampleRate = format.nSamplesPerSec;
        _recBlockSize = format.nSamplesPerSec / 100;
        _recChannels = format.nChannels;
    }
    return true;
}

// Turns the activated clients into a stream that is ready to start. hr is passed back so that
// InitRecording can trace the error. The order is set by Windows: a client must be initialised
// before its event handle is set or its capture service is requested.
bool CoreAudioLoopbackDevice::_InitializeCaptureClients(const WAVEFORMATEX& format, bool eventClient, HRESULT& hr) {
    DWORD flags;
    // With a separate event client, the recording client gets loopback alone and the other
    // supplies the wake-ups. Otherwise one client does both. Ordinary capture also asks Windows
    // not to keep its volume and mute settings.
    if (eventClient) {
        flags = kLoopbackFlags;
    } else if (_loopbackCapture) {
        flags = kLoopbackFlags | kEventFlags;
    } else {
        flags = kEventFlags | AUDCLNT_STREAMFLAGS_NOPERSIST;
    }
    hr = _ptrClientIn->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, 0, 0, &format, nullptr);
    if (SUCCEEDED(hr) && eventClient) {
        // Opened on the same playback endpoint without loopback, which makes it a render stream.
        // It serves as a clock.
        hr = _captureEventClient->Initialize(AUDCLNT_SHAREMODE_SHARED, kEventFlags, 0, 0, &format, nullptr);
    }
    if (FAILED(hr)) {
        CA_LOG(LS_ERROR) << "IAudioClient::Initialize() failed:";
        return false;
    }
    // The samples must be described to the buffer as they will arrive. AttachAudioBuffer sets
    // these values to 0, so it has to come before this point.
    if (_ptrAudioBuffer) {
        _ptrAudioBuffer->SetRecordingSampleRate(_recSampleRate);
        _ptrAudioBuffer->SetRecordingChannels(_recChannels);
    } else {
        CA_LOG(LS_VERBOSE) << "AudioDeviceBuffer must be attached before streaming can start";
    }
    UINT32 bufferFrames = 0;
    if (SUCCEEDED(_ptrClientIn->GetBufferSize(&bufferFrames))) {
        CA_LOG(LS_VERBOSE) << "IAudioClient::GetBufferSize() => " << bufferFrames << " (<=> "
                           << bufferFrames * _recAudioFrameSize << " bytes)";
    }
    // Both arrangements signal the same event, so the waiting side need not know which client is
    // behind it.
    IAudioClient* signalling = eventClient ? _captureEventClient : _ptrClientIn;
    hr = signalling->SetEventHandle(_hCaptureSamplesReadyEvent);
    if (FAILED(hr)) {
        return false;
    }
    SafeRelease(_ptrCaptureClient);
    hr = _ptrClientIn->GetService(IID_IAudioCaptureClient, reinterpret_cast<void**>(&_ptrCaptureClient));
    if (FAILED(hr)) {
        return false;
    }
    return true;
}

// Opens the capture stream without starting it. It returns -1 while recording runs and 0 if the
// stream is already set up. A recording device must have been selected before. The steps run in a
// block that is left at the first failure, so that one place frees the formats and releases the
// clients.
int32_t CoreAudioLoopbackDevice::InitRecording() {
    rtc::CritScope lock(&_critSect);
    if (_recording) {
        return -1;
    }
    if (_recIsInitialized) {
        return 0;
    }
    // A capture thread that outlived its stop still uses the clients: they stay until it ends.
    if (!_ThreadEnded(_hRecThread, _hShutdownCaptureEvent, "webrtc_core_audio_capture_thread")) {
        return -1;
    }
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency)) {
        return -1;
    }
    _perfCounterFreq = frequency.QuadPart;
    // Performance counter ticks times this factor give units of 100 ns: at 10000000 ticks per
    // second it is 1.0, at 2500000 it is 4.0.
    _perfCounterFactor = 10000000.0 / static_cast<double>(_perfCounterFreq);
    if (!_ptrDeviceIn) {
        return -1;
    }
    // Replaces _ptrDeviceIn with the endpoint to be recorded, which is why the pointer is tested
    // again below. A missing volume control does not prevent recording, so the failure is a
    // warning.
    if (InitMicrophone() == -1) {
        CA_LOG(LS_WARNING) << "InitMicrophone() failed";
    }
    if (!_ptrDeviceIn) {
        return -1;
    }

    WAVEFORMATEX* mixFormat = nullptr;
    WAVEFORMATEX* closest = nullptr;
    HRESULT hr = S_OK;
    // Before Windows 10 a loopback client does not receive buffer events, so a second client on
    // the same endpoint has to supply them.
    const bool eventClient = _loopbackCapture && _beforeWindows10;
    bool ok = false;
    do {
        SafeRelease(_ptrClientIn);
        hr = _ptrDeviceIn->Activate(IID_IAudioClient, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&_ptrClientIn));
        if (FAILED(hr)) {
            break;
        }
        if (eventClient) {
            SafeRelease(_captureEventClient);
            hr = _ptrDeviceIn->Activate(IID_IAudioClient, CLSCTX_ALL, nullptr,
                                        reinterpret_cast<void**>(&_captureEventClient));
            if (FAILED(hr)) {
                break;
            }
        }
        // The mix format is needed for the log and for cbSize in the fallback; recording can go on
        // without it.
        if (SUCCEEDED(_ptrClientIn->GetMixFormat(&mixFormat))) {
            _LogFormat("Audio Engine's current capturing mix format:", *mixFormat, 15);
        }

        WAVEFORMATEXTENSIBLE extensible;
        if (!_ChooseCaptureFormat(extensible, mixFormat, &closest)) {
            // _ChooseCaptureFormat returns no error code, so one is set here for the trace below.
            hr = AUDCLNT_E_UNSUPPORTED_FORMAT;
            break;
        }
        const WAVEFORMATEX& format = extensible.Format;
        CA_LOG(LS_VERBOSE) << "Additional settings:";
        CA_LOG(LS_VERBOSE) << "_recAudioFrameSize: " << _recAudioFrameSize;
        CA_LOG(LS_VERBOSE) << "_recBlockSize     : " << _recBlockSize;
        CA_LOG(LS_VERBOSE) << "_recChannels      : " << _recChannels;

        if (!_InitializeCaptureClients(format, eventClient, hr)) {
            break;
        }
        ok = true;
    } while (false);

    // Windows allocated both formats, and CoTaskMemFree accepts null, so this serves the early
    // exits too.
    CoTaskMemFree(mixFormat);
    CoTaskMemFree(closest);
    if (!ok) {
        _TraceCOMError(hr);
        _ReleaseCaptureClients();
        return -1;
    }
    _recIsInitialized = true;
    CA_LOG(LS_VERBOSE) << "capture side is now initialized";
    return 0;
}

// Opens the render stream without starting it, with the same guards, exits and need for a selected
// device as InitRecording. Unlike recording it has no fallback format: if _FindFormat finds
// nothing, it fails.
int32_t CoreAudioLoopbackDevice::InitPlayout() {
    rtc::CritScope lock(&_critSect);
    if (_playing) {
        return -1;
    }
    if (_playIsInitialized) {
        return 0;
    }
    if (!_ThreadEnded(_hPlayThread, _hShutdownRenderEvent, "webrtc_core_audio_render_thread")) {
        return -1;
    }
    if (!_ptrDeviceOut) {
        return -1;
    }
    // May replace or clear _ptrDeviceOut, hence the second test. Playout can go on without a
    // volume control.
    if (InitSpeaker() == -1) {
        CA_LOG(LS_WARNING) << "InitSpeaker() failed";
    }
    if (!_ptrDeviceOut) {
        return -1;
    }

    WAVEFORMATEX* mixFormat = nullptr;
    HRESULT hr = S_OK;
    bool ok = false;
    do {
        SafeRelease(_ptrClientOut);
        hr = _ptrDeviceOut->Activate(IID_IAudioClient, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&_ptrClientOut));
        if (FAILED(hr)) {
            break;
        }
        if (SUCCEEDED(_ptrClientOut->GetMixFormat(&mixFormat))) {
            _LogFormat("Audio Engine's current rendering mix format:", *mixFormat, 15);
        }
        // Plain PCM is enough here, since the render search covers one and two channels. It tries
        // two entries, against three for capture.
        WAVEFORMATEX format;
        std::memset(&format, 0, sizeof(format));
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.wBitsPerSample = 16;
        format.cbSize = 0;
        if (!_FindFormat(_ptrClientOut, &format, _playChannelsPrioList, 2, "rendering")) {
            // Without an accepted format there is no block size, and the render thread needs one.
            CA_LOG(LS_ERROR) << "no rendering format is supported => unable to initialize playout";
            hr = AUDCLNT_E_UNSUPPORTED_FORMAT;
            break;
        }
        _playAudioFrameSize = format.nBlockAlign;
        // A block is 10 ms: 441 frames at 44100 Hz, which is 1764 bytes in stereo.
        _playBlockSize = format.nSamplesPerSec / 100;
        _devicePlayBlockSize = _playBlockSize;
        _playSampleRate = format.nSamplesPerSec;
        _devicePlaySampleRate = format.nSamplesPerSec;
        _playChannels = format.nChannels;
        _LogFormat("VoE selected this rendering format:", format, 19);
        CA_LOG(LS_VERBOSE) << "Additional settings:";
        CA_LOG(LS_VERBOSE) << "_playAudioFrameSize: " << _playAudioFrameSize;
        CA_LOG(LS_VERBOSE) << "_playBlockSize     : " << _playBlockSize;
        CA_LOG(LS_VERBOSE) << "_playChannels      : " << _playChannels;

        // The duration is in units of 100 ns, so 300000 is 30 ms, or three blocks of 441 frames.
        // For other rates 0 leaves the buffer size to the audio engine.
        const REFERENCE_TIME duration = _devicePlaySampleRate == 44100 ? 300000 : 0;
        hr = _ptrClientOut->Initialize(AUDCLNT_SHAREMODE_SHARED, kEventFlags, duration, 0, &format, nullptr);
        if (FAILED(hr)) {
            CA_LOG(LS_ERROR) << "IAudioClient::Initialize() failed:";
            break;
        }
        // The buffer must know the accepted rate and channel count before it supplies samples, so
        // it has to be attached by now.
        if (_ptrAudioBuffer) {
            _ptrAudioBuffer->SetPlayoutSampleRate(_playSampleRate);
            _ptrAudioBuffer->SetPlayoutChannels(_playChannels);
        } else {
            CA_LOG(LS_VERBOSE) << "AudioDeviceBuffer must be attached before streaming can start";
        }
        UINT32 bufferFrames = 0;
        if (SUCCEEDED(_ptrClientOut->GetBufferSize(&bufferFrames))) {
            CA_LOG(LS_VERBOSE) << "IAudioClient::GetBufferSize() => " << bufferFrames << " (<=> "
                               << bufferFrames * _playAudioFrameSize << " bytes)";
        }
        hr = _ptrClientOut->SetEventHandle(_hRenderSamplesReadyEvent);
        if (FAILED(hr)) {
            break;
        }
        // The render service belongs to one client, so the one from an earlier stream is dropped
        // before the new client supplies its own.
        SafeRelease(_ptrRenderClient);
        hr = _ptrClientOut->GetService(IID_IAudioRenderClient, reinterpret_cast<void**>(&_ptrRenderClient));
        if (FAILED(hr)) {
            break;
        }
        ok = true;
    } while (false);

    CoTaskMemFree(mixFormat);
    if (!ok) {
        _TraceCOMError(hr);
        SafeRelease(_ptrClientOut);
        SafeRelease(_ptrRenderClient);
        return -1;
    }
    // Set last, after the stream is complete; from here on SetPlayoutDevice refuses a change.
    _playIsInitialized = true;
    CA_LOG(LS_VERBOSE) << "render side is now initialized";
    return 0;
}

int32_t CoreAudioLoopbackDevice::StereoPlayoutIsAvailable(bool& available) {
    available = true;
    return 0;
}

// Changes the order in which InitPlayout tries channel counts, so it is a preference: with stereo
// off the list is 1, 2 and stereo can still be chosen at a rate where mono is refused. An open
// stream keeps its format.
int32_t CoreAudioLoopbackDevice::SetStereoPlayout(bool enable) {
    rtc::CritScope lock(&_critSect);
    _playChannelsPrioList[0] = enable ? 2 : 1;
    _playChannelsPrioList[1] = enable ? 1 : 2;
    _playChannels = enable ? 2 : 1;
    return 0;
}

// Before InitPlayout this reports the wish, and afterwards the channel count that was accepted.
int32_t CoreAudioLoopbackDevice::StereoPlayout(bool& enabled) const {
    enabled = _playChannels == 2;
    return 0;
}

int32_t CoreAudioLoopbackDevice::StereoRecordingIsAvailable(bool& available) {
    available = true;
    return 0;
}

// Swaps the first two entries of the capture list and leaves the third, 4 channels, as the last
// resort: turning stereo off gives 1, 2, 4. It takes effect at the next InitRecording.
int32_t CoreAudioLoopbackDevice::SetStereoRecording(bool enable) {
    rtc::CritScope lock(&_critSect);
    _recChannelsPrioList[0] = enable ? 2 : 1;
    _recChannelsPrioList[1] = enable ? 1 : 2;
    _recChannels = enable ? 2 : 1;
    return 0;
}

// True for exactly two channels, so a stream opened with 4 reports false.
int32_t CoreAudioLoopbackDevice::StereoRecording(bool& enabled) const {
    enabled = _recChannels == 2;
    return 0;
}

int32_t CoreAudioLoopbackDevice::PlayoutDelay(uint16_t& delayMS) const {
    rtc::CritScope lock(&_critSect);
    // Narrowed to 16 bits, which holds delays up to 65535 ms.
    delayMS = static_cast<uint16_t>(_sndCardPlayDelay);
    return 0;
}

// Follows from whether the constructor could create the canceller object.
bool CoreAudioLoopbackDevice::BuiltInAECIsAvailable() const {
    return _dmo != nullptr;
}

// Has to be called before InitRecording. It succeeds when the canceller object exists, whichever
// value is passed.
int32_t CoreAudioLoopbackDevice::EnableBuiltInAEC(bool) {
    if (_recIsInitialized) {
        CA_LOG(LS_ERROR) << "Attempt to set Windows AEC with recording already initialized";
        return -1;
    }
    if (!_dmo) {
        CA_LOG(LS_ERROR) << "Built-in AEC DMO was not initialized properly at create time";
        return -1;
    }
    // Sound captured by loopback is never echo-cancelled: the canceller stays off.
    _builtInAecEnabled = false;
    return 0;
}

// Must be called with a valid buffer, and before InitRecording and InitPlayout: the zeros written
// here stand until those methods fill in the real formats. The buffer is not owned; the destructor
// just forgets the pointer.
void CoreAudioLoopbackDevice::AttachAudioBuffer(AudioDeviceBuffer* audioBuffer) {
    _ptrAudioBuffer = audioBuffer;
    _ptrAudioBuffer->SetRecordingSampleRate(0);
    _ptrAudioBuffer->SetPlayoutSampleRate(0);
    _ptrAudioBuffer->SetRecordingChannels(0);
    _ptrAudioBuffer->SetPlayoutChannels(0);
}

}  // namespace webrtc
