// Receiver of messages posted to an rtc::Thread. A handler that is destroyed has its pending
// messages removed from every thread's queue.
#ifndef RTC_BASE_MESSAGEHANDLER_H_
#define RTC_BASE_MESSAGEHANDLER_H_

#include <utility>

namespace rtc {

struct Message;

class MessageHandler {
public:
    virtual ~MessageHandler();
    virtual void OnMessage(Message* msg) = 0;

protected:
    MessageHandler() {}

private:
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;
};

// Runs a functor when its message is handled and keeps its result.
template <class ReturnT, typename FunctorT>
class FunctorMessageHandler : public MessageHandler {
public:
    explicit FunctorMessageHandler(FunctorT&& functor) : mFunctor(std::forward<FunctorT>(functor)) {}
    void OnMessage(Message*) override { mResult = mFunctor(); }
    const ReturnT& result() const { return mResult; }
    ReturnT moved_result() { return std::move(mResult); }

private:
    FunctorT mFunctor;
    ReturnT mResult{};
};

template <class FunctorT>
class FunctorMessageHandler<void, FunctorT> : public MessageHandler {
public:
    explicit FunctorMessageHandler(FunctorT&& functor) : mFunctor(std::forward<FunctorT>(functor)) {}
    void OnMessage(Message*) override { mFunctor(); }
    void result() const {}
    void moved_result() {}

private:
    FunctorT mFunctor;
};

}  // namespace rtc

#endif  // RTC_BASE_MESSAGEHANDLER_H_
