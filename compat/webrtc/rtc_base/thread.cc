/*
 * Runs a message queue on its own thread. Post appends to a plain queue and PostAt adds to a heap
 * ordered by time; ProcessMessages fetches through getMessage, which moves due entries from the
 * heap to the queue, and dispatch calls the handler. Send queues a request that lives on the
 * caller's stack and blocks until it has run or been dropped. A process-wide registry of live
 * threads lets a handler's destructor clear its messages from their queues. One mutex per thread
 * guards its queue, heap and stop flag, and is not held while handlers run.
 */
#include "rtc_base/thread.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "rtc_base/checks.h"
#include "rtc_base/event.h"
#include "rtc_base/timeutils.h"

namespace rtc {
namespace {

thread_local Thread* tCurrentThread = nullptr;

// Every live thread, so that a handler being destroyed can be removed from all queues.
struct ThreadRegistry {
    std::recursive_mutex mutex;  // data deleted by Clear may destroy further handlers
    std::set<Thread*> threads;
};

ThreadRegistry& registry() {
    static ThreadRegistry* r = new ThreadRegistry;  // handlers may be destroyed at exit
    return *r;
}

// True when a runs after b, which puts the earliest message at the front of the standard library's
// max-heap. Equal times fall back to the sequence number, so messages due in the same millisecond
// keep their posting order.
bool laterThan(const int64_t aRunAt, const uint64_t aSeq, const int64_t bRunAt, const uint64_t bSeq) {
    return aRunAt != bRunAt ? aRunAt > bRunAt : aSeq > bSeq;
}

// Carries a synchronous call and signals the caller when it has run.
struct SendRequest : public MessageData {
    MessageHandler* handler = nullptr;
    Message inner;
    Event done{true, false};
};

bool isSendRequest(const Message& msg);

}  // namespace

class Thread::TaskHandler : public MessageHandler {
public:
    void OnMessage(Message* msg) override {
        // Takes ownership of the data and clears pdata, otherwise dispatch would delete it a
        // second time.
        std::unique_ptr<TypedMessageData<std::function<void()>>> data(
            static_cast<TypedMessageData<std::function<void()>>*>(msg->pdata));
        msg->pdata = nullptr;
        data->data()();
    }
};

namespace {

// Runs a synchronous call on the receiving thread.
class SendHandler : public MessageHandler {
public:
    void OnMessage(Message* msg) override {
        auto* request = static_cast<SendRequest*>(msg->pdata);
        msg->pdata = nullptr;  // the sender owns the request
        request->handler->OnMessage(&request->inner);
        request->done.Set();
    }
};

SendHandler& sendHandler() {
    static SendHandler* handler = new SendHandler;
    return *handler;
}

// The shared handler's address marks a synchronous call, whose pdata points into the caller's
// stack and must not be deleted.
bool isSendRequest(const Message& msg) {
    return msg.phandler == &sendHandler();
}

}  // namespace

MessageHandler::~MessageHandler() {
    Thread::clearHandlerEverywhere(this);
}

Thread::Thread() {
    ThreadRegistry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    r.threads.insert(this);
}

Thread::~Thread() {
    // Joins the started thread first, so that its loop no longer uses the queues when Clear frees
    // what is left in them.
    Stop();
    {
        ThreadRegistry& r = registry();
        std::lock_guard<std::recursive_mutex> lock(r.mutex);
        r.threads.erase(this);
    }
    Clear(nullptr);
}

std::unique_ptr<Thread> Thread::Create() {
    return std::unique_ptr<Thread>(new Thread());
}

std::unique_ptr<Thread> Thread::CreateWithSocketServer() {
    return Create();
}

Thread* Thread::Current() {
    return tCurrentThread;
}

bool Thread::IsCurrent() const {
    return tCurrentThread == this;
}

bool Thread::SetName(const std::string& name, const void* obj) {
    if (mRunning) {
        return false;
    }
    mName = name;
    if (obj) {
        char buffer[24];
        std::snprintf(buffer, sizeof(buffer), " 0x%p", obj);
        mName += buffer;
    }
    return true;
}

bool Thread::Start(Runnable* runnable) {
    if (mRunning) {
        return false;
    }
    // Clears the flag left by an earlier Stop; otherwise getMessage would return false at once and
    // Post would drop its messages.
    Restart();
    mRunning = true;
    mThread = std::thread(&Thread::threadMain, this, runnable);
    mThreadId = mThread.get_id();
    return true;
}

void Thread::threadMain(Runnable* runnable) {
    tCurrentThread = this;
    if (!mName.empty()) {
        const std::string shortName = mName.substr(0, 15);  // the kernel keeps 15 characters
        pthread_setname_np(pthread_self(), shortName.c_str());
    }
    if (runnable) {
        runnable->Run(this);
    } else {
        Run();
    }
    tCurrentThread = nullptr;
}

// The loop ends after the handler it is running. Messages still queued are not removed here: they
// wait for a later Start, a Clear or the destructor.
void Thread::Stop() {
    Quit();
    if (mRunning && mThread.joinable()) {
        RTC_CHECK(!IsCurrent()) << "a thread cannot stop itself";
        mThread.join();
    }
    mRunning = false;
}

void Thread::Quit() {
    std::lock_guard<std::mutex> lock(mMutex);
    mStop = true;
    mWake.notify_all();
}

bool Thread::IsQuitting() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mStop;
}

