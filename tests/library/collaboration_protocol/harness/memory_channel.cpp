/*
 * Keeps protocol frames in memory in place of a transport. Each sent frame goes into a queue for
 * the peer and into a history for tests to inspect, both guarded by one mutex. A link empties the
 * queues and hands the frames to the other side, so sending never delivers.
 */
#include "tests/library/collaboration_protocol/harness/memory_channel.h"

namespace wcptest {

// The NUL is appended separately because building a string from a literal stops at the first NUL.
const std::string kKeepAliveFrame = std::string(R"({"jsonrpc":"2.0","method":"keepalive","params":["null"]})") + '\0';

bool isKeepAliveFrame(const std::string& frame) {
    return frame == kKeepAliveFrame;
}

void MemoryChannel::sendData(const char* data, std::size_t length) {
    std::string frame(data, length);
    std::lock_guard<std::mutex> lock(mMutex);
    mQueue.push_back(frame);
    mSent.push_back(std::move(frame));
}

void MemoryChannel::sendKeepAlive() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ++mKeepAliveTicks;
    }
    // The lock is released first: the keep-alive sent in response comes back through sendData,
    // which takes the same non-recursive mutex.
    notifyKeepAlive();
}

void MemoryChannel::onChannelKeepAliveTimeout() {
    std::lock_guard<std::mutex> lock(mMutex);
    ++mTimeoutReports;
}

void MemoryChannel::deliver(const std::string& frame) {
    notifyMessageReceived(frame.data(), frame.size());
}

std::vector<std::string> MemoryChannel::takeQueued() {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<std::string> frames(mQueue.begin(), mQueue.end());
    mQueue.clear();
    return frames;
}

std::vector<std::string> MemoryChannel::sentFrames() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mSent;
}

std::vector<std::string> MemoryChannel::sentMessages() const {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<std::string> messages;
    for (const std::string& frame : mSent) {
        if (!isKeepAliveFrame(frame)) {
            messages.push_back(frame);
        }
    }
    return messages;
}

std::size_t MemoryChannel::sentKeepAliveCount() const {
    std::lock_guard<std::mutex> lock(mMutex);
    std::size_t count = 0;
    for (const std::string& frame : mSent) {
        count += isKeepAliveFrame(frame) ? 1 : 0;
    }
    return count;
}

// Only the history is emptied; queued frames are still delivered.
void MemoryChannel::clearSent() {
    std::lock_guard<std::mutex> lock(mMutex);
    mSent.clear();
}

std::size_t MemoryChannel::keepAliveTickCount() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mKeepAliveTicks;
}

std::size_t MemoryChannel::timeoutReportCount() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mTimeoutReports;
}

MemoryLink::MemoryLink(MemoryChannel& first, MemoryChannel& second) : mFirst(first), mSecond(second) {}

void MemoryLink::open() {
    mFirst.notifyChannelConnect();
    mSecond.notifyChannelConnect();
}

std::size_t MemoryLink::pump(std::size_t limit) {
    std::size_t delivered = 0;
    while (delivered < limit) {
        // Both queues are taken before anything is delivered, so replies wait for the next round.
        // The limit is checked between rounds and can be passed: with a limit of 1 and three
        // frames queued, all three are delivered and 3 is returned.
        std::vector<std::string> toSecond = mFirst.takeQueued();
        std::vector<std::string> toFirst = mSecond.takeQueued();
        if (toSecond.empty() && toFirst.empty()) {
            break;
        }
        for (const std::string& frame : toSecond) {
            mSecond.deliver(frame);
        }
        for (const std::string& frame : toFirst) {
            mFirst.deliver(frame);
        }
        delivered += toSecond.size() + toFirst.size();
    }
    return delivered;
}

}  // namespace wcptest
