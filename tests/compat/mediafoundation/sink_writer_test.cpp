// The sink writer against a recording media sink: the stream-sink protocol it follows, what it
// encodes, and how it refuses what it cannot do.
#include <condition_variable>
#include <mutex>
#include <vector>

#include <codecapi.h>
#include <mfapi.h>
#include <mferror.h>
#include <mfreadwrite.h>
#include <wrl.h>

#include <gtest/gtest.h>

namespace {

using Microsoft::WRL::ComPtr;
using Microsoft::WRL::RuntimeClass;
using Microsoft::WRL::RuntimeClassFlags;
using Microsoft::WRL::RuntimeClassType;

// These tests drive a sink writer whose output goes to a media sink that records instead of
// storing. Adding a stream to the writer makes the media sink create a RecordingStreamSink, and
// clock callbacks become the started and stopped events of that stream. A test then grants sample
// requests, the writer answers through ProcessSample and PlaceMarker, and waitFor blocks until
// enough entries have arrived. Calls from the writer may come on other threads, so the record is
// kept under a mutex and read as a copy. Writing needs a fixed order: add the stream, set its
// input type, begin, and then write samples.
constexpr std::chrono::seconds kTimeout(10);
constexpr UINT32 kWidth = 320;
constexpr UINT32 kHeight = 240;
// One frame at 30 frames a second in units of 100 ns: 10,000,000 / 30, rounded down. It goes with
// the frame rate set in mediaType.
constexpr LONGLONG kFrameHns = 333333;

// What reached the stream sink: a sample, or a marker.
struct Received {
    // Null when the entry stands for a marker, which is how the tests tell the two kinds apart.
    ComPtr<IMFSample> sample;
    MFSTREAMSINK_MARKER_TYPE marker = MFSTREAMSINK_MARKER_DEFAULT;
};

// A stream sink that asks for samples only when the test says so and records what it gets.
class RecordingStreamSink : public RuntimeClass<RuntimeClassFlags<RuntimeClassType::ClassicCom>, IMFStreamSink> {
public:
    // The event queue must exist before any other method runs, as the event methods and the start,
    // stop and request helpers all go through it.
    RecordingStreamSink() { MFCreateEventQueue(&mEvents); }

    // The four event generator methods pass straight to the platform's event queue, which does the
    // waiting, the callbacks and the refusals after shutdown.
    HRESULT STDMETHODCALLTYPE GetEvent(DWORD flags, IMFMediaEvent** event) override {
        return mEvents->GetEvent(flags, event);
    }
    HRESULT STDMETHODCALLTYPE BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) override {
        return mEvents->BeginGetEvent(callback, state);
    }
    HRESULT STDMETHODCALLTYPE EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override {
        return mEvents->EndGetEvent(result, event);
    }
    HRESULT STDMETHODCALLTYPE QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status,
                                         const PROPVARIANT* value) override {
        return mEvents->QueueEventParamVar(type, extendedType, status, value);
    }
    HRESULT STDMETHODCALLTYPE GetMediaSink(IMFMediaSink**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIdentifier(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMediaTypeHandler(IMFMediaTypeHandler**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Flush() override { return S_OK; }

    // Each sample uses up one request. A sample that finds none left is still recorded, but sets a
    // flag that stays set: after request(1), a first sample takes the count from 1 to 0 and a
    // second one raises the flag.
    HRESULT STDMETHODCALLTYPE ProcessSample(IMFSample* sample) override {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mRequests == 0) {
            mUnrequested = true;
        } else {
            --mRequests;
        }
        mReceived.push_back({sample, MFSTREAMSINK_MARKER_DEFAULT});
        mArrived.notify_all();
        return S_OK;
    }
    // A marker uses up no request, so three requests can lead to four entries: three samples and
    // the marker behind them.
    HRESULT STDMETHODCALLTYPE PlaceMarker(MFSTREAMSINK_MARKER_TYPE type, const PROPVARIANT*,
                                          const PROPVARIANT*) override {
        std::lock_guard<std::mutex> lock(mMutex);
        mReceived.push_back({nullptr, type});
        mArrived.notify_all();
        return S_OK;
    }

    void start() { QueueEvent(MEStreamSinkStarted, GUID_NULL, S_OK, nullptr); }
    void stop() {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopped = true;
        QueueEvent(MEStreamSinkStopped, GUID_NULL, S_OK, nullptr);
    }
    // Grants the writer a number of samples, with one event for each.
    void request(unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            {
                // The count goes up before the event is queued, because the writer may answer on
                // another thread before QueueEvent returns, and its sample would then look
                // unrequested. The lock is dropped first so that ProcessSample can take it.
                std::lock_guard<std::mutex> lock(mMutex);
                ++mRequests;
            }
            QueueEvent(MEStreamSinkRequestSample, GUID_NULL, S_OK, nullptr);
        }
    }
    // Waits for a total since the sink was created, not for new arrivals, so entries that came
    // before the call count too. Returns false when the timeout passes first.
    bool waitFor(size_t count) {
        std::unique_lock<std::mutex> lock(mMutex);
        return mArrived.wait_for(lock, kTimeout, [&] { return mReceived.size() >= count; });
    }
    // Returns a copy, so the caller can look through it without the lock while more entries
    // arrive. The copied ComPtrs keep the samples alive.
    std::vector<Received> received() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReceived;
    }
    bool sentUnrequested() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mUnrequested;
    }
    bool stopped() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mStopped;
    }
    // Ends the event queue, so that a reader still waiting on it completes with an error instead
    // of staying pending.
    void shutdown() { mEvents->Shutdown(); }

