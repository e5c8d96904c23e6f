// The media sink and its stream sink: the stream-sink protocol the sink writer relies on, the
// validity table, the error codes, the clock's notifications and the serial hand-over.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <mfapi.h>
#include <mferror.h>
#include <winstring.h>
#include <wrl/implements.h>

#include <gtest/gtest.h>

#include "library/data_plane/webrtc/encoder/mmf/src/AsyncStreamSinkOperation.h"
#include "library/data_plane/webrtc/encoder/mmf/src/H264MediaSink.h"
#include "library/data_plane/webrtc/encoder/mmf/src/H264StreamSink.h"
#include "tests/library/data_plane/webrtc/encoder/encoder_test_support.h"

namespace {

using HLZCodec::H264MediaSink;
using HLZCodec::H264StreamSink;
using Microsoft::WRL::ComPtr;

// Drives the sink pair from two sides, the media sink through clock calls and the stream sink
// through samples, markers and media types. Return codes are checked at once, while events and
// handed-over samples arrive later on other threads and are gathered by EventCollector and
// EncodingRecorder. The tests therefore wait for a known number of arrivals before they compare
// whole lists, so order and surplus entries count as well. A stream sink has to be added before an
// encoding callback can be registered, and most tests get this order from the fixture's
// addStream() and start().
constexpr std::chrono::seconds kTimeout(10);

// Sets only the major type and subtype, with no frame size, rate or profile, so a test that passes
// shows that the sinks ask for no more than these two. The major type can be replaced to build
// audio types or types with no valid major type.
ComPtr<IMFMediaType> videoType(const GUID& subtype, const GUID& major = MFMediaType_Video) {
    ComPtr<IMFMediaType> type;
    MFCreateMediaType(&type);
    type->SetGUID(MF_MT_MAJOR_TYPE, major);
    type->SetGUID(MF_MT_SUBTYPE, subtype);
    return type;
}

// The sample carries no buffer. Its time serves as its identity: EncodingRecorder stores the
// times, and the tests compare them to see which samples arrived and in what order.
ComPtr<IMFSample> sampleAt(LONGLONG time) {
    ComPtr<IMFSample> sample;
    MFCreateSample(&sample);
    sample->SetSampleTime(time);
    return sample;
}

// Reads every event of a generator as it comes, through BeginGetEvent.
class EventCollector
    : public Microsoft::WRL::RuntimeClass<Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>,
                                          IMFAsyncCallback> {
public:
    explicit EventCollector(IMFMediaEventGenerator* generator) : mGenerator(generator) {}

    // One BeginGetEvent call delivers one event, so this only starts the chain and Invoke() has to
    // renew the request each time.
    HRESULT listen() { return mGenerator->BeginGetEvent(this, nullptr); }

    // E_NOTIMPL is the documented way to let Media Foundation use its default callback behaviour.
    HRESULT STDMETHODCALLTYPE GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }
    // Stores one event and then asks for the next. Because the new request is made only after the
    // event is recorded, the lists keep the order of the generator's queue. When EndGetEvent
    // fails, as it does once the generator is shut down, no new request is made and the chain
    // ends.
    HRESULT STDMETHODCALLTYPE Invoke(IMFAsyncResult* result) override {
        ComPtr<IMFMediaEvent> event;
        if (FAILED(mGenerator->EndGetEvent(result, &event))) {
            return S_OK;
        }
        MediaEventType type = MEUnknown;
        PROPVARIANT value;
        event->GetType(&type);
        event->GetValue(&value);
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mTypes.push_back(type);
            // The 64-bit element keeps -1 apart from every 32-bit value: a marker context of 42 is
            // stored as 42, an event without a value as -1.
            mValues.push_back(value.vt == VT_UI4 ? static_cast<int64_t>(value.ulVal) : -1);
            mArrived.notify_all();
        }
        PropVariantClear(&value);
        mGenerator->BeginGetEvent(this, nullptr);
        return S_OK;
    }

    // The count is the total since listen(), not the number of new events, and more may already
    // have come. The wait returns as soon as the count is reached; the time limit matters only
    // when events are missing, and then the result is false.
    bool waitFor(size_t count) {
        std::unique_lock<std::mutex> lock(mMutex);
        return mArrived.wait_for(lock, kTimeout, [&] { return mTypes.size() >= count; });
    }
    // Returns a copy taken under the lock, since Invoke() may append while the test is still
    // comparing.
    std::vector<MediaEventType> types() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mTypes;
    }
    // The VT_UI4 value of each event, -1 for any other.
    std::vector<int64_t> values() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mValues;
    }

