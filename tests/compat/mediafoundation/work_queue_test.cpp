// Work queues, event queues and the presentation clock.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <mfapi.h>
#include <mferror.h>
#include <wrl.h>

#include <gtest/gtest.h>

namespace {

using Microsoft::WRL::ComPtr;

// The tests cover the platform's asynchronous parts: work queues, event queues and the clock that
// informs its sinks. Work items and event reads complete on a RecordingCallback, which notes the
// order, status and object of each invocation, and the test waits for a number of them before it
// reads the record. The clock test uses ClockSink objects that write to one shared list and needs
// no waiting. Tests on the WorkQueueTest fixture run between a matching startup and shutdown,
// which leaves the platform stopped for the test that needs it so.
constexpr std::chrono::seconds kTimeout(10);

// Records the order in which it was invoked and how many invocations overlapped.
class RecordingCallback
    : public Microsoft::WRL::RuntimeClass<Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>,
                                          IMFAsyncCallback> {
public:
    HRESULT STDMETHODCALLTYPE GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }
    // Runs on a thread of the queue, possibly at the same time as other invocations. The number
    // carried by the state identifies the item, and an item without such a state is recorded as 0.
    HRESULT STDMETHODCALLTYPE Invoke(IMFAsyncResult* result) override {
        const int running = ++mRunning;
        int seen = mMaxRunning.load();
        // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends once
        // another thread has stored as much: with running 3 and seen 1, a rival's 2 makes the
        // exchange fail, and the next pass stores 3.
        while (running > seen && !mMaxRunning.compare_exchange_weak(seen, running)) {
        }
        // Gives other threads a chance to enter while this one still counts as running, which
        // makes an overlap more likely to be noticed.
        std::this_thread::yield();
        ComPtr<IUnknown> state;
        result->GetState(&state);
        ComPtr<IMFAttributes> attributes;
        UINT32 index = 0;
        if (state && SUCCEEDED(state.As(&attributes))) {
            attributes->GetUINT32(MF_MT_AVG_BITRATE, &index);
        }
        ComPtr<IUnknown> object;
        // For a read begun on an event queue this is the delivered event, which lets a test
        // inspect it without EndGetEvent.
        result->GetObject(&object);
        // One lock covers all three lists, so equal positions belong to the same invocation, and a
        // waiter that sees the new count finds the status and object there too.
        std::lock_guard<std::mutex> lock(mMutex);
        --mRunning;
        mOrder.push_back(index);
        mStatuses.push_back(result->GetStatus());
        mObjects.push_back(object);
        mInvoked.notify_all();
        return S_OK;
    }

    // Counts all invocations since the callback was made. Returns false on a timeout, so a lost
    // item fails the test instead of hanging it.
    bool waitFor(size_t count) {
        std::unique_lock<std::mutex> lock(mMutex);
        return mInvoked.wait_for(lock, kTimeout, [&] { return mOrder.size() >= count; });
    }
    std::vector<UINT32> order() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mOrder;
    }
    std::vector<HRESULT> statuses() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mStatuses;
    }
    std::vector<ComPtr<IUnknown>> objects() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mObjects;
    }
    // Read without the lock, as the value is atomic. It is final once the expected invocations
    // have all been waited for.
    int maxRunning() const { return mMaxRunning; }

private:
    std::mutex mMutex;
    std::condition_variable mInvoked;
    std::vector<UINT32> mOrder;
    std::vector<HRESULT> mStatuses;
    std::vector<ComPtr<IUnknown>> mObjects;
    std::atomic<int> mRunning{0};
    std::atomic<int> mMaxRunning{0};
};

// Wraps a number as the state of a work item. The key serves as a mere label for a UINT32 and has
// to be the one that Invoke reads.
ComPtr<IMFAttributes> stateWith(UINT32 index) {
    ComPtr<IMFAttributes> state;
    MFCreateAttributes(&state, 1);
    state->SetUINT32(MF_MT_AVG_BITRATE, index);
    return state;
}

class WorkQueueTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, MFStartup(MF_VERSION)); }
    void TearDown() override { MFShutdown(); }
};