private:
    ComPtr<IMFMediaEventQueue> mEvents;
    // Guards the record, the request count and both flags. The event queue does its own locking.
    std::mutex mMutex;
    std::condition_variable mArrived;
    std::vector<Received> mReceived;
    // Requests granted by the test and not yet answered with a sample.
    unsigned mRequests = 0;
    bool mUnrequested = false;
    bool mStopped = false;
};

// Has one stream at most and follows the presentation clock it is given. Both members are public
// so that tests can drive the stream and see whether a clock is attached.
class RecordingMediaSink
    : public RuntimeClass<RuntimeClassFlags<RuntimeClassType::ClassicCom>, IMFMediaSink, IMFClockStateSink> {
public:
    HRESULT STDMETHODCALLTYPE GetCharacteristics(DWORD* characteristics) override {
        *characteristics = MEDIASINK_RATELESS;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddStreamSink(DWORD, IMFMediaType*, IMFStreamSink** streamSink) override {
        // The sink keeps its own reference and CopyTo adds one for the caller, so the tests can
        // still read the record after the writer has let go of the stream. A second call would
        // replace the stream that the tests see.
        stream = Microsoft::WRL::Make<RecordingStreamSink>();
        return stream.CopyTo(streamSink);
    }
    HRESULT STDMETHODCALLTYPE RemoveStreamSink(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStreamSinkCount(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStreamSinkByIndex(DWORD, IMFStreamSink**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStreamSinkById(DWORD, IMFStreamSink**) override { return E_NOTIMPL; }
    // Moves the registration from the old clock to the new one. The old clock must be left before
    // the assignment, which may release it. A null clock just detaches, and is what makes the
    // clock member null again.
    HRESULT STDMETHODCALLTYPE SetPresentationClock(IMFPresentationClock* presentationClock) override {
        if (clock) {
            clock->RemoveClockStateSink(this);
        }
        clock = presentationClock;
        return clock ? clock->AddClockStateSink(this) : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPresentationClock(IMFPresentationClock**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Shutdown() override {
        // There is no stream if a test ends before it has added one.
        if (stream) {
            stream->shutdown();
        }
        return S_OK;
    }
    // Needs a stream to exist, so the clock may start or stop only after AddStreamSink.
    HRESULT STDMETHODCALLTYPE OnClockStart(MFTIME, LONGLONG) override {
        stream->start();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnClockStop(MFTIME) override {
        stream->stop();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnClockPause(MFTIME) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnClockRestart(MFTIME) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnClockSetRate(MFTIME, float) override { return E_NOTIMPL; }

    ComPtr<RecordingStreamSink> stream;
    ComPtr<IMFPresentationClock> clock;
};

// Builds both the encoder's output types and the input types. A bit rate of 0 leaves the attribute
// out altogether, which is different from storing a zero.
ComPtr<IMFMediaType> mediaType(const GUID& subtype, UINT32 width = kWidth, UINT32 height = kHeight,
                               UINT32 bitrate = 1000000) {
    ComPtr<IMFMediaType> type;
    MFCreateMediaType(&type);
    type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
    type->SetGUID(MF_MT_SUBTYPE, subtype);
    MFSetAttributeSize(type.Get(), MF_MT_FRAME_SIZE, width, height);
    MFSetAttributeRatio(type.Get(), MF_MT_FRAME_RATE, 30, 1);
    if (bitrate) {
        type->SetUINT32(MF_MT_AVG_BITRATE, bitrate);
    }
    return type;
}

// An NV12 picture of the given size, its content shifted by index, with time and duration.
ComPtr<IMFSample> nv12Sample(int index, UINT32 width = kWidth, UINT32 height = kHeight, DWORD length = 0) {
    // NV12 has a full luma plane and half as many chroma bytes: 320 x 240 x 3 / 2 = 115200. A
    // nonzero length overrides this, to make a buffer that is too short for its picture.
    const DWORD size = length ? length : width * height * 3 / 2;
    ComPtr<IMFSample> sample;
    ComPtr<IMFMediaBuffer> buffer;
    MFCreateSample(&sample);
    MFCreateMemoryBuffer(size, &buffer);
    BYTE* data = nullptr;
    buffer->Lock(&data, nullptr, nullptr);
    for (DWORD i = 0; i < size; ++i) {
        // A horizontal ramp that moves by 4 per index, so successive pictures differ. The cast
        // wraps it at 256: column 300 of picture 0 gives 44, and column 10 of picture 2 gives 18.
        data[i] = static_cast<BYTE>((i % width) + index * 4);
    }
    buffer->Unlock();
    // Filling the memory does not change the buffer's length, so without this call the sample
    // would count as empty.
    buffer->SetCurrentLength(size);
    sample->AddBuffer(buffer.Get());
    // The times follow on without gaps: picture 2 starts at 666666, where picture 1 ends.
    sample->SetSampleTime(index * kFrameHns);
    sample->SetSampleDuration(kFrameHns);
    return sample;
}

// Reads the first buffer alone, so it expects the encoded picture to be in one buffer. The bytes
// are copied before Unlock because the pointer is valid just while the buffer is locked.
std::vector<uint8_t> bytesOf(IMFSample* sample) {
    ComPtr<IMFMediaBuffer> buffer;
    BYTE* data = nullptr;
    DWORD length = 0;
    sample->GetBufferByIndex(0, &buffer);
    buffer->Lock(&data, nullptr, &length);
    std::vector<uint8_t> bytes(data, data + length);
    buffer->Unlock();
    return bytes;
}

// NAL unit types in the order they appear after four-byte start codes, a run of one type (the
// slices of a picture, one per encoding thread) counted once.
std::vector<int> nalTypes(const std::vector<uint8_t>& bytes) {
    std::vector<int> types;
    // The bound keeps the header byte after the start code in range. Written as an addition, it
    // also holds for inputs under five bytes, where a subtraction would wrap around.
    for (size_t i = 0; i + 4 < bytes.size(); ++i) {
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 0 && bytes[i + 3] == 1) {
            // The low five bits of the NAL header are the type: 0x67 gives 7, 0x68 gives 8 and
            // 0x65 gives 5. With the check below, the types 7, 8, 5, 5 come out as 7, 8, 5.
            const int type = bytes[i + 4] & 0x1F;
            if (types.empty() || types.back() != type) {
                types.push_back(type);
            }
        }
    }
    return types;
}

// A sample without the attribute counts as no clean point, the same as one where it is zero.
bool cleanPoint(IMFSample* sample) {
    UINT32 value = 0;
    return SUCCEEDED(sample->GetUINT32(MFSampleExtension_CleanPoint, &value)) && value != 0;
}

// Gives each test a started platform and a new writer over a new recording sink, with no stream
// yet.
class SinkWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(S_OK, MFStartup(MF_VERSION));
        sink = Microsoft::WRL::Make<RecordingMediaSink>();
        ASSERT_EQ(S_OK, MFCreateSinkWriterFromMediaSink(sink.Get(), nullptr, &writer));
    }
    void TearDown() override {
        // The writer goes first, because its release still stops the clock and calls into the
        // sink. The sink's event queue is shut down next, and the platform last, after everything
        // that uses it.
        writer = nullptr;
        sink->Shutdown();
        MFShutdown();
    }

    // Takes the writer through the setup steps in the order it demands, up to the point where
    // samples are accepted.
    void startWriting() {
        // Starts at a value other than the expected 0, so the check fails if AddStream does not
        // write the index.
        DWORD index = 9;
        ASSERT_EQ(S_OK, writer->AddStream(mediaType(MFVideoFormat_H264).Get(), &index));
        ASSERT_EQ(0u, index);
        // The bit rate is left out here, as uncompressed input has no need of one.
        ASSERT_EQ(S_OK, writer->SetInputMediaType(0, mediaType(MFVideoFormat_NV12, kWidth, kHeight, 0).Get(), nullptr));
        ASSERT_EQ(S_OK, writer->BeginWriting());
    }

    ComPtr<RecordingMediaSink> sink;
    ComPtr<IMFSinkWriter> writer;
};

TEST_F(SinkWriterTest, SamplesGoOnlyInAnswerToRequestsAndTheSegmentMarkerFollowsThem) {
    startWriting();
    // The samples are written before any request exists, so the writer has to accept and hold them
    // without passing one on.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(S_OK, writer->WriteSample(0, nv12Sample(i).Get()));
    }
    sink->stream->request(1);
    ASSERT_TRUE(sink->stream->waitFor(1));
    // Two samples are still held back here, so a marker sent at once would arrive second instead
    // of fourth.
    ASSERT_EQ(S_OK, writer->NotifyEndOfSegment(0));
    sink->stream->request(2);
    // Four entries: the one already there, two samples for the two new requests, and the marker,
    // which needs no request.
    ASSERT_TRUE(sink->stream->waitFor(4));
    EXPECT_FALSE(sink->stream->sentUnrequested());

    const std::vector<Received> received = sink->stream->received();
    ASSERT_EQ(4u, received.size());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(received[i].sample);
        LONGLONG time = -1;
        // Starting from -1 shows up a getter that fails and writes nothing.
        LONGLONG duration = -1;
        received[i].sample->GetSampleTime(&time);
        received[i].sample->GetSampleDuration(&duration);
        EXPECT_EQ(i * kFrameHns, time) << "the input's time is kept";
        EXPECT_EQ(kFrameHns, duration);
        const std::vector<int> types = nalTypes(bytesOf(received[i].sample.Get()));
        if (i == 0) {
            EXPECT_TRUE(cleanPoint(received[i].sample.Get()));
            EXPECT_EQ((std::vector<int>{7, 8, 5}), types) << "Annex B: SPS, PPS, IDR slice";
        } else {
            EXPECT_FALSE(cleanPoint(received[i].sample.Get()));
            // A plain non-IDR slice, without the parameter sets repeated in front of it.
            EXPECT_EQ((std::vector<int>{1}), types);
        }
    }
    EXPECT_FALSE(received[3].sample);
    EXPECT_EQ(MFSTREAMSINK_MARKER_ENDOFSEGMENT, received[3].marker);
}

TEST_F(SinkWriterTest, ForcedKeyFrameMakesTheNextPictureAnIdrPicture) {
    startWriting();
    ComPtr<IMFSinkWriterEncoderConfig> config;
    // The encoder settings are a second interface of the same writer object.
    ASSERT_EQ(S_OK, writer.As(&config));
    ComPtr<IMFAttributes> force;
    MFCreateAttributes(&force, 1);
    force->SetUINT32(CODECAPI_AVEncVideoForceKeyFrame, 1);
    // An empty set of parameters placed before picture 2 must not force a key frame by its mere
    // presence.
    ComPtr<IMFAttributes> nothing;
    MFCreateAttributes(&nothing, 1);

    ASSERT_EQ(S_OK, writer->WriteSample(0, nv12Sample(0).Get()));
    ASSERT_EQ(S_OK, writer->WriteSample(0, nv12Sample(1).Get()));
    ASSERT_EQ(S_OK, config->PlaceEncodingParameters(0, nothing.Get()));
    ASSERT_EQ(S_OK, writer->WriteSample(0, nv12Sample(2).Get()));
    // Placed between two writes, the setting must affect picture 3 and no other. Picture 4 shows
    // that it is used up once applied.
    ASSERT_EQ(S_OK, config->PlaceEncodingParameters(0, force.Get()));
    ASSERT_EQ(S_OK, writer->WriteSample(0, nv12Sample(3).Get()));
    ASSERT_EQ(S_OK, writer->WriteSample(0, nv12Sample(4).Get()));
    sink->stream->request(5);
    ASSERT_TRUE(sink->stream->waitFor(5));
    const std::vector<Received> received = sink->stream->received();
    // Picture 0 is a clean point because the stream starts there, and picture 3 because it was
    // forced.
    const bool expected[] = {true, false, false, true, false};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(expected[i], cleanPoint(received[i].sample.Get())) << i;
    }
    // Just the last type is checked, so parameter sets may come before the IDR slice.
    EXPECT_EQ(5, nalTypes(bytesOf(received[3].sample.Get())).back());
}

TEST_F(SinkWriterTest, ReleasingTheWriterStopsAndDetachesTheClockButLeavesTheSink) {
    startWriting();
    // Shows that a clock was attached at all, without which the null check at the end would prove
    // nothing.
    ASSERT_TRUE(sink->clock);
    // Drops the test's only reference to the writer. The results are checked without waiting, so
    // the stop and the detaching must be complete when the release returns.
    writer = nullptr;
    EXPECT_TRUE(sink->stream->stopped());
    EXPECT_FALSE(sink->clock);
}

TEST_F(SinkWriterTest, RefusesWhatItCannotDo) {
    // The checks walk through the writer's states in turn: no stream, a stream without an input
    // type, and writing. Each refusal must leave the writer fit for the valid call that follows.
    DWORD index = 0;
    EXPECT_EQ(MF_E_INVALIDREQUEST, writer->BeginWriting()) << "no stream";
    ASSERT_EQ(S_OK, writer->AddStream(mediaType(MFVideoFormat_H264).Get(), &index));
    EXPECT_EQ(MF_E_INVALIDREQUEST, writer->BeginWriting()) << "no input type";
    EXPECT_EQ(MF_E_INVALIDREQUEST, writer->WriteSample(0, nv12Sample(0).Get()));

    struct Case {
        const char* name;
        ComPtr<IMFMediaType> input;
        HRESULT result;
    };
    // The stream encodes to H.264 at 320 x 240. The first input is already compressed, and the
    // second is two rows taller than the output.
    const Case inputs[] = {
        {"H.264 in", mediaType(MFVideoFormat_H264), MF_E_TOPO_CODEC_NOT_FOUND},
        {"another size", mediaType(MFVideoFormat_NV12, kWidth, kHeight + 2), MF_E_INVALIDMEDIATYPE},
    };
    for (const Case& c : inputs) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, writer->SetInputMediaType(0, c.input.Get(), nullptr));
    }
    EXPECT_EQ(MF_E_INVALIDSTREAMNUMBER, writer->SetInputMediaType(1, mediaType(MFVideoFormat_NV12).Get(), nullptr));

    ASSERT_EQ(S_OK, writer->SetInputMediaType(0, mediaType(MFVideoFormat_NV12).Get(), nullptr));
    ASSERT_EQ(S_OK, writer->BeginWriting());
    EXPECT_EQ(MF_E_INVALIDREQUEST, writer->AddStream(mediaType(MFVideoFormat_H264).Get(), &index));
    EXPECT_EQ(MF_E_INVALIDREQUEST, writer->BeginWriting());
    EXPECT_EQ(MF_E_INVALIDSTREAMNUMBER, writer->WriteSample(1, nv12Sample(0).Get()));
    EXPECT_EQ(MF_E_INVALIDSTREAMNUMBER, writer->NotifyEndOfSegment(1));
    ComPtr<IMFSample> untimed = nv12Sample(0);
    ComPtr<IMFSample> timed;
    MFCreateSample(&timed);
    // CopyAllItems carries attributes, and the sample's time and duration are not among them. The
    // sample in timed therefore gets the picture buffer but no timestamp, while the one in untimed
    // has its times.
    untimed->CopyAllItems(timed.Get());
    ComPtr<IMFMediaBuffer> buffer;
    untimed->GetBufferByIndex(0, &buffer);
    timed->AddBuffer(buffer.Get());
    EXPECT_EQ(MF_E_NO_SAMPLE_TIMESTAMP, writer->WriteSample(0, timed.Get()));
    // A buffer of 320 x 240 = 76800 bytes holds the luma plane alone, and the picture needs
    // 115200.
    EXPECT_EQ(MF_E_BUFFERTOOSMALL, writer->WriteSample(0, nv12Sample(0, kWidth, kHeight, kWidth * kHeight).Get()));
    EXPECT_EQ(E_POINTER, writer->WriteSample(0, nullptr));
}

