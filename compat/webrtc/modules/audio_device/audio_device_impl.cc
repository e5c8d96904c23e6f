/*
 * Implements the audio device module as a checked, logged front for one AudioDeviceGeneric. Create
 * builds the module, makes the Windows Core Audio device and attaches the module's own
 * AudioDeviceBuffer, or falls back to a synthetic module. Init must then succeed before device
 * calls go through: until then integer calls return -1 and boolean queries return false. Starting,
 * stopping and stereo changes update both the device and the buffer, in an order that keeps the
 * two in step, while simple queries share the Forward template. Samples do not pass through these
 * methods; they travel between the device and the transport through the buffer.
 */
#include "modules/audio_device/audio_device_impl.h"

#include "modules/audio_device/dummy/synthetic_audio_device_module.h"
#include "modules/audio_device/win/audio_device_core_win.h"
#include "rtc_base/checks.h"
#include "rtc_base/logging.h"
#include "rtc_base/refcountedobject.h"
#include "system_wrappers/include/metrics.h"

namespace webrtc {

// kDummyAudio gives the synthetic module straight away. For other layers the real module is tried
// first, and a failure yields null unless the caller asked for kPlatformDefaultAudio, so callers
// naming a specific layer must handle null.
rtc::scoped_refptr<AudioDeviceModule> AudioDeviceModule::Create(const AudioLayer audio_layer) {
    RTC_LOG(LS_INFO) << "webrtc::AudioDeviceModule::Create";
    if (audio_layer == kDummyAudio) {
        return new rtc::RefCountedObject<SyntheticAudioDeviceModule>();
    }
    rtc::scoped_refptr<AudioDeviceModuleImpl> module(new rtc::RefCountedObject<AudioDeviceModuleImpl>(audio_layer));
    // The order matters: || stops at the first failure, and AttachAudioBuffer dereferences the
    // device that CreatePlatformSpecificObjects has to create.
    if (module->CheckPlatform() == -1 || module->CreatePlatformSpecificObjects() == -1 ||
        module->AttachAudioBuffer() == -1) {
        if (audio_layer != kPlatformDefaultAudio) {
            return nullptr;
        }
        // Without a sound service the streams still need an audio clock: record silence.
        RTC_LOG(LS_WARNING) << "No Core Audio device: recording silence instead";
        // The half-built module is released when its scoped_refptr leaves scope, so the synthetic
        // one takes its place entirely.
        return new rtc::RefCountedObject<SyntheticAudioDeviceModule>();
    }
    return module;
}

// Name reads class_name_, which the initializer list has already set. For a className of
// "webrtc::X", rfind gives 7, the pointer moves on 8 characters to "X", and the log shows
// "webrtc::X::X".
AudioDeviceModuleImpl::AudioDeviceModuleImpl(const AudioLayer audioLayer, const char* className)
    : class_name_(className), audio_layer_(audioLayer), initialized_(false) {
    RTC_LOG(LS_INFO) << Name(className + class_name_.rfind(':') + 1);
}

// Takes the part after the last colon as the constructor does. For a name without a colon, npos +
// 1 wraps to 0 and the whole name is used.
AudioDeviceModuleImpl::~AudioDeviceModuleImpl() {
    RTC_LOG(LS_INFO) << Name(("~" + class_name_.substr(class_name_.rfind(':') + 1)).c_str());
}

// Builds the log prefix: class name "webrtc::X" and operation "Init" give "webrtc::X::Init".
std::string AudioDeviceModuleImpl::Name(const char* operation) const {
    return class_name_ + "::" + operation;
}

// Has no failing path, so in Create a failure can come only from the two steps after it.
int32_t AudioDeviceModuleImpl::CheckPlatform() {
    RTC_LOG(LS_INFO) << Name("CheckPlatform");
    RTC_LOG(LS_INFO) << "current platform is Win32";
    return 0;
}

bool AudioDeviceModuleImpl::CoreAudioIsSupported() {
    return AudioDeviceWindowsCore::CoreAudioIsSupported();
}

// Ownership goes to the caller; CreatePlatformSpecificObjects stores the result in audio_device_.
std::unique_ptr<AudioDeviceGeneric> AudioDeviceModuleImpl::CreateCoreAudioDevice() {
    return std::make_unique<AudioDeviceWindowsCore>();
}

int32_t AudioDeviceModuleImpl::CreatePlatformSpecificObjects() {
    RTC_LOG(LS_INFO) << Name("CreatePlatformSpecificObjects");
    RTC_LOG(LS_INFO) << Name("PlatformAudioLayer");
    // Any other layer skips this block and leaves audio_device_ empty, which ends in the same -1
    // as missing Core Audio support.
    if (audio_layer_ == kPlatformDefaultAudio || audio_layer_ == kWindowsCoreAudio) {
        RTC_LOG(LS_INFO) << "Attempting to use the Windows Core Audio APIs...";
        if (CoreAudioIsSupported()) {
            audio_device_ = CreateCoreAudioDevice();
            RTC_LOG(LS_INFO) << "Windows Core Audio APIs will be utilized";
        }
    }
    if (!audio_device_) {
        RTC_LOG(LS_ERROR) << "Failed to create the platform specific ADM implementation.";
        return -1;
    }
    return 0;
}

// Hands over the address of a member, so the buffer lives exactly as long as the module and the
// device must not use it beyond that. The device must already exist.
int32_t AudioDeviceModuleImpl::AttachAudioBuffer() {
    RTC_LOG(LS_INFO) << Name("AttachAudioBuffer");
    audio_device_->AttachAudioBuffer(&audio_device_buffer_);
    return 0;
}

// Shared body of the getters that report through a pointer. The query receives the device and a
// local value, and the local is copied to out on success alone, so the caller's variable is
// unchanged after a -1. The query can take a non-const device although this method is const,
// because constness does not pass through the smart pointer. out must point to valid storage.
template <typename T, typename Query>
int32_t AudioDeviceModuleImpl::Forward(const char* operation, T* out, Query query, bool log) const {
    if (log) {
        RTC_LOG(LS_INFO) << Name(operation);
    }
    if (!initialized_) {
        return -1;
    }
    // Value initialization gives false or 0, so the local is defined even before the device writes
    // to it.
    T value{};
    if (query(*audio_device_, value) == -1) {
        return -1;
    }
    *out = value;
    if (log) {
        RTC_LOG(LS_INFO) << "output: " << value;
    }
    return 0;
}

// Does not check initialized_, so the layer can be read as soon as the module has been created.
// The local is read only after the device reports success.
int32_t AudioDeviceModuleImpl::ActiveAudioLayer(AudioLayer* audioLayer) const {
    RTC_LOG(LS_INFO) << Name("ActiveAudioLayer");
    AudioLayer activeAudio;
    if (audio_device_->ActiveAudioLayer(activeAudio) == -1) {
        return -1;
    }
    *audioLayer = activeAudio;
    return 0;
}

// Goes straight to the buffer and needs no Init; the buffer refuses the change while it is marked
// as playing or recording.
int32_t AudioDeviceModuleImpl::RegisterAudioCallback(AudioTransport* audioCallback) {
    RTC_LOG(LS_INFO) << Name("RegisterAudioCallback");
    return audio_device_buffer_.RegisterAudioCallback(audioCallback);
}

// A repeated call returns 0 without touching the device. After a failure initialized_ stays false,
// so the call can be tried again.
int32_t AudioDeviceModuleImpl::Init() {
    RTC_LOG(LS_INFO) << Name("Init");
    if (initialized_) {
        return 0;
    }
    // Stops the process if no device was created, instead of dereferencing a null pointer on the
    // next line.
    RTC_CHECK(audio_device_);
    const AudioDeviceGeneric::InitStatus status = audio_device_->Init();
    // Recorded before the status is tested, so failures are counted too. NUM_STATUSES is the
    // exclusive upper bound: the valid samples are 0 to 3.
    RTC_HISTOGRAM_ENUMERATION("WebRTC.Audio.InitializationResult", static_cast<int>(status),
                              static_cast<int>(AudioDeviceGeneric::InitStatus::NUM_STATUSES));
    if (status != AudioDeviceGeneric::InitStatus::OK) {
        RTC_LOG(LS_ERROR) << "Audio device initialization failed.";
        return -1;
    }
    initialized_ = true;
    return 0;
}

// Calling this on an uninitialized module succeeds and does nothing.
int32_t AudioDeviceModuleImpl::Terminate() {
    RTC_LOG(LS_INFO) << Name("Terminate");
    if (!initialized_) {
        return 0;
    }
    // When the device fails to terminate, the module stays initialized, so further calls still
    // reach the device and Terminate can be repeated.
    if (audio_device_->Terminate() == -1) {
        return -1;
    }
    initialized_ = false;
    return 0;
}

bool AudioDeviceModuleImpl::Initialized() const {
    RTC_LOG(LS_INFO) << Name("Initialized") << ": " << initialized_;
    return initialized_;
}

// A caller must tell -1, returned before Init, from 0, which is an ordinary device count.
int16_t AudioDeviceModuleImpl::PlayoutDevices() {
    RTC_LOG(LS_INFO) << Name("PlayoutDevices");
    if (!initialized_) {
        return -1;
    }
    const int16_t count = audio_device_->PlayoutDevices();
    RTC_LOG(LS_INFO) << "output: " << count;
    return count;
}

int16_t AudioDeviceModuleImpl::RecordingDevices() {
    RTC_LOG(LS_INFO) << Name("RecordingDevices");
    if (!initialized_) {
        return -1;
    }
    const int16_t count = audio_device_->RecordingDevices();
    RTC_LOG(LS_INFO) << "output: " << count;
    return count;
}

// name is required and must have room for kAdmMaxDeviceNameSize characters; guid is optional and
// may be null.
int32_t AudioDeviceModuleImpl::PlayoutDeviceName(uint16_t index, char name[kAdmMaxDeviceNameSize],
                                                 char guid[kAdmMaxGuidSize]) {
    RTC_LOG(LS_INFO) << Name("PlayoutDeviceName") << "(" << index << ", ...)";
    if (!initialized_ || !name) {
        return -1;
    }
    if (audio_device_->PlayoutDeviceName(index, name, guid) == -1) {
        return -1;
    }
    // Logged after the device call has succeeded, because until then name need not hold a
    // terminated string.
    RTC_LOG(LS_INFO) << "output: name = " << name;
    if (guid) {
        RTC_LOG(LS_INFO) << "output: guid = " << guid;
    }
    return 0;
}

int32_t AudioDeviceModuleImpl::RecordingDeviceName(uint16_t index, char name[kAdmMaxDeviceNameSize],
                                                   char guid[kAdmMaxGuidSize]) {
    RTC_LOG(LS_INFO) << Name("RecordingDeviceName") << "(" << index << ", ...)";
    if (!initialized_ || !name) {
        return -1;
    }
    if (audio_device_->RecordingDeviceName(index, name, guid) == -1) {
        return -1;
    }
    RTC_LOG(LS_INFO) << "output: name = " << name;
    if (guid) {
        RTC_LOG(LS_INFO) << "output: guid = " << guid;
    }
    return 0;
}

int32_t AudioDeviceModuleImpl::SetPlayoutDevice(uint16_t index) {
    RTC_LOG(LS_INFO) << Name("SetPlayoutDevice") << "(" << index << ")";
    // The index is not range-checked here; the device's own result is returned as it is.
    return initialized_ ? audio_device_->SetPlayoutDevice(index) : -1;
}

int32_t AudioDeviceModuleImpl::SetPlayoutDevice(WindowsDeviceType device) {
    RTC_LOG(LS_INFO) << Name("SetPlayoutDevice");
    return initialized_ ? audio_device_->SetPlayoutDevice(device) : -1;
}

int32_t AudioDeviceModuleImpl::SetRecordingDevice(uint16_t index) {
    RTC_LOG(LS_INFO) << Name("SetRecordingDevice") << "(" << index << ")";
    return initialized_ ? audio_device_->SetRecordingDevice(index) : -1;
}

int32_t AudioDeviceModuleImpl::SetRecordingDevice(WindowsDeviceType device) {
    RTC_LOG(LS_INFO) << Name("SetRecordingDevice");
    return initialized_ ? audio_device_->SetRecordingDevice(device) : -1;
}

// The lambda selects the device method, and Forward adds the initialized check, the logging and
// the copy to available.
int32_t AudioDeviceModuleImpl::PlayoutIsAvailable(bool* available) {
    return Forward(
        "PlayoutIsAvailable", available, [](AudioDeviceGeneric& d, bool& v) { return d.PlayoutIsAvailable(v); }, true);
}

// Safe to repeat: once the playout side is initialized it returns 0 without calling the device
// again.
int32_t AudioDeviceModuleImpl::InitPlayout() {
    RTC_LOG(LS_INFO) << Name("InitPlayout");
    if (!initialized_) {
        return -1;
    }
    if (PlayoutIsInitialized()) {
        return 0;
    }
    const int32_t result = audio_device_->InitPlayout();
    RTC_LOG(LS_INFO) << "output: " << result;
    // The early returns above skip this line, so the success rate covers real device attempts
    // only.
    RTC_HISTOGRAM_BOOLEAN("WebRTC.Audio.InitPlayoutSuccess", result == 0);
    return result;
}

// The && keeps the device from being asked before Init, so an uninitialized module answers false.
bool AudioDeviceModuleImpl::PlayoutIsInitialized() const {
    RTC_LOG(LS_INFO) << Name("PlayoutIsInitialized");
    return initialized_ && audio_device_->PlayoutIsInitialized();
}

int32_t AudioDeviceModuleImpl::RecordingIsAvailable(bool* available) {
    return Forward(
        "RecordingIsAvailable", available, [](AudioDeviceGeneric& d, bool& v) { return d.RecordingIsAvailable(v); },
        true);
}

// Recording counterpart of InitPlayout, with its own state and its own metric; initializing one
// side does not initialize the other.
int32_t AudioDeviceModuleImpl::InitRecording() {
    RTC_LOG(LS_INFO) << Name("InitRecording");
    if (!initialized_) {
        return -1;
    }
    if (RecordingIsInitialized()) {
        return 0;
    }
    const int32_t result = audio_device_->InitRecording();
    RTC_LOG(LS_INFO) << "output: " << result;
    RTC_HISTOGRAM_BOOLEAN("WebRTC.Audio.InitRecordingSuccess", result == 0);
    return result;
}

bool AudioDeviceModuleImpl::RecordingIsInitialized() const {
    RTC_LOG(LS_INFO) << Name("RecordingIsInitialized");
    return initialized_ && audio_device_->RecordingIsInitialized();
}

// Returns 0 at once if the device is already playing. InitPlayout is not called from here, so
// preparing the device remains the caller's step.
int32_t AudioDeviceModuleImpl::StartPlayout() {
    RTC_LOG(LS_INFO) << Name("StartPlayout");
    if (!initialized_) {
        return -1;
    }
    if (Playing()) {
        return 0;
    }
    // Set before the device starts, because its first request may come at once and
    // RequestPlayoutData gives silence while the flag is clear.
    audio_device_buffer_.StartPlayout();
    const int32_t result = audio_device_->StartPlayout();
    RTC_LOG(LS_INFO) << "output: " << result;
    RTC_HISTOGRAM_BOOLEAN("WebRTC.Audio.StartPlayoutSuccess", result == 0);
    return result;
}

// There is no check for running playout, so the device is told to stop even when it is idle.
int32_t AudioDeviceModuleImpl::StopPlayout() {
    RTC_LOG(LS_INFO) << Name("StopPlayout");
    if (!initialized_) {
        return -1;
    }
    const int32_t result = audio_device_->StopPlayout();
    // Cleared after the device has been told to stop, so blocks requested during the stop still
    // come from the transport. It is cleared whatever the device returned.
    audio_device_buffer_.StopPlayout();
    RTC_LOG(LS_INFO) << "output: " << result;
    RTC_HISTOGRAM_BOOLEAN("WebRTC.Audio.StopPlayoutSuccess", result == 0);
    return result;
}

// Asks the device and not the buffer's flag, so the answer reflects the device's own view of
// playout.
bool AudioDeviceModuleImpl::Playing() const {
    RTC_LOG(LS_INFO) << Name("Playing");
    return initialized_ && audio_device_->Playing();
}

int32_t AudioDeviceModuleImpl::StartRecording() {
    RTC_LOG(LS_INFO) << Name("StartRecording");
    if (!initialized_) {
        return -1;
    }
    if (Recording()) {
        return 0;
    }
    // Marking the buffer first blocks a change of transport before the device can deliver its
    // first block.
    audio_device_buffer_.StartRecording();
    const int32_t result = audio_device_->StartRecording();
    RTC_LOG(LS_INFO) << "output: " << result;
    RTC_HISTOGRAM_BOOLEAN("WebRTC.Audio.StartRecordingSuccess", result == 0);
    return result;
}

int32_t AudioDeviceModuleImpl::StopRecording() {
    RTC_LOG(LS_INFO) << Name("StopRecording");
    if (!initialized_) {
        return -1;
    }
    const int32_t result = audio_device_->StopRecording();
    // Only from here on can the transport be replaced, provided playout is stopped as well.
    audio_device_buffer_.StopRecording();
    RTC_LOG(LS_INFO) << "output: " << result;
    RTC_HISTOGRAM_BOOLEAN("WebRTC.Audio.StopRecordingSuccess", result == 0);
    return result;
}

bool AudioDeviceModuleImpl::Recording() const {
    RTC_LOG(LS_INFO) << Name("Recording");
    return initialized_ && audio_device_->Recording();
}

int32_t AudioDeviceModuleImpl::InitSpeaker() {
    RTC_LOG(LS_INFO) << Name("InitSpeaker");
    return initialized_ ? audio_device_->InitSpeaker() : -1;
}

// Returns false both before Init and when the device reports an uninitialized speaker, so false
// alone does not tell the two apart.
bool AudioDeviceModuleImpl::SpeakerIsInitialized() const {
    RTC_LOG(LS_INFO) << Name("SpeakerIsInitialized");
    if (!initialized_) {
        return false;
    }
    const bool answer = audio_device_->SpeakerIsInitialized();
    RTC_LOG(LS_INFO) << "output: " << answer;
    return answer;
}

int32_t AudioDeviceModuleImpl::InitMicrophone() {
    RTC_LOG(LS_INFO) << Name("InitMicrophone");
    return initialized_ ? audio_device_->InitMicrophone() : -1;
}

bool AudioDeviceModuleImpl::MicrophoneIsInitialized() const {
    RTC_LOG(LS_INFO) << Name("MicrophoneIsInitialized");
    if (!initialized_) {
        return false;
    }
    const bool answer = audio_device_->MicrophoneIsInitialized();
    RTC_LOG(LS_INFO) << "output: " << answer;
    return answer;
}

int32_t AudioDeviceModuleImpl::SpeakerVolumeIsAvailable(bool* available) {
    return Forward(
        "SpeakerVolumeIsAvailable", available,
        [](AudioDeviceGeneric& d, bool& v) { return d.SpeakerVolumeIsAvailable(v); }, true);
}

// The volume is passed on unchecked; the device's limits can be read with MinSpeakerVolume and
// MaxSpeakerVolume.
int32_t AudioDeviceModuleImpl::SetSpeakerVolume(uint32_t volume) {
    RTC_LOG(LS_INFO) << Name("SetSpeakerVolume") << "(" << volume << ")";
    return initialized_ ? audio_device_->SetSpeakerVolume(volume) : -1;
}

int32_t AudioDeviceModuleImpl::SpeakerVolume(uint32_t* volume) const {
    return Forward(
        "SpeakerVolume", volume, [](AudioDeviceGeneric& d, uint32_t& v) { return d.SpeakerVolume(v); }, true);
}

// Passing false for log silences both the call and its value, unlike SpeakerVolume, which logs
// both.
int32_t AudioDeviceModuleImpl::MaxSpeakerVolume(uint32_t* maxVolume) const {
    return Forward(
        "MaxSpeakerVolume", maxVolume, [](AudioDeviceGeneric& d, uint32_t& v) { return d.MaxSpeakerVolume(v); }, false);
}

int32_t AudioDeviceModuleImpl::MinSpeakerVolume(uint32_t* minVolume) const {
    return Forward(
        "MinSpeakerVolume", minVolume, [](AudioDeviceGeneric& d, uint32_t& v) { return d.MinSpeakerVolume(v); }, false);
}

int32_t AudioDeviceModuleImpl::MicrophoneVolumeIsAvailable(bool* available) {
    return Forward(
        "MicrophoneVolumeIsAvailable", available,
        [](AudioDeviceGeneric& d, bool& v) { return d.MicrophoneVolumeIsAvailable(v); }, true);
}

// Like the speaker setter, this applies no limits of its own and returns the device's result
// directly.
int32_t AudioDeviceModuleImpl::SetMicrophoneVolume(uint32_t volume) {
    RTC_LOG(LS_INFO) << Name("SetMicrophoneVolume") << "(" << volume << ")";
    return initialized_ ? audio_device_->SetMicrophoneVolume(volume) : -1;
}

int32_t AudioDeviceModuleImpl::MicrophoneVolume(uint32_t* volume) const {
    return Forward(
        "MicrophoneVolume", volume, [](AudioDeviceGeneric& d, uint32_t& v) { return d.MicrophoneVolume(v); }, true);
}

// Also runs without logging; a -1 from the device or a missing Init is visible in the return value
// only.
int32_t AudioDeviceModuleImpl::MaxMicrophoneVolume(uint32_t* maxVolume) const {
    return Forward(
        "MaxMicrophoneVolume", maxVolume, [](AudioDeviceGeneric& d, uint32_t& v) { return d.MaxMicrophoneVolume(v); },
        false);
}

int32_t AudioDeviceModuleImpl::MinMicrophoneVolume(uint32_t* minVolume) const {
    return Forward(
        "MinMicrophoneVolume", minVolume, [](AudioDeviceGeneric& d, uint32_t& v) { return d.MinMicrophoneVolume(v); },
        false);
}

int32_t AudioDeviceModuleImpl::SpeakerMuteIsAvailable(bool* available) {
    return Forward(
        "SpeakerMuteIsAvailable", available, [](AudioDeviceGeneric& d, bool& v) { return d.SpeakerMuteIsAvailable(v); },
        true);
}

// Whether muting is supported is not checked here; SpeakerMuteIsAvailable answers that separately.
int32_t AudioDeviceModuleImpl::SetSpeakerMute(bool enable) {
    RTC_LOG(LS_INFO) << Name("SetSpeakerMute") << "(" << enable << ")";
    return initialized_ ? audio_device_->SetSpeakerMute(enable) : -1;
}

int32_t AudioDeviceModuleImpl::SpeakerMute(bool* enabled) const {
    return Forward(
        "SpeakerMute", enabled, [](AudioDeviceGeneric& d, bool& v) { return d.SpeakerMute(v); }, true);
}

int32_t AudioDeviceModuleImpl::MicrophoneMuteIsAvailable(bool* available) {
    return Forward(
        "MicrophoneMuteIsAvailable", available,
        [](AudioDeviceGeneric& d, bool& v) { return d.MicrophoneMuteIsAvailable(v); }, true);
}

int32_t AudioDeviceModuleImpl::SetMicrophoneMute(bool enable) {
    RTC_LOG(LS_INFO) << Name("SetMicrophoneMute") << "(" << enable << ")";
    return initialized_ ? audio_device_->SetMicrophoneMute(enable) : -1;
}

// enabled is written only when the device answers, so a caller should test the result before
// reading it.
int32_t AudioDeviceModuleImpl::MicrophoneMute(bool* enabled) const {
    return Forward(
        "MicrophoneMute", enabled, [](AudioDeviceGeneric& d, bool& v) { return d.MicrophoneMute(v); }, true);
}

int32_t AudioDeviceModuleImpl::StereoPlayoutIsAvailable(bool* available) const {
    return Forward(
        "StereoPlayoutIsAvailable", available,
        [](AudioDeviceGeneric& d, bool& v) { return d.StereoPlayoutIsAvailable(v); }, true);
}

// Must be called after Init and before InitPlayout. The device is changed first and the buffer
// follows only on success, so both keep the same channel count when the device refuses.
int32_t AudioDeviceModuleImpl::SetStereoPlayout(bool enable) {
    RTC_LOG(LS_INFO) << Name("SetStereoPlayout") << "(" << enable << ")";
    if (!initialized_) {
        return -1;
    }
    if (audio_device_->PlayoutIsInitialized()) {
        RTC_LOG(LS_ERROR) << "unable to set stereo mode while playing side is initialized";
        return -1;
    }
    // Any nonzero result is a refusal here, not just -1.
    if (audio_device_->SetStereoPlayout(enable)) {
        RTC_LOG(LS_WARNING) << "stereo playout is not supported";
        return -1;
    }
    // RequestPlayoutData sizes its blocks from this count: 480 frames become 960 samples in stereo
    // and 480 in mono.
    audio_device_buffer_.SetPlayoutChannels(enable ? 2 : 1);
    return 0;
}

int32_t AudioDeviceModuleImpl::StereoPlayout(bool* enabled) const {
    return Forward(
        "StereoPlayout", enabled, [](AudioDeviceGeneric& d, bool& v) { return d.StereoPlayout(v); }, true);
}

int32_t AudioDeviceModuleImpl::StereoRecordingIsAvailable(bool* available) const {
    return Forward(
        "StereoRecordingIsAvailable", available,
        [](AudioDeviceGeneric& d, bool& v) { return d.StereoRecordingIsAvailable(v); }, true);
}

// Follows the same order as SetStereoPlayout: the device first, then the buffer.
int32_t AudioDeviceModuleImpl::SetStereoRecording(bool enable) {
    RTC_LOG(LS_INFO) << Name("SetStereoRecording") << "(" << enable << ")";
    if (!initialized_) {
        return -1;
    }
    // The channel count is fixed once the recording side is initialized, so the mode has to be
    // chosen before InitRecording. This applies to switching stereo off as well.
    if (audio_device_->RecordingIsInitialized()) {
        RTC_LOG(LS_WARNING) << "recording in stereo is not supported";
        return -1;
    }
    if (audio_device_->SetStereoRecording(enable) == -1) {
        RTC_LOG(LS_WARNING) << "failed to change stereo recording";
        return -1;
    }
    // SetRecordedBuffer multiplies by this count to find how many samples to copy, so it must
    // match what the device delivers.
    audio_device_buffer_.SetRecordingChannels(enable ? 2 : 1);
    return 0;
}

int32_t AudioDeviceModuleImpl::StereoRecording(bool* enabled) const {
    return Forward(
        "StereoRecording", enabled, [](AudioDeviceGeneric& d, bool& v) { return d.StereoRecording(v); }, true);
}

// Written out instead of using Forward: successful calls are not logged, but a device failure is
// logged as an error. On -1 the caller's value is unchanged.
int32_t AudioDeviceModuleImpl::PlayoutDelay(uint16_t* delayMS) const {
    if (!initialized_) {
        return -1;
    }
    uint16_t delay = 0;
    if (audio_device_->PlayoutDelay(delay) == -1) {
        RTC_LOG(LS_ERROR) << "failed to retrieve the playout delay";
        return -1;
    }
    *delayMS = delay;
    return 0;
}

// Needs Init even for a fixed capability, so false before Init says nothing about the device. A
// device that does not override the query logs an error and answers false.
bool AudioDeviceModuleImpl::BuiltInAECIsAvailable() const {
    RTC_LOG(LS_INFO) << Name("BuiltInAECIsAvailable");
    if (!initialized_) {
        return false;
    }
    const bool available = audio_device_->BuiltInAECIsAvailable();
    RTC_LOG(LS_INFO) << "output: " << available;
    return available;
}

bool AudioDeviceModuleImpl::BuiltInAGCIsAvailable() const {
    RTC_LOG(LS_INFO) << Name("BuiltInAGCIsAvailable");
    if (!initialized_) {
        return false;
    }
    const bool available = audio_device_->BuiltInAGCIsAvailable();
    RTC_LOG(LS_INFO) << "output: " << available;
    return available;
}

bool AudioDeviceModuleImpl::BuiltInNSIsAvailable() const {
    RTC_LOG(LS_INFO) << Name("BuiltInNSIsAvailable");
    if (!initialized_) {
        return false;
    }
    const bool available = audio_device_->BuiltInNSIsAvailable();
    RTC_LOG(LS_INFO) << "output: " << available;
    return available;
}

// Availability is not tested first; a device without its own implementation returns -1 for both
// true and false.
int32_t AudioDeviceModuleImpl::EnableBuiltInAEC(bool enable) {
    RTC_LOG(LS_INFO) << Name("EnableBuiltInAEC") << "(" << enable << ")";
    if (!initialized_) {
        return -1;
    }
    const int32_t result = audio_device_->EnableBuiltInAEC(enable);
    RTC_LOG(LS_INFO) << "output: " << result;
    return result;
}

int32_t AudioDeviceModuleImpl::EnableBuiltInAGC(bool enable) {
    RTC_LOG(LS_INFO) << Name("EnableBuiltInAGC") << "(" << enable << ")";
    if (!initialized_) {
        return -1;
    }
    const int32_t result = audio_device_->EnableBuiltInAGC(enable);
    RTC_LOG(LS_INFO) << "output: " << result;
    return result;
}

// Returns the device's result unchanged, so callers see the same -1 for an uninitialized module
// and for unsupported noise suppression.
int32_t AudioDeviceModuleImpl::EnableBuiltInNS(bool enable) {
    RTC_LOG(LS_INFO) << Name("EnableBuiltInNS") << "(" << enable << ")";
    if (!initialized_) {
        return -1;
    }
    const int32_t result = audio_device_->EnableBuiltInNS(enable);
    RTC_LOG(LS_INFO) << "output: " << result;
    return result;
}

}  // namespace webrtc
