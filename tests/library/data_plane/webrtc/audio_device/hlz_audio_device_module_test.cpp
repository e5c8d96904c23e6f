// The audio device module: its forwarding table over a mock device, and the factory and WebRTC's
// default module over the scripted engine.
#include <gmock/gmock.h>

#include <functional>
#include <vector>

#include "library/data_plane/webrtc/audio_device/hlz_audio_device_module_factory.h"
#include "modules/audio_device/audio_device_impl.h"
#include "rtc_base/refcountedobject.h"
#include "system_wrappers/include/metrics.h"
#include "tests/library/data_plane/webrtc/audio_device/scripted_device_fixture.h"

namespace audio_test {
namespace {

using ::testing::_;
using ::testing::DoAll;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SetArgReferee;
using Status = webrtc::AudioDeviceGeneric::InitStatus;

// Stands in for the platform device so that the tests see which calls the module passes on. The
// gain control and noise suppression operations are not mocked; they keep the base class's
// answers, false and -1.
class MockDevice : public webrtc::AudioDeviceGeneric {
public:
    MOCK_METHOD(int32_t, ActiveAudioLayer, (webrtc::AudioDeviceModule::AudioLayer&), (const, override));
    MOCK_METHOD(InitStatus, Init, (), (override));
    MOCK_METHOD(int32_t, Terminate, (), (override));
    MOCK_METHOD(bool, Initialized, (), (const, override));
    MOCK_METHOD(int16_t, PlayoutDevices, (), (override));
    MOCK_METHOD(int16_t, RecordingDevices, (), (override));
    MOCK_METHOD(int32_t, PlayoutDeviceName, (uint16_t, char*, char*), (override));
    MOCK_METHOD(int32_t, RecordingDeviceName, (uint16_t, char*, char*), (override));
    // Device selection has two overloads, by index and by device type. Each is a mock method of
    // its own, so the argument's type in an expectation decides which one is meant.
    MOCK_METHOD(int32_t, SetPlayoutDevice, (uint16_t), (override));
    MOCK_METHOD(int32_t, SetPlayoutDevice, (webrtc::AudioDeviceModule::WindowsDeviceType), (override));
    MOCK_METHOD(int32_t, SetRecordingDevice, (uint16_t), (override));
    MOCK_METHOD(int32_t, SetRecordingDevice, (webrtc::AudioDeviceModule::WindowsDeviceType), (override));
    MOCK_METHOD(int32_t, PlayoutIsAvailable, (bool&), (override));
    MOCK_METHOD(int32_t, InitPlayout, (), (override));
    MOCK_METHOD(bool, PlayoutIsInitialized, (), (const, override));
    MOCK_METHOD(int32_t, RecordingIsAvailable, (bool&), (override));
    MOCK_METHOD(int32_t, InitRecording, (), (override));
    MOCK_METHOD(bool, RecordingIsInitialized, (), (const, override));
    MOCK_METHOD(int32_t, StartPlayout, (), (override));
    MOCK_METHOD(int32_t, StopPlayout, (), (override));
    MOCK_METHOD(bool, Playing, (), (const, override));
    MOCK_METHOD(int32_t, StartRecording, (), (override));
    MOCK_METHOD(int32_t, StopRecording, (), (override));
    MOCK_METHOD(bool, Recording, (), (const, override));
    MOCK_METHOD(int32_t, InitSpeaker, (), (override));
    MOCK_METHOD(bool, SpeakerIsInitialized, (), (const, override));
    MOCK_METHOD(int32_t, InitMicrophone, (), (override));
    MOCK_METHOD(bool, MicrophoneIsInitialized, (), (const, override));
    MOCK_METHOD(int32_t, SpeakerVolumeIsAvailable, (bool&), (override));
    MOCK_METHOD(int32_t, SetSpeakerVolume, (uint32_t), (override));
    MOCK_METHOD(int32_t, SpeakerVolume, (uint32_t&), (const, override));
    MOCK_METHOD(int32_t, MaxSpeakerVolume, (uint32_t&), (const, override));
    MOCK_METHOD(int32_t, MinSpeakerVolume, (uint32_t&), (const, override));
    MOCK_METHOD(int32_t, MicrophoneVolumeIsAvailable, (bool&), (override));
    MOCK_METHOD(int32_t, SetMicrophoneVolume, (uint32_t), (override));
    MOCK_METHOD(int32_t, MicrophoneVolume, (uint32_t&), (const, override));
    MOCK_METHOD(int32_t, MaxMicrophoneVolume, (uint32_t&), (const, override));
    MOCK_METHOD(int32_t, MinMicrophoneVolume, (uint32_t&), (const, override));
    MOCK_METHOD(int32_t, SpeakerMuteIsAvailable, (bool&), (override));
    MOCK_METHOD(int32_t, SetSpeakerMute, (bool), (override));
    MOCK_METHOD(int32_t, SpeakerMute, (bool&), (const, override));
    MOCK_METHOD(int32_t, MicrophoneMuteIsAvailable, (bool&), (override));
    MOCK_METHOD(int32_t, SetMicrophoneMute, (bool), (override));
    MOCK_METHOD(int32_t, MicrophoneMute, (bool&), (const, override));
    MOCK_METHOD(int32_t, StereoPlayoutIsAvailable, (bool&), (override));
    MOCK_METHOD(int32_t, SetStereoPlayout, (bool), (override));
    MOCK_METHOD(int32_t, StereoPlayout, (bool&), (const, override));
    MOCK_METHOD(int32_t, StereoRecordingIsAvailable, (bool&), (override));
    MOCK_METHOD(int32_t, SetStereoRecording, (bool), (override));
    MOCK_METHOD(int32_t, StereoRecording, (bool&), (const, override));
    MOCK_METHOD(int32_t, PlayoutDelay, (uint16_t&), (const, override));
    MOCK_METHOD(bool, BuiltInAECIsAvailable, (), (const, override));
    MOCK_METHOD(int32_t, EnableBuiltInAEC, (bool), (override));
    MOCK_METHOD(void, AttachAudioBuffer, (webrtc::AudioDeviceBuffer*), (override));
};

// A module whose device is a mock that the test keeps a pointer to.
class MockedModule : public webrtc::AudioDeviceModuleImpl {
public:
    MockedModule() : webrtc::AudioDeviceModuleImpl(kPlatformDefaultAudio, "HLZAudio::HLZAudioDeviceModuleWin32") {}
    // Not owned: the device belongs to the module, so the pointer is good for as long as the
    // module lives. It is null until CreateCoreAudioDevice has run.
    NiceMock<MockDevice>* mock = nullptr;

protected:
    // Skips the real support probe, so the module takes the Core Audio path whatever the machine
    // offers.
    bool CoreAudioIsSupported() override { return true; }
    std::unique_ptr<webrtc::AudioDeviceGeneric> CreateCoreAudioDevice() override {
        auto device = std::make_unique<NiceMock<MockDevice>>();
        // The pointer is taken before ownership moves to the caller with the return.
        mock = device.get();
        // Lets module->Init() succeed in tests that do not care about it. A test's own EXPECT_CALL
        // with an action takes precedence.
        ON_CALL(*mock, Init()).WillByDefault(Return(Status::OK));
        return device;
    }
};

// Builds the module by the same steps that its creation function would take, but stops short of
// Init, so each test can look at the behaviour on both sides of it.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The histograms are global to the process. Without the reset, samples from earlier tests
        // would be included in the exact counts checked here.
        webrtc::metrics::Reset();
        // RefCountedObject supplies the reference counting that the module's interface leaves
        // abstract, and the scoped_refptr deletes the module with the last reference.
        module = new rtc::RefCountedObject<MockedModule>();
        ASSERT_EQ(module->CheckPlatform(), 0);
        // This step creates the device, so the mock pointer can be read only after it.
        ASSERT_EQ(module->CreatePlatformSpecificObjects(), 0);
        ASSERT_EQ(module->AttachAudioBuffer(), 0);
        mock = module->mock;
    }