private:
    const ComPtr<IMFMediaEventGenerator> mGenerator;
    mutable std::mutex mMutex;
    std::condition_variable mArrived;
    // Grows in step with mValues under mMutex, so the same index in both lists means the same
    // event.
    std::vector<MediaEventType> mTypes;
    std::vector<int64_t> mValues;
};

// Records the samples handed over; may hold the first hand-over until released.
class EncodingRecorder : public HLZCodec::IH264EncodingCallback {
public:
    // Counts itself as running before it takes the lock. An overlapping call is thus noticed even
    // if it then has to wait for the mutex, and maxRunning() would report 2.
    void OnH264Encoded(ComPtr<IMFSample> sample) override {
        const int running = ++mRunning;
        int seen = mMaxRunning.load();
        // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends
        // either when this call has stored its number or when another has stored one at least as
        // high.
        while (running > seen && !mMaxRunning.compare_exchange_weak(seen, running)) {
        }
        std::unique_lock<std::mutex> lock(mMutex);
        LONGLONG time = -1;
        sample->GetSampleTime(&time);
        mTimes.push_back(time);
        mArrived.notify_all();
        // Blocks only while the hold is on and a single sample has been recorded; a call that
        // records the second sample finds a size of 2 and passes. Waiting gives up the mutex, so
        // waitFor() and times() can be used during the hold.
        mReleased.wait(lock, [this] { return !mHold || mTimes.size() > 1; });
        --mRunning;
    }

    // To be called before any sample is sent, because mHold is written here without the mutex.
    void holdFirst() { mHold = true; }
    // Clears the flag under the mutex, so the change cannot slip in between the held call's check
    // of the predicate and its sleep.
    void release() {
        std::lock_guard<std::mutex> lock(mMutex);
        mHold = false;
        mReleased.notify_all();
    }
    bool waitFor(size_t count) {
        std::unique_lock<std::mutex> lock(mMutex);
        return mArrived.wait_for(lock, kTimeout, [&] { return mTimes.size() >= count; });
    }
    std::vector<LONGLONG> times() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mTimes;
    }
    int maxRunning() const { return mMaxRunning; }

private:
    mutable std::mutex mMutex;
    std::condition_variable mArrived;
    std::condition_variable mReleased;
    std::vector<LONGLONG> mTimes;
    bool mHold = false;
    // Atomic because OnH264Encoded() raises it outside mMutex.
    std::atomic<int> mRunning{0};
    std::atomic<int> mMaxRunning{0};
};

