#pragma once

#include <atomic>
#include <cstddef>

#include "library/collaboration_protocol/channel_message.h"

namespace wirelesscollaborationprotocol {

// How a channel reports to its engine; the engine (Protocol) is the only implementation.
// No caller reads the results.
class MessageChannelCallbackFunction {
public:
    virtual ~MessageChannelCallbackFunction() = default;

    virtual bool onMessageSend(ChannelMessage* message) = 0;
    virtual bool onMessageReceive(ChannelMessage* message) = 0;
    virtual bool onChannelConnect() = 0;
    virtual bool onChannelDisconnect() = 0;
    virtual bool onChannelReadError() = 0;
    virtual bool onSendKeepAlive() = 0;
    virtual bool onSendKeepAliveMessageStr() = 0;
    virtual bool onReadKeepAlive() = 0;
};

// The transport that carries one protocol message per frame, implemented by the application.
class MessageChannel {
public:
    virtual ~MessageChannel() = default;

    // Sends the bytes as one message. Called from several threads at once (requests, the
    // peer connection's notifications, keep-alives from the timer thread); messages sent from
    // one thread leave in the order of the calls.
    virtual void sendData(const char* data, std::size_t length) = 0;
    // The engine's keep-alive tick; the channel answers with notifyKeepAlive().
    virtual void sendKeepAlive() = 0;
    // The engine's watchdog: nothing was received for the time-out. Repeats once a second
    // while the silence lasts.
    virtual void onChannelKeepAliveTimeout() = 0;

    // Stores the callback; a null pointer is ignored.
    void setCallbackFunction(MessageChannelCallbackFunction* callbackFunction);

    // Each notifier reports to the callback synchronously, and does nothing without one.
    void notifyChannelConnect();
    void notifyChannelDisconnect();
    void notifyChannelReadError();
    // A received frame; null data or a length of 0 is ignored.
    void notifyMessageReceived(const char* data, std::size_t length);
    void notifyKeepAlive();

    std::atomic<MessageChannelCallbackFunction*> callback{nullptr};
};

}  // namespace wirelesscollaborationprotocol