    rtc::scoped_refptr<MockedModule> module;
    NiceMock<MockDevice>* mock = nullptr;
};

// Before Init the module answers by itself: -1 for operations, false for states, and 0 for
// Terminate, since there is nothing to shut down. The Times(0) expectations turn a call that
// reaches the device into a failure.
TEST_F(ModuleTest, GuardedOperationsRefuseBeforeInitWithoutTouchingTheDevice) {
    EXPECT_CALL(*mock, SpeakerVolume(_)).Times(0);
    EXPECT_CALL(*mock, PlayoutDevices()).Times(0);
    EXPECT_CALL(*mock, InitPlayout()).Times(0);
    EXPECT_CALL(*mock, StartRecording()).Times(0);
    EXPECT_CALL(*mock, Playing()).Times(0);
    EXPECT_CALL(*mock, Terminate()).Times(0);
    uint32_t volume = 77;
    EXPECT_EQ(module->SpeakerVolume(&volume), -1);
    // The output still holds its marker, so a refused query does not write to the caller's
    // variable.
    EXPECT_EQ(volume, 77u);
    EXPECT_EQ(module->PlayoutDevices(), -1);
    EXPECT_EQ(module->InitPlayout(), -1);
    EXPECT_EQ(module->StartRecording(), -1);
    EXPECT_EQ(module->SetSpeakerMute(true), -1);
    EXPECT_EQ(module->EnableBuiltInAGC(true), -1);
    EXPECT_FALSE(module->Playing());
    EXPECT_FALSE(module->Recording());
    EXPECT_FALSE(module->BuiltInAECIsAvailable());
    EXPECT_EQ(module->Terminate(), 0);
    // These work before Init.
    EXPECT_FALSE(module->Initialized());
    EXPECT_EQ(module->RegisterAudioCallback(nullptr), 0);
    // The audio layer is known as soon as the device exists, so this query is passed on even
    // before Init.
    EXPECT_CALL(*mock, ActiveAudioLayer(_))
        .WillOnce(DoAll(SetArgReferee<0>(webrtc::AudioDeviceModule::kWindowsCoreAudio), Return(0)));
    webrtc::AudioDeviceModule::AudioLayer layer = webrtc::AudioDeviceModule::kDummyAudio;
    EXPECT_EQ(module->ActiveAudioLayer(&layer), 0);
    EXPECT_EQ(layer, webrtc::AudioDeviceModule::kWindowsCoreAudio);
}