// Gives each test its own started Media Foundation platform and a fresh media sink without a
// stream sink. Tests that need a stream call addStream(), and then start() if samples are to flow.
// The recorder is registered by plain address and lives as long as the fixture, past the shutdown
// in TearDown().
class H264SinkPairTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(S_OK, MFStartup(MF_VERSION));
        ASSERT_EQ(S_OK, Microsoft::WRL::MakeAndInitialize<H264MediaSink>(&mediaSink));
    }
    // The sink is shut down while the platform is still running. Tests that have already shut it
    // down may still end here, since a repeated Shutdown() succeeds.
    void TearDown() override {
        mediaSink->Shutdown();
        MFShutdown();
    }

    // Adds the stream sink (with an H.264 type unless none) and listens to its events.
    void addStream(bool withType = true) {
        ComPtr<IMFMediaType> type = withType ? videoType(MFVideoFormat_H264) : nullptr;
        // The identifier 7 differs from the stream's index 0, so lookups by identifier and by
        // index cannot be mistaken for each other.
        ASSERT_EQ(S_OK, mediaSink->AddStreamSink(7, type.Get(), &streamSink));
        ASSERT_EQ(S_OK, streamSink->GetMediaTypeHandler(&handler));
        events = Microsoft::WRL::Make<EventCollector>(streamSink.Get());
        // Listening begins before the stream is started, so the event counts in the tests include
        // the first start.
        ASSERT_EQ(S_OK, events->listen());
        // This has to follow AddStreamSink: without a stream sink the call returns
        // MF_E_NOT_INITIALIZED.
        ASSERT_EQ(S_OK, mediaSink->RegisterEncodingCallback(&recorder));
    }

    // Starts the stream sink and waits for its start and its first sample request, as the sink
    // writer does before it sends a sample.
    void start() {
        // Taken before the start so that earlier events do not satisfy the wait. With none so far
        // it waits for 0 + 2 events, the start and the request. This holds only when no sample is
        // waiting, as a start then makes no request.
        const size_t before = events->types().size();
        ASSERT_EQ(S_OK, mediaSink->OnClockStart(0, 0));
        ASSERT_TRUE(events->waitFor(before + 2));
    }

    ComPtr<H264MediaSink> mediaSink;
    ComPtr<IMFStreamSink> streamSink;
    ComPtr<IMFMediaTypeHandler> handler;
    ComPtr<EventCollector> events;
    EncodingRecorder recorder;
};

// Walks through all 20 pairs of state and operation. Rows of the table are states and columns
// operations, both in the order of the names: expected[1][3] is ProcessSample in Ready, which has
// to give MF_E_INVALIDREQUEST.
TEST_F(H264SinkPairTest, OperationsFollowTheValidityTable) {
    enum Op { SetType, Start, Stop, Process, Marker };
    const char* const stateNames[] = {"TypeNotSet", "Ready", "Started", "Stopped"};
    const char* const opNames[] = {"SetMediaType", "Start", "Stop", "ProcessSample", "PlaceMarker"};
    // Markers are taken in every state.
    const HRESULT expected[4][5] = {
        {S_OK, MF_E_NOT_INITIALIZED, MF_E_NOT_INITIALIZED, MF_E_NOT_INITIALIZED, S_OK},
        {S_OK, S_OK, S_OK, MF_E_INVALIDREQUEST, S_OK},
        {S_OK, S_OK, S_OK, S_OK, S_OK},
        {S_OK, S_OK, S_OK, MF_E_INVALIDREQUEST, S_OK},
    };
    for (int state = 0; state < 4; ++state) {
        for (int op = 0; op < 5; ++op) {
            SCOPED_TRACE(std::string(stateNames[state]) + " " + opNames[op]);
            // A new pair for every cell, because an operation such as Start changes the state and
            // would spoil the next cell.
            ComPtr<H264MediaSink> sink;
            ComPtr<IMFStreamSink> stream;
            ComPtr<IMFMediaTypeHandler> types;
            ASSERT_EQ(S_OK, Microsoft::WRL::MakeAndInitialize<H264MediaSink>(&sink));
            ComPtr<IMFMediaType> h264 = videoType(MFVideoFormat_H264);
            // Leaving out the type is what produces TypeNotSet; with a type the stream begins in
            // Ready.
            ASSERT_EQ(S_OK, sink->AddStreamSink(0, state == 0 ? nullptr : h264.Get(), &stream));
            stream->GetMediaTypeHandler(&types);
            // Stopped is reached by way of Started, so states 2 and 3 both start and only state 3
            // then stops.
            if (state >= 2) {
                ASSERT_EQ(S_OK, sink->OnClockStart(0, 0));
            }
            if (state == 3) {
                ASSERT_EQ(S_OK, sink->OnClockStop(0));
            }
            // E_FAIL appears nowhere in the table, so an operation that the switch did not run
            // would fail the comparison.
            HRESULT hr = E_FAIL;
            switch (op) {
            case SetType: hr = types->SetCurrentMediaType(h264.Get()); break;
            case Start: hr = sink->OnClockStart(0, 0); break;
            case Stop: hr = sink->OnClockStop(0); break;
            case Process: hr = stream->ProcessSample(sampleAt(0).Get()); break;
            case Marker: hr = stream->PlaceMarker(MFSTREAMSINK_MARKER_ENDOFSEGMENT, nullptr, nullptr); break;
            }
            EXPECT_EQ(expected[state][op], hr);
            sink->Shutdown();
        }
    }
}

