/*
 * Exercises rtc::Thread on real threads: blocking calls, timed posts, removal of pending messages
 * and behaviour after quitting, with a last test for scoped_refptr ownership. Posted messages
 * report through Recorder, which runs on the worker, stores ids under a mutex and sets an event at
 * the id chosen as the last. A test therefore sets that id first, then posts, then waits for the
 * event, and reads the ids only after that.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "rtc_base/event.h"
#include "rtc_base/refcountedobject.h"
#include "rtc_base/scoped_ref_ptr.h"
#include "rtc_base/thread.h"

namespace {

// Records the ids of the messages it handles, in order.
class Recorder : public rtc::MessageHandler {
public:
    void OnMessage(rtc::Message* msg) override {
        std::lock_guard<std::mutex> lock(mutex);
        ids.push_back(msg->message_id);
        // The event is set while mutex is still held, so a test that wakes and locks mutex waits
        // until this handler has let go of it.
        if (msg->message_id == last) {
            done.Set();
        }
    }
    std::mutex mutex;
    std::vector<uint32_t> ids;
    // Set before posting, since the worker reads it without further synchronisation. Left at 0, it
    // makes a message with id 0 set the event.
    uint32_t last = 0;
    // Auto-reset and initially unset: one Set releases one Wait.
    rtc::Event done{false, false};
};

std::unique_ptr<rtc::Thread> startedThread(const std::string& name) {
    std::unique_ptr<rtc::Thread> thread = rtc::Thread::Create();
    thread->SetName(name, nullptr);
    EXPECT_TRUE(thread->Start());
    return thread;
}

TEST(ThreadTest, InvokeRunsOnTheThreadAndReturnsTheResult) {
    std::unique_ptr<rtc::Thread> worker = startedThread("worker_thread");
    // Starting a worker does not turn the calling thread into an rtc::Thread, so there is no
    // current one here.
    EXPECT_EQ(rtc::Thread::Current(), nullptr);
    rtc::Thread* seen = nullptr;
    // Invoke blocks until the lambda has returned, which is why it can capture locals by reference
    // and why seen can be read afterwards without a lock.
    const int result = worker->Invoke<int>(RTC_FROM_HERE, [&] {
        seen = rtc::Thread::Current();
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(seen, worker.get());
    // An Invoke from the thread itself runs at once instead of waiting for itself.
    EXPECT_TRUE(worker->Invoke<bool>(
        RTC_FROM_HERE, [&] { return worker->Invoke<bool>(RTC_FROM_HERE, [&] { return worker->IsCurrent(); }); }));
}

TEST(ThreadTest, PostedAndDelayedMessagesRunInTimeOrder) {
    std::unique_ptr<rtc::Thread> worker = startedThread("signaling_thread");
    Recorder recorder;
    recorder.last = 3;
    // Posted in the reverse of the due order: 3 after 60 ms, 2 after 20 ms, 1 at once. A queue
    // that kept the order of posting would yield 3, 2, 1.
    worker->PostDelayed(RTC_FROM_HERE, 60, &recorder, 3);
    worker->PostDelayed(RTC_FROM_HERE, 20, &recorder, 2);
    worker->Post(RTC_FROM_HERE, &recorder, 1);
    ASSERT_TRUE(recorder.done.Wait(5000));
    std::lock_guard<std::mutex> lock(recorder.mutex);
    EXPECT_EQ(recorder.ids, (std::vector<uint32_t>{1, 2, 3}));
}

TEST(ThreadTest, DestroyedHandlerHasItsPendingMessagesRemoved) {
    std::unique_ptr<rtc::Thread> worker = startedThread("worker_thread");
    std::atomic<int> handled{0};
    struct Counter : rtc::MessageHandler {
        explicit Counter(std::atomic<int>& n) : n(n) {}
        void OnMessage(rtc::Message*) override { ++n; }
        std::atomic<int>& n;
    };
    {
        Counter counter(handled);
        // The 50 and 60 ms delays keep both messages pending while the size is checked. Leaving
        // the block destroys the handler, whose base destructor takes them out of the queue.
        worker->PostDelayed(RTC_FROM_HERE, 50, &counter, 0);
        worker->PostDelayed(RTC_FROM_HERE, 60, &counter, 0);
        EXPECT_EQ(worker->size(), 2u);
    }
    EXPECT_EQ(worker->size(), 0u);
    // A later message still arrives, so the queue runs on.
    Recorder recorder;
    recorder.last = 7;
    // Due after 100 ms, later than both removed messages. Had either survived, it would have run
    // before id 7, so a zero count after the wait is real evidence.
    worker->PostDelayed(RTC_FROM_HERE, 100, &recorder, 7);
    ASSERT_TRUE(recorder.done.Wait(5000));
    EXPECT_EQ(handled.load(), 0);
}

TEST(ThreadTest, QuittingThreadDropsWorkAndInvokeReturnsDefault) {
    std::unique_ptr<rtc::Thread> worker = startedThread("network_thread");
    worker->Quit();
    bool ran = false;
    // After Quit the lambda is not run and Invoke returns a value-initialised int, 0 rather than
    // 5.
    EXPECT_EQ(worker->Invoke<int>(RTC_FROM_HERE,
                                  [&] {
                                      ran = true;
                                      return 5;
                                  }),
              0);
    worker->PostTask(RTC_FROM_HERE, [&] { ran = true; });
    // Stop joins the worker, so ran can be read afterwards without a race.
    worker->Stop();
    EXPECT_FALSE(ran);
}

TEST(ThreadTest, ClearDeletesTheDataOfRemovedMessages) {
    struct Tracked : rtc::MessageData {
        explicit Tracked(int& deletions) : deletions(deletions) {}
        ~Tracked() override { ++deletions; }
        int& deletions;
    };
    Recorder recorder;
    int deletions = 0;
    std::unique_ptr<rtc::Thread> idle = rtc::Thread::Create();  // never started: messages stay queued
    idle->Post(RTC_FROM_HERE, &recorder, 1, new Tracked(deletions));
    idle->PostDelayed(RTC_FROM_HERE, 1000, &recorder, 2, new Tracked(deletions));
    // Clear matches handler and id, so just the data of message 1 is deleted. The delayed message
    // 2 keeps its data until the queue itself is destroyed, which brings the count to 2.
    idle->Clear(&recorder, 1);
    EXPECT_EQ(deletions, 1);
    idle.reset();
    EXPECT_EQ(deletions, 2);
}

class Counted : public rtc::RefCountInterface {
public:
    explicit Counted(int& destroyed) : mDestroyed(destroyed) {}
    ~Counted() override { ++mDestroyed; }

private:
    int& mDestroyed;
};

TEST(RefCountTest, LastReleaseDestroysTheObject) {
    int destroyed = 0;
    rtc::scoped_refptr<Counted> a = new rtc::RefCountedObject<Counted>(destroyed);
    {
        rtc::scoped_refptr<Counted> b = a;
        // The move hands b's reference to c without changing the count: a and c hold two. Clearing
        // a leaves one, and the end of the block drops that last one.
        rtc::scoped_refptr<Counted> c = std::move(b);
        EXPECT_EQ(b.get(), nullptr);
        a = nullptr;
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