// The device is initialised once: WillOnce permits a single call, so the second Init must return 0
// by itself. It adds no second sample to the histogram either.
TEST_F(ModuleTest, InitOnceAndRecordsTheResult) {
    EXPECT_CALL(*mock, Init()).WillOnce(Return(Status::OK));
    EXPECT_EQ(module->Init(), 0);
    EXPECT_EQ(module->Init(), 0);
    EXPECT_TRUE(module->Initialized());
    EXPECT_EQ(webrtc::metrics::NumEvents("WebRTC.Audio.InitializationResult", 0), 1);
    // A Terminate that fails in the device leaves the module initialised, so the caller can try
    // again. The second attempt succeeds and clears the state.
    EXPECT_CALL(*mock, Terminate()).WillOnce(Return(-1)).WillOnce(Return(0));
    EXPECT_EQ(module->Terminate(), -1);
    EXPECT_TRUE(module->Initialized());
    EXPECT_EQ(module->Terminate(), 0);
    EXPECT_FALSE(module->Initialized());
}

TEST_F(ModuleTest, AFailedDeviceInitLeavesTheModuleUninitialised) {
    EXPECT_CALL(*mock, Init()).WillOnce(Return(Status::RECORDING_ERROR));
    EXPECT_EQ(module->Init(), -1);
    EXPECT_FALSE(module->Initialized());
    // The histogram records the device's status and not the module's -1; RECORDING_ERROR is
    // counted under the value 2.
    EXPECT_EQ(webrtc::metrics::NumEvents("WebRTC.Audio.InitializationResult", 2), 1);
}