// Sends 50 samples without waiting for the requests. The start gives two events and each sample
// one more request, 2 + 50 = 52.
TEST_F(H264SinkPairTest, StartAsksForASampleAndEverySampleHandedOverAsksForTheNext) {
    addStream();
    start();
    for (LONGLONG time = 0; time < 50; ++time) {
        ASSERT_EQ(S_OK, streamSink->ProcessSample(sampleAt(time).Get()));
    }
    ASSERT_TRUE(recorder.waitFor(50));
    ASSERT_TRUE(events->waitFor(52));
    std::vector<LONGLONG> expectedTimes(50);
    for (LONGLONG time = 0; time < 50; ++time) {
        expectedTimes[static_cast<size_t>(time)] = time;
    }
    EXPECT_EQ(expectedTimes, recorder.times()) << "in order";
    EXPECT_EQ(1, recorder.maxRunning()) << "one at a time";
    std::vector<MediaEventType> expectedEvents(52, MEStreamSinkRequestSample);
    expectedEvents[0] = MEStreamSinkStarted;
    EXPECT_EQ(expectedEvents, events->types());
}

// Expects four requests in total: one from the first start and one for each of the three samples.
// The second start adds only its own started event, since samples are waiting at that time.
TEST_F(H264SinkPairTest, StartWithSamplesWaitingHandsTheOldestOverWithoutARequest) {
    addStream();
    recorder.holdFirst();
    start();
    ASSERT_EQ(S_OK, streamSink->ProcessSample(sampleAt(0).Get()));
    // Makes sure the first hand-over is running and held, so that the following calls pile up
    // behind it in a fixed order.
    ASSERT_TRUE(recorder.waitFor(1));
    // While the first hand-over runs: one sample, a start, a second sample.
    ASSERT_EQ(S_OK, streamSink->ProcessSample(sampleAt(1).Get()));
    ASSERT_EQ(S_OK, mediaSink->OnClockStart(0, 0));
    ASSERT_EQ(S_OK, streamSink->ProcessSample(sampleAt(2).Get()));
    recorder.release();
    ASSERT_TRUE(recorder.waitFor(3));
    ASSERT_TRUE(events->waitFor(6));
    EXPECT_EQ((std::vector<LONGLONG>{0, 1, 2}), recorder.times());
    EXPECT_EQ((std::vector<MediaEventType>{MEStreamSinkStarted, MEStreamSinkRequestSample, MEStreamSinkRequestSample,
                                           MEStreamSinkRequestSample, MEStreamSinkStarted, MEStreamSinkRequestSample}),
              events->types());
}

// Sample 0 is already with the recorder, sample 1 is waiting and gets flushed, and sample 2 comes
// after the stop and is refused.
TEST_F(H264SinkPairTest, FlushDropsWaitingSamplesAndStopIsReported) {
    addStream();
    recorder.holdFirst();
    start();
    ASSERT_EQ(S_OK, streamSink->ProcessSample(sampleAt(0).Get()));
    // Without this wait the flush could also catch sample 0, and the recorded list would be empty.
    ASSERT_TRUE(recorder.waitFor(1));
    ASSERT_EQ(S_OK, streamSink->ProcessSample(sampleAt(1).Get()));
    ASSERT_EQ(S_OK, streamSink->Flush());
    ASSERT_EQ(S_OK, mediaSink->OnClockStop(0));
    // The refusal comes while the first hand-over is still held, so the state changes within
    // OnClockStop itself and does not wait for the queued work.
    EXPECT_EQ(MF_E_INVALIDREQUEST, streamSink->ProcessSample(sampleAt(2).Get()));
    recorder.release();
    ASSERT_TRUE(events->waitFor(5));
    EXPECT_EQ((std::vector<LONGLONG>{0}), recorder.times());
    EXPECT_EQ(MEStreamSinkStopped, events->types().back());
}

