// SCTP data channels.
#ifndef API_DATACHANNELINTERFACE_H_
#define API_DATACHANNELINTERFACE_H_

#include <cstdint>
#include <string>

#include "rtc_base/copyonwritebuffer.h"
#include "rtc_base/refcount.h"

namespace webrtc {

struct DataChannelInit {
    bool reliable = false;  // deprecated: ordered and no retransmit limits mean reliable
    bool ordered = true;
    int maxRetransmitTime = -1;  // ms; -1: unlimited
    int maxRetransmits = -1;     // -1: unlimited
    std::string protocol;
    bool negotiated = false;  // true: the application announces the channel itself
    int id = -1;              // the SCTP stream id; -1: chosen by the stack
};

// One message; binary or text.
struct DataBuffer {
    DataBuffer(const rtc::CopyOnWriteBuffer& data, bool binary) : data(data), binary(binary) {}
    explicit DataBuffer(const std::string& text) : data(text.data(), text.length()), binary(false) {}
    size_t size() const { return data.size(); }

    rtc::CopyOnWriteBuffer data;
    bool binary;
};

class DataChannelObserver {
public:
    // The channel's state() changed.
    virtual void OnStateChange() = 0;
    // A message arrived.
    virtual void OnMessage(const DataBuffer& buffer) = 0;
    virtual void OnBufferedAmountChange(uint64_t) {}

protected:
    virtual ~DataChannelObserver() = default;
};

class DataChannelInterface : public rtc::RefCountInterface {
public:
    enum DataState { kConnecting, kOpen, kClosing, kClosed };

    static const char* DataStateString(DataState state);

    // At most one observer; its calls arrive on the signaling thread.
    virtual void RegisterObserver(DataChannelObserver* observer) = 0;
    virtual void UnregisterObserver() = 0;

    virtual std::string label() const = 0;
    virtual bool reliable() const = 0;
    virtual bool ordered() const { return true; }
    virtual std::string protocol() const { return std::string(); }
    virtual bool negotiated() const { return false; }
    virtual int id() const = 0;
    virtual DataState state() const = 0;
    virtual uint64_t buffered_amount() const = 0;
    virtual void Close() = 0;
    // Queues a message; false when the channel is not open or the message is larger than the
    // transport takes (64 KiB here).
    virtual bool Send(const DataBuffer& buffer) = 0;

protected:
    ~DataChannelInterface() override {}
};

}  // namespace webrtc

#endif  // API_DATACHANNELINTERFACE_H_