TEST_F(ModuleTest, QueriesCopyOutOnlyOnSuccess) {
    ASSERT_EQ(module->Init(), 0);
    // The device writes a value in both answers, but the second one comes with -1. The caller's
    // 200 must survive, which means that the module looks at the result before it copies the 5
    // out.
    EXPECT_CALL(*mock, MicrophoneVolume(_))
        .WillOnce(DoAll(SetArgReferee<0>(200u), Return(0)))
        .WillOnce(DoAll(SetArgReferee<0>(5u), Return(-1)));
    uint32_t volume = 1;
    EXPECT_EQ(module->MicrophoneVolume(&volume), 0);
    EXPECT_EQ(volume, 200u);
    EXPECT_EQ(module->MicrophoneVolume(&volume), -1);
    EXPECT_EQ(volume, 200u);

    EXPECT_CALL(*mock, PlayoutDelay(_)).WillOnce(DoAll(SetArgReferee<0>(uint16_t{42}), Return(0)));
    uint16_t delay = 0;
    EXPECT_EQ(module->PlayoutDelay(&delay), 0);
    EXPECT_EQ(delay, 42);

    EXPECT_CALL(*mock, PlayoutDevices()).WillOnce(Return(3));
    EXPECT_EQ(module->PlayoutDevices(), 3);
    EXPECT_CALL(*mock, SetRecordingDevice(uint16_t{2})).WillOnce(Return(-1));
    EXPECT_EQ(module->SetRecordingDevice(uint16_t{2}), -1);
    EXPECT_CALL(*mock, BuiltInAECIsAvailable()).WillOnce(Return(true));
    EXPECT_TRUE(module->BuiltInAECIsAvailable());
    // These two reach the base class through the mock, which does not override them, so they
    // report "unsupported" even after Init.
    EXPECT_FALSE(module->BuiltInNSIsAvailable());
    EXPECT_EQ(module->EnableBuiltInAGC(true), -1);
}

// The module checks the name pointer itself and refuses a null one before the device is asked,
// even though the guid buffer is valid.
TEST_F(ModuleTest, DeviceNamesNeedANameBuffer) {
    ASSERT_EQ(module->Init(), 0);
    EXPECT_CALL(*mock, PlayoutDeviceName(_, _, _)).Times(0);
    char guid[webrtc::kAdmMaxGuidSize];
    EXPECT_EQ(module->PlayoutDeviceName(0, nullptr, guid), -1);
    ::testing::Mock::VerifyAndClearExpectations(mock);
    // 65535 stands for the default communications device and must arrive unchanged, without a
    // range check in the module.
    EXPECT_CALL(*mock, RecordingDeviceName(uint16_t{65535}, _, _)).WillOnce(Return(0));
    char name[webrtc::kAdmMaxDeviceNameSize] = "x";
    EXPECT_EQ(module->RecordingDeviceName(65535, name, guid), 0);
}

// The module runs the device and its audio buffer together. A repeated start or initialisation
// counts as success without a second device call, and a failed stop still stops the buffer.
TEST_F(ModuleTest, StartsAndStopsKeepTheBufferInStep) {
    ASSERT_EQ(module->Init(), 0);
    // The module asks the device whether it is recording before it starts. The first answer,
    // false, lets the start through; the later ones, true, make the second StartRecording return
    // early.
    EXPECT_CALL(*mock, Recording()).WillOnce(Return(false)).WillRepeatedly(Return(true));
    EXPECT_CALL(*mock, StartRecording()).WillOnce(Return(0));
    EXPECT_EQ(module->StartRecording(), 0);
    EXPECT_TRUE(module->buffer()->Recording());
    EXPECT_EQ(module->StartRecording(), 0);  // already recording: no second start
    EXPECT_CALL(*mock, StopRecording()).WillOnce(Return(-1));
    EXPECT_EQ(module->StopRecording(), -1);
    EXPECT_FALSE(module->buffer()->Recording());  // stopped all the same
    // The sample value is the outcome: 1 for the start that worked, 0 for the stop that failed.
    // The early return of the second start records nothing, so the count stays at 1.
    EXPECT_EQ(webrtc::metrics::NumEvents("WebRTC.Audio.StartRecordingSuccess", 1), 1);
    EXPECT_EQ(webrtc::metrics::NumEvents("WebRTC.Audio.StopRecordingSuccess", 0), 1);

    // The same pattern for playout: the first InitPlayout finds it uninitialised and calls the
    // device, the second finds it ready and returns 0.
    EXPECT_CALL(*mock, PlayoutIsInitialized()).WillOnce(Return(false)).WillOnce(Return(true));
    EXPECT_CALL(*mock, InitPlayout()).WillOnce(Return(0));
    EXPECT_EQ(module->InitPlayout(), 0);
    EXPECT_EQ(module->InitPlayout(), 0);
    // Counts samples of either outcome, so a sample recorded by the second call would show as 2.
    EXPECT_EQ(webrtc::metrics::NumSamples("WebRTC.Audio.InitPlayoutSuccess"), 1);
}

