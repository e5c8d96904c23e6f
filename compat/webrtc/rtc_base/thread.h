// rtc::Thread: a thread with a message queue. Work reaches it by Post / PostDelayed (handled
// later, in order) or by Invoke (the caller blocks until the functor has run there).
#ifndef RTC_BASE_THREAD_H_
#define RTC_BASE_THREAD_H_

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "rtc_base/location.h"
#include "rtc_base/messagehandler.h"
#include "rtc_base/messagequeue.h"

namespace rtc {

typedef std::list<Message> MessageList;

// Work that a thread runs in place of its message loop (Start(runnable)).
class Runnable {
public:
    virtual ~Runnable() {}
    virtual void Run(class Thread* thread) = 0;

protected:
    Runnable() {}
};

class Thread {
public:
    static const int kForever = -1;

    Thread();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    static std::unique_ptr<Thread> Create();
    // The same thread; it only exists so that callers can ask for a thread that owns sockets.
    static std::unique_ptr<Thread> CreateWithSocketServer();

    // The rtc::Thread that runs the calling code, or null for a thread not made here.
    static Thread* Current();
    bool IsCurrent() const;

    // Names the thread (before Start); the name is also given to the operating system.
    bool SetName(const std::string& name, const void* obj);
    const std::string& name() const { return mName; }

    // Starts the thread: its message loop, or runnable->Run(this) when one is given.
    bool Start(Runnable* runnable = nullptr);
    // Quits and waits for the thread to end.
    virtual void Stop();
    // Asks the message loop to end after the message in progress; pending messages are dropped.
    void Quit();
    bool IsQuitting();
    void Restart();
    bool RunningForTest() { return mRunning; }

    // The message loop; runs until Quit.
    virtual void Run();
    // Handles messages for up to cms milliseconds (kForever: until Quit); false once quitting.
    bool ProcessMessages(int cms);

    void Post(const Location& posted_from, MessageHandler* phandler, uint32_t id = 0, MessageData* pdata = nullptr,
              bool time_sensitive = false);
    void PostDelayed(const Location& posted_from, int delay_ms, MessageHandler* phandler, uint32_t id = 0,
                     MessageData* pdata = nullptr);
    void PostAt(const Location& posted_from, int64_t run_at_ms, MessageHandler* phandler, uint32_t id = 0,
                MessageData* pdata = nullptr);
    // Removes the matching pending messages (null handler and MQID_ANY match everything); their
    // data is deleted unless removed collects them.
    void Clear(MessageHandler* phandler, uint32_t id = MQID_ANY, MessageList* removed = nullptr);
    // Handles a message on this thread and waits for it (at once when called from this thread).
    void Send(const Location& posted_from, MessageHandler* phandler, uint32_t id = 0, MessageData* pdata = nullptr);

    // Runs the functor on this thread and returns its result; the caller blocks meanwhile.
    // On a thread that is quitting the functor does not run and a default value is returned.
    template <class ReturnT, class FunctorT>
    ReturnT Invoke(const Location& posted_from, FunctorT&& functor) {
        FunctorMessageHandler<ReturnT, FunctorT> handler(std::forward<FunctorT>(functor));
        Send(posted_from, &handler);
        return handler.moved_result();
    }

    // Runs the task later on this thread (a task posted to a quitting thread is dropped).
    void PostTask(const Location& posted_from, std::function<void()> task);

    size_t size();
    bool empty() { return size() == 0u; }

private:
    struct DelayedMessage {
        int64_t runAtMs;
        uint64_t sequence;
        Message msg;
    };
    class TaskHandler;
    friend class MessageHandler;

    void threadMain(Runnable* runnable);
    bool getMessage(Message* msg, int cmsWait);
    void dispatch(Message* msg);
    static void clearHandlerEverywhere(MessageHandler* handler);

    std::string mName;
    std::thread mThread;
    std::thread::id mThreadId;
    bool mRunning = false;

    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<Message> mQueue;
    std::vector<DelayedMessage> mDelayed;  // a heap ordered by run time, then by sequence
    uint64_t mDelayedSequence = 0;
    bool mStop = false;
};

}  // namespace rtc

#endif  // RTC_BASE_THREAD_H_