void Thread::Restart() {
    std::lock_guard<std::mutex> lock(mMutex);
    mStop = false;
}

void Thread::Run() {
    ProcessMessages(kForever);
}

// Returns false when the thread is quitting and true when the time is up. One time budget covers
// all messages: with cms 100 and a first message done after 30 ms, the next wait gets about 70 ms.
bool Thread::ProcessMessages(int cms) {
    const int64_t end = cms == kForever ? 0 : TimeAfter(cms);
    int cmsNext = cms;
    while (true) {
        Message msg;
        if (!getMessage(&msg, cmsNext)) {
            return !IsQuitting();
        }
        dispatch(&msg);
        if (cms != kForever) {
            cmsNext = static_cast<int>(TimeUntil(end));
            if (cmsNext < 0) {
                return true;
            }
        }
    }
}

bool Thread::getMessage(Message* msg, int cmsWait) {
    const int64_t start = TimeMillis();
    std::unique_lock<std::mutex> lock(mMutex);
    while (true) {
        // Checked before the queue, so a quitting thread hands out no more messages, even those
        // already waiting.
        if (mStop) {
            return false;
        }
        const int64_t now = TimeMillis();
        // Delayed messages that are due join the queue in order of their time.
        auto later = [](const DelayedMessage& a, const DelayedMessage& b) {
            return laterThan(a.runAtMs, a.sequence, b.runAtMs, b.sequence);
        };
        while (!mDelayed.empty() && mDelayed.front().runAtMs <= now) {
            std::pop_heap(mDelayed.begin(), mDelayed.end(), later);
            mQueue.push_back(mDelayed.back().msg);
            mDelayed.pop_back();
        }
        if (!mQueue.empty()) {
            *msg = mQueue.front();
            mQueue.pop_front();
            return true;
        }
        // A negative waitMs means no limit. With 100 ms asked and 30 gone, 70 remain; a delayed
        // message due in 20 ms cuts the wait to 20, and the next round moves it to the queue.
        int64_t waitMs = cmsWait == kForever ? -1 : cmsWait - (now - start);
        if (cmsWait != kForever && waitMs <= 0) {
            return false;
        }
        if (!mDelayed.empty()) {
            const int64_t untilDelayed = mDelayed.front().runAtMs - now;
            waitMs = waitMs < 0 ? untilDelayed : std::min(waitMs, untilDelayed);
        }
        if (waitMs < 0) {
            mWake.wait(lock);
        } else {
            mWake.wait_for(lock, std::chrono::milliseconds(waitMs));
        }
    }
}

void Thread::dispatch(Message* msg) {
    if (msg->phandler) {
        msg->phandler->OnMessage(msg);
    }
    // Deletes whatever data the handler left in pdata; a handler that keeps the data must set
    // pdata to null.
    delete msg->pdata;
    msg->pdata = nullptr;
}

void Thread::Post(const Location& posted_from, MessageHandler* phandler, uint32_t id, MessageData* pdata, bool) {
    std::lock_guard<std::mutex> lock(mMutex);
    // Post owns pdata from the call on, so it also has to free it when a stopping thread refuses
    // the message.
    if (mStop) {
        delete pdata;
        return;
    }
    Message msg;
    msg.posted_from = posted_from;
    msg.phandler = phandler;
    msg.message_id = id;
    msg.pdata = pdata;
    mQueue.push_back(msg);
    mWake.notify_all();
}

void Thread::PostDelayed(const Location& posted_from, int delay_ms, MessageHandler* phandler, uint32_t id,
                         MessageData* pdata) {
    // A negative delay counts as zero; the message still passes through the heap.
    PostAt(posted_from, TimeAfter(std::max(delay_ms, 0)), phandler, id, pdata);
}