// The buffer's channel count follows a stereo setting only when the device has accepted it: 1 for
// mono and 2 for stereo. A refused setting leaves the count alone.
TEST_F(ModuleTest, StereoSettingsSetTheBufferChannels) {
    ASSERT_EQ(module->Init(), 0);
    // The first answer makes the module refuse without asking the device, so the single
    // SetStereoPlayout call expected below belongs to the second attempt.
    EXPECT_CALL(*mock, PlayoutIsInitialized()).WillOnce(Return(true)).WillRepeatedly(Return(false));
    EXPECT_CALL(*mock, SetStereoPlayout(_)).WillOnce(Return(0));
    EXPECT_EQ(module->SetStereoPlayout(true), -1);  // playout initialised: refused
    // Zero means that no channel count has been set yet.
    EXPECT_EQ(module->buffer()->PlayoutChannels(), 0u);
    EXPECT_EQ(module->SetStereoPlayout(false), 0);
    EXPECT_EQ(module->buffer()->PlayoutChannels(), 1u);

    EXPECT_CALL(*mock, RecordingIsInitialized()).WillRepeatedly(Return(false));
    // The first request fails in the device and is reported as -1; the same request then succeeds
    // and sets two channels.
    EXPECT_CALL(*mock, SetStereoRecording(true)).WillOnce(Return(-1)).WillOnce(Return(0));
    EXPECT_EQ(module->SetStereoRecording(true), -1);
    EXPECT_EQ(module->SetStereoRecording(true), 0);
    EXPECT_EQ(module->buffer()->RecordingChannels(), 2u);
}

// The forwarding table, group by group: before Init the guarded answer without the device; after
// it the like-named operation of the device, with its arguments and its answer.
template <typename T>
struct QueryCase {
    // Labels the assertion messages, since all the cases of one type share a single loop.
    const char* name;
    // Makes the device answer `value` and 0, then -1.
    std::function<void(NiceMock<MockDevice>&, T value)> answer;
    // Calls the module's operation with the address of the output, where the device's own version
    // takes a reference.
    std::function<int32_t(webrtc::AudioDeviceModule&, T*)> ask;
};

// Needs a module that is not yet initialised, as the first loop checks the refusals and Init
// follows in between. `untouched` and `value` must differ, or an unwritten output would look like
// a copied one.
template <typename T>
void checkQueries(webrtc::AudioDeviceModule& module, NiceMock<MockDevice>& mock, const std::vector<QueryCase<T>>& cases,
                  T untouched, T value) {
    for (const auto& c : cases) {
        T out = untouched;
        EXPECT_EQ(c.ask(module, &out), -1) << c.name;
        EXPECT_EQ(out, untouched) << c.name;
    }
    ASSERT_EQ(module.Init(), 0);
    for (const auto& c : cases) {
        // The expectation is set just before its two calls: the first gets the value with 0, the
        // second gets -1. A third call to the device would fail the test.
        c.answer(mock, value);
        T out = untouched;
        EXPECT_EQ(c.ask(module, &out), 0) << c.name;
        EXPECT_EQ(out, value) << c.name;
        // Puts the marker back, so the failing call is judged by itself and not by the value left
        // from the successful one.
        out = untouched;
        EXPECT_EQ(c.ask(module, &out), -1) << c.name;
        EXPECT_EQ(out, untouched) << c.name;
    }
}

// One out-parameter query of the module and the device operation of the same name.
#define QUERY(T, op)                                                                              \
    QueryCase<T> {                                                                                \
#op,                                                                                            \
            [](NiceMock<MockDevice>& m, T v) {                                                          \
                EXPECT_CALL(m, op(_)).WillOnce(DoAll(SetArgReferee<0>(v), Return(0))).WillOnce(Return(-1)); \
            },                                                                                          \
            [](webrtc::AudioDeviceModule& module, T* out) { return module.op(out); } \
    }

