// The Core Audio layer over the scripted engine: what the interfaces answer on their own.
#include <gtest/gtest.h>

#include "coreaudio/audioclient.h"
#include "coreaudio/mmdeviceapi.h"
#include "coreaudio/scripted_engine.h"

namespace {

namespace scripted = compat::coreaudio::scripted;

// Runs the audio client interfaces against endpoints described in code, so that the results do not
// depend on real sound hardware. SetUp starts COM, registers a render and a capture endpoint,
// makes each the default for its direction and creates the enumerator. The tests get their clients
// from activate and release them themselves. Some change the engine halfway, by a new endpoint
// description, another default or a stopped service, and then check that the interfaces answer
// accordingly.
class CoreAudioLayer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        scripted::EndpointSpec render;
        render.id = L"render";
        render.name = L"Speakers";
        render.bufferFrames = 960;
        engine->addEndpoint(render);
        // Starting from a copy keeps the buffer size and the name the same; only id and direction
        // differ between the two endpoints.
        scripted::EndpointSpec capture = render;
        capture.id = L"capture";
        capture.flow = eCapture;
        engine->addEndpoint(capture);
        engine->setDefault(eRender, L"render");
        engine->setDefault(eCapture, L"capture");
        ASSERT_EQ(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator,
                                   reinterpret_cast<void**>(&enumerator)),
                  S_OK);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the enumerator may
        // still be null here. It has to be released before COM is shut down.
        if (enumerator) {
            enumerator->Release();
        }
        CoUninitialize();
    }

    // Uses EXPECT because the ASSERT macros return without a value and so do not compile in a
    // function that returns one. The device is released before the client is handed out, so the
    // client has to work without it; the caller owns the returned reference.
    IAudioClient* activate(EDataFlow flow) {
        IMMDevice* device = nullptr;
        EXPECT_EQ(enumerator->GetDefaultAudioEndpoint(flow, eConsole, &device), S_OK);
        IAudioClient* client = nullptr;
        EXPECT_EQ(device->Activate(IID_IAudioClient, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client)), S_OK);
        device->Release();
        return client;
    }

    static WAVEFORMATEX pcm(WORD channels, DWORD rate) {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = channels;
        format.nSamplesPerSec = rate;
        format.wBitsPerSample = 16;
        // Two bytes for each 16-bit sample: pcm(2, 48000) gives 4 bytes a frame and 192000 bytes a
        // second.
        format.nBlockAlign = static_cast<WORD>(channels * 2);
        format.nAvgBytesPerSec = rate * format.nBlockAlign;
        return format;
    }

    // Being a member, the engine exists before SetUp and is destroyed after TearDown, so the
    // enumerator is released while the engine is still there.
    scripted::Scope engine;
    IMMDeviceEnumerator* enumerator = nullptr;
};

TEST_F(CoreAudioLayer, LoopbackOnlyOnRenderEndpoints) {
    const WAVEFORMATEX format = pcm(2, 48000);
    const struct {
        EDataFlow flow;
        DWORD flags;
        HRESULT result;
    } cases[] = {
        {eRender, AUDCLNT_STREAMFLAGS_LOOPBACK, S_OK},
        {eRender, AUDCLNT_STREAMFLAGS_LOOPBACK | AUDCLNT_STREAMFLAGS_EVENTCALLBACK, S_OK},
        {eCapture, AUDCLNT_STREAMFLAGS_LOOPBACK, AUDCLNT_E_WRONG_ENDPOINT_TYPE},
        {eCapture, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, S_OK},
    };
    for (const auto& c : cases) {
        // A fresh client for each case, since an audio client can be initialised only once.
        IAudioClient* client = activate(c.flow);
        EXPECT_EQ(client->Initialize(AUDCLNT_SHAREMODE_SHARED, c.flags, 0, 0, &format, nullptr), c.result)
            << c.flow << " " << c.flags;
        client->Release();
    }
}