void Thread::PostAt(const Location& posted_from, int64_t run_at_ms, MessageHandler* phandler, uint32_t id,
                    MessageData* pdata) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mStop) {
        delete pdata;
        return;
    }
    DelayedMessage delayed;
    delayed.runAtMs = run_at_ms;
    delayed.sequence = mDelayedSequence++;
    delayed.msg.posted_from = posted_from;
    delayed.msg.phandler = phandler;
    delayed.msg.message_id = id;
    delayed.msg.pdata = pdata;
    delayed.msg.ts_sensitive = run_at_ms;
    mDelayed.push_back(delayed);
    std::push_heap(mDelayed.begin(), mDelayed.end(), [](const DelayedMessage& a, const DelayedMessage& b) {
        return laterThan(a.runAtMs, a.sequence, b.runAtMs, b.sequence);
    });
    mWake.notify_all();
}

void Thread::Clear(MessageHandler* phandler, uint32_t id, MessageList* removed) {
    // Gathered under the lock but deleted after it: a destructor may destroy a handler, which
    // calls Clear on this thread again, and mMutex is not recursive.
    std::vector<MessageData*> toDelete;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto take = [&](const Message& msg) {
            if (isSendRequest(msg)) {
                // The waiting caller owns the request: it only learns that the call is gone.
                static_cast<SendRequest*>(msg.pdata)->done.Set();
            } else if (removed) {
                removed->push_back(msg);
            } else if (msg.pdata) {
                toDelete.push_back(msg.pdata);
            }
        };
        for (auto it = mQueue.begin(); it != mQueue.end();) {
            if (it->Match(phandler, id)) {
                take(*it);
                it = mQueue.erase(it);
            } else {
                ++it;
            }
        }
        bool changed = false;
        for (auto it = mDelayed.begin(); it != mDelayed.end();) {
            if (it->msg.Match(phandler, id)) {
                take(it->msg);
                it = mDelayed.erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
        // Erasing from the middle breaks the heap order that push_heap and pop_heap rely on, so it
        // is rebuilt.
        if (changed) {
            std::make_heap(mDelayed.begin(), mDelayed.end(), [](const DelayedMessage& a, const DelayedMessage& b) {
                return laterThan(a.runAtMs, a.sequence, b.runAtMs, b.sequence);
            });
        }
    }
    for (MessageData* data : toDelete) {
        delete data;
    }
}

// The registry lock is held for the whole walk, so a thread being destroyed waits at its own erase
// until no Clear is using it.
void Thread::clearHandlerEverywhere(MessageHandler* handler) {
    ThreadRegistry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    for (Thread* thread : r.threads) {
        thread->Clear(handler);
    }
}

// Unlike Post, leaves pdata to the caller, and does not report whether the call ran or was
// dropped.
void Thread::Send(const Location& posted_from, MessageHandler* phandler, uint32_t id, MessageData* pdata) {
    Message inner;
    inner.posted_from = posted_from;
    inner.phandler = phandler;
    inner.message_id = id;
    inner.pdata = pdata;
    // On the thread itself the call runs directly: queued, it would wait for a loop that is itself
    // waiting here.
    if (IsCurrent()) {
        phandler->OnMessage(&inner);
        return;
    }
    SendRequest request;
    request.handler = phandler;
    request.inner = inner;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mStop) {
            return;
        }
        Message msg;
        msg.posted_from = posted_from;
        msg.phandler = &sendHandler();
        msg.pdata = &request;
        mQueue.push_back(msg);
        mWake.notify_all();
    }
    // A thread that quits before it reaches the call drops it, and the caller stops waiting.
    while (!request.done.Wait(50)) {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mStop) {
            continue;
        }
        // A request still in the queue has not started and is removed, so that no pointer to this
        // stack frame stays behind. If it is not there, it has been taken out already, and the
        // wait goes on until done is set.
        const auto isRequest = [&request](const Message& m) { return m.pdata == &request; };
        if (std::any_of(mQueue.begin(), mQueue.end(), isRequest)) {
            mQueue.erase(std::remove_if(mQueue.begin(), mQueue.end(), isRequest), mQueue.end());
            return;
        }
    }
}

void Thread::PostTask(const Location& posted_from, std::function<void()> task) {
    // Shared by all threads and never destroyed, since its destructor would clear the pending
    // tasks from their queues.
    static TaskHandler* handler = new TaskHandler;
    Post(posted_from, handler, 0, new TypedMessageData<std::function<void()>>(std::move(task)));
}

// Counts delayed messages too, but not the one being handled, which has already left the queue.
size_t Thread::size() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mQueue.size() + mDelayed.size();
}

}  // namespace rtc