// The marker is 7 and the device's answer 123, so neither can be taken for the other or for a
// variable left at zero.
TEST_F(ModuleTest, VolumeQueriesForwardAndCopyOutOnlyOnSuccess) {
    checkQueries<uint32_t>(
        *module, *mock,
        {QUERY(uint32_t, SpeakerVolume), QUERY(uint32_t, MaxSpeakerVolume), QUERY(uint32_t, MinSpeakerVolume),
         QUERY(uint32_t, MicrophoneVolume), QUERY(uint32_t, MaxMicrophoneVolume), QUERY(uint32_t, MinMicrophoneVolume)},
        7u, 123u);
}

// The device answers true for each flag against a marker of false, so a successful query has to
// change the output.
TEST_F(ModuleTest, FlagQueriesForwardAndCopyOutOnlyOnSuccess) {
    checkQueries<bool>(
        *module, *mock,
        {QUERY(bool, PlayoutIsAvailable), QUERY(bool, RecordingIsAvailable), QUERY(bool, SpeakerVolumeIsAvailable),
         QUERY(bool, MicrophoneVolumeIsAvailable), QUERY(bool, SpeakerMuteIsAvailable), QUERY(bool, SpeakerMute),
         QUERY(bool, MicrophoneMuteIsAvailable), QUERY(bool, MicrophoneMute), QUERY(bool, StereoPlayoutIsAvailable),
         QUERY(bool, StereoPlayout), QUERY(bool, StereoRecordingIsAvailable), QUERY(bool, StereoRecording)},
        false, true);
}

#undef QUERY

// Each case pairs a device expectation with the module call that should meet it. The arguments are
// part of the expectation, so 200 for the speaker and 201 for the microphone would expose a volume
// sent to the wrong one.
TEST_F(ModuleTest, ActionsAndSettersForwardTheirArgumentsAndResults) {
    using Module = webrtc::AudioDeviceModule;
    const struct {
        const char* name;
        // Expects one device call with the case's exact arguments and makes it return the given
        // result.
        std::function<void(NiceMock<MockDevice>&, int32_t)> expect;
        std::function<int32_t(Module&)> call;
    } cases[] = {
        {"InitSpeaker", [](auto& m, int32_t r) { EXPECT_CALL(m, InitSpeaker()).WillOnce(Return(r)); },
         [](Module& mod) { return mod.InitSpeaker(); }},
        {"InitMicrophone", [](auto& m, int32_t r) { EXPECT_CALL(m, InitMicrophone()).WillOnce(Return(r)); },
         [](Module& mod) { return mod.InitMicrophone(); }},
        {"SetSpeakerVolume", [](auto& m, int32_t r) { EXPECT_CALL(m, SetSpeakerVolume(200u)).WillOnce(Return(r)); },
         [](Module& mod) { return mod.SetSpeakerVolume(200); }},
        {"SetMicrophoneVolume",
         [](auto& m, int32_t r) { EXPECT_CALL(m, SetMicrophoneVolume(201u)).WillOnce(Return(r)); },
         [](Module& mod) { return mod.SetMicrophoneVolume(201); }},
        {"SetSpeakerMute", [](auto& m, int32_t r) { EXPECT_CALL(m, SetSpeakerMute(true)).WillOnce(Return(r)); },
         [](Module& mod) { return mod.SetSpeakerMute(true); }},
        {"SetMicrophoneMute", [](auto& m, int32_t r) { EXPECT_CALL(m, SetMicrophoneMute(true)).WillOnce(Return(r)); },
         [](Module& mod) { return mod.SetMicrophoneMute(true); }},
        {"SetPlayoutDevice(index)",
         [](auto& m, int32_t r) { EXPECT_CALL(m, SetPlayoutDevice(uint16_t{3})).WillOnce(Return(r)); },
         [](Module& mod) { return mod.SetPlayoutDevice(uint16_t{3}); }},
        {"SetPlayoutDevice(type)",
         [](auto& m, int32_t r) {
             // TypedEq ties the matcher to the device type overload. A bare enum value also
             // converts to an integer, which would leave the choice between this and the index
             // overload unclear.
             EXPECT_CALL(m, SetPlayoutDevice(::testing::TypedEq<Module::WindowsDeviceType>(Module::kDefaultDevice)))
                 .WillOnce(Return(r));
         },
         [](Module& mod) { return mod.SetPlayoutDevice(Module::kDefaultDevice); }},
        {"SetRecordingDevice(index)",
         [](auto& m, int32_t r) { EXPECT_CALL(m, SetRecordingDevice(uint16_t{4})).WillOnce(Return(r)); },
         [](Module& mod) { return mod.SetRecordingDevice(uint16_t{4}); }},
        {"SetRecordingDevice(type)",
         [](auto& m, int32_t r) {
             // Uses the other device type than the playout case, so a constant passed on by
             // mistake would be noticed.
             EXPECT_CALL(m, SetRecordingDevice(
                                ::testing::TypedEq<Module::WindowsDeviceType>(Module::kDefaultCommunicationDevice)))
                 .WillOnce(Return(r));
         },
         [](Module& mod) { return mod.SetRecordingDevice(Module::kDefaultCommunicationDevice); }},
        {"EnableBuiltInAEC", [](auto& m, int32_t r) { EXPECT_CALL(m, EnableBuiltInAEC(false)).WillOnce(Return(r)); },
         [](Module& mod) { return mod.EnableBuiltInAEC(false); }},
    };
    // No expectations are set yet, so the -1 has to come from the module's own check.
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(*module), -1) << c.name;  // NiceMock would answer 0
    }
    ASSERT_EQ(module->Init(), 0);
    for (const auto& c : cases) {
        // Success and failure are both tried, since a module that returned a fixed 0 would pass
        // with the first alone. Clearing the expectations after each round verifies the call at
        // once and lets the next round expect the same call again.
        for (int32_t result : {0, -1}) {
            c.expect(*mock, result);
            EXPECT_EQ(c.call(*module), result) << c.name;
            ::testing::Mock::VerifyAndClearExpectations(mock);
        }
    }
}

