/*
 * Passes transport events on to the registered callback, on the thread that reports them. Each
 * notifier loads the atomic pointer once into a local. The test and the call therefore use the
 * same target even if another thread replaces the callback in between.
 */
#include "library/collaboration_protocol/message_channel.h"

namespace wirelesscollaborationprotocol {

void MessageChannel::setCallbackFunction(MessageChannelCallbackFunction* callbackFunction) {
    if (callbackFunction != nullptr) {
        callback = callbackFunction;
    }
}

void MessageChannel::notifyChannelConnect() {
    if (MessageChannelCallbackFunction* target = callback) {
        target->onChannelConnect();
    }
}

void MessageChannel::notifyChannelDisconnect() {
    if (MessageChannelCallbackFunction* target = callback) {
        target->onChannelDisconnect();
    }
}

void MessageChannel::notifyChannelReadError() {
    if (MessageChannelCallbackFunction* target = callback) {
        target->onChannelReadError();
    }
}

void MessageChannel::notifyMessageReceived(const char* data, std::size_t length) {
    MessageChannelCallbackFunction* target = callback;
    if (target == nullptr || data == nullptr || length == 0) {
        return;
    }
    // The message lives on this stack frame, so the pointer given to the target is valid only
    // until onMessageReceive returns.
    ChannelMessage message(ChannelMessage::TypeReceived, data, length);
    target->onMessageReceive(&message);
}

void MessageChannel::notifyKeepAlive() {
    if (MessageChannelCallbackFunction* target = callback) {
        target->onSendKeepAliveMessageStr();
    }
}

}  // namespace wirelesscollaborationprotocol