// Uses no fixture, because it needs the platform to be stopped.
TEST(WorkQueueStartupTest, NothingRunsBeforeTheStartOfThePlatform) {
    ComPtr<RecordingCallback> callback = Microsoft::WRL::Make<RecordingCallback>();
    DWORD queue = 0;
    // A wrong version must be refused and must also leave the platform stopped, which the next two
    // calls confirm.
    EXPECT_EQ(E_INVALIDARG, MFStartup(MF_VERSION + 1));
    EXPECT_EQ(MF_E_PLATFORM_NOT_INITIALIZED,
              MFPutWorkItem2(MFASYNC_CALLBACK_QUEUE_STANDARD, 0, callback.Get(), nullptr));
    EXPECT_EQ(MF_E_PLATFORM_NOT_INITIALIZED, MFAllocateSerialWorkQueue(MFASYNC_CALLBACK_QUEUE_STANDARD, &queue));
}

TEST_F(WorkQueueTest, SerialQueueRunsItsItemsOneAtATimeInOrder) {
    DWORD queue = 0;
    ASSERT_EQ(S_OK, MFAllocateSerialWorkQueue(MFASYNC_CALLBACK_QUEUE_STANDARD, &queue));
    ComPtr<RecordingCallback> callback = Microsoft::WRL::Make<RecordingCallback>();
    std::vector<UINT32> expected;
    // The items all go to one serial queue on top of the standard queue. With 200 of them, a queue
    // that let two run together or swapped two would probably show it.
    for (UINT32 i = 0; i < 200; ++i) {
        ASSERT_EQ(S_OK, MFPutWorkItem2(queue, 0, callback.Get(), stateWith(i).Get()));
        expected.push_back(i);
    }
    ASSERT_TRUE(callback->waitFor(200));
    EXPECT_EQ(expected, callback->order());
    // The order alone would not prove that items do not overlap, so the highest number running at
    // once is checked as well.
    EXPECT_EQ(1, callback->maxRunning());
    EXPECT_EQ(S_OK, MFUnlockWorkQueue(queue));
}

TEST_F(WorkQueueTest, UnlockedQueueRunsWhatWasPostedAndRefusesMore) {
    DWORD queue = 0;
    ASSERT_EQ(S_OK, MFAllocateSerialWorkQueue(MFASYNC_CALLBACK_QUEUE_STANDARD, &queue));
    // Allocation counts as the first lock and this is the second, so it takes two unlocks to close
    // the queue. The third one below finds it closed already.
    ASSERT_EQ(S_OK, MFLockWorkQueue(queue));
    ComPtr<RecordingCallback> callback = Microsoft::WRL::Make<RecordingCallback>();
    for (UINT32 i = 0; i < 20; ++i) {
        ASSERT_EQ(S_OK, MFPutWorkItem2(queue, 0, callback.Get(), stateWith(i).Get()));
    }
    EXPECT_EQ(S_OK, MFUnlockWorkQueue(queue));
    EXPECT_EQ(S_OK, MFPutWorkItem2(queue, 0, callback.Get(), stateWith(20).Get())) << "still locked once";
    EXPECT_EQ(S_OK, MFUnlockWorkQueue(queue));
    EXPECT_EQ(MF_E_INVALID_WORKQUEUE, MFPutWorkItem2(queue, 0, callback.Get(), nullptr));
    EXPECT_EQ(MF_E_INVALID_WORKQUEUE, MFUnlockWorkQueue(queue));
    // The 20 items from the loop and the one posted after the first unlock must all run, even
    // those still waiting when the queue closed. The refused post adds nothing.
    ASSERT_TRUE(callback->waitFor(21));
    EXPECT_EQ(21u, callback->order().size());
    // The base queue passed here is the closed serial queue from above.
    EXPECT_EQ(MF_E_INVALID_WORKQUEUE, MFAllocateSerialWorkQueue(queue, &queue)) << "only over the standard queue";
}