// These queries return their answer directly and have no way to report an error, so before Init a
// plain false takes the place of -1.
TEST_F(ModuleTest, BooleanQueriesAreFalseUntilInitThenTheDevicesAnswer) {
    using Module = webrtc::AudioDeviceModule;
    const struct {
        const char* name;
        // Sets a default answer with ON_CALL and expects nothing, so it stays in force for the
        // calls before and after Init.
        std::function<void(NiceMock<MockDevice>&)> answerTrue;
        std::function<bool(Module&)> ask;
    } cases[] = {
        {"Playing", [](auto& m) { ON_CALL(m, Playing()).WillByDefault(Return(true)); },
         [](Module& mod) { return mod.Playing(); }},
        {"Recording", [](auto& m) { ON_CALL(m, Recording()).WillByDefault(Return(true)); },
         [](Module& mod) { return mod.Recording(); }},
        {"PlayoutIsInitialized", [](auto& m) { ON_CALL(m, PlayoutIsInitialized()).WillByDefault(Return(true)); },
         [](Module& mod) { return mod.PlayoutIsInitialized(); }},
        {"RecordingIsInitialized", [](auto& m) { ON_CALL(m, RecordingIsInitialized()).WillByDefault(Return(true)); },
         [](Module& mod) { return mod.RecordingIsInitialized(); }},
        {"SpeakerIsInitialized", [](auto& m) { ON_CALL(m, SpeakerIsInitialized()).WillByDefault(Return(true)); },
         [](Module& mod) { return mod.SpeakerIsInitialized(); }},
        {"MicrophoneIsInitialized", [](auto& m) { ON_CALL(m, MicrophoneIsInitialized()).WillByDefault(Return(true)); },
         [](Module& mod) { return mod.MicrophoneIsInitialized(); }},
        {"BuiltInAECIsAvailable", [](auto& m) { ON_CALL(m, BuiltInAECIsAvailable()).WillByDefault(Return(true)); },
         [](Module& mod) { return mod.BuiltInAECIsAvailable(); }},
    };
    for (const auto& c : cases) {
        // The device would already say true, so the false that follows can only be the module's.
        c.answerTrue(*mock);
        EXPECT_FALSE(c.ask(*module)) << c.name;
    }
    ASSERT_EQ(module->Init(), 0);
    for (const auto& c : cases) {
        EXPECT_TRUE(c.ask(*module)) << c.name;
    }
}