TEST_F(H264SinkPairTest, MediaTypesKeepTheirSubtype) {
    addStream(false);
    struct Case {
        const char* name;
        GUID major;
        GUID subtype;
        HRESULT supported;
    };
    const Case beforeType[] = {
        {"video", MFMediaType_Video, MFVideoFormat_H264, S_OK},
        {"audio", MFMediaType_Audio, GUID_NULL, S_OK},
        {"no major type", GUID_NULL, MFVideoFormat_H264, MF_E_INVALIDTYPE},
    };
    // With no current type the subtype is not examined in these cases: audio with a null subtype
    // passes, while a null major type is refused.
    for (const Case& c : beforeType) {
        SCOPED_TRACE(c.name);
        ComPtr<IMFMediaType> closest = videoType(MFVideoFormat_NV12);
        EXPECT_EQ(c.supported, handler->IsMediaTypeSupported(videoType(c.subtype, c.major).Get(), &closest));
        EXPECT_EQ(nullptr, closest.Get());
    }
    GUID major = GUID_NULL;
    EXPECT_EQ(MF_E_NOT_INITIALIZED, handler->GetMajorType(&major));
    ComPtr<IMFMediaType> current;
    EXPECT_EQ(MF_E_NOT_INITIALIZED, handler->GetCurrentMediaType(&current));

    encoder_test::LogCapture log;
    ASSERT_EQ(S_OK, handler->SetCurrentMediaType(videoType(MFVideoFormat_H264).Get()));
    EXPECT_EQ(S_OK, handler->GetMajorType(&major));
    EXPECT_TRUE(major == MFMediaType_Video);
    // Once a type is set, another subtype is refused. The checks that follow show that the refusal
    // leaves the H.264 type in place.
    EXPECT_EQ(MF_E_INVALIDTYPE, handler->SetCurrentMediaType(videoType(MFVideoFormat_NV12).Get()));
    EXPECT_TRUE(log.contains("ERROR:IsMediaTypeSupported(pMediaType, nullptr)"));
    EXPECT_EQ(S_OK, handler->GetCurrentMediaType(&current));
    GUID subtype = GUID_NULL;
    current->GetGUID(MF_MT_SUBTYPE, &subtype);
    EXPECT_TRUE(subtype == MFVideoFormat_H264);

    ASSERT_EQ(S_OK, mediaSink->OnClockStart(0, 0));
    ASSERT_EQ(S_OK, handler->SetCurrentMediaType(videoType(MFVideoFormat_H264).Get()));
    // The start accounts for two events, and the third reports the type that was set while the
    // stream was started.
    ASSERT_TRUE(events->waitFor(3));
    EXPECT_EQ(MEStreamSinkFormatChanged, events->types().back());

    DWORD count = 0;
    EXPECT_EQ(S_OK, handler->GetMediaTypeCount(&count));
    EXPECT_EQ(1u, count);
    // The handler offers just the current type, so index 1 is already past the end.
    EXPECT_EQ(MF_E_NO_MORE_TYPES, handler->GetMediaTypeByIndex(1, &current));
    EXPECT_EQ(S_OK, handler->GetMediaTypeByIndex(0, &current));
}