TEST_F(CoreAudioLayer, FormatsAnsweredExactlyOrWithAClosestMatch) {
    IAudioClient* client = activate(eRender);
    WAVEFORMATEX* closest = nullptr;
    WAVEFORMATEX format = pcm(2, 48000);
    EXPECT_EQ(client->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, &format, &closest), S_OK);
    format = pcm(1, 44100);
    // This endpoint has no closest match configured, so the answer is a plain refusal and the out
    // pointer stays null.
    EXPECT_EQ(client->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, &format, &closest), AUDCLNT_E_UNSUPPORTED_FORMAT);
    EXPECT_EQ(closest, nullptr);
    client->Release();

    scripted::EndpointSpec spec;
    spec.id = L"render";
    spec.closestMatch = scripted::Format{2, 44100};
    // Registered under the id that is already the render default, so the next activate meets the
    // new description without another setDefault. The format asked for is still mono at 44100,
    // which now has a stereo neighbour at the same rate.
    engine->addEndpoint(spec);
    client = activate(eRender);
    EXPECT_EQ(client->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, &format, &closest), S_FALSE);
    // Fatal, because the lines below read through the pointer. The structure is allocated for the
    // caller, who frees it with CoTaskMemFree.
    ASSERT_NE(closest, nullptr);
    EXPECT_EQ(closest->nSamplesPerSec, 44100u);
    EXPECT_EQ(closest->wBitsPerSample, 16);
    CoTaskMemFree(closest);
    client->Release();
}

TEST_F(CoreAudioLayer, AFullCaptureBufferLosesItsOldestPackets) {
    IAudioClient* client = activate(eRender);
    const WAVEFORMATEX format = pcm(2, 48000);
    ASSERT_EQ(client->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_LOOPBACK, 0, 0, &format, nullptr), S_OK);
    IAudioCaptureClient* capture = nullptr;
    ASSERT_EQ(client->GetService(IID_IAudioCaptureClient, reinterpret_cast<void**>(&capture)), S_OK);
    ASSERT_EQ(client->Start(), S_OK);
    for (int i = 0; i < 3; ++i) {
        // A stereo 16-bit frame has 4 bytes, so each packet is 1920 bytes filled with its own
        // number. The buffer holds 960 frames, which is two packets of 480; the third delivery
        // therefore pushes out packet 0 and leaves 1 and 2.
        engine->deliver(L"render", std::vector<BYTE>(480 * 4, static_cast<BYTE>(i)), 480);
    }
    BYTE* data = nullptr;
    UINT32 frames = 0;
    DWORD flags = 0;
    ASSERT_EQ(capture->GetBuffer(&data, &frames, &flags, nullptr, nullptr), S_OK);
    EXPECT_EQ(frames, 480u);
    EXPECT_EQ(data[0], 1);  // the first packet went
    EXPECT_EQ(capture->ReleaseBuffer(frames), S_OK);
    ASSERT_EQ(capture->GetBuffer(&data, &frames, &flags, nullptr, nullptr), S_OK);
    // This is packet 2, the one whose delivery caused the loss, and the gap is expected to be
    // marked on it.
    EXPECT_EQ(flags & AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY, AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY);
    EXPECT_EQ(capture->ReleaseBuffer(frames), S_OK);
    EXPECT_EQ(capture->GetBuffer(&data, &frames, &flags, nullptr, nullptr), AUDCLNT_S_BUFFER_EMPTY);
    // The empty answer above handed out no packet, so there is nothing to release and the call is
    // out of order.
    EXPECT_EQ(capture->ReleaseBuffer(1), AUDCLNT_E_OUT_OF_ORDER);
    EXPECT_EQ(client->Stop(), S_OK);
    capture->Release();
    client->Release();
}

TEST_F(CoreAudioLayer, WithoutTheServiceThereIsNoEnumerator) {
    engine->setServiceRunning(false);
    IMMDeviceEnumerator* other = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator,
                               reinterpret_cast<void**>(&other)),
              AUDCLNT_E_SERVICE_NOT_RUNNING);
    IMMDevice* device = nullptr;
    engine->setDefault(eCapture, L"");
    // The service runs again before the lookup, so the expected error comes from the capture
    // default and not from the stopped service. The enumerator is the one from SetUp, made before
    // the stop.
    engine->setServiceRunning(true);
    EXPECT_EQ(enumerator->GetDefaultAudioEndpoint(eCapture, eConsole, &device), E_NOTFOUND);
}

}  // namespace