// Uses the scripted engine in place of the mock, so the real device code runs underneath the
// module.
class FactoryTest : public ScriptedDeviceTest {};

// Takes the factory's module through a whole recording: callback, Init, device selection,
// InitRecording and StartRecording, in that order, until a block reaches the transport.
TEST_F(FactoryTest, BuildsTheProgramsModuleWhenLoopbackWorks) {
    rtc::scoped_refptr<HLZAudio::hlz_audio_device_module_factory> factory(
        new rtc::RefCountedObject<HLZAudio::hlz_audio_device_module_factory>());
    rtc::scoped_refptr<webrtc::AudioDeviceModule> module = factory->Create();
    ASSERT_TRUE(module);
    EXPECT_EQ(module->RegisterAudioCallback(&transport), 0);
    ASSERT_EQ(module->Init(), 0);
    ASSERT_EQ(module->SetRecordingDevice(webrtc::AudioDeviceModule::kDefaultCommunicationDevice), 0);
    ASSERT_EQ(module->InitRecording(), 0);
    ASSERT_EQ(module->StartRecording(), 0);
    // 480 stereo frames are 10 ms at 48000 Hz, the size of one block, so a single delivery is
    // enough for the transport to receive exactly one.
    engine->deliver(kSpeakers, ramp(480, 2, 0), 480);
    EXPECT_EQ(transport.waitForBlocks(1), 1u);
    EXPECT_EQ(module->StopRecording(), 0);
    EXPECT_EQ(module->Terminate(), 0);

    // Without the audio service loopback is not possible, and the factory returns null instead of
    // a module that could not record.
    engine->setServiceRunning(false);
    EXPECT_FALSE(factory->Create());
}

// The module made by WebRTC's own Create uses the same kind of loopback capture. Without the
// service, the platform default falls back to the dummy layer, but an explicit request for Core
// Audio gets null.
TEST_F(FactoryTest, WebRtcsDefaultModuleCapturesByLoopbackToo) {
    rtc::scoped_refptr<webrtc::AudioDeviceModule> module =
        webrtc::AudioDeviceModule::Create(webrtc::AudioDeviceModule::kPlatformDefaultAudio);
    ASSERT_TRUE(module);
    // Starts at a layer other than the one expected, so the comparison below proves that the query
    // wrote it.
    webrtc::AudioDeviceModule::AudioLayer layer = webrtc::AudioDeviceModule::kDummyAudio;
    ASSERT_EQ(module->Init(), 0);
    EXPECT_EQ(module->ActiveAudioLayer(&layer), 0);
    EXPECT_EQ(layer, webrtc::AudioDeviceModule::kWindowsCoreAudio);
    EXPECT_EQ(module->RegisterAudioCallback(&transport), 0);
    ASSERT_EQ(module->SetRecordingDevice(uint16_t{0}), 0);  // the microphone's index...
    ASSERT_EQ(module->InitRecording(), 0);
    EXPECT_EQ(engine->streams().back().endpointId, kSpeakers);  // ...still records the playback
    ASSERT_EQ(module->StartRecording(), 0);
    engine->deliver(kSpeakers, ramp(480, 2, 0), 480);
    EXPECT_EQ(transport.waitForBlocks(1), 1u);
    EXPECT_EQ(module->StopRecording(), 0);

    engine->setServiceRunning(false);
    module = webrtc::AudioDeviceModule::Create(webrtc::AudioDeviceModule::kPlatformDefaultAudio);
    ASSERT_TRUE(module);  // silence, so that streams keep an audio clock
    // The new module has not been initialised, and the layer can be read all the same.
    EXPECT_EQ(module->ActiveAudioLayer(&layer), 0);
    EXPECT_EQ(layer, webrtc::AudioDeviceModule::kDummyAudio);
    EXPECT_FALSE(webrtc::AudioDeviceModule::Create(webrtc::AudioDeviceModule::kWindowsCoreAudio));
}

}  // namespace
}  // namespace audio_test