// Runs without a media type, the state in which starting and processing are refused. The context
// comes back as the value of the marker event, 42 for the first marker and -1 for the second,
// which has none.
TEST_F(H264SinkPairTest, MarkersAreAnsweredInEveryStateWithTheirContext) {
    addStream(false);
    PROPVARIANT context;
    PropVariantInit(&context);
    context.vt = VT_UI4;
    context.ulVal = 42;
    EXPECT_EQ(S_OK, streamSink->PlaceMarker(MFSTREAMSINK_MARKER_ENDOFSEGMENT, nullptr, &context));
    EXPECT_EQ(S_OK, streamSink->PlaceMarker(MFSTREAMSINK_MARKER_DEFAULT, nullptr, nullptr));
    ASSERT_TRUE(events->waitFor(2));
    EXPECT_EQ((std::vector<MediaEventType>{MEStreamSinkMarker, MEStreamSinkMarker}), events->types());
    EXPECT_EQ((std::vector<int64_t>{42, -1}), events->values());
}

// Replaces the registered recorder with null. The four events are the start, its request and one
// request for each dropped sample, so a writer that waits for requests would not stall.
TEST_F(H264SinkPairTest, WithoutEncodingCallbackSamplesAreDroppedAndRequestsGoOn) {
    addStream();
    ASSERT_EQ(S_OK, mediaSink->RegisterEncodingCallback(nullptr));
    start();
    ASSERT_EQ(S_OK, streamSink->ProcessSample(sampleAt(0).Get()));
    ASSERT_EQ(S_OK, streamSink->ProcessSample(sampleAt(1).Get()));
    ASSERT_TRUE(events->waitFor(4));
    EXPECT_TRUE(recorder.times().empty());
}

TEST_F(H264SinkPairTest, MediaSinkErrorCodes) {
    DWORD value = 0;
    ComPtr<IMFStreamSink> found;
    ComPtr<IMFPresentationClock> clock;
    EXPECT_EQ(E_INVALIDARG, mediaSink->GetCharacteristics(nullptr));
    EXPECT_EQ(S_OK, mediaSink->GetCharacteristics(&value));
    EXPECT_EQ(MEDIASINK_RATELESS, value);
    EXPECT_EQ(MF_E_INVALIDINDEX, mediaSink->GetStreamSinkByIndex(0, &found));
    EXPECT_EQ(MF_E_NO_CLOCK, mediaSink->GetPresentationClock(&clock));
    // The callback can be registered only once there is a stream sink to receive it.
    EXPECT_EQ(MF_E_NOT_INITIALIZED, mediaSink->RegisterEncodingCallback(&recorder));

    addStream();
    // One stream sink at a time: a new identifier does not help while the first exists.
    EXPECT_EQ(MF_E_STREAMSINK_EXISTS, mediaSink->AddStreamSink(8, nullptr, &found));
    EXPECT_EQ(S_OK, mediaSink->GetStreamSinkCount(&value));
    EXPECT_EQ(1u, value);
    EXPECT_EQ(S_OK, mediaSink->GetStreamSinkByIndex(0, &found));
    EXPECT_EQ(streamSink.Get(), found.Get());
    EXPECT_EQ(MF_E_INVALIDINDEX, mediaSink->GetStreamSinkByIndex(1, &found));
    EXPECT_EQ(S_OK, mediaSink->GetStreamSinkById(7, &found));
    EXPECT_EQ(MF_E_INVALIDSTREAMNUMBER, mediaSink->GetStreamSinkById(8, &found));
    EXPECT_EQ(S_OK, streamSink->GetIdentifier(&value));
    EXPECT_EQ(7u, value);
    ComPtr<IMFMediaSink> parent;
    EXPECT_EQ(S_OK, streamSink->GetMediaSink(&parent));
    // The class implements several interfaces, so the pointer is cast to IMFMediaSink before it is
    // compared with the one returned.
    EXPECT_EQ(static_cast<IMFMediaSink*>(mediaSink.Get()), parent.Get());
    EXPECT_EQ(E_INVALIDARG, streamSink->ProcessSample(nullptr));

    // A wrong identifier removes nothing: the stream sink stays and keeps working.
    EXPECT_EQ(E_INVALIDARG, mediaSink->RemoveStreamSink(8));
    EXPECT_EQ(S_OK, mediaSink->GetStreamSinkCount(&value));
    EXPECT_EQ(1u, value);
    EXPECT_EQ(S_OK, streamSink->GetIdentifier(&value));
    start();
    ASSERT_EQ(S_OK, streamSink->ProcessSample(sampleAt(5).Get()));
    ASSERT_TRUE(recorder.waitFor(1));

    EXPECT_EQ(S_OK, mediaSink->RemoveStreamSink(7));
    // Removal shuts the stream sink down. The test's own reference keeps the object alive, but its
    // methods now answer MF_E_SHUTDOWN, while the media sink goes on working with a count of 0.
    EXPECT_EQ(MF_E_SHUTDOWN, streamSink->GetIdentifier(&value));
    EXPECT_EQ(S_OK, mediaSink->GetStreamSinkCount(&value));
    EXPECT_EQ(0u, value);
}

