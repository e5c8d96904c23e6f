// Messages of an rtc::Thread's queue.
#ifndef RTC_BASE_MESSAGEQUEUE_H_
#define RTC_BASE_MESSAGEQUEUE_H_

#include <cstdint>
#include <memory>
#include <utility>

#include "rtc_base/location.h"
#include "rtc_base/messagehandler.h"
#include "rtc_base/scoped_ref_ptr.h"

namespace rtc {

// Data carried by a message; the queue deletes it with the message.
class MessageData {
public:
    MessageData() {}
    virtual ~MessageData() {}
};

template <class T>
class TypedMessageData : public MessageData {
public:
    explicit TypedMessageData(const T& data) : mData(data) {}
    const T& data() const { return mData; }
    T& data() { return mData; }

private:
    T mData;
};

// Keeps a reference on a reference-counted object.
template <class T>
class ScopedRefMessageData : public MessageData {
public:
    explicit ScopedRefMessageData(T* data) : mData(data) {}
    const scoped_refptr<T>& data() const { return mData; }
    scoped_refptr<T>& data() { return mData; }

private:
    scoped_refptr<T> mData;
};

// Matches any message id in Clear.
const uint32_t MQID_ANY = static_cast<uint32_t>(-1);
// Sent to a thread's own handler to stop it.
const uint32_t MQID_DISPOSE = static_cast<uint32_t>(-2);

struct Message {
    Message() : phandler(nullptr), message_id(0), pdata(nullptr), ts_sensitive(0) {}
    bool Match(MessageHandler* handler, uint32_t id) const {
        return (handler == nullptr || handler == phandler) && (id == MQID_ANY || id == message_id);
    }
    Location posted_from;
    MessageHandler* phandler;
    uint32_t message_id;
    MessageData* pdata;
    int64_t ts_sensitive;
};

}  // namespace rtc

#endif  // RTC_BASE_MESSAGEQUEUE_H_