TEST_F(WorkQueueTest, EventQueueDeliversInOrderAndRefusesASecondReader) {
    ComPtr<IMFMediaEventQueue> events;
    ASSERT_EQ(S_OK, MFCreateEventQueue(&events));
    ComPtr<IMFMediaEvent> event;
    EXPECT_EQ(MF_E_NO_EVENTS_AVAILABLE, events->GetEvent(MF_EVENT_FLAG_NO_WAIT, &event));

    PROPVARIANT value;
    PropVariantInit(&value);
    value.vt = VT_UI4;
    value.ulVal = 9;
    // A failure status and a value travel with the event as data. Neither makes the queueing
    // itself fail.
    ASSERT_EQ(S_OK, events->QueueEventParamVar(MEStreamSinkMarker, GUID_NULL, E_ABORT, &value));
    ASSERT_EQ(S_OK, events->QueueEventParamVar(MEStreamSinkStarted, GUID_NULL, S_OK, nullptr));
    // Without the no-wait flag this call would block on an empty queue, but two events are there.
    // It takes the older one, the marker.
    ASSERT_EQ(S_OK, events->GetEvent(0, &event));
    MediaEventType type = MEUnknown;
    HRESULT status = S_OK;
    PROPVARIANT read;
    event->GetType(&type);
    event->GetStatus(&status);
    event->GetValue(&read);
    EXPECT_EQ(MEStreamSinkMarker, type);
    EXPECT_EQ(E_ABORT, status);
    EXPECT_EQ(9u, read.ulVal);

    ComPtr<RecordingCallback> callback = Microsoft::WRL::Make<RecordingCallback>();
    ASSERT_EQ(S_OK, events->BeginGetEvent(callback.Get(), nullptr));
    ASSERT_TRUE(callback->waitFor(1)) << "the waiting event is delivered at once";
    // The queue is empty now, so this read stays pending. While it does, both another
    // BeginGetEvent and a direct GetEvent are refused, each with its own error.
    ASSERT_EQ(S_OK, events->BeginGetEvent(callback.Get(), nullptr));
    EXPECT_EQ(MF_E_MULTIPLE_BEGIN, events->BeginGetEvent(callback.Get(), nullptr));
    EXPECT_EQ(MF_E_MULTIPLE_SUBSCRIBERS, events->GetEvent(MF_EVENT_FLAG_NO_WAIT, &event));
    // Completes the pending read, which shows that the refused calls did not disturb it.
    ASSERT_EQ(S_OK, events->QueueEventParamVar(MEStreamSinkStopped, GUID_NULL, S_OK, nullptr));
    ASSERT_TRUE(callback->waitFor(2));

    std::vector<MediaEventType> delivered;
    for (const ComPtr<IUnknown>& object : callback->objects()) {
        ComPtr<IMFMediaEvent> item;
        ASSERT_EQ(S_OK, object.As(&item));
        item->GetType(&type);
        delivered.push_back(type);
    }
    // The marker is absent because GetEvent took it before the callback was in use.
    EXPECT_EQ((std::vector<MediaEventType>{MEStreamSinkStarted, MEStreamSinkStopped}), delivered);
}

TEST_F(WorkQueueTest, ShutdownCompletesTheWaitingReaders) {
    ComPtr<IMFMediaEventQueue> events;
    ASSERT_EQ(S_OK, MFCreateEventQueue(&events));
    ComPtr<RecordingCallback> callback = Microsoft::WRL::Make<RecordingCallback>();
    // Nothing is queued, so this read stays pending until the shutdown further down.
    ASSERT_EQ(S_OK, events->BeginGetEvent(callback.Get(), nullptr));

    ComPtr<IMFMediaEventQueue> blocking;
    ASSERT_EQ(S_OK, MFCreateEventQueue(&blocking));
    HRESULT waited = S_OK;
    // The thread may reach GetEvent before or after the shutdown. Both ways must end in
    // MF_E_SHUTDOWN, so the test needs no timing.
    std::thread reader([&] {
        ComPtr<IMFMediaEvent> event;
        waited = blocking->GetEvent(0, &event);
    });
    ASSERT_EQ(S_OK, blocking->Shutdown());
    // The join must come before waited is read, as the thread writes that plain variable without a
    // lock.
    reader.join();
    EXPECT_EQ(MF_E_SHUTDOWN, waited);

    ASSERT_EQ(S_OK, events->Shutdown());
    ASSERT_TRUE(callback->waitFor(1));
    // A pending read is not dropped: its callback still runs, with the shutdown as its status.
    EXPECT_EQ(MF_E_SHUTDOWN, callback->statuses().at(0));
    ComPtr<IMFMediaEvent> event;
    EXPECT_EQ(MF_E_SHUTDOWN, events->GetEvent(MF_EVENT_FLAG_NO_WAIT, &event));
    EXPECT_EQ(MF_E_SHUTDOWN, events->QueueEventParamVar(MEStreamSinkStarted, GUID_NULL, S_OK, nullptr));
}