TEST_F(H264SinkPairTest, ShutdownEndsBothAndHappensOnceAStreamSinkExists) {
    // Without a stream sink Shutdown() succeeds and changes nothing, so addStream() still works
    // afterwards.
    EXPECT_EQ(S_OK, mediaSink->Shutdown());
    DWORD value = 0;
    EXPECT_EQ(S_OK, mediaSink->GetCharacteristics(&value)) << "a sink without a stream sink is left as it was";

    addStream();
    EXPECT_EQ(S_OK, mediaSink->Shutdown());
    EXPECT_EQ(S_OK, mediaSink->Shutdown());
    ComPtr<IMFStreamSink> found;
    EXPECT_EQ(MF_E_SHUTDOWN, mediaSink->GetCharacteristics(&value));
    EXPECT_EQ(MF_E_SHUTDOWN, mediaSink->AddStreamSink(1, nullptr, &found));
    // An index out of range is reported as such even after shutdown, unlike the other calls here,
    // which answer MF_E_SHUTDOWN.
    EXPECT_EQ(MF_E_INVALIDINDEX, mediaSink->GetStreamSinkByIndex(1, &found));
    EXPECT_EQ(MF_E_SHUTDOWN, mediaSink->OnClockStart(0, 0));
    EXPECT_EQ(MF_E_SHUTDOWN, mediaSink->OnClockStop(0));
    EXPECT_EQ(MF_E_SHUTDOWN, mediaSink->RegisterEncodingCallback(&recorder));
    EXPECT_EQ(MF_E_SHUTDOWN, streamSink->ProcessSample(sampleAt(0).Get()));
    EXPECT_EQ(MF_E_SHUTDOWN, streamSink->QueueEvent(MEStreamSinkMarker, GUID_NULL, S_OK, nullptr));
    EXPECT_EQ(MF_E_SHUTDOWN, handler->SetCurrentMediaType(videoType(MFVideoFormat_H264).Get()));
}

TEST_F(H264SinkPairTest, ThePresentationClockDrivesTheStreamSink) {
    addStream();
    ComPtr<IMFPresentationClock> first;
    ComPtr<IMFPresentationClock> second;
    ASSERT_EQ(S_OK, MFCreatePresentationClock(&first));
    ASSERT_EQ(S_OK, MFCreatePresentationClock(&second));
    ASSERT_EQ(S_OK, mediaSink->SetPresentationClock(first.Get()));
    // Setting a second clock also detaches the sink from the first. If it did not, starting the
    // first clock below would add another started event to the final list.
    ASSERT_EQ(S_OK, mediaSink->SetPresentationClock(second.Get()));
    ComPtr<IMFPresentationClock> current;
    EXPECT_EQ(S_OK, mediaSink->GetPresentationClock(&current));
    EXPECT_EQ(second.Get(), current.Get());

    EXPECT_EQ(S_OK, first->Start(0)) << "the replaced clock no longer reaches the sink";
    EXPECT_EQ(S_OK, second->Start(0));
    ASSERT_TRUE(events->waitFor(2));
    // The refused pause and restart and the accepted rate change leave the state alone, which the
    // sample accepted below confirms.
    EXPECT_EQ(MF_E_INVALID_STATE_TRANSITION, mediaSink->OnClockPause(0));
    EXPECT_EQ(static_cast<HRESULT>(0xC00D3E82u), mediaSink->OnClockRestart(0));
    EXPECT_EQ(S_OK, mediaSink->OnClockSetRate(0, 2.0f));
    EXPECT_EQ(S_OK, streamSink->ProcessSample(sampleAt(0).Get())) << "still started";
    EXPECT_EQ(S_OK, second->Stop());
    // Four events in all: the start and its request, the request after the one sample, and the
    // stop.
    ASSERT_TRUE(events->waitFor(4));
    EXPECT_EQ((std::vector<MediaEventType>{MEStreamSinkStarted, MEStreamSinkRequestSample, MEStreamSinkRequestSample,
                                           MEStreamSinkStopped}),
              events->types());
    EXPECT_EQ(S_OK, mediaSink->SetPresentationClock(nullptr));
    EXPECT_EQ(MF_E_NO_CLOCK, mediaSink->GetPresentationClock(&current));
}

