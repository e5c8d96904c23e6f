// Carries the peer connection's setup between the sender and the independent WebRTC receiver
// (python3-aiortc) through the fake receiver, as a receiver's own media side would: the sender's
// offer and candidates ("Streaming.Setup" notifications) go to aiortc, and aiortc's answer comes
// back to the sender as a "Streaming.Setup" notification with its SDP.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "tests/sender/source_provider/fake_receiver/fake_receiver.h"
#include "tests/support/receiver_process.h"

namespace sessiontest {

class AiortcRelay {
public:
    // method: the notification that carries the setup both ways ("Moderation.Setup" for the
    // moderator's peer connection); type: the "Type" of the answer sent back.
    AiortcRelay(fakereceiver::FakeReceiver& receiver, testsupport::ReceiverProcess& media,
                std::string method = "Streaming.Setup", std::string type = "screen");
    ~AiortcRelay();
    AiortcRelay(const AiortcRelay&) = delete;
    AiortcRelay& operator=(const AiortcRelay&) = delete;

    // The answers sent back so far.
    int answers() const { return mAnswers; }

private:
    void run();

    fakereceiver::FakeReceiver& mReceiver;
    testsupport::ReceiverProcess& mMedia;
    const std::string mMethod;
    const std::string mType;
    std::atomic<bool> mStop{false};
    std::atomic<int> mAnswers{0};
    std::thread mThread;
};

}  // namespace sessiontest