// Writes its calls to a list shared with the other sinks, so the order between sinks can be
// checked, and gives the clock a fixed answer. The list belongs to the test, must outlive the
// sinks and has no lock.
class ClockSink : public Microsoft::WRL::RuntimeClass<Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>,
                                                      IMFClockStateSink> {
public:
    ClockSink(std::vector<std::string>* calls, const char* name, HRESULT answer)
        : mCalls(calls), mName(name), mAnswer(answer) {}
    HRESULT STDMETHODCALLTYPE OnClockStart(MFTIME, LONGLONG offset) override {
        // The text holds the offset passed to Start, as in "first start 5000", so a clock that
        // changed it on the way would be noticed.
        mCalls->push_back(std::string(mName) + " start " + std::to_string(offset));
        return mAnswer;
    }
    HRESULT STDMETHODCALLTYPE OnClockStop(MFTIME) override {
        mCalls->push_back(std::string(mName) + " stop");
        return mAnswer;
    }
    HRESULT STDMETHODCALLTYPE OnClockPause(MFTIME) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnClockRestart(MFTIME) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnClockSetRate(MFTIME, float) override { return E_NOTIMPL; }

private:
    std::vector<std::string>* const mCalls;
    const char* const mName;
    const HRESULT mAnswer;
};

TEST(PresentationClockTest, StartAndStopReachEverySinkAndTheFirstFailureIsReturned) {
    std::vector<std::string> calls;
    ComPtr<IMFPresentationClock> clock;
    ASSERT_EQ(S_OK, MFCreatePresentationClock(&clock));
    ComPtr<ClockSink> first = Microsoft::WRL::Make<ClockSink>(&calls, "first", S_OK);
    ComPtr<ClockSink> failing = Microsoft::WRL::Make<ClockSink>(&calls, "failing", E_ACCESSDENIED);
    ComPtr<ClockSink> removed = Microsoft::WRL::Make<ClockSink>(&calls, "removed", S_OK);
    ASSERT_EQ(S_OK, clock->AddClockStateSink(first.Get()));
    ASSERT_EQ(S_OK, clock->AddClockStateSink(removed.Get()));
    ASSERT_EQ(S_OK, clock->AddClockStateSink(failing.Get()));
    // The sink is removed from between the other two, which must stay registered and keep their
    // order.
    ASSERT_EQ(S_OK, clock->RemoveClockStateSink(removed.Get()));

    MFTIME time = -1;
    // A clock that has not been started has a time and reports 0, not an error.
    EXPECT_EQ(S_OK, clock->GetTime(&time));
    EXPECT_EQ(0, time);
    // The failure is returned, yet the clock counts as started: the later stop reaches both sinks,
    // and the time runs on from 5000.
    EXPECT_EQ(E_ACCESSDENIED, clock->Start(5000));
    EXPECT_EQ(E_ACCESSDENIED, clock->Stop());
    EXPECT_EQ((std::vector<std::string>{"first start 5000", "failing start 5000", "first stop", "failing stop"}),
              calls);
    MFTIME stopped = 0;
    EXPECT_EQ(S_OK, clock->GetTime(&stopped));
    // The exact value depends on how long the clock ran between start and stop, so just the lower
    // bound is certain.
    EXPECT_GE(stopped, 5000);
    EXPECT_EQ(S_OK, clock->GetTime(&time));
    EXPECT_EQ(stopped, time) << "frozen while stopped";
}

}  // namespace