TEST_F(SinkWriterTest, OutputTypeNeedsABitRate) {
    DWORD index = 0;
    // AddStream accepts the type without a bit rate, and the refusal comes when the input type is
    // set. The bit rate that the input type itself carries does not make up for it.
    ASSERT_EQ(S_OK, writer->AddStream(mediaType(MFVideoFormat_H264, kWidth, kHeight, 0).Get(), &index));
    EXPECT_EQ(MF_E_INVALIDMEDIATYPE, writer->SetInputMediaType(0, mediaType(MFVideoFormat_NV12).Get(), nullptr));
}

TEST_F(SinkWriterTest, OddSizesAreEncodedWithoutTheLastColumnAndRow) {
    DWORD index = 0;
    // For 321 x 241 the sample has 116041 bytes. After the 77361 luma bytes 38680 remain, which is
    // 120 chroma rows of 321 bytes and part of another. The 320 x 240 picture that is encoded
    // needs just those 120 rows, so the sample is long enough.
    const UINT32 width = kWidth + 1;
    const UINT32 height = kHeight + 1;
    ASSERT_EQ(S_OK, writer->AddStream(mediaType(MFVideoFormat_H264, width, height).Get(), &index));
    ASSERT_EQ(S_OK, writer->SetInputMediaType(0, mediaType(MFVideoFormat_NV12, width, height).Get(), nullptr));
    ASSERT_EQ(S_OK, writer->BeginWriting());
    // As long as width x height x 3 / 2, which cuts the last chroma row short.
    ASSERT_EQ(S_OK, writer->WriteSample(0, nv12Sample(0, width, height).Get()));
    sink->stream->request(1);
    ASSERT_TRUE(sink->stream->waitFor(1));
    EXPECT_TRUE(cleanPoint(sink->stream->received()[0].sample.Get()));
}

}  // namespace
