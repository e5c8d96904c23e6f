#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "library/collaboration_protocol/message_channel.h"

namespace wcptest {

// The 57 bytes of a keep-alive frame: the text and its NUL.
extern const std::string kKeepAliveFrame;
bool isKeepAliveFrame(const std::string& frame);

// An in-memory channel. Sent frames are queued and only delivered when a MemoryLink pumps them:
// the state machine holds its mutex while its handlers send, so delivering at once would
// re-enter it. sendData is safe from several threads.
class MemoryChannel : public wirelesscollaborationprotocol::MessageChannel {
public:
    void sendData(const char* data, std::size_t length) override;
    // Answers the engine's keep-alive tick with a keep-alive, as a real channel does.
    void sendKeepAlive() override;
    void onChannelKeepAliveTimeout() override;

    // Hands one frame to the engine as received.
    void deliver(const std::string& frame);

    // Frames queued for the peer, oldest first; taking them empties the queue.
    std::vector<std::string> takeQueued();
    // Every frame sent since the last clear, as sent (keep-alives with their NUL).
    std::vector<std::string> sentFrames() const;
    // The sent frames that are not keep-alives.
    std::vector<std::string> sentMessages() const;
    std::size_t sentKeepAliveCount() const;
    void clearSent();

    std::size_t keepAliveTickCount() const;
    std::size_t timeoutReportCount() const;

private:
    mutable std::mutex mMutex;
    std::deque<std::string> mQueue;
    std::vector<std::string> mSent;
    std::size_t mKeepAliveTicks = 0;
    std::size_t mTimeoutReports = 0;
};

// Joins two channels: what one sends, the other receives when pumped.
class MemoryLink {
public:
    MemoryLink(MemoryChannel& first, MemoryChannel& second);

    // The transport opened: both channels report the connection.
    void open();
    // Delivers queued frames both ways until none is left (or the limit is reached, for a pair
    // that never falls silent); returns the number delivered.
    std::size_t pump(std::size_t limit = 10000);

private:
    MemoryChannel& mFirst;
    MemoryChannel& mSecond;
};

}  // namespace wcptest