TEST_F(H264SinkPairTest, ObjectsAreFreeThreadedInspectableAndHandOutWeakReferences) {
    addStream();
    HSTRING name = nullptr;
    TrustLevel trust = FullTrust;
    EXPECT_EQ(S_OK, mediaSink->GetRuntimeClassName(&name));
    EXPECT_STREQ(L"H264MediaSink", WindowsGetStringRawBuffer(name, nullptr));
    // The caller owns the returned string. The raw buffer belongs to it, so the comparison has to
    // come before the deletion.
    WindowsDeleteString(name);
    EXPECT_EQ(S_OK, mediaSink->GetTrustLevel(&trust));
    EXPECT_EQ(BaseTrust, trust);
    ComPtr<IInspectable> inspectable;
    ASSERT_EQ(S_OK, streamSink.As(&inspectable));
    EXPECT_EQ(S_OK, inspectable->GetRuntimeClassName(&name));
    EXPECT_STREQ(L"H264StreamSink", WindowsGetStringRawBuffer(name, nullptr));
    WindowsDeleteString(name);
    ComPtr<IAgileObject> agile;
    // IAgileObject marks an object that may be called from any apartment without a proxy.
    EXPECT_EQ(S_OK, streamSink.As(&agile));
    EXPECT_EQ(S_OK, mediaSink.As(&agile));

    ComPtr<IWeakReferenceSource> source;
    ComPtr<IWeakReference> weak;
    ASSERT_EQ(S_OK, mediaSink.As(&source));
    ASSERT_EQ(S_OK, source->GetWeakReference(&weak));
    ComPtr<IMFMediaSink> resolved;
    // Resolving succeeds because the fixture still holds a strong reference to the media sink.
    EXPECT_EQ(S_OK, weak->Resolve(resolved.GetAddressOf()));
    EXPECT_NE(nullptr, resolved.Get());

    ComPtr<HLZCodec::AsyncStreamSinkOperation> operation;
    PROPVARIANT value;
    PropVariantInit(&value);
    value.vt = VT_UI4;
    value.ulVal = 3;
    // The operation code 4 and the value 3 differ, so a mix-up of the two would show in the checks
    // below. A VT_UI4 value owns no memory and needs no clearing.
    ASSERT_EQ(S_OK, Microsoft::WRL::MakeAndInitialize<HLZCodec::AsyncStreamSinkOperation>(&operation, 4, &value));
    int32_t op = -1;
    PROPVARIANT copy;
    EXPECT_EQ(E_INVALIDARG, operation->GetOp(nullptr));
    EXPECT_EQ(E_INVALIDARG, operation->GetPropVariant(nullptr));
    EXPECT_EQ(S_OK, operation->GetOp(&op));
    EXPECT_EQ(S_OK, operation->GetPropVariant(&copy));
    EXPECT_EQ(4, op);
    EXPECT_EQ(VT_UI4, copy.vt);
    EXPECT_EQ(3u, copy.ulVal);
}

}  // namespace
