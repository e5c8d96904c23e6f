// The engine's keep-alive, link watchdog and channel reports.

#include "library/collaboration_protocol/jsonrpc/notification.h"
#include "library/collaboration_protocol/protocol.h"
#include "library/collaboration_protocol/state_machine.h"

namespace wirelesscollaborationprotocol {

namespace {

// {"jsonrpc":"2.0","method":"keepalive","params":["null"]}: 56 characters, sent with its NUL.
const std::string& keepAliveText() {
    // Built on the first call and then shared; C++ makes this initialisation safe when the timer
    // thread and a receiving thread arrive together.
    static const std::string text =
        jsonrpcpp::Notification("keepalive", jsonrpcpp::Parameter(jsonrpcpp::Json::array({"null"}))).toJson().dump();
    return text;
}

// Must equal the period that start gives the watchdog timer, or the count no longer measures
// milliseconds.
constexpr unsigned int kWatchdogTickMs = 1000;

}  // namespace

void Protocol::timerCallback(std::int64_t timerId) {
    // Stopped timers are stored as -1, so a negative id would otherwise match one of them.
    if (timerId < 0) {
        return;
    }
    if (timerId == mConnectionWDTimerId) {
        onSendKeepAlive();
    } else if (timerId == mKeepaliveCheckTimerId) {
        // The sum includes this tick: with a time-out of 10000 the tenth silent tick reports. The
        // count is not reset here, so later ticks report again until a frame arrives or the
        // watchdog stops.
        const std::uint64_t count = mKeepaliveCheckCount += kWatchdogTickMs;
        if (count >= mKeepaliveTimeout) {
            mPlatform->log(LogLevel::Warning, "Protocol::%s connection timeout! timer count = %lld\n", "timerCallback",
                           static_cast<long long>(count));
            if (MessageChannel* channel = mChannel) {
                channel->onChannelKeepAliveTimeout();
            }
        }
    }
}

void Protocol::sendKeepAliveMessage() {
    if (MessageChannel* channel = mChannel) {
        const std::string& text = keepAliveText();
        // The extra byte is the NUL, 57 bytes in all.
        channel->sendData(text.c_str(), text.size() + 1);
    }
}

void Protocol::handleKeepAlive() {
    mPlatform->log(LogLevel::Verbose, "Protocol::%s recv keepalive message\n", "onMessageReceive");
    // The first keep-alive only raises Success and is not answered; replies start with the second,
    // if enabled.
    if (!mFirstKeepaliveReceived) {
        mFirstKeepaliveReceived = true;
        setEvent(SessionEvent::Success, nullptr);
    } else if (mAnswerKeepalive) {
        sendKeepAliveMessage();
    }
}

void Protocol::stopWatchdog() {
    // The exchange hands the id to one caller only, so overlapping stops cannot stop the same
    // timer twice.
    const std::int64_t id = mKeepaliveCheckTimerId.exchange(-1);
    if (id >= 0) {
        mPlatform->stopTimer(id);
    }
    // A later start begins with the full time-out.
    mKeepaliveCheckCount = 0;
}

void Protocol::stopKeepAliveTimer() {
    const std::int64_t id = mConnectionWDTimerId.exchange(-1);
    if (id >= 0) {
        mPlatform->stopTimer(id);
    }
}

bool Protocol::onChannelConnect() {
    const ScopeTrace scope(mPlatform, "Protocol", "onChannelConnect");
    sendKeepAliveMessage();
    return true;
}

bool Protocol::onChannelDisconnect() {
    const ScopeTrace scope(mPlatform, "Protocol", "onChannelDisconnect");
    stopWatchdog();
    stopKeepAliveTimer();
    return true;
}

bool Protocol::onChannelReadError() {
    const ScopeTrace scope(mPlatform, "Protocol", "onChannelReadError");
    setEvent(SessionEvent::Failure, nullptr);
    return true;
}

bool Protocol::onSendKeepAlive() {
    const ScopeTrace scope(mPlatform, "Protocol", "onSendKeepAlive");
    if (MessageChannel* channel = mChannel) {
        // The channel chooses the form of this keep-alive; onSendKeepAliveMessageStr sends the
        // JSON text instead.
        channel->sendKeepAlive();
    }
    return true;
}

bool Protocol::onSendKeepAliveMessageStr() {
    const ScopeTrace scope(mPlatform, "Protocol", "onSendKeepAliveMessageStr");
    sendKeepAliveMessage();
    return true;
}

bool Protocol::onReadKeepAlive() {
    const ScopeTrace scope(mPlatform, "Protocol", "onReadKeepAlive");
    // Counts as a sign of life but, unlike handleKeepAlive, raises no Success.
    mKeepaliveCheckCount = 0;
    return true;
}

}  // namespace wirelesscollaborationprotocol
